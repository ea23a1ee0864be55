// However a network game is begun, left or lost, both programs end in the same state:
// one game with opposite colours, or no game; each side learns why; no connection stays
// open without a game; and nobody waits for a move that cannot come. Two (or three)
// programs with real connection services on 127.0.0.1 and real GNU Go referees.
#include "ProgramFixture.h"

#include "net/play/ServiceAdapter.h"

#include <gtest/gtest.h>

namespace {

std::unique_ptr<TServiceLink> SocketService() {
    TServiceOptions options;
    options.DeliveryPace = std::chrono::milliseconds(20);
    return std::make_unique<TServiceAdapter>(options);
}

// Lets the event loop run for a while (a person thinking, a message on its way).
void Pass(int milliseconds) {
    WaitUntil([] { return false; }, milliseconds);
}

TGameSettings LocalGame() {
    TGameSettings settings;
    settings.BoardSize = 9;
    settings.Komi = 6.5;
    settings.Black = {KindLocalHuman, 0, 0, nullptr};
    settings.White = {KindEngine, 1, 1, nullptr};
    return settings;
}

// What one case leads to.
enum class TEnd {
    OneGame,      // one network game between A and B, opposite colours
    NoGame,       // neither runs a network game, and no connection is left
    EndedOnBoth,  // a game ran and ended on both sides, with the same outcome kind
    OneGameOrNone // the rule for crossed invitations decides which of the two
};

struct TCase {
    const char* Name;
    TEnd End;
};

} // namespace

class GameEndingsTest : public ::testing::Test {
protected:
    std::unique_ptr<TProgram> A, B, C;

    void SetUp() override { UseRepeatableGnuGo(); }
    void Fresh() {
        C.reset();
        A.reset();
        B.reset();
        WaitUntil([] { return CountDescendants() == 0; }, 3000);
        A = std::make_unique<TProgram>("Ann", SocketService(), 22976);
        B = std::make_unique<TProgram>("Bo", SocketService(), 22976);
    }
    void TearDown() override {
        C.reset();
        A.reset();
        B.reset();
        WaitUntil([] { return CountDescendants() == 0; }, 3000);
    }

    static bool NetworkGame(const TProgram& side) { return side.Game->IsNetworkGame(); }

    // A invites B and the game starts on both sides.
    void StartGame() {
        A->Web->Connect("127.0.0.1", B->Web->ServicePort());
        ASSERT_TRUE(WaitUntil([&] { return NetworkGame(*A) && NetworkGame(*B); }));
        SettleTurn(*A, *B);
    }
    // Waits until the side to move is asked on both programs.
    static void SettleTurn(TProgram& x, TProgram& y) {
        ASSERT_TRUE(WaitUntil([&] {
            return (x.Local()->Waiting && y.Remote()->Waiting) ||
                   (y.Local()->Waiting && x.Remote()->Waiting);
        })) << "nobody is asked to move";
    }
    static TProgram& ToMove(TProgram& x, TProgram& y) {
        return x.Game->BlackToMove == (x.Local()->Colour == Black) ? x : y;
    }
    // The person to move plays; both record it.
    void PlayOne(TProgram& x, TProgram& y, TPoint point) {
        TProgram& mover = ToMove(x, y);
        TProgram& other = &mover == &x ? y : x;
        const int before = other.Moves;
        mover.Game->UserPlay(point);
        ASSERT_TRUE(WaitUntil([&] { return other.Moves == before + 1; }));
        SettleTurn(x, y);
    }

    // The two sides play one game against each other, colours opposite, the same
    // settings, each waiting for exactly the move the other is asked for.
    void ExpectOneGame(TProgram& x, TProgram& y) {
        ASSERT_TRUE(NetworkGame(x));
        ASSERT_TRUE(NetworkGame(y));
        EXPECT_NE(x.Local()->Colour, y.Local()->Colour);
        EXPECT_EQ(x.Remote()->Colour, y.Local()->Colour);
        EXPECT_EQ(x.Game->GameSettings.BoardSize, y.Game->GameSettings.BoardSize);
        SettleTurn(x, y);
        EXPECT_EQ(x.Game->BlackToMove, y.Game->BlackToMove);
        // One connection each, the game's; and it carries moves both ways.
        EXPECT_EQ(x.Web->ConnectionCount(), 1);
        EXPECT_EQ(y.Web->ConnectionCount(), 1);
        PlayOne(x, y, {3, 3});
        PlayOne(x, y, {7, 7});
        EXPECT_EQ(x.Game->Recorder().Current(), y.Game->Recorder().Current());
    }
    // Neither side runs a network game; whatever connection is left closes at the next
    // silence check (none of them is kept alive), and nobody waits for the peer.
    void ExpectNoGame(TProgram& x, TProgram& y) {
        EXPECT_FALSE(NetworkGame(x));
        EXPECT_FALSE(NetworkGame(y));
        for (TProgram* side : {&x, &y}) {
            if (TGoPlayer* remote = side->Remote()) {
                EXPECT_FALSE(remote->Waiting);
            }
            side->Web->KeepAlive(); // asks nothing on a connection without a running game
        }
        for (TProgram* side : {&x, &y}) {
            side->Now += 121 * Second;
            side->Web->CheckTimeouts();
        }
        EXPECT_TRUE(WaitUntil(
            [&] { return x.Web->ConnectionCount() == 0 && y.Web->ConnectionCount() == 0; }));
        EXPECT_FALSE(NetworkGame(x));
        EXPECT_FALSE(NetworkGame(y));
    }
};

TEST_F(GameEndingsTest, EveryWayOfStartingOrLeavingEndsTheSameOnBothSides) {
    const TCase cases[] = {
        {"crossed invitations, both Yes", TEnd::OneGame},
        {"crossed invitations, the second while the first is asked", TEnd::OneGame},
        {"crossed invitations, one Yes", TEnd::OneGameOrNone},
        {"late reply during a game", TEnd::OneGame},
        {"inviter hangs up during the question", TEnd::NoGame},
        {"new game", TEnd::EndedOnBoth},
        {"load game", TEnd::EndedOnBoth},
        {"accept during a local game", TEnd::OneGame},
        {"close window", TEnd::EndedOnBoth},
        {"peer vanishes", TEnd::EndedOnBoth},
        {"peer falls silent", TEnd::EndedOnBoth},
        {"resign on own turn", TEnd::EndedOnBoth},
        {"resign on the peer's turn", TEnd::EndedOnBoth},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Fresh();
        const std::string name = c.Name;
        TProgram* x = A.get(); // the two programs the case ends with
        TProgram* y = B.get();

        if (name.rfind("crossed", 0) == 0) {
            if (name.find("one Yes") != std::string::npos)
                B->AcceptInvitations = false;
            const bool nested = name.find("while") != std::string::npos;
            if (nested) {
                // B's person thinks about A's invitation while B's own invitation to A
                // goes out.
                B->WhileAsked = [&] {
                    B->Web->Connect("127.0.0.1", A->Web->ServicePort());
                    Pass(800);
                };
            }
            A->Web->Connect("127.0.0.1", B->Web->ServicePort());
            if (!nested)
                B->Web->Connect("127.0.0.1", A->Web->ServicePort());
            // Both invitations are answered or given up.
            ASSERT_TRUE(WaitUntil([&] {
                return !A->Web->InviteWaits() && !B->Web->InviteWaits() &&
                       A->Invitations + B->Invitations >= 1;
            }));
            Pass(600);
            // Each side learned what became of its own invitation.
            for (TProgram* side : {A.get(), B.get()})
                EXPECT_EQ(side->Replies.size() + side->InviteFailures.size(), 1u);
        } else if (name == "late reply during a game") {
            // A invites B; while B's person thinks, C invites A and A accepts; then B
            // says Yes. A plays C; B's Yes starts nothing.
            C = std::make_unique<TProgram>("Cy", SocketService(), 22976);
            B->WhileAsked = [&] {
                C->Web->Connect("127.0.0.1", A->Web->ServicePort());
                ASSERT_TRUE(WaitUntil([&] { return NetworkGame(*A) && NetworkGame(*C); }));
                // A's invitation to B was withdrawn, and its connection closed.
                ASSERT_TRUE(WaitUntil([&] { return !B->Web->ConnectionOpen(1); }));
            };
            A->Web->Connect("127.0.0.1", B->Web->ServicePort());
            ASSERT_TRUE(WaitUntil([&] { return B->Invitations == 1 && NetworkGame(*A); }));
            Pass(300);
            EXPECT_FALSE(NetworkGame(*B));
            EXPECT_EQ(B->Lapsed.size(), 1u);
            EXPECT_EQ(A->InviteFailures.size(), 1u);
            EXPECT_TRUE(A->Replies.empty());
            ExpectNoGame(*B, *B);
            y = C.get();
        } else if (name == "inviter hangs up during the question") {
            B->WhileAsked = [&] {
                A->Web->CancelInvite();
                ASSERT_TRUE(WaitUntil([&] { return !B->Web->ConnectionOpen(1); }));
            };
            A->Web->Connect("127.0.0.1", B->Web->ServicePort());
            ASSERT_TRUE(WaitUntil([&] { return B->Invitations == 1 && !B->Lapsed.empty(); }));
            Pass(300);
            EXPECT_EQ(B->Game->State, StateNoGame);
            EXPECT_TRUE(B->GameOvers.empty()); // no game began, so none was lost
        } else if (name == "accept during a local game") {
            ASSERT_TRUE(A->Game->NewGame(LocalGame()));
            B->Web->Connect("127.0.0.1", A->Web->ServicePort());
            ASSERT_TRUE(WaitUntil([&] { return NetworkGame(*A) && NetworkGame(*B); }));
        } else {
            StartGame();
            PlayOne(*A, *B, {4, 4});
            if (name == "new game") {
                EXPECT_TRUE(A->Web->LeaveGame());
                ASSERT_TRUE(A->Game->NewGame(LocalGame()));
            } else if (name == "load game") {
                EXPECT_TRUE(A->Web->LeaveGame());
                ASSERT_TRUE(A->Game->LoadRecord(LocalGame(), {}));
            } else if (name == "close window") {
                EXPECT_TRUE(A->Web->LeaveGame()); // the window resigns before it closes
                A.reset();
            } else if (name == "peer vanishes") {
                A.reset(); // the program ends without a word
            } else if (name == "peer falls silent") {
                B->Now += 121 * Second;
                B->Web->CheckTimeouts();
            } else if (name == "resign on own turn") {
                EXPECT_TRUE(ToMove(*A, *B).Game->Resign());
            } else if (name == "resign on the peer's turn") {
                TProgram& waiting = &ToMove(*A, *B) == A.get() ? *B : *A;
                EXPECT_TRUE(waiting.Game->Resign());
            }
        }

        if (getenv("ENDINGS_TRACE"))
            for (TProgram* side : {A.get(), B.get()})
                if (side)
                    fprintf(
                        stderr,
                        "%s %s: asked %d replies %zu failures %zu lapsed %zu overs %zu net %d\n",
                        c.Name, side == A.get() ? "A" : "B", side->Invitations,
                        side->Replies.size(), side->InviteFailures.size(), side->Lapsed.size(),
                        side->GameOvers.size(), int(NetworkGame(*side)));
        switch (c.End) {
        case TEnd::OneGame:
            ExpectOneGame(*x, *y);
            break;
        case TEnd::NoGame:
            ExpectNoGame(*x, *y);
            break;
        case TEnd::OneGameOrNone:
            if (NetworkGame(*A) || NetworkGame(*B))
                ExpectOneGame(*A, *B);
            else
                ExpectNoGame(*A, *B);
            break;
        case TEnd::EndedOnBoth: {
            ASSERT_TRUE(WaitUntil([&] { return !B->GameOvers.empty(); }));
            if (A) {
                ASSERT_TRUE(WaitUntil([&] { return !A->GameOvers.empty(); }));
                EXPECT_EQ(A->GameOvers.size(), 1u);
                EXPECT_EQ(A->GameOvers.front(), B->GameOvers.front());
                if (A->GameOvers.front() == GameOverConnectionLost) {
                    EXPECT_FALSE(A->Game->StopReason.Empty());
                }
            }
            EXPECT_EQ(B->GameOvers.size(), 1u);
            if (B->GameOvers.front() == GameOverConnectionLost) {
                EXPECT_FALSE(B->Game->StopReason.Empty());
            }
            if (A && A->Web) {
                ExpectNoGame(*A, *B);
            } else {
                ASSERT_TRUE(WaitUntil([&] { return B->Web->ConnectionCount() == 0; }));
                EXPECT_FALSE(NetworkGame(*B));
            }
            break;
        }
        }
    }
}
