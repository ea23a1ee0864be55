#include "support/FakeEnginePlayer.h"

#include "game/GoManager.h"
#include "platform/MainThread.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A remote person: the test plays its moves.
class TFakeRemotePlayer : public TGoPlayer {
public:
    TFakeRemotePlayer() { Kind = KindRemoteHuman; }
    void RequestMove(std::uint8_t colour) override {
        Waiting = true;
        TGoPlayer::RequestMove(colour);
    }
    bool MovePlayed(std::uint8_t, TPoint) override { return true; }
    int Resigned = 0;
    bool Resign() override {
        ++Resigned;
        return true;
    }
    std::vector<std::string> Texts;
    bool SendText(const std::string& text) override {
        Texts.push_back(text);
        return true;
    }
};

struct TGameOver {
    int Kind = -1;
    double Score = 0;
};

class GoManagerTest : public ::testing::Test {
protected:
    std::vector<TFakeEnginePlayer*> Engines; // every engine made, in order
    TGoManager Manager{[this]() -> TGoPlayer* {
        auto* engine = new TFakeEnginePlayer;
        for (auto& setup : NextEngineSetup)
            setup(*engine);
        Engines.push_back(engine);
        return engine;
    }};
    std::vector<std::function<void(TFakeEnginePlayer&)>> NextEngineSetup;
    std::vector<std::pair<std::uint8_t, TPoint>> Recorded; // OnMove of the manager
    std::vector<std::tuple<int, int, int>> Turns;          // State, Kind, Colour
    TGameOver Over;

    void SetUp() override {
        Manager.StepDelay = 0;
        Manager.OnMove = [this](TGoManager*, std::uint8_t c, TPoint p, bool) {
            Recorded.emplace_back(c, p);
        };
        Manager.OnTurn = [this](TGoManager*, int s, std::uint8_t k, std::uint8_t c) {
            Turns.emplace_back(s, k, c);
        };
        Manager.OnGameOver = [this](TGoManager*, int kind, double score) { Over = {kind, score}; };
    }

    static TGameSettings Settings(std::uint8_t black, std::uint8_t white) {
        TGameSettings s;
        s.BoardSize = 9;
        s.Komi = 6.5;
        s.Black = {black, black == KindEngine ? 1 : 0, 1, nullptr};
        s.White = {white, white == KindEngine ? 2 : 0, 1, nullptr};
        return s;
    }

    // Delivers every waiting answer of every engine until all are quiet.
    void Settle() {
        for (bool any = true; any;) {
            any = false;
            for (auto* e : Engines)
                if (TFakeEnginePlayer::Alive && IsLive(e) && e->DeliverOne())
                    any = true;
        }
    }
    bool IsLive(TFakeEnginePlayer* e) const {
        return e == Manager.Black || e == Manager.White || e == Manager.Referee;
    }
    TFakeEnginePlayer* RefereeEngine() { return static_cast<TFakeEnginePlayer*>(Manager.Referee); }
    void ServeEvents() {
        Platform::TMainThread::ProcessUntil([] { return false; }, std::chrono::milliseconds(20));
    }
};

} // namespace

TEST_F(GoManagerTest, PersonAgainstEngine) {
    ASSERT_TRUE(Manager.NewGame(Settings(KindLocalHuman, KindEngine)));
    EXPECT_EQ(Manager.State, StatePlaying);
    EXPECT_EQ(Manager.Referee, Manager.White);
    EXPECT_EQ(Manager.Board().BoardSize(), 9);
    EXPECT_EQ(Manager.Recorder().Count(), 1);
    EXPECT_EQ(Turns.back(), std::make_tuple(2, int(KindLocalHuman), 0));
    EXPECT_TRUE(Manager.Black->Waiting);

    RefereeEngine()->Moves = {{7, 7}};
    Manager.UserPlay({3, 3});
    EXPECT_TRUE(Manager.AwaitingLegality);
    Manager.UserPlay({4, 4}); // ignored while the first click is checked
    Settle();
    ASSERT_GE(Recorded.size(), 2u);
    EXPECT_EQ(Recorded[0], std::make_pair(std::uint8_t(Black), TPoint{3, 3}));
    EXPECT_EQ(Recorded[1], std::make_pair(std::uint8_t(White), TPoint{7, 7}));
    EXPECT_EQ(Manager.Recorder().Count(), 3);
    EXPECT_EQ(Manager.Board().Cell({3, 3}), (TBoardCell{StoneBlack, 2}));
    EXPECT_EQ(Manager.Board().Cell({7, 7}), (TBoardCell{StoneWhite, 3}));
    EXPECT_FALSE(Manager.Board().Cell({4, 4}).Stone);
    EXPECT_EQ(Manager.LastScore, 1.5);
    EXPECT_TRUE(Manager.Black->Waiting); // the person's turn again
    EXPECT_TRUE(Manager.BlackToMove);
}

TEST_F(GoManagerTest, AnIllegalClickIsDroppedAndThePersonMayClickAgain) {
    Manager.NewGame(Settings(KindLocalHuman, KindEngine));
    RefereeEngine()->Moves = {{5, 5}};
    Manager.UserPlay({3, 3});
    Settle();
    const size_t recorded = Recorded.size();
    Manager.UserPlay({5, 5}); // occupied by white
    Settle();
    EXPECT_EQ(Recorded.size(), recorded);
    EXPECT_TRUE(Manager.Black->Waiting);
    EXPECT_FALSE(Manager.AwaitingLegality);
    Manager.UserPlay({6, 6});
    Settle();
    EXPECT_GT(Recorded.size(), recorded);
}

TEST_F(GoManagerTest, CapturedStonesVanishWhenThePositionArrives) {
    Manager.NewGame(Settings(KindLocalHuman, KindEngine));
    RefereeEngine()->Moves = {{2, 1}};
    Manager.UserPlay({1, 1});
    Settle();
    EXPECT_EQ(Manager.Board().Cell({1, 1}).Stone, StoneBlack);
    RefereeEngine()->Captured = {{2, 1}};
    Manager.UserPlay({3, 1});
    Settle();
    EXPECT_EQ(Manager.Board().Cell({2, 1}).Stone, StoneEmpty);
    EXPECT_EQ(Manager.Board().Cell({2, 1}).Order, 3); // the number stays in the cell
}

TEST_F(GoManagerTest, TwoPersonsGetAThirdEngineAsReferee) {
    ASSERT_TRUE(Manager.NewGame(Settings(KindLocalHuman, KindLocalHuman)));
    ASSERT_EQ(Engines.size(), 1u);
    TFakeEnginePlayer* referee = Engines[0];
    EXPECT_EQ(Manager.Referee, referee);
    EXPECT_EQ(referee->StartedWith.EnginIndex, 1);
    EXPECT_EQ(referee->StartedWith.Level, 10);
    EXPECT_EQ(referee->Colour, Black);

    Manager.UserPlay({3, 3});
    Settle();
    Manager.UserPlay({4, 4});
    Settle();
    ASSERT_EQ(referee->Told.size(), 2u);
    EXPECT_EQ(referee->Told[1], std::make_pair(std::uint8_t(White), TPoint{4, 4}));
    EXPECT_EQ(Recorded.size(), 2u);

    ASSERT_TRUE(Manager.NewGame(Settings(KindLocalHuman, KindLocalHuman)));
    ServeEvents();
    EXPECT_EQ(TFakeEnginePlayer::Alive, 1); // the old referee is gone, the new one lives
}

TEST_F(GoManagerTest, EnginesPlayUntilThreePassesInARow) {
    NextEngineSetup.push_back([](TFakeEnginePlayer& e) { e.Score = -3.5; });
    ASSERT_TRUE(Manager.NewGame(Settings(KindEngine, KindEngine)));
    Engines[0]->Moves = {{3, 3}, PassPoint, PassPoint};
    Engines[1]->Moves = {PassPoint, PassPoint};
    Settle();
    EXPECT_EQ(Over.Kind, GameOverByPasses);
    EXPECT_EQ(Over.Score, -3.5);
    EXPECT_EQ(Manager.State, StateGameOver);
    EXPECT_EQ(Manager.Recorder().Count(), 5); // start, one move, three passes
    EXPECT_EQ(Turns.back(), std::make_tuple(0, int(KindEngine), 1));
}

TEST_F(GoManagerTest, APassIsPlayedWithoutALegalityQuestion) {
    Manager.NewGame(Settings(KindLocalHuman, KindEngine));
    Manager.UserPlay(PassPoint);
    EXPECT_FALSE(Manager.AwaitingLegality);
    EXPECT_FALSE(Manager.Black->Waiting);
    Settle();
    ASSERT_FALSE(Recorded.empty());
    EXPECT_EQ(Recorded[0].second, PassPoint);
    EXPECT_EQ(Manager.Passes, 2); // the engine passed as well (no moves scripted)
}

TEST_F(GoManagerTest, ResignationOnlyWhileAPersonIsToMove) {
    Manager.NewGame(Settings(KindLocalHuman, KindEngine));
    Manager.UserPlay({3, 3});
    // Let the legality answer and the move through, but not the engine's reply.
    while (Manager.BlackToMove)
        RefereeEngine()->DeliverOne();
    RefereeEngine()->DeliverOne(); // position: white is asked to move
    EXPECT_FALSE(Manager.Resign());
    EXPECT_EQ(Over.Kind, -1);
    Settle();
    EXPECT_TRUE(Manager.Resign());
    EXPECT_EQ(Over.Kind, GameOverWhiteWinsByResignation);
    EXPECT_EQ(Manager.State, StateGameOver);
    EXPECT_FALSE(Manager.Resign());
}

TEST_F(GoManagerTest, NavigatingDuringPlay) {
    Manager.NewGame(Settings(KindLocalHuman, KindEngine));
    RefereeEngine()->Moves = {{7, 7}, {7, 6}, {7, 5}};
    for (TPoint p : {TPoint{3, 3}, TPoint{3, 4}, TPoint{3, 5}}) {
        Manager.UserPlay(p);
        Settle();
    }
    ASSERT_EQ(Manager.Recorder().Count(), 7);
    EXPECT_EQ(Manager.Navigate(1, true), 0);
    EXPECT_EQ(Manager.Navigate(-3, true), 4); // white's reply to the second move shows
    EXPECT_EQ(Manager.State, StateReviewing);
    EXPECT_FALSE(Manager.BlackToMove);
    EXPECT_EQ(RefereeEngine()->Resets, 1);
    EXPECT_TRUE(RefereeEngine()->HasStone({7, 7}));
    EXPECT_FALSE(RefereeEngine()->HasStone({7, 6}));
    // White is the engine: it is not asked. Going back one more gives black the move.
    EXPECT_EQ(Manager.Navigate(-1, false), 3);
    EXPECT_TRUE(Manager.BlackToMove);
    EXPECT_TRUE(Manager.Black->Waiting);
    EXPECT_FALSE(Manager.Board().Cell({3, 4}).Stone);

    Manager.UserPlay({5, 5});
    EXPECT_EQ(Manager.State, StatePlaying);
    Settle();
    EXPECT_EQ(Manager.Board().Cell({5, 5}).Order, 4); // three moves before it
    EXPECT_EQ(Manager.Recorder().GetStep(4)->Point, (TPoint{5, 5}));
}

TEST_F(GoManagerTest, EngineAgainstEngineCannotBeNavigatedDuringPlay) {
    Manager.NewGame(Settings(KindEngine, KindEngine));
    Engines[0]->Moves = {{3, 3}};
    Engines[1]->DeliverOne();
    Engines[0]->DeliverOne();
    EXPECT_EQ(Manager.Navigate(-1, false), 0);
}

TEST_F(GoManagerTest, AfterTheGameTheRecordMovesFreely) {
    Manager.NewGame(Settings(KindLocalHuman, KindEngine));
    RefereeEngine()->Moves = {{7, 7}};
    Manager.UserPlay({3, 3});
    Settle();
    Manager.Resign();
    const size_t turns = Turns.size();
    EXPECT_EQ(Manager.Navigate(-100000, true), 1);
    EXPECT_EQ(Manager.Navigate(10000, true), 3);
    EXPECT_EQ(Manager.Navigate(-1, true), 2);
    EXPECT_EQ(Manager.State, StateGameOver);
    // Looking back at a finished game asks nobody to move, and a click places nothing.
    EXPECT_EQ(Turns.size(), turns);
    Manager.UserPlay({6, 6});
    EXPECT_FALSE(Manager.AwaitingLegality);
    Settle();
    EXPECT_EQ(Manager.Board().Cell({6, 6}).Stone, StoneEmpty);
}

TEST_F(GoManagerTest, AnEngineThatStopsEndsTheGame) {
    Manager.NewGame(Settings(KindLocalHuman, KindEngine));
    RefereeEngine()->Stop();
    EXPECT_EQ(Over.Kind, GameOverEngineStopped);
    EXPECT_EQ(Manager.StopReason, "the engine ended");
    EXPECT_EQ(Manager.State, StateGameOver);
    RefereeEngine()->Stop(); // once is enough
    EXPECT_EQ(Manager.State, StateGameOver);
}

TEST_F(GoManagerTest, AFailedStartLeavesNoPlayers) {
    NextEngineSetup.push_back([](TFakeEnginePlayer& e) { e.StartResult = false; });
    EXPECT_FALSE(Manager.NewGame(Settings(KindLocalHuman, KindEngine)));
    EXPECT_EQ(Manager.Black, nullptr);
    EXPECT_EQ(Manager.White, nullptr);
    EXPECT_EQ(Manager.Referee, nullptr);
    EXPECT_EQ(Manager.State, StateNoGame);
    ServeEvents();
    EXPECT_EQ(TFakeEnginePlayer::Alive, 0);

    TGameSettings bad = Settings(KindLocalHuman, 7);
    EXPECT_FALSE(Manager.NewGame(bad));
    Manager.UserPlay({3, 3});
    Manager.Hint();
    EXPECT_EQ(Manager.Navigate(-1, true), 0);
}

TEST_F(GoManagerTest, HintsAreOnlyMarks) {
    Manager.NewGame(Settings(KindLocalHuman, KindEngine));
    Manager.Hint();
    Settle();
    EXPECT_EQ(Manager.Board().HintPoint(), (TPoint{4, 4}));
    EXPECT_EQ(Manager.Board().HintCell().Stone, StoneBlack);
    EXPECT_TRUE(Recorded.empty());
    EXPECT_EQ(Manager.Recorder().Count(), 1);
}

TEST_F(GoManagerTest, NetworkGames) {
    TFakeRemotePlayer remote;
    TGameSettings s = Settings(KindLocalHuman, KindRemoteHuman);
    s.White.RemotePlayer = &remote;
    ASSERT_TRUE(Manager.NewGame(s));
    EXPECT_TRUE(Manager.IsNetworkGame());
    EXPECT_EQ(Engines.size(), 1u); // the referee
    Manager.UserPlay({3, 3});
    Settle();
    EXPECT_TRUE(remote.Waiting);
    EXPECT_EQ(Manager.Navigate(-1, true), 0);
    Manager.SendText("hello");
    EXPECT_EQ(remote.Texts, std::vector<std::string>{"hello"});

    TFakeRemotePlayer stranger;
    Manager.PlayerGone(&stranger);
    EXPECT_EQ(Manager.State, StatePlaying);
    Manager.PlayerGone(&remote);
    EXPECT_EQ(Over.Kind, GameOverConnectionLost);
    EXPECT_EQ(Manager.White, nullptr);
    EXPECT_EQ(Manager.Navigate(-1, true), 0);
    EXPECT_FALSE(Manager.Resign());
    ServeEvents();
    EXPECT_EQ(TFakeEnginePlayer::Alive, 0);
    EXPECT_EQ(remote.Kind, KindRemoteHuman); // never freed by the manager
}

// In a network game the person here resigns only on their own turn and the peer is
// told; the peer's resignation ends the game whoever is to move.
TEST_F(GoManagerTest, NetworkResignation) {
    struct {
        bool RemoteIsWhite;
        bool PeerResigns;
        bool LocalToMove;
        int Over; // -1: the game goes on
    } cases[] = {
        {true, false, true, GameOverWhiteWinsByResignation},
        {true, false, false, -1},
        {false, false, true, GameOverBlackWinsByResignation},
        {false, false, false, -1},
        {true, true, true, GameOverBlackWinsByResignation},
        {true, true, false, GameOverBlackWinsByResignation},
        {false, true, true, GameOverWhiteWinsByResignation},
        {false, true, false, GameOverWhiteWinsByResignation},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.RemoteIsWhite << c.PeerResigns << c.LocalToMove);
        Over = {};
        TFakeRemotePlayer remote;
        TGameSettings s = c.RemoteIsWhite ? Settings(KindLocalHuman, KindRemoteHuman)
                                          : Settings(KindRemoteHuman, KindLocalHuman);
        (c.RemoteIsWhite ? s.White : s.Black).RemotePlayer = &remote;
        ASSERT_TRUE(Manager.NewGame(s));
        const bool localToMoveNow = c.RemoteIsWhite; // black moves first
        if (localToMoveNow != c.LocalToMove) {
            if (c.RemoteIsWhite) {
                Manager.UserPlay({3, 3});
            } else {
                remote.Waiting = false;
                remote.OnMove(&remote, Black, {3, 3}, false);
            }
            Settle();
        }
        const bool resigned = c.PeerResigns ? Manager.PlayerResigned(&remote) : Manager.Resign();
        EXPECT_EQ(resigned, c.Over != -1);
        EXPECT_EQ(Over.Kind, c.Over);
        EXPECT_EQ(remote.Resigned, !c.PeerResigns && c.Over != -1 ? 1 : 0);
        EXPECT_EQ(Manager.State, c.Over == -1 ? StatePlaying : StateGameOver);
        Manager.PlayerGone(&remote);
        ServeEvents();
    }
}

TEST_F(GoManagerTest, ALateRequestToMoveDoesNotLetThePersonResignOnThePeersTurn) {
    TFakeRemotePlayer remote;
    TGameSettings s = Settings(KindLocalHuman, KindRemoteHuman);
    s.White.RemotePlayer = &remote;
    ASSERT_TRUE(Manager.NewGame(s));
    Manager.UserPlay({3, 3});
    Settle();
    ASSERT_TRUE(remote.Waiting);
    Manager.Black->RequestMove(Black); // the peer's request arrives after the move
    EXPECT_FALSE(Manager.Resign());
    EXPECT_EQ(Manager.State, StatePlaying);
    EXPECT_EQ(remote.Resigned, 0);
    Manager.PlayerGone(&remote);
    ServeEvents();
}

TEST_F(GoManagerTest, AConnectionLostAfterTheGameOnlyFreesThePlayers) {
    TFakeRemotePlayer remote;
    TGameSettings s = Settings(KindLocalHuman, KindRemoteHuman);
    s.White.RemotePlayer = &remote;
    ASSERT_TRUE(Manager.NewGame(s));
    ASSERT_TRUE(Manager.Resign());
    EXPECT_EQ(Over.Kind, GameOverWhiteWinsByResignation);
    Over = {};
    Manager.PlayerGone(&remote);
    EXPECT_EQ(Over.Kind, -1);
    EXPECT_EQ(Manager.State, StateGameOver);
    EXPECT_EQ(Manager.White, nullptr);
    EXPECT_FALSE(Manager.PlayerResigned(&remote));
    ServeEvents();
}

TEST_F(GoManagerTest, ANewGameFromInsideAGameOverHandlerIsSafe) {
    Manager.NewGame(Settings(KindLocalHuman, KindEngine));
    Manager.OnGameOver = [this](TGoManager*, int, double) {
        Manager.NewGame(Settings(KindLocalHuman, KindEngine));
    };
    RefereeEngine()->Stop();
    EXPECT_EQ(Manager.State, StateGameOver);
    ServeEvents();
}
