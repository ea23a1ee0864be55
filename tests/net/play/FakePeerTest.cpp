// One program on real sockets, talked to by a scripted peer that speaks the framed game
// messages from its own table.
#include "FakePeer.h"
#include "ProgramFixture.h"

#include "net/play/ServiceAdapter.h"

#include <gtest/gtest.h>

namespace {

void Pass(int milliseconds) {
    WaitUntil([] { return false; }, milliseconds);
}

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
    // The peer invites and the program accepts: a game runs on this connection. Returns
    // the program's answer.
    TPeerMessage StartGame() {
        Greet();
        Invite();
        TPeerMessage reply;
        EXPECT_TRUE(Peer.NextOf(CmdInviteReply, reply));
        EXPECT_TRUE(B->Playing());
        return reply;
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

TEST_F(FakePeerTest, APeerOfOldAnswersAProposalWithItsOwnGameAndThatIsPlayed) {
    // The program proposes 9x9 with byo-yomi and black for itself; the peer knows nothing
    // of proposals and answers as the programs of old do: 19x19, komi 3.5, its own colours.
    TFakeListener listener;
    ASSERT_NE(listener.Port, 0);
    const TGameProposal proposal{{9, 0, 6.5, 1, {TTimeSystem::ByoYomi, 600, 30, 5, 0}},
                                 TColourWish::InviterBlack};
    B->Web->Connect("127.0.0.1", listener.Port, proposal);
    TFakePeer invited;
    ASSERT_TRUE(listener.Accept(invited));
    TPeerMessage m;
    ASSERT_TRUE(invited.NextOf(CmdHello, m));
    ASSERT_EQ(m.Number, 1);
    TPeerMessage hello = Message(CmdHello);
    hello.Number = 2;
    invited.Send(hello); // the invitation follows the first answer
    ASSERT_TRUE(invited.NextOf(CmdInvite, m));
    EXPECT_EQ(m.Text, "Bo");
    EXPECT_EQ(m.BoardSize, 9u);
    EXPECT_EQ(m.Komi, 6.5);
    EXPECT_EQ(m.Rule, 1);
    EXPECT_EQ(m.Extension, std::string("\x02\x58\x02\x1E\x00\x05\x01", 7));

    TPeerMessage reply = Message(CmdInviteReply);
    reply.Text = "Fay";
    reply.Flag = 1;
    reply.Colour = 1; // the inviter's stones are white
    reply.BoardSize = 19;
    reply.Komi = 3.5;
    reply.Rule = 1;
    invited.Send(reply);
    ASSERT_TRUE(WaitUntil([&] { return !B->Replies.empty(); }));
    ASSERT_TRUE(B->Replies[0]);
    ASSERT_TRUE(B->Playing());
    const TGameSettings& game = B->Game->GameSettings;
    EXPECT_EQ(game.BoardSize, 19u);
    EXPECT_EQ(game.Komi, 3.5);
    EXPECT_FALSE(game.Time.Timed());
    EXPECT_EQ(B->Local()->Colour, 1);
    EXPECT_EQ(B->Remote()->PlayerName, "Fay");
    // Black is the peer: the program waits for its move.
    ASSERT_TRUE(invited.NextOf(CmdGenMove, m));
    EXPECT_EQ(m.Colour, 0);
}

TEST_F(FakePeerTest, AProposalIsAnsweredWithTheGameItAsksFor) {
    B->Proposal = TGameProposal{{1, 1, 1, 1, {}}, TColourWish::InviterBlack};
    Greet();
    TPeerMessage invite = Message(CmdInvite);
    invite.Text = "Fay";
    invite.BoardSize = 9;
    invite.Komi = 5.5;
    invite.Rule = 1;
    invite.Extension = std::string("\x01\x2C\x01\x00\x00\x00\x02", 7); // 300 s, white
    Peer.Send(invite);
    TPeerMessage m;
    ASSERT_TRUE(Peer.NextOf(CmdInviteReply, m));
    EXPECT_EQ(m.Flag, 1);
    EXPECT_EQ(m.Colour, 1); // the inviter's wish
    EXPECT_EQ(m.BoardSize, 9u);
    EXPECT_EQ(m.Komi, 5.5);
    EXPECT_EQ(m.Rule, 1);
    EXPECT_EQ(m.Extension, std::string("\x01\x2C\x01\x00\x00\x00\x00", 7));
    EXPECT_EQ(B->Proposal.Settings.BoardSize, 9u);
    ASSERT_TRUE(B->Playing());
    EXPECT_EQ(B->Game->GameSettings.BoardSize, 9u);
    EXPECT_EQ(B->Game->GameSettings.Time.MainSeconds, 300u);
    EXPECT_EQ(B->Local()->Colour, 0);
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
    // Chat counts only on the connection of a game.
    TPeerMessage early = Message(CmdTalk);
    early.Text = "before any game";
    Peer.Send(early);
    StartGame();
    EXPECT_TRUE(B->Talks.empty());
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
    StartGame();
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

// Plays the peer's first move, or lets the person here play first: afterwards the peer
// is to move and the point (4, 4) holds a stone of the person here.
static void OpenTheGame(TFakePeer& peer, TProgram& b, bool peerIsBlack, TPeerMessage stone) {
    TPeerMessage m;
    if (peerIsBlack) {
        ASSERT_TRUE(WaitUntil([&] { return b.Remote()->Waiting; }));
        stone.Colour = Black;
        stone.X = stone.Y = 5;
        peer.Send(stone);
        ASSERT_TRUE(WaitUntil([&] { return b.Moves == 1 && b.Local()->Waiting; }));
    }
    b.Game->UserPlay({4, 4});
    ASSERT_TRUE(peer.NextOf(CmdGenMove, m));
}

TEST_F(FakePeerTest, AnIllegalOrImpossibleMoveEndsTheGameOnBothSidesAndSaysWhy) {
    struct {
        const char* Name;
        std::int32_t X, Y;
        const char* Shown; // the move as the person here reads it
    } cases[] = {
        {"occupied", 4, 4, "D4"},
        {"off the board", 25, 3, "(25, 3)"},
        {"column zero", 0, 5, "(0, 5)"},
        {"INT_MIN", INT32_MIN, INT32_MIN, "(-2147483648, -2147483648)"},
        {"past a 19 board", 20, 20, "(20, 20)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TearDown();
        SetUp();
        const bool peerIsBlack = StartGame().Colour == 0;
        OpenTheGame(Peer, *B, peerIsBlack, Message(CmdPutStone));
        const int moves = B->Moves;
        const int recorded = B->Game->Recorder().Current();
        TPeerMessage stone = Message(CmdPutStone);
        stone.Colour = peerIsBlack ? 0 : 1;
        stone.X = c.X;
        stone.Y = c.Y;
        Peer.Send(stone);
        // The peer is told why, and the connection closes.
        TPeerMessage m;
        ASSERT_TRUE(Peer.NextOf(CmdClose, m));
        EXPECT_EQ(m.Number, CloseIllegalMove);
        EXPECT_TRUE(Peer.WaitClosed());
        ASSERT_TRUE(WaitUntil([&] { return !B->GameOvers.empty(); }));
        EXPECT_EQ(B->GameOvers, std::vector<int>{GameOverPeerBrokeRules});
        EXPECT_EQ(B->Game->StopReason.Code, TStopCode::PeerIllegalMove);
        EXPECT_EQ(B->Game->StopReason.Command, c.Shown);
        EXPECT_EQ(B->Moves, moves); // nothing recorded, no pass either
        EXPECT_EQ(B->Game->Recorder().Current(), recorded);
        ASSERT_TRUE(WaitUntil([&] { return B->Web->ConnectionCount() == 0; }));
    }
}

TEST_F(FakePeerTest, APeerMovesOnlyOnItsTurnAndNothingAfterTheEndChangesTheWindow) {
    int turns = 0;
    B->Game->OnTurn = [&](TGoManager*, int state, std::uint8_t, std::uint8_t) {
        turns += state == TurnStateToMove;
    };
    TPeerMessage m;
    bool peerIsBlack = StartGame().Colour == 0;
    TPeerMessage stone = Message(CmdPutStone);
    // A move out of turn (white before black), or a second move in a row, counts nothing.
    if (peerIsBlack) {
        OpenTheGame(Peer, *B, peerIsBlack, stone);
        stone.Colour = Black;
        stone.X = stone.Y = 6;
        Peer.Send(stone);
        stone.X = stone.Y = 7;
        Peer.Send(stone); // a second move before the person here has moved
        ASSERT_TRUE(WaitUntil([&] { return B->Moves == 3 && B->Local()->Waiting; }));
        Pass(300);
        EXPECT_EQ(B->Moves, 3);
        EXPECT_EQ(B->Game->Board().Cell({7, 7}).Stone, StoneEmpty);
    } else {
        stone.Colour = White;
        stone.X = stone.Y = 6;
        Peer.Send(stone); // white before black
        Pass(300);
        EXPECT_EQ(B->Moves, 0);
        EXPECT_TRUE(B->Local()->Waiting);
    }

    // The peer resigns; a request to move afterwards asks nobody.
    Peer.Send(Message(CmdResign));
    ASSERT_TRUE(WaitUntil([&] { return !B->GameOvers.empty(); }));
    const int turnsAtEnd = turns;
    TPeerMessage genMove = Message(CmdGenMove);
    genMove.Colour = B->Local()->Colour;
    Peer.Send(genMove);
    stone.Colour = B->Remote()->Colour;
    stone.X = stone.Y = 10;
    Peer.Send(stone);
    Pass(300);
    EXPECT_EQ(turns, turnsAtEnd);
    EXPECT_EQ(B->Game->State, StateGameOver);
    EXPECT_EQ(B->Game->Board().Cell({10, 10}).Stone, StoneEmpty);

    // A new invitation on the same connection starts a game in which the peer waits for
    // its turn like anyone: as white it cannot move first.
    for (int attempt = 0; attempt < 8; ++attempt) {
        Invite();
        ASSERT_TRUE(Peer.NextOf(CmdInviteReply, m));
        ASSERT_TRUE(B->Playing());
        EXPECT_FALSE(B->Remote()->Waiting && B->Remote()->Colour == White);
        if (m.Colour == 1)
            break;
        Peer.Send(Message(CmdResign)); // black again: resign and ask once more
        ASSERT_TRUE(WaitUntil([&] { return B->Game->State == StateGameOver; }));
    }
    if (B->Remote()->Colour == White) {
        const int moves = B->Moves;
        stone.Colour = White;
        stone.X = stone.Y = 3;
        Peer.Send(stone);
        Pass(300);
        EXPECT_EQ(B->Moves, moves);
        EXPECT_EQ(B->Game->Board().Cell({3, 3}).Stone, StoneEmpty);
    }
}

TEST_F(FakePeerTest, ChatFromAConnectionWithoutTheGameIsNotShown) {
    StartGame();
    TFakePeer stranger;
    ASSERT_TRUE(stranger.Connect(B->Web->ServicePort()));
    ASSERT_TRUE(WaitUntil([&] { return B->Web->ConnectionCount() == 2; }));
    TPeerMessage talk = Message(CmdTalk);
    talk.Sender = PeerId + 1;
    talk.Text = "I resign, says your partner";
    stranger.Send(talk);
    talk.Sender = PeerId;
    talk.Text = "from the partner";
    Peer.Send(talk);
    ASSERT_TRUE(WaitUntil([&] { return !B->Talks.empty(); }));
    Pass(200);
    EXPECT_EQ(B->Talks, std::vector<std::string>{"from the partner"});
    // The stranger's connection is not kept alive: only the game's is asked a Query.
    B->Now += 31 * Second;
    B->Web->KeepAlive();
    TPeerMessage m;
    EXPECT_TRUE(Peer.NextOf(CmdQuery, m));
    EXPECT_FALSE(stranger.NextOf(CmdQuery, m, 300));
}
