/*
 * Checks the fixed-size wire format of game messages, what the protocol does with messages it
 * sends and receives, and how a remote player turns calls into messages and messages into moves.
 * No socket is involved: outgoing messages are caught by a callback, and incoming ones are built
 * by hand, encoded, decoded and handed to the protocol. Protocol and player share state, such as
 * the colour, the opponent and the time of last activity, so tests often prepare the player and
 * then look at both. That state carries over between steps, so the protocol tests that run through
 * a table build a fresh side per row or clear the sent messages.
 */
#include "net/play/RemotePlayer.h"
#include "net/play/kestrunProtocol.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The local player of a game: records what the protocol asks of it.
class TRecordingPlayer : public TGoPlayer {
public:
    // Colours passed to RequestMove, in call order. A move request from the peer should end up
    // here.
    std::vector<std::uint8_t> Requested;
    // Moves this player was told of, including ones the remote player did not raise as its own
    // move.
    std::vector<std::pair<std::uint8_t, TPoint>> Told;
    void RequestMove(std::uint8_t colour) override { Requested.push_back(colour); }
    bool MovePlayed(std::uint8_t colour, TPoint point) override {
        Told.emplace_back(colour, point);
        return true;
    }
};

// Puts width bytes together, lowest first, whatever the byte order of the machine running the
// test. The cast to unsigned char keeps a byte such as 0xFE from being sign-extended over the
// higher bits. Width may be at most 8, and offset + width must lie within bytes. Example: 68 69 00
// gives 0x006968.
std::uint64_t ReadLE(const std::string& bytes, std::size_t offset, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i)
        value |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[offset + i]))
                 << (8 * i);
    return value;
}

// Eight different bytes, so a swapped byte order or an id cut to 32 bits shows up in the
// comparison.
constexpr std::int64_t Us = 0x1122334455667788;
// Must differ from Us, because a message carrying our own id is refused.
constexpr std::int64_t Peer = -42;

// A protocol with its remote player, every event recorded.
struct TSide {
    // Has to be declared before Protocol: members are initialised in declaration order, and the
    // reference below is taken from this player.
    TRemoteHumanPlayer Player{Us};
    TKestrunProtocol& Protocol = *Player.Protocol;
    std::vector<TProtocolMessage> Sent;
    std::vector<int> Hellos;
    std::vector<std::string> Talks;
    int Resigns = 0;
    std::vector<std::pair<bool, TBoardSettings>> Replies;

    TSide() {
        // An arbitrary id that the callbacks expect to get back, which shows that events carry the
        // connection they belong to.
        Protocol.ConnectionId = 7;
        // The callbacks capture this, so a TSide must stay where it was built; the tests keep it
        // as a local variable and don't move it.
        Protocol.OnSend = [this](TKestrunProtocol*, const TProtocolMessage& m, std::int32_t id) {
            EXPECT_EQ(id, 7);
            Sent.push_back(m);
        };
        Protocol.OnHello = [this](TKestrunProtocol*, std::int32_t id) { Hellos.push_back(id); };
        Protocol.OnTalk = [this](TKestrunProtocol*, const std::string& t) { Talks.push_back(t); };
        Protocol.OnResign = [this](TKestrunProtocol*, TGoPlayer* p) {
            EXPECT_EQ(p, &Player);
            ++Resigns;
        };
        Protocol.OnInviteReply = [this](TKestrunProtocol*, TGoPlayer* p, bool accepted,
                                        const TBoardSettings& s, std::int32_t id) {
            EXPECT_EQ(p, &Player);
            EXPECT_EQ(id, 7);
            Replies.emplace_back(accepted, s);
        };
    }

    // A message from the peer as it comes off the wire.
    static TProtocolMessage From(std::uint8_t command) {
        // Magic numbers and version keep the defaults of a new message, which the protocol
        // accepts; a test that wants them wrong changes them afterwards.
        TProtocolMessage m;
        m.Command = command;
        m.SenderId = Peer;
        return m;
    }
    // Goes through the bytes rather than passing m directly, so the protocol sees what survives
    // the wire, for example a text cut to its field. The result is the protocol's own: false means
    // the connection is not to be kept.
    bool Receive(const TProtocolMessage& m) {
        TProtocolMessage decoded;
        EXPECT_TRUE(DecodeMessage(EncodeMessage(m), decoded));
        return Protocol.Receive(decoded, &Player);
    }
};

} // namespace

TEST(ProtocolMessage, FieldsStandAtTheirOffsets) {
    TProtocolMessage m;
    m.Command = CmdInviteReply;
    // Negative, to show that the sign survives: -2 stands on the wire as FE FF FF FF, read below
    // as 0xFFFFFFFE.
    m.Sequence = -2;
    m.SenderId = Us;
    m.Settings = {19, 2, 3.5, 1, {}};
    m.MovePoint = {-1, 17};
    m.Colour = 1;
    m.Number = 0x01020304;
    m.Flag = 1;
    m.SentAt = 46006.25;
    m.Text = "hi";
    const std::string bytes = EncodeMessage(m);
    ASSERT_EQ(bytes.size(), 2576u);

    // Doubles are compared by their 64 bits, since ReadLE returns an integer; memcpy gets at those
    // bits without breaking the aliasing rules.
    double komi = 3.5, sentAt = 46006.25;
    std::uint64_t komiBits, sentBits;
    std::memcpy(&komiBits, &komi, 8);
    std::memcpy(&sentBits, &sentAt, 8);
    // Offsets are written out as numbers so that a change of layout fails here even if encoder and
    // decoder change together. The point is not aligned: its two halves take 1203 to 1206 and 1207
    // to 1210, and the colour follows at 1211. The last row reads 'h', 'i' and the closing NUL.
    struct {
        std::size_t Offset, Width;
        std::uint64_t Value;
    } fields[] = {
        {0, 4, 0x7BF5E70A},
        {4, 4, 0x7501457A},
        {8, 4, 1},
        {12, 1, 5},
        {16, 4, 0xFFFFFFFE},
        {24, 8, 0x1122334455667788},
        {32, 4, 19},
        {36, 4, 2},
        {40, 8, komiBits},
        {48, 1, 1},
        {1203, 4, 0xFFFFFFFF},
        {1207, 4, 17},
        {1211, 1, 1},
        {1212, 4, 0x01020304},
        {1216, 1, 1},
        {1224, 8, sentBits},
        {1488, 3, 0x006968},
    };
    // Marks the bytes the table accounts for; the rest must be zero, so no leftover memory goes
    // out to the peer.
    std::vector<bool> used(bytes.size(), false);
    for (const auto& f : fields) {
        EXPECT_EQ(ReadLE(bytes, f.Offset, f.Width), f.Value) << "offset " << f.Offset;
        for (std::size_t i = 0; i < f.Width; ++i)
            used[f.Offset + i] = true;
    }
    // Gaps such as 13 to 15 and 20 to 23 are covered here, as is the rest of the text field after
    // "hi".
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (!used[i]) {
            ASSERT_EQ(bytes[i], '\0') << "reserved byte " << i;
        }
    }

    TProtocolMessage back;
    ASSERT_TRUE(DecodeMessage(bytes, back));
    EXPECT_EQ(back.Command, m.Command);
    EXPECT_EQ(back.Sequence, -2);
    EXPECT_EQ(back.SenderId, Us);
    EXPECT_EQ(back.Settings.BoardSize, 19u);
    EXPECT_EQ(back.Settings.Handicap, 2u);
    EXPECT_EQ(back.Settings.Komi, 3.5);
    EXPECT_EQ(back.Settings.Rule, 1);
    EXPECT_EQ(back.MovePoint, (TPoint{-1, 17}));
    EXPECT_EQ(back.Number, 0x01020304);
    EXPECT_EQ(back.SentAt, 46006.25);
    EXPECT_EQ(back.Text, "hi");
}

TEST(ProtocolMessage, SizesAndTexts) {
    TProtocolMessage m;
    m.Text = "untouched";
    std::string bytes = EncodeMessage(TProtocolMessage{});
    // One byte short of a message. A failed decode must leave the target as it was, which the
    // "untouched" text shows.
    EXPECT_FALSE(DecodeMessage(bytes.data(), 2575, m));
    EXPECT_FALSE(DecodeMessage(nullptr, 0, m));
    EXPECT_EQ(m.Text, "untouched");
    EXPECT_TRUE(DecodeMessage(bytes + "trailing bytes", m)); // only the first 2576 count

    // The last row gives its length explicitly, because a std::string made from the bare literal
    // would already end at the NUL and the cut would not be tested.
    struct {
        std::string Written;
        std::string Read;
    } texts[] = {
        {"", ""},
        {std::string(1024, 'x'), std::string(1024, 'x')}, // no NUL: the whole field
        {std::string(1500, 'y'), std::string(1024, 'y')}, // cut to the field
        {std::string("ab\0cd", 5), "ab"},
    };
    for (const auto& t : texts) {
        TProtocolMessage in;
        in.Text = t.Written;
        bytes = EncodeMessage(in);
        ASSERT_EQ(bytes.size(), 2576u);
        // The same m is decoded into for each row, so a text must replace the one before it, even
        // when the new one is shorter.
        ASSERT_TRUE(DecodeMessage(bytes, m));
        EXPECT_EQ(m.Text, t.Read) << t.Written.size();
    }
}

TEST(Protocol, EveryMessageStartsFromTheCommonHeader) {
    TSide side;
    side.Protocol.SendHello(3);
    side.Protocol.SendQuery(1);
    side.Protocol.SendInvite("Ann", 12);
    side.Protocol.SendGenMove(1);
    side.Protocol.SendPutStone(0, {4, 16});
    side.Protocol.SendResign(1);
    ASSERT_TRUE(side.Protocol.SendTalk("hello there"));
    ASSERT_EQ(side.Sent.size(), 7u);
    // Must list the commands in the order of the calls above, since the loop pairs them by index.
    const std::uint8_t commands[] = {CmdHello,    CmdQuery,  CmdInvite, CmdGenMove,
                                     CmdPutStone, CmdResign, CmdTalk};
    for (std::size_t i = 0; i < side.Sent.size(); ++i) {
        const TProtocolMessage& m = side.Sent[i];
        EXPECT_EQ(m.Command, commands[i]);
        EXPECT_EQ(m.Magic1, ProtocolMagic1);
        EXPECT_EQ(m.Magic2, ProtocolMagic2);
        EXPECT_EQ(m.Version, 1);
        EXPECT_EQ(m.SenderId, Us);
        EXPECT_EQ(m.Sequence, 0); // the web game manager numbers them
    }
    EXPECT_EQ(side.Sent[0].Number, 3);
    // A loose lower bound for a present-day day number. A greeting is stamped with its time, while
    // the invitation checked below leaves the field at 0.
    EXPECT_GT(side.Sent[0].SentAt, 40000);
    EXPECT_EQ(side.Sent[1].Number, 1);
    EXPECT_EQ(side.Sent[2].Text, "Ann");
    EXPECT_EQ(side.Sent[2].Number, 12);
    EXPECT_EQ(side.Sent[3].Colour, 1);
    EXPECT_EQ(side.Sent[4].Colour, 0);
    EXPECT_EQ(side.Sent[4].MovePoint, (TPoint{4, 16}));
    EXPECT_EQ(side.Sent[5].Colour, 1);
    EXPECT_EQ(side.Sent[6].Text, "hello there");
    EXPECT_EQ(side.Sent[2].SentAt, 0);
}

TEST(Protocol, TextsTravelAsGbkAndAreCut) {
    TSide side;
    side.Protocol.SendInvite("\xE6\xA3\x8B", 1); // a Chinese character in UTF-8
    EXPECT_EQ(side.Sent.back().Text, "\xC6\xE5");
    side.Protocol.SendInvite(std::string(2000, 'n'), 1);
    EXPECT_EQ(side.Sent.back().Text.size(), 1023u); // the NUL keeps its byte

    // A chat text of up to 511 bytes goes out, even an empty one. A longer one is refused and
    // nothing is sent, unlike a name in an invitation, which is cut.
    struct {
        std::size_t Length;
        bool Sent;
    } talks[] = {{0, true}, {511, true}, {512, false}, {600, false}};
    for (const auto& t : talks) {
        side.Sent.clear();
        EXPECT_EQ(side.Protocol.SendTalk(std::string(t.Length, 't')), t.Sent) << t.Length;
        EXPECT_EQ(side.Sent.size(), t.Sent ? 1u : 0u) << t.Length;
    }
    // 256 Chinese characters are 768 bytes of UTF-8 but 512 of GBK: too long.
    std::string chinese;
    for (int i = 0; i < 256; ++i)
        chinese += "\xE6\xA3\x8B";
    EXPECT_FALSE(side.Protocol.SendTalk(chinese));
    // Dropping three bytes removes one whole character: 255 characters make 510 bytes of GBK,
    // which fits again.
    EXPECT_TRUE(side.Protocol.SendTalk(chinese.substr(3)));

    TProtocolMessage talk = TSide::From(CmdTalk);
    // The other direction: GBK from the wire is raised as UTF-8, and the ASCII mark is the same in
    // both.
    talk.Text = "\xC6\xE5!";
    EXPECT_TRUE(side.Receive(talk));
    EXPECT_EQ(side.Talks, std::vector<std::string>{"\xE6\xA3\x8B!"});
}

TEST(Protocol, ForeignOrOwnMessagesCloseTheConnection) {
    // Each row spoils one thing in a greeting that would otherwise be accepted. Versions up to 1
    // pass, including 0 and negative ones; 2 does not.
    struct {
        const char* What;
        std::function<void(TProtocolMessage&)> Spoil;
        bool Accepted;
    } cases[] = {
        {"as sent", [](TProtocolMessage&) {}, true},
        {"magic 1", [](TProtocolMessage& m) { m.Magic1 = 0x7BF5E70B; }, false},
        {"magic 2", [](TProtocolMessage& m) { m.Magic2 = 0; }, false},
        {"version 2", [](TProtocolMessage& m) { m.Version = 2; }, false},
        {"version 0", [](TProtocolMessage& m) { m.Version = 0; }, true},
        {"version -7", [](TProtocolMessage& m) { m.Version = -7; }, true},
        {"from ourselves", [](TProtocolMessage& m) { m.SenderId = Us; }, false},
        {"close", [](TProtocolMessage& m) { m.Command = CmdClose; }, false},
    };
    for (const auto& c : cases) {
        TSide side;
        // Far below any present-day clock value, so a touched player can be told from an untouched
        // one.
        side.Player.LastActivity = 1;
        TProtocolMessage m = TSide::From(CmdHello);
        // A greeting with this number normally gets an answer, so an empty Sent below shows that
        // the refusal came first.
        m.Number = 1;
        c.Spoil(m);
        EXPECT_EQ(side.Receive(m), c.Accepted) << c.What;
        if (c.Accepted) {
            EXPECT_EQ(side.Hellos.size(), 1u) << c.What;
            EXPECT_GT(side.Player.LastActivity, 1) << c.What;
        } else {
            EXPECT_TRUE(side.Hellos.empty()) << c.What;
            EXPECT_TRUE(side.Sent.empty()) << c.What;
        }
        // A close message is left out here: it is refused too, but the test does not settle
        // whether it counts as activity.
        if (m.Command != CmdClose && !c.Accepted) {
            EXPECT_EQ(side.Player.LastActivity, 1) << c.What; // the player is not touched
        }
    }
}

TEST(Protocol, GreetingAndQueries) {
    // A greeting is answered with its number plus one while that number is below 10: 9 brings back
    // 10, and 10 brings back nothing. Two sides answering each other therefore stop. Queries 0 and
    // 1 get flag 1, query 2 gets flag 0. The remaining commands are accepted without an answer, so
    // they don't end the connection.
    struct {
        std::uint8_t Command;
        std::int32_t Number;
        int Hellos;
        int Reply; // -1 none
        std::int32_t ReplyNumber;
        std::uint8_t ReplyFlag;
    } cases[] = {
        {CmdHello, 1, 1, CmdHello, 2, 0},
        {CmdHello, 9, 1, CmdHello, 10, 0},
        {CmdHello, 10, 1, -1, 0, 0},
        {CmdHello, 11, 1, -1, 0, 0},
        {CmdQuery, 1, 0, CmdQueryReply, 0, 1},
        {CmdQuery, 0, 0, CmdQueryReply, 0, 1},
        {CmdQuery, 2, 0, CmdQueryReply, 0, 0},
        {CmdQueryReply, 1, 0, -1, 0, 0},
        {8, 0, 0, -1, 0, 0},
        {11, 0, 0, -1, 0, 0},
        {255, 0, 0, -1, 0, 0},
    };
    for (const auto& c : cases) {
        // The casts to int matter: a std::uint8_t would be printed as a character.
        SCOPED_TRACE(testing::Message() << int(c.Command) << "/" << c.Number);
        TSide side;
        TProtocolMessage m = TSide::From(c.Command);
        m.Number = c.Number;
        EXPECT_TRUE(side.Receive(m));
        EXPECT_EQ(side.Hellos.size(), static_cast<std::size_t>(c.Hellos));
        if (c.Reply < 0) {
            EXPECT_TRUE(side.Sent.empty());
            continue;
        }
        ASSERT_EQ(side.Sent.size(), 1u);
        EXPECT_EQ(side.Sent[0].Command, c.Reply);
        EXPECT_EQ(side.Sent[0].Number, c.ReplyNumber);
        EXPECT_EQ(side.Sent[0].Flag, c.ReplyFlag);
        EXPECT_EQ(side.Sent[0].SenderId, Us);
    }
}

TEST(Protocol, InvitationsAreAlwaysAnswered) {
    // Without a handler: declined, the inviter's own name, colour 0, no settings.
    {
        TSide side;
        TProtocolMessage invite = TSide::From(CmdInvite);
        invite.Text = "Bo";
        invite.Number = 9;
        EXPECT_TRUE(side.Receive(invite));
        ASSERT_EQ(side.Sent.size(), 1u);
        const TProtocolMessage& reply = side.Sent[0];
        EXPECT_EQ(reply.Command, CmdInviteReply);
        EXPECT_EQ(reply.Flag, 0);
        EXPECT_EQ(reply.Text, "Bo");
        EXPECT_EQ(reply.Colour, 0);
        EXPECT_EQ(reply.Settings.BoardSize, 0u);
        EXPECT_EQ(reply.Settings.Komi, 0);
    }
    // A handler that leaves Accept false.
    {
        TSide side;
        int asked = 0;
        // The reply name arrives already filled with the inviter's name, so a handler that leaves
        // it alone sends that name back.
        side.Protocol.OnInvite = [&](TKestrunProtocol*, const std::string& name, std::int32_t rank,
                                     const TGameProposal&, TGoPlayer* player, TBoardSettings&,
                                     std::int32_t id, std::string& replyName, bool&) {
            ++asked;
            EXPECT_EQ(name, "Bo");
            EXPECT_EQ(rank, 9);
            EXPECT_EQ(player, &side.Player);
            EXPECT_EQ(id, 7);
            EXPECT_EQ(replyName, "Bo");
        };
        TProtocolMessage invite = TSide::From(CmdInvite);
        invite.Text = "Bo";
        invite.Number = 9;
        EXPECT_TRUE(side.Receive(invite));
        EXPECT_EQ(asked, 1);
        ASSERT_EQ(side.Sent.size(), 1u);
        EXPECT_EQ(side.Sent[0].Flag, 0);
        EXPECT_EQ(side.Sent[0].Text, "Bo");
    }
    // A handler that accepts: its settings, its name and the player's colour go back.
    {
        TSide side;
        // The handler answers through its reference parameters and through the player: the colour
        // set on the player is the inviter's, and it travels in the reply.
        side.Protocol.OnInvite = [&](TKestrunProtocol*, const std::string&, std::int32_t,
                                     const TGameProposal&, TGoPlayer* player,
                                     TBoardSettings& settings, std::int32_t, std::string& replyName,
                                     bool& accept) {
            settings = {19, 0, 3.5, 1, {}};
            replyName = "Cy";
            player->Colour = 1;
            accept = true;
        };
        EXPECT_TRUE(side.Receive(TSide::From(CmdInvite)));
        ASSERT_EQ(side.Sent.size(), 1u);
        EXPECT_EQ(side.Sent[0].Flag, 1);
        EXPECT_EQ(side.Sent[0].Text, "Cy");
        EXPECT_EQ(side.Sent[0].Colour, 1);
        EXPECT_EQ(side.Sent[0].Settings.BoardSize, 19u);
        EXPECT_EQ(side.Sent[0].Settings.Komi, 3.5);
    }
}

TEST(Protocol, TheAnswerToOurInvitation) {
    // The reply names our colour as inviter, so the peer's player takes the other one: 1 gives 0,
    // 0 gives 1, and 7 is treated like 1. Flag 2 shows that acceptance is not limited to the value
    // 1. Colour, name and settings are taken over even when the answer is no.
    struct {
        std::uint8_t InviterColour;
        std::uint8_t Flag;
        std::uint8_t PeerColour;
        bool Accepted;
    } cases[] = {{1, 1, 0, true}, {0, 1, 1, true}, {0, 0, 1, false}, {7, 2, 0, true}};
    for (const auto& c : cases) {
        TSide side;
        TProtocolMessage reply = TSide::From(CmdInviteReply);
        reply.Colour = c.InviterColour;
        reply.Flag = c.Flag;
        reply.Text = "Dee";
        reply.Settings = {19, 0, 3.5, 1, {}};
        EXPECT_TRUE(side.Receive(reply));
        EXPECT_EQ(side.Player.Colour, c.PeerColour);
        EXPECT_EQ(side.Player.PlayerName, "Dee");
        ASSERT_EQ(side.Replies.size(), 1u);
        EXPECT_EQ(side.Replies[0].first, c.Accepted);
        EXPECT_EQ(side.Replies[0].second.Komi, 3.5);
        EXPECT_TRUE(side.Sent.empty());
    }
}

TEST(Protocol, MovesReachTheLocalPlayerAndTheRemotePlayer) {
    TSide side;
    std::vector<std::pair<std::uint8_t, TPoint>> moves;
    side.Player.OnMove = [&](TGoPlayer*, std::uint8_t colour, TPoint point, bool hint) {
        EXPECT_FALSE(hint);
        moves.emplace_back(colour, point);
    };

    // No game yet: nothing reaches anyone.
    TProtocolMessage genMove = TSide::From(CmdGenMove);
    genMove.Colour = 1;
    EXPECT_TRUE(side.Receive(genMove));
    TProtocolMessage putStone = TSide::From(CmdPutStone);
    putStone.Colour = 1;
    putStone.MovePoint = {3, 4};
    EXPECT_TRUE(side.Receive(putStone));
    EXPECT_TRUE(moves.empty());

    TRecordingPlayer local;
    // From here on there is a game: the opponent is where move requests and stones from the peer
    // are passed on.
    side.Player.Opponent = &local;
    side.Player.Colour = 1;
    EXPECT_TRUE(side.Receive(genMove));
    EXPECT_EQ(local.Requested, std::vector<std::uint8_t>{1});

    // Puts the remote player into the waiting state, without which a stone from the peer does not
    // become its move.
    side.Player.RequestMove(1);
    putStone.MovePoint = {-1, -1};
    EXPECT_TRUE(side.Receive(putStone));
    EXPECT_TRUE(side.Receive(putStone)); // not asked again: ignored
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].first, 1);
    EXPECT_EQ(moves[0].second, PassPoint);
    // Both stones were passed to the local player although just one was raised as a move; the
    // stone sent before the game had nobody to go to.
    ASSERT_EQ(local.Told.size(), 2u);
    EXPECT_EQ(local.Told[0].second, PassPoint);
}

TEST(Protocol, ResignationAndChatAreRaised) {
    TSide side;
    EXPECT_TRUE(side.Receive(TSide::From(CmdResign)));
    EXPECT_EQ(side.Resigns, 1);
    TProtocolMessage talk = TSide::From(CmdTalk);
    talk.Text = std::string(1024, 'z'); // a text without its NUL
    EXPECT_TRUE(side.Receive(talk));
    ASSERT_EQ(side.Talks.size(), 1u);
    // The 511-byte limit holds for sending; a longer incoming text is raised whole.
    EXPECT_EQ(side.Talks[0].size(), 1024u);
    EXPECT_TRUE(side.Sent.empty());
}

TEST(RemotePlayer, AFreshPlayer) {
    double now = 46000.5;
    // The clock reads now by reference, so the test moves time on by changing the variable.
    TRemoteHumanPlayer player(5, [&] { return now; });
    EXPECT_EQ(player.Kind, KindRemoteHuman);
    EXPECT_FALSE(player.Waiting);
    EXPECT_FALSE(player.IsSilent());
    EXPECT_EQ(player.LastActivity, now);
    EXPECT_EQ(player.NextSequence, 1);
    EXPECT_EQ(player.LastSequence, 1);
    EXPECT_EQ(player.Protocol->LocalId, 5);

    // Times are in days. The limit itself does not yet count as silence; one second more, 1.0 /
    // 86400, does.
    now += TRemoteHumanPlayer::SilenceLimit;
    EXPECT_FALSE(player.IsSilent()); // two minutes exactly
    now += 1.0 / 86400;
    EXPECT_TRUE(player.IsSilent());
    player.Touch();
    EXPECT_FALSE(player.IsSilent());
}

TEST(RemotePlayer, TurnsIntoMessages) {
    TSide side;
    side.Player.Colour = 1;
    std::vector<std::tuple<int, int, int>> turns;
    int moves = 0;
    side.Player.OnTurn = [&](TGoPlayer*, int state, std::uint8_t kind, std::uint8_t colour) {
        turns.emplace_back(state, kind, colour);
    };
    side.Player.OnMove = [&](TGoPlayer*, std::uint8_t colour, TPoint, bool) {
        EXPECT_EQ(colour, 1);
        ++moves;
    };

    // The player has not been asked for a move yet, so this one is dropped.
    side.Player.MoveReceived({1, 1});
    EXPECT_EQ(moves, 0);

    side.Player.RequestMove(0); // the colour field counts, not the argument
    EXPECT_TRUE(side.Player.Waiting);
    ASSERT_EQ(side.Sent.size(), 1u);
    EXPECT_EQ(side.Sent[0].Command, CmdGenMove);
    EXPECT_EQ(turns, (std::vector<std::tuple<int, int, int>>{{2, 3, 1}}));
    // The first move ends the waiting, so the second one right after it is dropped and the count
    // stays at 1.
    side.Player.MoveReceived({1, 1});
    side.Player.MoveReceived({1, 2});
    EXPECT_EQ(moves, 1);
    EXPECT_FALSE(side.Player.Waiting);

    side.Sent.clear();
    // The result is false even though the stone is sent, so it can't be read as a sign of failed
    // sending.
    EXPECT_FALSE(side.Player.MovePlayed(0, PassPoint));
    side.Player.PlayAt({5, 5});
    EXPECT_TRUE(side.Player.Resign());
    EXPECT_FALSE(side.Player.SendText(std::string(600, 'x')));
    EXPECT_TRUE(side.Player.SendText("hi"));
    // Five calls but three messages: PlayAt sends nothing and raises no move for a remote player,
    // and the 600-byte text is too long.
    ASSERT_EQ(side.Sent.size(), 3u);
    EXPECT_EQ(side.Sent[0].Command, CmdPutStone);
    EXPECT_EQ(side.Sent[0].MovePoint, (TPoint{-1, -1}));
    EXPECT_EQ(side.Sent[1].Command, CmdResign);
    EXPECT_EQ(side.Sent[1].Colour, 1);
    EXPECT_EQ(side.Sent[2].Command, CmdTalk);
    EXPECT_EQ(moves, 1);
}
