// The game an invitation asks for: its bytes in the Invite, what counts as playable, and
// how the protocol hands it on.
#include "net/play/GameProposal.h"
#include "net/play/RemotePlayer.h"
#include "net/play/kestrunProtocol.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

namespace L = ProtocolLayout;

// Puts a number together from the message's bytes, lowest byte first, without going through
// DecodeMessage, so the layout is checked independently of the decoder. Bytes 0x58 0x02 give 0x58
// + (0x02 << 8) = 600. The step through unsigned char matters where char is signed: a byte of 0xFF
// would otherwise widen to a value with its upper bits set and spoil the sum. The caller keeps
// offset + width inside the string and width at 8 or less.
std::uint64_t ReadLE(const std::string& bytes, std::size_t offset, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i)
        value |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[offset + i]))
                 << (8 * i);
    return value;
}

TTimeControl Absolute(std::uint32_t main) {
    return {TTimeSystem::Absolute, main, 0, 0, 0};
}
// The fourth field counts periods and the fifth stones; the one that does not belong to the system
// stays 0. In the message both share byte 54, so the system in byte 49 decides which field the
// receiver fills.
TTimeControl ByoYomi(std::uint32_t main, std::uint32_t period, std::uint32_t periods) {
    return {TTimeSystem::ByoYomi, main, period, periods, 0};
}
TTimeControl Canadian(std::uint32_t main, std::uint32_t period, std::uint32_t stones) {
    return {TTimeSystem::Canadian, main, period, 0, stones};
}

} // namespace

// Each row is encoded, compared byte by byte with the layout, then decoded again. The last row
// holds values wider than their fields: 70000 and 65536 seconds both become 65535, and 300 periods
// become 255. Cutting off the high bits instead would turn 65536 into 0, a byo-yomi with empty
// periods, which CheckedProposal refuses.
TEST(GameProposal, TheTimeControlAndColourStandInTheReservedBytes) {
    struct {
        const char* Name;
        TTimeControl Time;
        std::uint8_t Wish;
        // Bytes 49..55 as the peer reads them.
        std::uint8_t System;
        // Two bytes each in the message, hence 65535 as the largest time that can be carried.
        std::uint16_t Main, Period;
        std::uint8_t Count, WishByte;
        // Differs from Time just where a value had to be cut; elsewhere the round trip loses
        // nothing.
        TTimeControl Decoded; // what the receiver makes of them
    } cases[] = {
        {"no clock", {}, 0, 0, 0, 0, 0, 0, {}},
        {"absolute", Absolute(600), 1, 1, 600, 0, 0, 1, Absolute(600)},
        {"byo-yomi", ByoYomi(1200, 30, 5), 2, 2, 1200, 30, 5, 2, ByoYomi(1200, 30, 5)},
        {"byo-yomi without main time", ByoYomi(0, 10, 3), 0, 2, 0, 10, 3, 0, ByoYomi(0, 10, 3)},
        {"Canadian", Canadian(300, 600, 25), 1, 3, 300, 600, 25, 1, Canadian(300, 600, 25)},
        {"too long to carry is cut", ByoYomi(70000, 65536, 300), 0, 2, 65535, 65535, 255, 0,
         ByoYomi(65535, 65535, 255)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TProtocolMessage m;
        m.Command = CmdInvite;
        m.Settings = {9, 0, 6.5, 1, c.Time};
        m.ColourWish = c.Wish;
        const std::string bytes = EncodeMessage(m);
        ASSERT_EQ(bytes.size(), L::MessageSize);
        EXPECT_EQ(ReadLE(bytes, 32, 4), 9u);
        // Byte 48 holds the rule, directly before the reserved bytes. It is checked here because a
        // time system written one byte too early would overwrite it.
        EXPECT_EQ(ReadLE(bytes, 48, 1), 1u);
        EXPECT_EQ(ReadLE(bytes, 49, 1), c.System);
        EXPECT_EQ(ReadLE(bytes, 50, 2), c.Main);
        EXPECT_EQ(ReadLE(bytes, 52, 2), c.Period);
        EXPECT_EQ(ReadLE(bytes, 54, 1), c.Count);
        EXPECT_EQ(ReadLE(bytes, 55, 1), c.WishByte);
        // Nothing else moved: the fields after the settings are still 0.
        for (std::size_t at = 56; at < L::MoveX; ++at)
            ASSERT_EQ(bytes[at], 0) << at;
        TProtocolMessage back;
        ASSERT_TRUE(DecodeMessage(bytes, back));
        EXPECT_EQ(back.Settings.Time, c.Decoded);
        EXPECT_EQ(back.ColourWish, c.WishByte);
        // The wish travels outside Settings, so ProposalOf has to join the two again; the settings
        // alone would lose it.
        EXPECT_EQ(ProposalOf(back).Colour, static_cast<TColourWish>(c.WishByte));
    }
}

// The refused rows sit close to the limits: boards 8 and 20 fail where 9 and 19 pass, handicaps 1
// and 10 fail where 0, 2 to 9 are the usual numbers. Five stones need a centre point, which a
// 10x10 board does not have. A byo-yomi needs both a period length and a count, while a main time
// of 0 is fine, as the Canadian row with 0, 300 and 20 shows.
TEST(GameProposal, OnlyPlayableProposalsCount) {
    const TBoardSettings nineByNine{9, 0, 6.5, 1, {}};
    struct {
        const char* Name;
        TBoardSettings Settings;
        // Kept as a raw byte, as it would arrive from a peer, so that a row can hold 3, which is
        // no known wish.
        std::uint8_t Wish;
        bool Kept;
    } cases[] = {
        {"9x9, komi 6.5", nineByNine, 0, true},
        {"19x19 with 9 stones, white", {19, 9, 0.5, 1, {}}, 2, true},
        {"13x13, komi -5.5, rule 2, Canadian", {13, 0, -5.5, 2, Canadian(0, 300, 20)}, 1, true},
        {"byo-yomi", {9, 0, 6.5, 1, ByoYomi(600, 30, 3)}, 0, true},
        {"no proposal", {0, 0, 0, 0, {}}, 0, false},
        {"board 7", {7, 0, 6.5, 1, {}}, 0, false},
        {"board 8", {8, 0, 6.5, 1, {}}, 0, false},
        {"board 20", {20, 0, 6.5, 1, {}}, 0, false},
        {"board 4 billion", {0xFFFFFFFF, 0, 6.5, 1, {}}, 0, false},
        {"handicap 1", {9, 1, 0.5, 1, {}}, 0, false},
        {"handicap 10", {19, 10, 0.5, 1, {}}, 0, false},
        {"5 stones on an even board", {10, 5, 0.5, 1, {}}, 0, false},
        {"komi NaN", {9, 0, std::nan(""), 1, {}}, 0, false},
        {"komi infinite", {9, 0, INFINITY, 1, {}}, 0, false},
        {"komi 101", {9, 0, 101, 1, {}}, 0, false},
        {"rule 0", {9, 0, 6.5, 0, {}}, 0, false},
        {"unknown time system",
         {9, 0, 6.5, 1, {static_cast<TTimeSystem>(4), 600, 0, 0, 0}},
         0,
         false},
        {"absolute without time", {9, 0, 6.5, 1, Absolute(0)}, 0, false},
        {"byo-yomi without periods", {9, 0, 6.5, 1, ByoYomi(600, 30, 0)}, 0, false},
        {"byo-yomi with empty periods", {9, 0, 6.5, 1, ByoYomi(600, 0, 5)}, 0, false},
        {"Canadian without stones", {9, 0, 6.5, 1, Canadian(600, 300, 0)}, 0, false},
        {"unknown colour wish", nineByNine, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TGameProposal proposal{c.Settings, static_cast<TColourWish>(c.Wish)};
        // The result is either the proposal unchanged or the default one, with nothing repaired
        // halfway: a bad komi also drops the board size and the wish. For the NaN row the
        // comparison has to be with the default, since NaN never equals itself.
        const TGameProposal checked = CheckedProposal(proposal);
        EXPECT_EQ(!checked.Empty(), c.Kept);
        if (c.Kept)
            EXPECT_TRUE(checked == proposal);
        else
            EXPECT_TRUE(checked == TGameProposal{});
    }
    // Leftovers of a time control without a system are cleared.
    TGameProposal stray{{9, 0, 6.5, 1, {TTimeSystem::None, 5, 6, 7, 8}}, TColourWish::Random};
    EXPECT_EQ(CheckedProposal(stray).Settings.Time, TTimeControl{});
}

TEST(GameProposal, TheProtocolSendsItAndHandsItOnChecked) {
    TRemoteHumanPlayer player{0x1234};
    TKestrunProtocol& protocol = *player.Protocol;
    std::vector<TProtocolMessage> sent;
    // OnSend stands in for the connection: the messages are kept here and encoded by hand below.
    protocol.OnSend = [&](TKestrunProtocol*, const TProtocolMessage& m, std::int32_t) {
        sent.push_back(m);
    };
    const TGameProposal proposal{{9, 2, 0.5, 1, ByoYomi(600, 30, 5)}, TColourWish::InviterWhite};
    protocol.SendInvite("Ann", 5, proposal);
    protocol.SendInvite("Ann", 5); // without a choice: all of 32..55 stays 0
    ASSERT_EQ(sent.size(), 2u);
    const std::string withChoice = EncodeMessage(sent[0]);
    const std::string without = EncodeMessage(sent[1]);
    EXPECT_EQ(ReadLE(withChoice, 32, 4), 9u);
    EXPECT_EQ(ReadLE(withChoice, 36, 4), 2u);
    EXPECT_EQ(ReadLE(withChoice, 55, 1), 2u);
    // 24 bytes from 32 on, that is 32..55: the settings, the time control and the wish together.
    EXPECT_EQ(without.substr(32, 24), std::string(24, '\0'));

    // What arrives: the handler gets the checked proposal and answers with its settings.
    struct {
        const char* Name;
        std::string Bytes;
        bool Proposed;
    } arrivals[] = {
        {"with a choice", withChoice, true},
        {"without", without, false},
        {"unplayable",
         [&] {
             std::string b = withChoice;
             // Changes the lowest byte of the board size, 9 to 25, and leaves the rest playable,
             // so the board alone makes the handler see an empty proposal.
             b[32] = 25; // board 25
             return b;
         }(),
         false},
    };
    for (const auto& a : arrivals) {
        SCOPED_TRACE(a.Name);
        TRemoteHumanPlayer invited{0x5678};
        std::vector<TProtocolMessage> replies;
        invited.Protocol->OnSend = [&](TKestrunProtocol*, const TProtocolMessage& m, std::int32_t) {
            replies.push_back(m);
        };
        // Starts as something that is neither the proposal sent nor the default one, so a leftover
        // value cannot pass for what the handler was given.
        TGameProposal seen{{1, 1, 1, 1, {}}, TColourWish::InviterBlack};
        // The handler answers through its reference parameters and the player: settings is the
        // game to be played, who->Colour the invited side's colour, accept the decision. With an
        // empty proposal it has to choose a game itself, here 19x19 without a clock.
        invited.Protocol->OnInvite = [&](TKestrunProtocol*, const std::string&, std::int32_t,
                                         const TGameProposal& p, TGoPlayer* who,
                                         TBoardSettings& settings, std::int32_t, std::string&,
                                         bool& accept) {
            seen = p;
            settings = p.Empty() ? TBoardSettings{19, 0, 3.5, 1, {}} : p.Settings;
            who->Colour = 1;
            accept = true;
        };
        TProtocolMessage message;
        ASSERT_TRUE(DecodeMessage(a.Bytes, message));
        // Receive calls OnInvite and sends the answer through OnSend before it returns, so replies
        // can be checked at once, without an event loop.
        EXPECT_TRUE(invited.Protocol->Receive(message, &invited));
        EXPECT_EQ(!seen.Empty(), a.Proposed);
        if (a.Proposed) {
            EXPECT_TRUE(seen == proposal);
        }
        ASSERT_EQ(replies.size(), 1u);
        // The answer carries the game played, its time control included, and no wish.
        const std::string reply = EncodeMessage(replies[0]);
        EXPECT_EQ(ReadLE(reply, 32, 4), a.Proposed ? 9u : 19u);
        // 2 is byo-yomi, taken over from the proposal; the handler's own 19x19 game has no clock
        // and gives 0.
        EXPECT_EQ(ReadLE(reply, 49, 1), a.Proposed ? 2u : 0u);
        EXPECT_EQ(ReadLE(reply, 50, 2), a.Proposed ? 600u : 0u);
        EXPECT_EQ(ReadLE(reply, 54, 1), a.Proposed ? 5u : 0u);
        // Stays 0 even where the invitation carried 2: the wish belongs to the question, and the
        // answer is already decided.
        EXPECT_EQ(ReadLE(reply, 55, 1), 0u);
    }
}
