// One program on real sockets, talked to by a scripted peer that speaks the framed game
// messages from its own table.
#include "FakePeer.h"
#include "ProgramFixture.h"

#include "net/play/ServiceAdapter.h"

#include <gtest/gtest.h>

namespace {

constexpr std::int64_t PeerId = 0x0102030405060708;

class FakePeerTest : public ::testing::Test {
protected:
    std::unique_ptr<TProgram> B;
    TFakePeer Peer;

    void SetUp() override {
        UseRepeatableGnuGo();
        TServiceOptions options;
        options.DeliveryPace = std::chrono::milliseconds(10);
        B = std::make_unique<TProgram>("Bo", std::make_unique<TServiceAdapter>(options), 22976);
        ASSERT_TRUE(Peer.Connect(B->Web->ServicePort()));
        ASSERT_TRUE(WaitUntil([&] { return B->Web->ConnectionCount() == 1; }));
    }
    void TearDown() override {
        Peer.Close();
        B.reset();
        WaitUntil([] { return CountDescendants() == 0; }, 3000);
    }

    std::int64_t Identity() const { return static_cast<std::int32_t>(B->Web->Identity); }
    TRemoteHumanPlayer* Player() const { return B->Web->PlayerOf(1); }

    static TPeerMessage Message(std::uint8_t command) {
        TPeerMessage m;
        m.Command = command;
        m.Sender = PeerId;
        return m;
    }
    void Greet() {
        TPeerMessage m;
        for (int counter = 1; counter < 10; counter += 2) {
            TPeerMessage hello = Message(CmdHello);
            hello.Number = counter;
            Peer.Send(hello);
            ASSERT_TRUE(Peer.NextOf(CmdHello, m));
            ASSERT_EQ(m.Number, counter + 1);
        }
    }
    void Invite() {
        TPeerMessage invite = Message(CmdInvite);
        invite.Text = "Fay";
        invite.Number = 4;
        Peer.Send(invite);
    }
};

} // namespace

TEST_F(FakePeerTest, GreetingInvitationAndAGame) {
    TPeerMessage m;
    TPeerMessage hello = Message(CmdHello);
    hello.Number = 1;
    Peer.Send(hello);
    ASSERT_TRUE(Peer.Next(m));
    EXPECT_EQ(m.Magic1, 0x7BF5E70Au);
    EXPECT_EQ(m.Magic2, 0x7501457Au);
    EXPECT_EQ(m.Version, 1);
    EXPECT_EQ(m.Command, CmdHello);
    EXPECT_EQ(m.Number, 2);
    EXPECT_EQ(m.Sequence, 1);
    EXPECT_EQ(m.Sender, Identity());
    for (int counter = 3; counter <= 9; counter += 2) {
        hello.Number = counter;
        Peer.Send(hello);
        ASSERT_TRUE(Peer.Next(m));
        EXPECT_EQ(m.Number, counter + 1);
        EXPECT_EQ(m.Sequence, counter / 2 + 1);
    }
    // The tenth needs no answer.
    EXPECT_EQ(Player()->LastSequence, 5);
    EXPECT_FALSE(Peer.Next(m, 300));

    Invite();
    ASSERT_TRUE(Peer.NextOf(CmdInviteReply, m));
    EXPECT_EQ(m.Flag, 1);
    EXPECT_EQ(m.Text, "Bo");
    EXPECT_EQ(m.BoardSize, 19u);
    EXPECT_EQ(m.Komi, 3.5);
    EXPECT_EQ(B->InviterName, "Fay");
    ASSERT_TRUE(B->Playing());
    const bool peerIsBlack = m.Colour == 0;
    EXPECT_EQ(B->Remote()->Colour, m.Colour);

    // The peer's move reaches the board; the person here answers and the peer hears it.
    if (peerIsBlack) {
        TPeerMessage stone = Message(CmdPutStone);
        stone.Colour = 0;
        stone.X = 4;
        stone.Y = 4;
        ASSERT_TRUE(WaitUntil([&] { return B->Remote()->Waiting; }));
        Peer.Send(stone);
        ASSERT_TRUE(WaitUntil([&] { return B->Moves == 1 && B->Local()->Waiting; }));
        EXPECT_EQ(B->Game->Board().Cell({4, 4}).Stone, StoneBlack);
    }
    B->Game->UserPlay({16, 16});
    ASSERT_TRUE(Peer.NextOf(CmdPutStone, m));
    EXPECT_EQ(m.X, 16);
    EXPECT_EQ(m.Y, 16);
    EXPECT_EQ(m.Colour, peerIsBlack ? 1 : 0);
    // Then the peer is asked to move.
    ASSERT_TRUE(Peer.NextOf(CmdGenMove, m));
    EXPECT_EQ(m.Colour, peerIsBlack ? 0 : 1);

    // A pass from the peer.
    TPeerMessage pass = Message(CmdPutStone);
    pass.Colour = peerIsBlack ? 0 : 1;
    pass.X = pass.Y = -1;
    const int moves = B->Moves;
    Peer.Send(pass);
    ASSERT_TRUE(WaitUntil([&] { return B->Moves == moves + 1; }));
    EXPECT_EQ(B->Game->LastPoint, PassPoint);

    // The peer resigns: this side wins.
    Peer.Send(Message(CmdResign));
    ASSERT_TRUE(WaitUntil([&] { return !B->GameOvers.empty(); }));
    EXPECT_EQ(B->GameOvers[0],
              peerIsBlack ? GameOverWhiteWinsByResignation : GameOverBlackWinsByResignation);
}

TEST_F(FakePeerTest, TheRefusalArrivesBeforeTheConnectionCloses) {
    B->AcceptInvitations = false;
    Greet();
    Invite();
    TPeerMessage m;
    ASSERT_TRUE(Peer.NextOf(CmdInviteReply, m));
    EXPECT_EQ(m.Flag, 0);
    EXPECT_EQ(m.Text, "Fay");
    EXPECT_EQ(m.Colour, 0);
    EXPECT_TRUE(Peer.WaitClosed());
    ASSERT_TRUE(WaitUntil([&] { return B->Web->ConnectionCount() == 0; }));
    EXPECT_EQ(B->Game->State, StateNoGame);
}

TEST_F(FakePeerTest, ChatQueriesAndTexts) {
    TPeerMessage m;
    struct {
        std::string Text;
        std::string Heard;
    } talks[] = {
        {"hello", "hello"},
        {std::string(511, 'a'), std::string(511, 'a')},
        {std::string(1100, 'b'), std::string(1024, 'b')}, // fills the field, no NUL
        {"\xC4\xE3\xBA\xC3", "\xE4\xBD\xA0\xE5\xA5\xBD"}, // GBK on the wire
    };
    for (const auto& t : talks) {
        TPeerMessage talk = Message(CmdTalk);
        talk.Text = t.Text;
        Peer.Send(talk);
        ASSERT_TRUE(WaitUntil([&] { return !B->Talks.empty(); }));
        EXPECT_EQ(B->Talks.back(), t.Heard);
        B->Talks.clear();
    }
    struct {
        std::int32_t Number;
        std::uint8_t Flag;
    } queries[] = {{1, 1}, {2, 0}, {0, 1}};
    for (const auto& q : queries) {
        TPeerMessage query = Message(CmdQuery);
        query.Number = q.Number;
        Peer.Send(query);
        ASSERT_TRUE(Peer.NextOf(CmdQueryReply, m));
        EXPECT_EQ(m.Flag, q.Flag) << q.Number;
    }
    // Sent from the program: a chat line and, after a quiet half minute, a query.
    ASSERT_TRUE(Player()->SendText("hi there"));
    ASSERT_TRUE(Peer.NextOf(CmdTalk, m));
    EXPECT_EQ(m.Text, "hi there");
    B->Now += 31 * Second;
    B->Web->KeepAlive();
    ASSERT_TRUE(Peer.NextOf(CmdQuery, m));
    EXPECT_EQ(m.Number, 1);
    B->Web->KeepAlive(); // just asked: not again
    EXPECT_FALSE(Peer.Next(m, 200));
}

TEST_F(FakePeerTest, BadMessagesAreDroppedOrCloseTheConnection) {
    // Short messages, and frames that hold no message, are dropped.
    TPeerMessage hello = Message(CmdHello);
    hello.Number = 10;
    const std::string bytes = hello.Bytes();
    Peer.SendBytes(bytes.substr(0, 2575));
    Peer.SendBytes("00");
    Peer.SendRaw(std::string(TFakePeer::Marker) + "{}\r\n");
    Peer.SendRaw(std::string(TFakePeer::Marker) + "{ABC}\r\n");
    // A longer one counts by its first 2576 bytes.
    TPeerMessage talk = Message(CmdTalk);
    talk.Text = "still here";
    Peer.SendBytes(talk.Bytes() + "extra");
    ASSERT_TRUE(WaitUntil([&] { return !B->Talks.empty(); }));
    EXPECT_EQ(B->Talks[0], "still here");
    EXPECT_FALSE(Peer.Closed());
    EXPECT_EQ(B->Web->ConnectionCount(), 1);
}

TEST_F(FakePeerTest, ForeignOrOwnMessagesCloseTheConnection) {
    struct {
        const char* What;
        std::function<void(TPeerMessage&)> Spoil;
    } cases[] = {
        {"foreign magic", [](TPeerMessage& m) { m.Magic1 = 0x7BF5E70B; }},
        {"version 2", [](TPeerMessage& m) { m.Version = 2; }},
        {"close", [](TPeerMessage& m) { m.Command = CmdClose; }},
        {"own identity", [this](TPeerMessage& m) { m.Sender = Identity(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TearDown();
        SetUp();
        TPeerMessage m = Message(CmdTalk);
        m.Text = "x";
        c.Spoil(m);
        Peer.Send(m);
        EXPECT_TRUE(Peer.WaitClosed());
        ASSERT_TRUE(WaitUntil([&] { return B->Web->ConnectionCount() == 0; }));
        EXPECT_TRUE(B->Talks.empty());
    }
}

TEST_F(FakePeerTest, ASilentPeerIsClosedAndItsGameEnds) {
    Greet();
    Invite();
    TPeerMessage m;
    ASSERT_TRUE(Peer.NextOf(CmdInviteReply, m));
    ASSERT_TRUE(B->Playing());
    B->Now += 100 * Second;
    B->Web->CheckTimeouts();
    EXPECT_FALSE(Peer.Closed());
    B->Now += 21 * Second;
    B->Web->CheckTimeouts();
    EXPECT_TRUE(Peer.WaitClosed());
    ASSERT_TRUE(WaitUntil([&] { return !B->GameOvers.empty(); }));
    EXPECT_EQ(B->GameOvers, std::vector<int>{GameOverConnectionLost});
}

TEST_F(FakePeerTest, APeerThatGoesAwayEndsTheGame) {
    Greet();
    Invite();
    TPeerMessage m;
    ASSERT_TRUE(Peer.NextOf(CmdInviteReply, m));
    Peer.Close();
    ASSERT_TRUE(WaitUntil([&] { return !B->GameOvers.empty(); }));
    EXPECT_EQ(B->GameOvers, std::vector<int>{GameOverConnectionLost});
    EXPECT_EQ(B->Web->ConnectionCount(), 0);
}

// The peer "accepts" an invitation nobody sent: it starts no game, replaces none, and
// the connection closes.
TEST_F(FakePeerTest, AnAnswerToNoInvitationStartsNoGameAndClosesTheConnection) {
    Greet();
    TPeerMessage reply = Message(CmdInviteReply);
    reply.Flag = 1;
    reply.Text = "Fay";
    reply.BoardSize = 9;
    Peer.Send(reply);
    EXPECT_TRUE(Peer.WaitClosed());
    ASSERT_TRUE(WaitUntil([&] { return B->Web->ConnectionCount() == 0; }));
    EXPECT_TRUE(B->Replies.empty());
    EXPECT_EQ(B->Game->State, StateNoGame);
}

TEST_F(FakePeerTest, AnAnswerToNoInvitationDuringAGameEndsItAndSaysWhy) {
    Greet();
    Invite();
    TPeerMessage m;
    ASSERT_TRUE(Peer.NextOf(CmdInviteReply, m));
    ASSERT_TRUE(B->Playing());
    TPeerMessage reply = Message(CmdInviteReply);
    reply.Flag = 1;
    reply.Text = "Fay";
    reply.BoardSize = 9;
    Peer.Send(reply);
    EXPECT_TRUE(Peer.WaitClosed());
    ASSERT_TRUE(WaitUntil([&] { return !B->GameOvers.empty(); }));
    EXPECT_EQ(B->GameOvers, std::vector<int>{GameOverConnectionLost});
    EXPECT_EQ(B->Game->GameSettings.BoardSize, 19u);
    EXPECT_EQ(B->Game->StopReason.Code, TStopCode::PeerBadMessage);
    EXPECT_TRUE(B->Replies.empty());
}
