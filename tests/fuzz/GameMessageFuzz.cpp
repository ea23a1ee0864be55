// The game message as it comes off a connection, read and then interpreted for the
// connection's remote player. Reading never goes past the 2576 bytes, what was read is
// written back to the same fields, and every message sent in answer carries a text that
// fits its field whole. The first byte steers: bit 0 makes the two magic numbers and
// the version right and the sender another program, so that runs reach the commands.
#include "FuzzInput.h"

#include "net/play/RemotePlayer.h"
#include "net/play/kestrunProtocol.h"

#include <cstring>
#include <vector>

namespace {

namespace L = ProtocolLayout;

// The game's other player, as the game manager would have set it up.
class TQuietPlayer : public TGoPlayer {
public:
    bool MovePlayed(std::uint8_t, TPoint) override { return true; }
    void RequestMove(std::uint8_t) override {}
};

bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool SameFields(const TProtocolMessage& a, const TProtocolMessage& b) {
    return a.Magic1 == b.Magic1 && a.Magic2 == b.Magic2 && a.Version == b.Version &&
           a.Command == b.Command && a.Sequence == b.Sequence && a.SenderId == b.SenderId &&
           a.Settings.BoardSize == b.Settings.BoardSize &&
           a.Settings.Handicap == b.Settings.Handicap &&
           SameBits(a.Settings.Komi, b.Settings.Komi) && a.Settings.Rule == b.Settings.Rule &&
           a.Settings.Time == b.Settings.Time && a.ColourWish == b.ColourWish &&
           a.MovePoint.X == b.MovePoint.X && a.MovePoint.Y == b.MovePoint.Y &&
           a.Colour == b.Colour && a.Number == b.Number && a.Flag == b.Flag &&
           SameBits(a.SentAt, b.SentAt) && a.Text == b.Text;
}

void Put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TFuzzInput input(data, size);
    const std::uint8_t steer = input.Byte();
    const std::string rest = input.Rest();
    // An exact-size copy, so that the address sanitizer sees any read past the end.
    std::vector<std::uint8_t> bytes(rest.begin(), rest.end());

    TProtocolMessage message;
    if (bytes.size() < L::MessageSize) {
        FUZZ_CHECK(!DecodeMessage(bytes.data(), bytes.size(), message));
        bytes.resize(L::MessageSize); // the rest of the record as zeros
    }
    if (steer & 1) {
        Put32(bytes, L::Magic1, ProtocolMagic1);
        Put32(bytes, L::Magic2, ProtocolMagic2);
        Put32(bytes, L::Version, static_cast<std::uint32_t>(ProtocolVersion));
        Put32(bytes, L::SenderId, 0x5EED);
    }
    FUZZ_CHECK(DecodeMessage(bytes.data(), bytes.size(), message));
    FUZZ_CHECK(message.Text.size() <= L::TextSize);
    FUZZ_CHECK(message.Text.find('\0') == std::string::npos);

    const std::string encoded = EncodeMessage(message);
    FUZZ_CHECK(encoded.size() == L::MessageSize);
    TProtocolMessage again;
    FUZZ_CHECK(DecodeMessage(encoded, again) && SameFields(message, again));

    TQuietPlayer local;
    TRemoteHumanPlayer remote(1, [] { return 46000.5; });
    remote.Opponent = &local;
    remote.Waiting = steer & 2;
    remote.Colour = (steer >> 2) & 1;
    TKestrunProtocol& protocol = *remote.Protocol;
    std::vector<TProtocolMessage> sent;
    protocol.OnSend = [&](TKestrunProtocol*, const TProtocolMessage& m, std::int32_t) {
        sent.push_back(m);
    };
    protocol.OnInvite = [&](TKestrunProtocol*, const std::string& name, std::int32_t,
                            const TGameProposal& proposal, TGoPlayer*, TBoardSettings& settings,
                            std::int32_t, std::string& replyName, bool& accept) {
        // A stranger's proposal reaches the handler only when it can be played.
        FUZZ_CHECK(proposal.Empty() ||
                   (proposal.Settings.BoardSize >= 9 && PlayableBoardSettings(proposal.Settings) &&
                    static_cast<int>(proposal.Colour) <= 2));
        settings = {19, 0, 6.5, 0};
        replyName = name + name; // longer than the field can hold when the name is long
        accept = steer & 8;
    };
    protocol.OnTalk = [](TKestrunProtocol*, const std::string&) {};
    protocol.OnInviteReply = [](TKestrunProtocol*, TGoPlayer*, bool, const TBoardSettings&,
                                std::int32_t) {};
    remote.OnMove = [](TGoPlayer*, std::uint8_t, TPoint, bool) {};

    const bool kept = protocol.Receive(message, &remote);
    if (message.Command == CmdClose && (steer & 1))
        FUZZ_CHECK(!kept);
    for (const TProtocolMessage& m : sent) {
        FUZZ_CHECK(m.SenderId == 1);
        FUZZ_CHECK(m.Text.size() < L::TextSize); // room for the closing NUL
        TProtocolMessage read;
        FUZZ_CHECK(DecodeMessage(EncodeMessage(m), read) && read.Text == m.Text);
    }
    return 0;
}
