// Two programs in one process, each with its own settings file, game manager (refereed
// by the real GNU Go) and web game manager, joined by a network.
#include "LoopbackService.h"
#include "ProgramFixture.h"

#include "net/play/ServiceAdapter.h"
#include "net/play/Trace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cmath>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// The two programs talk over the stand-in network or over real sockets on 127.0.0.1.
enum class TNet { Loopback, Sockets };

class WebGameTest : public ::testing::TestWithParam<TNet> {
protected:
    TLoopbackNetwork Network;
    std::unique_ptr<TProgram> A, B;
    int HellosReceived = 0;

    bool Loopback() const { return GetParam() == TNet::Loopback; }
    std::unique_ptr<TServiceLink> MakeService() {
        if (!Loopback()) {
            TServiceOptions options;
            options.DeliveryPace = std::chrono::milliseconds(20);
            return std::make_unique<TServiceAdapter>(options);
        }
        return Network.Make();
    }

    void SetUp() override {
        UseRepeatableGnuGo();
        // The trace hook counts the greetings received by both programs.
        SetTraceListener([this](const std::string& line) {
            if (line == "ProtocolReceive: 0")
                ++HellosReceived;
            if (getenv("PLAY_TRACE"))
                fprintf(stderr, "%s\n", line.c_str());
        });
        A = std::make_unique<TProgram>("Ann", MakeService(), 21976);
        B = std::make_unique<TProgram>("Bo", MakeService(), 21976);
    }
    void TearDown() override {
        A.reset();
        B.reset();
        SetTraceListener(nullptr);
        WaitUntil([] { return CountDescendants() == 0; }, 3000);
    }

    // The side falls silent for the other: its clock jumps past the silence limit and it
    // closes the connection as silent.
    static void TimeOut(TProgram& side) {
        side.Now += 121 * Second;
        side.Web->CheckTimeouts();
    }
    void WaitUnconnected() {
        ASSERT_TRUE(WaitUntil(
            [&] { return A->Web->ConnectionCount() == 0 && B->Web->ConnectionCount() == 0; }));
    }

    // A invites B and the game starts on both sides.
    void StartGame() {
        A->Web->Connect("127.0.0.1", B->Web->ServicePort());
        ASSERT_TRUE(WaitUntil([&] { return !A->Replies.empty(); }));
        ASSERT_TRUE(A->Replies[0]);
        ASSERT_TRUE(A->Playing());
        ASSERT_TRUE(B->Playing());
    }
    TProgram& BlackSide() { return A->Game->Black->Kind == KindLocalHuman ? *A : *B; }
    TProgram& WhiteSide() { return &BlackSide() == A.get() ? *B : *A; }

    // The person of one side plays; both sides record the move.
    void Play(TProgram& mover, TPoint point) {
        TProgram& other = &mover == A.get() ? *B : *A;
        ASSERT_TRUE(WaitUntil([&] {
            return mover.Local() && mover.Local()->Waiting && other.Remote() &&
                   other.Remote()->Waiting;
        })) << "not the turn of this side";
        const int moverMoves = mover.Moves, otherMoves = other.Moves;
        mover.Game->UserPlay(point);
        ASSERT_TRUE(WaitUntil(
            [&] { return mover.Moves == moverMoves + 1 && other.Moves == otherMoves + 1; }));
    }
};

TEST_P(WebGameTest, InvitationGreetingAndAGameOnBothSides) {
    ASSERT_NE(A->Web->ServicePort(), B->Web->ServicePort());
    StartGame();

    EXPECT_EQ(B->Invitations, 1);
    EXPECT_EQ(B->InviterName, "Ann");
    EXPECT_EQ(A->Remote()->PlayerName, "Bo");
    for (TProgram* side : {A.get(), B.get()}) {
        EXPECT_EQ(side->Game->GameSettings.BoardSize, 19u);
        EXPECT_EQ(side->Game->GameSettings.Komi, 3.5);
        EXPECT_EQ(side->Game->GameSettings.Handicap, 0u);
        EXPECT_TRUE(side->Game->IsNetworkGame());
    }
    // Opposite colours: each side's remote player has the other's local colour.
    EXPECT_EQ(A->Remote()->Colour, B->Local()->Colour);
    EXPECT_EQ(B->Remote()->Colour, A->Local()->Colour);
    EXPECT_NE(A->Local()->Colour, B->Local()->Colour);

    // The greeting: ten Hellos, counted 1 to 10, the odd ones from A; then the
    // invitation. Every message carries the next sequence number of its connection.
    ASSERT_TRUE(WaitUntil([&] { return HellosReceived == 10; }));
    WaitUntil([] { return false; }, 100);
    EXPECT_EQ(HellosReceived, 10);
    if (!Loopback())
        return; // the scripted peer checks the bytes on sockets
    auto* serviceA = Network.At(A->Web->ServicePort());
    auto* serviceB = Network.At(B->Web->ServicePort());
    auto countHellos = [&] {
        int count = 0;
        for (auto* service : {serviceA, serviceB})
            for (const std::string& bytes : service->Sent)
                count += bytes.size() > 12 && bytes[12] == CmdHello;
        return count;
    };
    ASSERT_TRUE(WaitUntil([&] { return countHellos() == 10; }));
    WaitUntil([] { return false; }, 100);
    std::vector<int> hellos;
    for (auto* service : {serviceA, serviceB}) {
        int sequence = 0;
        for (const std::string& bytes : service->Sent) {
            ASSERT_EQ(bytes.size(), 2576u);
            TProtocolMessage m;
            ASSERT_TRUE(DecodeMessage(bytes, m));
            EXPECT_EQ(m.Sequence, ++sequence);
            EXPECT_EQ(m.SenderId, static_cast<std::int32_t>(
                                      service == serviceA ? A->Web->Identity : B->Web->Identity));
            if (m.Command == CmdHello)
                hellos.push_back(m.Number);
        }
    }
    std::sort(hellos.begin(), hellos.end());
    EXPECT_EQ(hellos, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    TProtocolMessage first;
    ASSERT_TRUE(DecodeMessage(serviceA->Sent.front(), first));
    EXPECT_EQ(first.Command, CmdHello);
    EXPECT_EQ(first.Number, 1);
    // Received sequence numbers are kept.
    const int lastFromB = static_cast<int>(serviceB->Sent.size());
    EXPECT_EQ(A->Remote()->LastSequence, lastFromB);
}

TEST_P(WebGameTest, BothSidesPlayTheProposedGame) {
    const TTimeControl byoYomi{TTimeSystem::ByoYomi, 600, 30, 3, 0};
    struct {
        const char* Name;
        TGameProposal Proposal;
    } cases[] = {
        {"9x9, byo-yomi, the inviter white", {{9, 0, 6.5, 1, byoYomi}, TColourWish::InviterWhite}},
        {"13x13, 2 stones, Canadian, the inviter black",
         {{13, 2, 0.5, 1, {TTimeSystem::Canadian, 300, 300, 0, 20}}, TColourWish::InviterBlack}},
        {"9x9, no clock, colours drawn", {{9, 0, 7.5, 1, {}}, TColourWish::Random}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TearDown();
        SetUp();
        A->Web->Connect("127.0.0.1", B->Web->ServicePort(), c.Proposal);
        ASSERT_TRUE(WaitUntil([&] { return !A->Replies.empty(); }));
        ASSERT_TRUE(A->Replies[0]);
        ASSERT_TRUE(A->Playing());
        ASSERT_TRUE(B->Playing());
        // The invited person was shown the proposal, and the answer named the same game.
        EXPECT_TRUE(B->Proposal == c.Proposal);
        EXPECT_EQ(A->ReplySettings.BoardSize, c.Proposal.Settings.BoardSize);
        EXPECT_EQ(A->ReplySettings.Time, c.Proposal.Settings.Time);
        for (TProgram* side : {A.get(), B.get()}) {
            const TGameSettings& game = side->Game->GameSettings;
            EXPECT_EQ(game.BoardSize, c.Proposal.Settings.BoardSize);
            EXPECT_EQ(game.Handicap, c.Proposal.Settings.Handicap);
            EXPECT_EQ(game.Komi, c.Proposal.Settings.Komi);
            EXPECT_EQ(game.Time, c.Proposal.Settings.Time);
        }
        EXPECT_NE(A->Local()->Colour, B->Local()->Colour);
        if (c.Proposal.Colour != TColourWish::Random) {
            EXPECT_EQ(A->Local()->Colour, c.Proposal.Colour == TColourWish::InviterWhite ? 1 : 0);
        }
    }
    // The game runs on the proposed board: black's corner move reaches both boards.
    Play(BlackSide(), {9, 9});
    for (TProgram* side : {A.get(), B.get()}) {
        EXPECT_EQ(side->Game->Board().BoardSize(), 9);
        EXPECT_EQ(side->Game->Board().Cell({9, 9}).Stone, StoneBlack);
    }
}

TEST_P(WebGameTest, AnInvitationWithoutAChoiceStillGetsTheDefaultGame) {
    A->Web->Connect("127.0.0.1", B->Web->ServicePort(), TGameProposal{});
    ASSERT_TRUE(WaitUntil([&] { return !A->Replies.empty(); }));
    ASSERT_TRUE(A->Replies[0]);
    EXPECT_TRUE(B->Proposal.Empty());
    for (TProgram* side : {A.get(), B.get()}) {
        EXPECT_EQ(side->Game->GameSettings.BoardSize, 19u);
        EXPECT_EQ(side->Game->GameSettings.Komi, 3.5);
        EXPECT_FALSE(side->Game->GameSettings.Time.Timed());
    }
}

TEST_P(WebGameTest, MovesPassCaptureAndChatBothWays) {
    StartGame();
    TProgram& black = BlackSide();
    TProgram& white = WhiteSide();
    Play(black, {3, 4});
    Play(white, {4, 4});
    Play(black, {5, 4});
    Play(white, PassPoint);
    Play(black, {4, 3});
    Play(white, {10, 10});
    Play(black, {4, 5}); // takes the white stone at D4
    for (TProgram* side : {A.get(), B.get()}) {
        ASSERT_TRUE(WaitUntil([&] { return side->Game->Recorder().Current() == 8; }));
        EXPECT_EQ(side->Game->Board().Cell({4, 4}).Stone, StoneEmpty);
        EXPECT_EQ(side->Game->Board().Cell({4, 5}).Stone, StoneBlack);
        EXPECT_EQ(side->Game->Board().Cell({10, 10}).Stone, StoneWhite);
        EXPECT_EQ(side->Game->Recorder().GetStep(5)->Point, PassPoint);
        EXPECT_TRUE(side->Playing());
    }

    EXPECT_TRUE(A->Game->SendText("hello from Ann"));
    EXPECT_TRUE(B->Game->SendText("\xE4\xBD\xA0\xE5\xA5\xBD")); // in Chinese
    ASSERT_TRUE(WaitUntil([&] { return !A->Talks.empty() && !B->Talks.empty(); }));
    EXPECT_EQ(B->Talks, std::vector<std::string>{"hello from Ann"});
    EXPECT_EQ(A->Talks, std::vector<std::string>{"\xE4\xBD\xA0\xE5\xA5\xBD"});
}

TEST_P(WebGameTest, ResignationEndsTheGameOnBothSidesWithTheSameWinner) {
    // Who clicks Resign, and whether it is that side's turn.
    struct {
        bool InviterResigns;
        bool OnOwnTurn;
    } cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.InviterResigns << c.OnOwnTurn);
        TearDown();
        SetUp();
        StartGame();
        TProgram& resigner = c.InviterResigns ? *A : *B;
        TProgram& other = c.InviterResigns ? *B : *A;
        TProgram& black = BlackSide();
        Play(black, {16, 4}); // now white is to move
        const bool resignerToMove = resigner.Local()->Colour == White;
        if (resignerToMove != c.OnOwnTurn)
            Play(WhiteSide(), {4, 16});
        auto ownTurn = [&] {
            return resigner.Game->BlackToMove == (resigner.Local()->Colour == Black);
        };
        ASSERT_TRUE(WaitUntil([&] {
            return ownTurn() == c.OnOwnTurn && (!c.OnOwnTurn || resigner.Local()->Waiting);
        }));

        // A person may resign on either turn; the peer's game ends the same way.
        const int expected = resigner.Local()->Colour == White ? GameOverBlackWinsByResignation
                                                               : GameOverWhiteWinsByResignation;
        EXPECT_TRUE(resigner.Game->Resign());
        ASSERT_TRUE(WaitUntil([&] { return !other.GameOvers.empty(); }));
        EXPECT_EQ(resigner.GameOvers, std::vector<int>{expected});
        EXPECT_EQ(other.GameOvers, std::vector<int>{expected});
        EXPECT_EQ(other.Game->State, StateGameOver);
        EXPECT_FALSE(other.Remote()->Waiting); // nobody waits for a move after the end

        // Closing the finished game's connection ends nothing a second time.
        TimeOut(*A);
        WaitUnconnected();
        EXPECT_EQ(resigner.GameOvers.size(), 1u);
        EXPECT_EQ(other.GameOvers.size(), 1u);
    }
}

TEST_P(WebGameTest, ARefusalIsAnsweredAndTheConnectionCloses) {
    B->AcceptInvitations = false;
    A->Web->Connect("127.0.0.1", B->Web->ServicePort());
    ASSERT_TRUE(WaitUntil([&] { return !A->Replies.empty(); }));
    EXPECT_FALSE(A->Replies[0]);
    EXPECT_EQ(B->Invitations, 1);
    WaitUnconnected();
    EXPECT_EQ(A->Game->State, StateNoGame);
    EXPECT_EQ(B->Game->State, StateNoGame);
}

TEST_P(WebGameTest, ALostConnectionEndsTheRunningGame) {
    StartGame();
    Play(BlackSide(), {4, 4});
    TimeOut(*B); // B gives up on A; A loses its connection
    ASSERT_TRUE(WaitUntil([&] { return !A->GameOvers.empty() && !B->GameOvers.empty(); }));
    EXPECT_EQ(A->GameOvers, std::vector<int>{GameOverConnectionLost});
    EXPECT_EQ(B->GameOvers, std::vector<int>{GameOverConnectionLost});
    EXPECT_EQ(A->Game->Black, nullptr);
    EXPECT_EQ(A->Web->ConnectionCount(), 0);
}

TEST_P(WebGameTest, ThinkingKeepsTheGameAndSilenceClosesIt) {
    StartGame();
    Play(BlackSide(), {4, 4});
    // White thinks for five minutes; every 40 seconds both sides look for quiet lines.
    for (int step = 0; step < 8; ++step) {
        A->Now += 40 * Second;
        B->Now += 40 * Second;
        A->Web->KeepAlive();
        B->Web->KeepAlive();
        // Each side hears from the other after its clock moved on.
        ASSERT_TRUE(WaitUntil([&] {
            return A->Web->PlayerOf(1)->LastActivity == A->Now &&
                   B->Web->PlayerOf(1)->LastActivity == B->Now;
        }));
        A->Web->CheckTimeouts();
        B->Web->CheckTimeouts();
    }
    WaitUntil([] { return false; }, 300);
    EXPECT_TRUE(A->Playing());
    EXPECT_TRUE(B->Playing());
    EXPECT_EQ(A->Web->ConnectionCount(), 1);
    Play(WhiteSide(), {16, 16});

    // Now B falls silent: A hears nothing for a minute and then for two. (What the
    // last move set going arrives first.)
    WaitUntil([] { return false; }, 300);
    A->Now += 60 * Second;
    A->Web->CheckTimeouts();
    WaitUntil([] { return false; }, 100);
    EXPECT_EQ(A->Web->ConnectionCount(), 1);
    A->Now += 61 * Second;
    A->Web->CheckTimeouts();
    ASSERT_TRUE(WaitUntil([&] { return !A->GameOvers.empty() && !B->GameOvers.empty(); }));
    EXPECT_EQ(A->GameOvers, std::vector<int>{GameOverConnectionLost});
    EXPECT_EQ(B->GameOvers, std::vector<int>{GameOverConnectionLost});
}

TEST_P(WebGameTest, AnInvitationToAPortWhereNothingListensSaysSo) {
    // A port that was free a moment ago: nothing listens there.
    int port = 0;
    {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t size = sizeof address;
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
        port = ntohs(address.sin_port);
        close(fd);
    }
    A->Web->Connect("127.0.0.1", port);
    ASSERT_TRUE(WaitUntil([&] { return !A->InviteFailures.empty(); }));
    EXPECT_EQ(A->InviteFailures, std::vector<TInviteOutcome>{TInviteOutcome::Refused});
    EXPECT_FALSE(A->Web->InviteWaits()); // the person may try again at once
    EXPECT_TRUE(A->Replies.empty());
    // And again: every attempt gets its answer.
    A->Web->Connect("127.0.0.1", port);
    ASSERT_TRUE(WaitUntil([&] { return A->InviteFailures.size() == 2; }));
    StartGame(); // the right address still works
}

TEST_P(WebGameTest, AnInvitationByNameReachesThePeer) {
    A->Web->Connect("localhost", B->Web->ServicePort());
    ASSERT_TRUE(WaitUntil([&] { return !A->Replies.empty(); }));
    EXPECT_TRUE(A->Replies[0]);
    EXPECT_EQ(B->Invitations, 1);
    EXPECT_TRUE(A->Web->PendingInvite.empty());
}

TEST_P(WebGameTest, TalkingToItselfClosesTheConnection) {
    A->Web->Connect("127.0.0.1", A->Web->ServicePort());
    ASSERT_TRUE(WaitUntil([&] { return A->Web->ConnectionCount() == 2; }));
    ASSERT_TRUE(WaitUntil([&] { return A->Web->ConnectionCount() == 0; }));
    EXPECT_TRUE(A->Replies.empty());
    EXPECT_EQ(A->Invitations, 0);
}

// On sockets the scripted peer (FakePeerTest) sends bad messages and the directory
// server test fetches over HTTP; these use the stand-in network's insides.
class LoopbackWebGameTest : public WebGameTest {};

TEST_P(LoopbackWebGameTest, BadMessagesAreDroppedOrCloseTheConnection) {
    A->Web->Connect("127.0.0.1", B->Web->ServicePort());
    ASSERT_TRUE(WaitUntil([&] { return !A->Replies.empty(); }));
    auto* serviceA = Network.At(A->Web->ServicePort());
    const TLinkInfo toB = A->Web->InfoOf(1);

    // Too short: dropped, the connection stays.
    for (std::size_t size : {0u, 1u, 100u, 2575u})
        serviceA->Send(toB, std::string(size, '\x7B'));
    WaitUntil([] { return false; }, 200);
    EXPECT_EQ(B->Web->ConnectionCount(), 1);
    // Longer than a message: the first 2576 bytes count.
    TProtocolMessage talk;
    talk.Command = CmdTalk;
    talk.SenderId = 99;
    talk.Text = "first";
    serviceA->Send(toB, EncodeMessage(talk) + "more bytes");
    ASSERT_TRUE(WaitUntil([&] { return !B->Talks.empty(); }));
    EXPECT_EQ(B->Talks.back(), "first");
    // Garbage of full size: foreign, the connection closes.
    serviceA->Send(toB, std::string(2576, '\x5A'));
    ASSERT_TRUE(WaitUntil([&] { return B->Web->ConnectionCount() == 0; }));
    EXPECT_EQ(A->Web->ConnectionCount(), 0);
}

TEST_P(LoopbackWebGameTest, AnAnswerWithSettingsTheRefereeCannotPlayStartsNoGame) {
    struct {
        const char* Name;
        TBoardSettings Settings;
        bool Plays;
    } cases[] = {
        {"board 25", {25, 0, 6.5, 1, {}}, false},
        {"board 8", {8, 0, 6.5, 1, {}}, false},
        {"handicap 10", {19, 10, 0.5, 1, {}}, false},
        {"komi NaN", {19, 9, std::nan(""), 1, {}}, false},
        {"komi infinite", {19, 0, INFINITY, 1, {}}, false},
        {"komi 200", {19, 0, 200, 1, {}}, false},
        {"unknown rule", {19, 0, 6.5, 7, {}}, false},
        {"board 13, komi -5.5", {13, 0, -5.5, 2, {}}, true},
        {"defaults asked for", {0, 0, 0, 0, {}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TearDown();
        SetUp();
        // B's answer is forged while its person is asked; the real refusal follows it.
        B->AcceptInvitations = false;
        B->WhileAsked = [&] {
            TProtocolMessage reply;
            reply.Command = CmdInviteReply;
            reply.SenderId = static_cast<std::int32_t>(B->Web->Identity);
            reply.Flag = 1;
            reply.Colour = 0;
            reply.Text = "Bo";
            reply.Settings = c.Settings;
            Network.At(B->Web->ServicePort())->Send(B->Web->InfoOf(1), EncodeMessage(reply));
        };
        A->Web->Connect("127.0.0.1", B->Web->ServicePort());
        ASSERT_TRUE(WaitUntil([&] { return !A->Replies.empty() || !A->InviteFailures.empty(); }));
        // A playable answer starts the game (which the refusal after it then ends).
        EXPECT_EQ(A->Replies == std::vector<bool>{true}, c.Plays);
        EXPECT_EQ(A->Game->State != StateNoGame, c.Plays);
        EXPECT_EQ(A->InviteFailures.size(), c.Plays ? 0u : 1u);
        if (c.Plays) {
            EXPECT_EQ(A->Game->GameSettings.BoardSize, c.Settings.BoardSize ? 13u : 19u);
        }
        WaitUnconnected(); // B refused after all: nothing is left open
    }
}

TEST_P(LoopbackWebGameTest, DirectoryRequestsCarryTheTagAndRepliesFeedThePeerList) {
    EXPECT_EQ(TWebGameManager::BuildUrl("http://127.0.0.1/p", "T"),
              "http://127.0.0.1/p?6A0B018EBC4307E00D59871951F07070=T");
    EXPECT_EQ(TWebGameManager::BuildUrl("http://127.0.0.1/p?peerinfo=3AB", "T"),
              "http://127.0.0.1/p?peerinfo=3AB&6A0B018EBC4307E00D59871951F07070=T");

    auto* service = Network.At(A->Web->ServicePort());
    A->Web->Peers().DirectoryServers = {"http://127.0.0.1:8080/d"};
    A->Web->Peers().Tick();
    ASSERT_EQ(service->Fetched.size(), 1u);
    const std::string url = service->Fetched[0];
    EXPECT_EQ(url, "http://127.0.0.1:8080/d?6A0B018EBC4307E00D59871951F07070="
                   "56FD4E32B3387BF2CC61E9FFC9FB3149");

    TPeer peer;
    peer.Name = "Cy";
    peer.Address = "127.0.5.1";
    peer.Port = 1976;
    const std::string body = "[3" + A->Web->Peers().Cipher().EncipherText(peer.ToText()) + "]";
    service->Answer("http://127.0.0.1:8080/other", body, "192.168.0.2"); // no tag: ignored
    EXPECT_EQ(A->Web->Peers().PeerCount(), 0);
    EXPECT_EQ(A->Web->Peers().OwnAddress(), "");
    service->Answer(url, body, "127.0.0.3");
    EXPECT_EQ(A->Web->Peers().PeerCount(), 1);
    EXPECT_EQ(A->Web->Peers().OwnAddress(), "127.0.0.3");
    // A public own address is announced at once, with the tag after "&"; then the
    // directory that answered is asked whether it can reach the announced port.
    ASSERT_EQ(service->Fetched.size(), 3u);
    EXPECT_NE(service->Fetched[1].find("?peerinfo=3"), std::string::npos);
    EXPECT_NE(service->Fetched[1].find("&6A0B018EBC4307E00D59871951F07070="
                                       "56FD4E32B3387BF2CC61E9FFC9FB3149"),
              std::string::npos);
    const std::string question = service->Fetched[2];
    EXPECT_EQ(question, "http://127.0.0.1:8080/kestrun-reachability?port=" +
                            std::to_string(A->Web->ServicePort()) +
                            "&6A0B018EBC4307E00D59871951F07070=" + ReachabilityRequestTag);
    // Its answer is shown; an answer to an older question, or to a URL not asked, is not.
    service->Answer("http://127.0.0.1:8080/kestrun-reachability?port=1&"
                    "6A0B018EBC4307E00D59871951F07070=" +
                        std::string(ReachabilityRequestTag),
                    "reachable\n", "127.0.0.3");
    EXPECT_EQ(A->Web->Reachability().State, TReachability::Unknown);
    service->Answer(question, "not reachable: no answer\n", "127.0.0.3");
    EXPECT_EQ(A->Web->Reachability().State, TReachability::NotReachable);
    EXPECT_EQ(A->Web->Reachability().DirectoryReason, ReasonNoAnswer);
    // Another directory answer about the same address asks nothing again.
    service->Answer(url, body, "127.0.0.3");
    EXPECT_EQ(service->Fetched.size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Networks, WebGameTest, ::testing::Values(TNet::Loopback, TNet::Sockets),
                         [](const auto& info) {
                             return info.param == TNet::Loopback ? "Loopback" : "Sockets";
                         });
INSTANTIATE_TEST_SUITE_P(Networks, LoopbackWebGameTest, ::testing::Values(TNet::Loopback),
                         [](const auto&) { return "Loopback"; });
