#include "support/FakeEnginePlayer.h"

#include "game/GoManager.h"
#include "platform/MainThread.h"

#include <gtest/gtest.h>

#include <sstream>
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
    bool TakesTexts = true; // a remote player refuses a text too long to travel
    bool SendText(const std::string& text) override {
        if (!TakesTexts)
            return false;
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
            // By index: an answer may make an engine (the estimator starts at the first move).
            for (size_t i = 0; i < Engines.size(); ++i)
                if (TFakeEnginePlayer::Alive && IsLive(Engines[i]) && Engines[i]->DeliverOne())
                    any = true;
        }
    }
    bool IsLive(TFakeEnginePlayer* e) const {
        return e == Manager.Black || e == Manager.White || e == Manager.Referee ||
               e == Manager.Estimator();
    }
    TFakeEnginePlayer* RefereeEngine() { return static_cast<TFakeEnginePlayer*>(Manager.Referee); }
    TFakeEnginePlayer* EstimatorEngine() {
        return static_cast<TFakeEnginePlayer*>(Manager.Estimator());
    }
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

// Engines play the moves given (true: a pass) and the game is looked at after the last.
TEST_F(GoManagerTest, OnlyPassesInARowCount) {
    const struct {
        const char* Name;
        std::vector<bool> Before; // a game played first, ended or left as it is
        std::vector<bool> Moves;
        bool Over;
        int Passes;
    } cases[] = {
        {"a move between passes starts the count again",
         {},
         {true, true, false, true, true},
         false,
         2},
        {"the third pass in a row ends the game",
         {},
         {true, true, false, true, true, true},
         true,
         3},
        {"after a game ended by passes", {false, true, true, true}, {true, true}, false, 2},
        {"after a game left at two passes", {true, true}, {true}, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        for (const std::vector<bool>* moves : {&c.Before, &c.Moves}) {
            if (moves == &c.Before && moves->empty())
                continue;
            Over = {};
            ASSERT_TRUE(Manager.NewGame(Settings(KindEngine, KindEngine)));
            EXPECT_EQ(Manager.Passes, 0);
            for (size_t i = 0; i < moves->size(); ++i)
                Engines[Engines.size() - 2 + i % 2]->Moves.push_back(
                    (*moves)[i] ? PassPoint : TPoint{int(i) % 9 + 1, int(i) / 9 + 1});
            const int steps = 1 + static_cast<int>(moves->size());
            for (bool any = true; any && Manager.Recorder().Count() < steps;) {
                any = false;
                for (size_t e = 0; e < Engines.size(); ++e)
                    if (IsLive(Engines[e]) && Manager.Recorder().Count() < steps &&
                        Engines[e]->DeliverOne())
                        any = true;
            }
            ASSERT_EQ(Manager.Recorder().Count(), steps);
            // The estimate of the last position: a game ended by passes ends with it.
            while (EstimatorEngine() && EstimatorEngine()->DeliverOne()) {
            }
        }
        EXPECT_EQ(Manager.State, c.Over ? StateGameOver : StatePlaying);
        EXPECT_EQ(Over.Kind, c.Over ? GameOverByPasses : -1);
        EXPECT_EQ(Manager.Passes, c.Passes);
    }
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

// The person to move resigns, whichever colour: the other side wins.
TEST_F(GoManagerTest, APersonResignsOnTheirTurn) {
    const struct {
        std::uint8_t Black, White;
        int Kind;
    } cases[] = {
        {KindLocalHuman, KindEngine, GameOverWhiteWinsByResignation},
        {KindEngine, KindLocalHuman, GameOverBlackWinsByResignation},
    };
    for (const auto& c : cases) {
        Over = {};
        ASSERT_TRUE(Manager.NewGame(Settings(c.Black, c.White)));
        RefereeEngine()->Moves = {{5, 5}};
        Settle(); // the engine's first move, if it has one
        TGoPlayer* person = c.Black == KindLocalHuman ? Manager.Black : Manager.White;
        ASSERT_TRUE(person->Waiting);
        EXPECT_TRUE(Manager.Resign());
        EXPECT_EQ(Over.Kind, c.Kind);
        EXPECT_EQ(Manager.State, StateGameOver);
    }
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
    EXPECT_EQ(Manager.StopReason, (TStopReason{TStopCode::EngineExited, "fake", 0}));
    EXPECT_EQ(Manager.State, StateGameOver);
    RefereeEngine()->Stop(); // once is enough
    EXPECT_EQ(Manager.State, StateGameOver);
    const size_t asked = RefereeEngine()->Asked.size();
    Manager.UserPlay({3, 3}); // a click after the end asks the referee nothing
    EXPECT_EQ(RefereeEngine()->Asked.size(), asked);
    EXPECT_FALSE(Manager.AwaitingLegality);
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
    EXPECT_TRUE(Manager.SendText("hello"));
    EXPECT_EQ(remote.Texts, std::vector<std::string>{"hello"});
    remote.TakesTexts = false;
    EXPECT_FALSE(Manager.SendText("a text the remote player refuses"));
    EXPECT_EQ(remote.Texts, std::vector<std::string>{"hello"});

    TFakeRemotePlayer stranger;
    Manager.PlayerGone(&stranger, {TStopCode::PeerSilent});
    EXPECT_EQ(Manager.State, StatePlaying);
    EXPECT_TRUE(Manager.StopReason.Empty());
    ASSERT_NE(remote.Opponent, nullptr);
    Manager.PlayerGone(&remote, {TStopCode::PeerClosed});
    EXPECT_EQ(Over.Kind, GameOverConnectionLost);
    EXPECT_EQ(Manager.StopReason.Code, TStopCode::PeerClosed);
    EXPECT_EQ(Manager.White, nullptr);
    // The freed person here is out of the remote player's reach.
    EXPECT_EQ(remote.Opponent, nullptr);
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
        {true, false, false, GameOverWhiteWinsByResignation}, // on the peer's turn too
        {false, false, true, GameOverBlackWinsByResignation},
        {false, false, false, GameOverBlackWinsByResignation},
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

TEST_F(GoManagerTest, ALateRequestToMoveOnThePeersTurnAnnouncesNothing) {
    TFakeRemotePlayer remote;
    TGameSettings s = Settings(KindLocalHuman, KindRemoteHuman);
    s.White.RemotePlayer = &remote;
    ASSERT_TRUE(Manager.NewGame(s));
    Manager.UserPlay({3, 3});
    Settle();
    ASSERT_TRUE(remote.Waiting);
    const auto turns = Turns.size();
    Manager.Black->RequestMove(Black); // the peer's request arrives after the move
    EXPECT_EQ(Turns.size(), turns);    // still the peer's turn on the window
    Manager.UserPlay({4, 4});
    Settle();
    EXPECT_EQ(Manager.Recorder().Current(), 2); // and the click plays nothing
    // The person may still resign while the peer thinks.
    EXPECT_TRUE(Manager.Resign());
    EXPECT_EQ(remote.Resigned, 1);
    EXPECT_EQ(Over.Kind, GameOverWhiteWinsByResignation);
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
    // The new game is under way, not marked over by the end of the old one.
    EXPECT_EQ(Manager.State, StatePlaying);
    EXPECT_EQ(Turns.back(), std::make_tuple(2, int(KindLocalHuman), 0));
    ServeEvents();
    EXPECT_EQ(TFakeEnginePlayer::Alive, 1);
    Manager.OnGameOver = nullptr;
    RefereeEngine()->Moves = {{7, 7}};
    Manager.UserPlay({3, 3});
    Settle();
    EXPECT_EQ(Manager.Recorder().Count(), 3); // it takes clicks
}

// --- An answer that arrives after the person moved on ---------------------------------

namespace {

enum class TAfter { Undo, Undo10, ToStart, Resign, GameOverByPasses, NewGame };
enum class TAsk { Before, After, Never };

struct TLateAnswerCase {
    TAfter After;
    const char* Answer; // the referee's or engine's answer: legality, move, position, ...
    TAsk Ask;           // asked before the step, after it, or never asked again
    bool TwoPersons;    // else a person (black) against the engine (white, the referee)
    bool Taken;         // the step took place (a resignation needs a person to move)
    int OverKind;       // the end of the game it brings, -1 for none
    const char* Outstanding = nullptr; // on its way after the step; the answer if unset
};

std::string Name(TAfter after) {
    switch (after) {
    case TAfter::Undo:
        return "Undo";
    case TAfter::Undo10:
        return "Undo10";
    case TAfter::ToStart:
        return "ToStart";
    case TAfter::Resign:
        return "Resign";
    case TAfter::GameOverByPasses:
        return "GameOverByPasses";
    case TAfter::NewGame:
        return "NewGame";
    }
    return "";
}

void PrintTo(const TLateAnswerCase& c, std::ostream* out) {
    *out << Name(c.After) << " / " << c.Answer;
}

class LateAnswerTest : public GoManagerTest, public ::testing::WithParamInterface<TLateAnswerCase> {
protected:
    std::vector<double> Scores;

    // Six moves each: the record has 13 steps and black is to move.
    void PlayOpening(bool twoPersons) {
        Manager.OnScore = [this](TGoManager*, int, double score) { Scores.push_back(score); };
        ASSERT_TRUE(
            Manager.NewGame(Settings(KindLocalHuman, twoPersons ? KindLocalHuman : KindEngine)));
        for (int x = 1; x <= 6; ++x) {
            if (!twoPersons)
                RefereeEngine()->Moves.push_back({x, 8});
            Manager.UserPlay({x, 2});
            Settle();
            if (twoPersons) {
                Manager.UserPlay({x, 8});
                Settle();
            }
        }
        ASSERT_EQ(Manager.Recorder().Count(), 13);
        ASSERT_TRUE(Manager.Black->Waiting);
    }

    // The engine that gives the answer: the estimator for a score, else the referee.
    TFakeEnginePlayer* Source(const std::string& answer) {
        return answer == "score" ? EstimatorEngine() : RefereeEngine();
    }

    // Leaves the answer asked for in flight at the referee (the engine, for a move), a
    // score at the estimator once the referee has answered the click and the position.
    void Ask(const std::string& answer) {
        if (answer == "hint") {
            Manager.Hint();
            return;
        }
        Manager.UserPlay({5, 5});
        if (Manager.State == StateGameOver)
            return; // the click asks nothing
        if (answer == "score") {
            // Against the engine the estimate is asked once the engine has answered.
            while (RefereeEngine()->NextAnswer() == "legality" ||
                   RefereeEngine()->NextAnswer() == "position" ||
                   RefereeEngine()->NextAnswer() == "move")
                RefereeEngine()->DeliverOne();
            return;
        }
        while (RefereeEngine()->NextAnswer() != answer && RefereeEngine()->DeliverOne()) {
        }
    }

    bool Do(TAfter after) {
        switch (after) {
        case TAfter::Undo:
            return Manager.Navigate(-1, false) != 0;
        case TAfter::Undo10:
            return Manager.Navigate(-10, false) != 0;
        case TAfter::ToStart:
            return Manager.Navigate(-100000, false) != 0;
        case TAfter::Resign:
            return Manager.Resign();
        case TAfter::GameOverByPasses:
            Manager.UserPlay(PassPoint);
            Settle(); // the engine passes too
            Manager.UserPlay(PassPoint);
            while (Manager.State != StateGameOver && RefereeEngine()->DeliverOne()) {
            }
            // The end is told with the estimate of the final position.
            while (Over.Kind == -1 && EstimatorEngine() && EstimatorEngine()->DeliverOne()) {
            }
            return Manager.State == StateGameOver;
        case TAfter::NewGame:
            return static_cast<bool>(Manager.NewGame(Settings(KindLocalHuman, KindEngine)));
        }
        return false;
    }

    // Everything a late answer could change, as text: the board, the record, the state,
    // who is asked to move, what the engines were told and asked.
    std::string Seen() {
        std::ostringstream out;
        TGameBoard& board = Manager.Board();
        for (int y = 1; y <= board.BoardSize(); ++y)
            for (int x = 1; x <= board.BoardSize(); ++x)
                out << int(board.Cell({x, y}).Stone) << ':' << board.Cell({x, y}).Order << ' ';
        out << "\nhint " << board.HintPoint().X << ',' << board.HintPoint().Y << " last "
            << board.LastMove().X << ',' << board.LastMove().Y;
        out << "\nrecord " << Manager.Recorder().Count() << '/' << Manager.Recorder().Current();
        for (int k = 1; k <= Manager.Recorder().Count(); ++k)
            out << ' ' << Manager.Recorder().GetStep(k)->Point.X << ','
                << Manager.Recorder().GetStep(k)->Point.Y;
        out << "\nstate " << int(Manager.State) << " black to move " << Manager.BlackToMove
            << " awaiting " << Manager.AwaitingLegality << " passes " << Manager.Passes;
        out << "\nwaiting " << (Manager.Black && Manager.Black->Waiting)
            << (Manager.White && Manager.White->Waiting) << " turns " << Turns.size()
            << " recorded " << Recorded.size() << " scores " << Scores.size() << " over "
            << Over.Kind;
        for (TFakeEnginePlayer* engine : Engines)
            if (IsLive(engine)) {
                out << "\nengine told " << engine->Told.size() << " asked";
                for (const std::string& a : engine->Asked)
                    out << ' ' << a;
            }
        return out.str();
    }
};

} // namespace

TEST_P(LateAnswerTest, AnAnswerThatArrivesAfter) {
    const TLateAnswerCase& c = GetParam();
    PlayOpening(c.TwoPersons);
    if (c.Ask == TAsk::Before)
        Ask(c.Answer);
    TFakeEnginePlayer* engine = Source(c.Answer);
    ASSERT_NE(engine, nullptr);
    const int recordedBefore = Manager.Recorder().Count();
    const size_t toldBefore = engine->Told.size();
    const bool taken = Do(c.After);
    ASSERT_EQ(taken, c.Taken);
    if (c.Ask == TAsk::After)
        Ask(c.Answer);
    EXPECT_EQ(engine->NextAnswer(), c.Outstanding ? c.Outstanding : c.Answer)
        << "the answer is not on its way";
    if (!taken) {
        // Nothing was left behind: the answer belongs to the game as it goes on.
        Settle();
        EXPECT_GT(Manager.Recorder().Count(), recordedBefore);
        EXPECT_TRUE(Manager.Black->Waiting);
        EXPECT_EQ(Manager.State, StatePlaying);
        return;
    }

    EXPECT_FALSE(Manager.AwaitingLegality);
    const std::string seen = Seen();
    while (engine->DeliverOne()) {
    }
    EXPECT_EQ(Seen(), seen) << "the late answer acted";
    EXPECT_EQ(Over.Kind, c.OverKind);

    switch (c.After) {
    case TAfter::Undo:
    case TAfter::Undo10:
    case TAfter::ToStart: {
        // The engines were told exactly the recorded moves up to the step shown.
        std::vector<std::pair<std::uint8_t, TPoint>> recorded;
        for (int k = 2; k <= Manager.Recorder().Current(); ++k)
            recorded.emplace_back(Manager.Recorder().GetStep(k)->Colour,
                                  Manager.Recorder().GetStep(k)->Point);
        EXPECT_EQ(std::vector(engine->Told.begin() + toldBefore, engine->Told.end()), recorded);
        // The game goes on from the step shown, whoever is to move there.
        EXPECT_EQ(Manager.State, StateReviewing);
        const int shown = Manager.Recorder().Current();
        Manager.UserPlay({7, 5});
        Settle();
        EXPECT_EQ(Manager.State, StatePlaying);
        EXPECT_GT(Manager.Recorder().Count(), shown);
        EXPECT_TRUE(Manager.BlackToMove);
        EXPECT_TRUE(Manager.Black->Waiting);
        EXPECT_EQ(Manager.Board().Cell({7, 5}).Stone,
                  Manager.Recorder().Count() == shown + 2 && shown % 2 == 1 ? StoneBlack
                                                                            : StoneEmpty);
        break;
    }
    case TAfter::Resign:
    case TAfter::GameOverByPasses: {
        EXPECT_EQ(Manager.State, StateGameOver);
        const size_t asked = engine->Asked.size();
        Manager.UserPlay({7, 5});
        EXPECT_EQ(engine->Asked.size(), asked) << "a click after the game asks nothing";
        break;
    }
    case TAfter::NewGame:
        EXPECT_EQ(Manager.State, StatePlaying);
        EXPECT_EQ(Manager.Recorder().Count(), 1);
        EXPECT_EQ(Manager.Board().Cell({1, 2}).Stone, StoneEmpty);
        EXPECT_FALSE(Manager.Board().IsOnBoard(Manager.Board().HintPoint()));
        EXPECT_TRUE(Manager.Black->Waiting);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    GoManager, LateAnswerTest,
    ::testing::Values(TLateAnswerCase{TAfter::Undo, "legality", TAsk::Before, false, true, -1},
                      TLateAnswerCase{TAfter::Undo, "move", TAsk::Before, false, true, -1},
                      TLateAnswerCase{TAfter::Undo, "position", TAsk::Before, false, true, -1},
                      TLateAnswerCase{TAfter::Undo, "score", TAsk::Before, false, true, -1},
                      TLateAnswerCase{TAfter::Undo, "hint", TAsk::Before, false, true, -1},
                      TLateAnswerCase{TAfter::Undo10, "legality", TAsk::Before, false, true, -1},
                      TLateAnswerCase{TAfter::Undo10, "move", TAsk::Before, false, true, -1},
                      TLateAnswerCase{TAfter::Undo10, "position", TAsk::Before, false, true, -1},
                      TLateAnswerCase{TAfter::Undo10, "score", TAsk::Before, false, true, -1},
                      TLateAnswerCase{TAfter::Undo10, "hint", TAsk::Before, false, true, -1},
                      TLateAnswerCase{TAfter::ToStart, "legality", TAsk::Before, false, true, -1},
                      TLateAnswerCase{TAfter::ToStart, "move", TAsk::Before, false, true, -1},
                      TLateAnswerCase{TAfter::ToStart, "position", TAsk::Before, false, true, -1},
                      TLateAnswerCase{TAfter::ToStart, "score", TAsk::Before, false, true, -1},
                      TLateAnswerCase{TAfter::ToStart, "hint", TAsk::Before, false, true, -1},
                      // Black resigns while its click is checked or a hint is under way.
                      TLateAnswerCase{TAfter::Resign, "legality", TAsk::Before, false, true,
                                      GameOverWhiteWinsByResignation},
                      TLateAnswerCase{TAfter::Resign, "hint", TAsk::Before, false, true,
                                      GameOverWhiteWinsByResignation},
                      // While the engine is to move (or a move waits for its position) nobody may
                      // resign: the answer carries the game on.
                      TLateAnswerCase{TAfter::Resign, "move", TAsk::Before, false, false, -1},
                      TLateAnswerCase{TAfter::Resign, "position", TAsk::Before, false, false, -1},
                      // Two persons: white, asked to move, resigns before the estimate arrives.
                      TLateAnswerCase{TAfter::Resign, "score", TAsk::Before, true, true,
                                      GameOverBlackWinsByResignation},
                      // The end waits for the estimate asked with the last pass; after it a click
                      // asks nothing, a hint is asked and its answer marks nothing, and nobody is
                      // asked to move, for a position or for an estimate any more.
                      TLateAnswerCase{TAfter::GameOverByPasses, "score", TAsk::Never, false, true,
                                      GameOverByPasses, ""},
                      TLateAnswerCase{TAfter::GameOverByPasses, "legality", TAsk::After, false,
                                      true, GameOverByPasses, ""},
                      TLateAnswerCase{TAfter::GameOverByPasses, "hint", TAsk::After, false, true,
                                      GameOverByPasses},
                      TLateAnswerCase{TAfter::GameOverByPasses, "move", TAsk::Never, false, true,
                                      GameOverByPasses, ""},
                      TLateAnswerCase{TAfter::GameOverByPasses, "position", TAsk::Never, false,
                                      true, GameOverByPasses, ""},
                      TLateAnswerCase{TAfter::NewGame, "legality", TAsk::Before, false, true, -1},
                      TLateAnswerCase{TAfter::NewGame, "move", TAsk::Before, false, true, -1},
                      TLateAnswerCase{TAfter::NewGame, "position", TAsk::Before, false, true, -1},
                      TLateAnswerCase{TAfter::NewGame, "score", TAsk::Before, false, true, -1},
                      TLateAnswerCase{TAfter::NewGame, "hint", TAsk::Before, false, true, -1}),
    [](const ::testing::TestParamInfo<TLateAnswerCase>& info) {
        return Name(info.param.After) + "_" + info.param.Answer;
    });

// --- Score estimates from an engine of their own --------------------------------------

TEST_F(GoManagerTest, TheEstimatorStartsAtTheFirstMoveWithTheRefereesEngineAndLevel) {
    const struct {
        const char* Name;
        std::uint8_t Black, White;
        int EnginIndex, Level;
        size_t Estimates; // the positions estimated
    } cases[] = {
        {"two persons: the third referee's engine and level", KindLocalHuman, KindLocalHuman, 1, 10,
         1},
        // The position after the person's move is not estimated: the engine was thinking.
        {"person against the engine", KindLocalHuman, KindEngine, 2, 4, 1},
        {"the engine moves first", KindEngine, KindLocalHuman, 1, 3, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Recorded.clear();
        TGameSettings s = Settings(c.Black, c.White);
        s.Black.Level = 3;
        s.White.Level = 4;
        ASSERT_TRUE(Manager.NewGame(s));
        EXPECT_EQ(Manager.Estimator(), nullptr) << "started before it is needed";
        RefereeEngine()->Moves = {{7, 7}};
        if (c.Black == KindLocalHuman)
            Manager.UserPlay({3, 3});
        Settle();
        TFakeEnginePlayer* estimator = EstimatorEngine();
        ASSERT_NE(estimator, nullptr);
        EXPECT_NE(Manager.Estimator(), Manager.Referee);
        EXPECT_EQ(estimator->StartedWith.Kind, KindEngine);
        EXPECT_EQ(estimator->StartedWith.EnginIndex, c.EnginIndex);
        EXPECT_EQ(estimator->StartedWith.Level, c.Level);
        EXPECT_EQ(estimator->Settings.BoardSize, 9u);
        EXPECT_TRUE(estimator->LowPriority);
        EXPECT_FALSE(RefereeEngine()->LowPriority);
        // Told every move of the game, asked only for estimates; the referee for none.
        EXPECT_EQ(estimator->Told, Recorded);
        EXPECT_EQ(estimator->Asked, std::vector<std::string>(c.Estimates, "score"));
        for (const std::string& asked : RefereeEngine()->Asked)
            EXPECT_NE(asked, "score");
        EXPECT_EQ(Manager.LastScore, 1.5);
    }
}

TEST_F(GoManagerTest, MovesDoNotWaitForAnEstimateAndOnlyTheNewestIsShown) {
    std::vector<double> scores;
    Manager.OnScore = [&](TGoManager*, int, double score) { scores.push_back(score); };
    ASSERT_TRUE(Manager.NewGame(Settings(KindLocalHuman, KindLocalHuman)));
    TFakeEnginePlayer* referee = RefereeEngine();
    const auto click = [&](TPoint p) {
        Manager.UserPlay(p);
        while (referee->DeliverOne()) {
        }
    };
    click({3, 3});
    TFakeEnginePlayer* estimator = EstimatorEngine();
    ASSERT_NE(estimator, nullptr);
    EXPECT_EQ(estimator->NextAnswer(), "score");
    // Two more moves while the first estimate is under way: both answered at once.
    click({4, 4});
    click({5, 5});
    EXPECT_EQ(Recorded.size(), 3u);
    EXPECT_TRUE(Manager.White->Waiting);
    EXPECT_EQ(estimator->Told.size(), 3u);
    EXPECT_EQ(estimator->Asked, std::vector<std::string>{"score"}) << "one estimate at a time";

    estimator->Score = 9; // the first position's: passed by, dropped
    ASSERT_TRUE(estimator->DeliverOne());
    EXPECT_TRUE(scores.empty());
    EXPECT_EQ(Manager.LastScore, 0);
    // The position passed over in between is not estimated: the newest is.
    EXPECT_EQ(estimator->Asked, (std::vector<std::string>{"score", "score"}));
    estimator->Score = -4.5;
    ASSERT_TRUE(estimator->DeliverOne());
    EXPECT_EQ(scores, std::vector<double>{-4.5});
    EXPECT_EQ(Manager.LastScore, -4.5);
    EXPECT_EQ(estimator->PendingCount(), 0u);

    click({6, 6}); // nothing under way: asked at once
    estimator->Score = 2;
    ASSERT_TRUE(estimator->DeliverOne());
    EXPECT_EQ(scores, (std::vector<double>{-4.5, 2}));
}

// While the engine thinks about its answer to a person, the estimator is left alone; the
// position after the answer is estimated. The end of the game asks at once.
TEST_F(GoManagerTest, NoEstimateIsAskedWhileTheEngineThinksForAPerson) {
    ASSERT_TRUE(Manager.NewGame(Settings(KindLocalHuman, KindEngine)));
    RefereeEngine()->Moves = {{7, 7}, {7, 6}};
    Manager.UserPlay({3, 3});
    while (RefereeEngine()->NextAnswer() != "move")
        ASSERT_TRUE(RefereeEngine()->DeliverOne());
    EXPECT_EQ(Manager.Estimator(), nullptr) << "started while the engine thinks";
    ASSERT_TRUE(RefereeEngine()->DeliverOne()); // the engine's answer
    TFakeEnginePlayer* estimator = EstimatorEngine();
    ASSERT_NE(estimator, nullptr);
    const decltype(Recorded) bothMoves{{Black, {3, 3}}, {White, {7, 7}}};
    EXPECT_EQ(estimator->Told, bothMoves);
    EXPECT_EQ(estimator->Asked, std::vector<std::string>{"score"});
    Settle();
    EXPECT_EQ(Manager.LastScore, 1.5);

    // The estimate under way when the person moves again is answered; the newest is
    // asked only after the engine's answer.
    Manager.UserPlay({3, 4});
    while (RefereeEngine()->NextAnswer() != "move")
        ASSERT_TRUE(RefereeEngine()->DeliverOne());
    EXPECT_EQ(estimator->PendingCount(), 0u);
    EXPECT_EQ(estimator->Told.size(), 3u);
    ASSERT_TRUE(RefereeEngine()->DeliverOne());
    EXPECT_EQ(estimator->Asked.size(), 2u);
    EXPECT_EQ(estimator->Told.size(), 4u);

    // Pass, the engine passes, pass: the third ends the game, and the final position is
    // estimated at once, though the engine would be next.
    Settle();
    Manager.UserPlay(PassPoint);
    Settle();
    Manager.UserPlay(PassPoint);
    while (RefereeEngine()->DeliverOne()) {
    }
    EXPECT_EQ(Manager.Passes, 3);
    EXPECT_EQ(Over.Kind, -1);
    EXPECT_EQ(estimator->NextAnswer(), "score");
    estimator->Score = -0.5;
    Settle();
    EXPECT_EQ(Over.Kind, GameOverByPasses);
    EXPECT_EQ(Over.Score, -0.5);
}

// The estimator follows the record as the engines do: a step back replays it, a record
// read from a file is laid into it when it starts.
TEST_F(GoManagerTest, TheEstimatorFollowsTheRecord) {
    Manager.NewGame(Settings(KindLocalHuman, KindEngine));
    RefereeEngine()->Moves = {{7, 7}, {7, 6}, {7, 5}};
    for (TPoint p : {TPoint{3, 3}, TPoint{3, 4}, TPoint{3, 5}}) {
        Manager.UserPlay(p);
        Settle();
    }
    TFakeEnginePlayer* estimator = EstimatorEngine();
    ASSERT_NE(estimator, nullptr);
    ASSERT_EQ(Manager.Navigate(-4, false), 3);
    EXPECT_EQ(estimator->Resets, 1);
    EXPECT_TRUE(estimator->HasStone({7, 7}));
    EXPECT_FALSE(estimator->HasStone({3, 4}));
    Manager.UserPlay({5, 5}); // black resumes, the engine passes: both are estimated
    Settle();
    EXPECT_EQ(Manager.Estimator(), estimator);
    EXPECT_TRUE(estimator->HasStone({5, 5}));
    EXPECT_FALSE(estimator->HasStone({7, 6}));
    EXPECT_EQ(Manager.Recorder().Count(), 5);
    EXPECT_EQ(estimator->PendingCount(), 0u);

    // A loaded record: the estimator, started at the first move after it, gets it all.
    std::vector<TPlayStep> steps(3);
    steps[1] = {Black, {2, 2}, {}};
    steps[2] = {White, {8, 8}, {}};
    ASSERT_TRUE(Manager.LoadRecord(Settings(KindLocalHuman, KindEngine), steps));
    EXPECT_EQ(Manager.Estimator(), nullptr);
    Manager.UserPlay({4, 4});
    Settle();
    ASSERT_NE(EstimatorEngine(), nullptr);
    const std::vector<std::pair<std::uint8_t, TPoint>> told(EstimatorEngine()->Told.begin(),
                                                            EstimatorEngine()->Told.begin() + 3);
    EXPECT_EQ(told, (std::vector<std::pair<std::uint8_t, TPoint>>{
                        {Black, {2, 2}}, {White, {8, 8}}, {Black, {4, 4}}}));
}

// Three passes end the game; it is told once the final position's estimate is there, or
// with the last estimate there is when the estimator ends first.
TEST_F(GoManagerTest, AGameEndedByPassesIsToldWithTheFinalEstimate) {
    for (const bool estimatorEnds : {false, true}) {
        SCOPED_TRACE(estimatorEnds ? "the estimator ends" : "its estimate arrives");
        Over = {};
        std::vector<std::string> told; // the manager's events, in order
        Manager.OnScore = [&](TGoManager*, int, double score) {
            told.push_back("score " + std::to_string(score));
        };
        Manager.OnGameOver = [&](TGoManager*, int kind, double score) {
            Over = {kind, score};
            told.push_back("over " + std::to_string(score));
        };
        ASSERT_TRUE(Manager.NewGame(Settings(KindLocalHuman, KindLocalHuman)));
        Manager.UserPlay({3, 3});
        Settle();
        TFakeEnginePlayer* estimator = EstimatorEngine();
        ASSERT_NE(estimator, nullptr);
        for (int pass = 1; pass <= 3; ++pass) {
            Manager.UserPlay(PassPoint);
            while (RefereeEngine()->DeliverOne()) {
            }
            if (pass < 3) {
                estimator->Score = pass;
                Settle();
            }
        }
        EXPECT_EQ(Manager.State, StateGameOver);
        EXPECT_EQ(Over.Kind, -1) << "told before the final estimate";
        const size_t turns = Turns.size();
        told.clear();
        if (estimatorEnds) {
            estimator->Stop();
            EXPECT_EQ(told, std::vector<std::string>{"over " + std::to_string(2.0)});
        } else {
            estimator->Score = -6.5;
            Settle();
            EXPECT_EQ(told, (std::vector<std::string>{"score " + std::to_string(-6.5),
                                                      "over " + std::to_string(-6.5)}));
        }
        EXPECT_EQ(Over.Kind, GameOverByPasses);
        ASSERT_EQ(Turns.size(), turns + 2);
        EXPECT_EQ(Turns.back(), std::make_tuple(0, int(KindLocalHuman), 1));
        EXPECT_EQ(Manager.Estimator(), nullptr);
        ServeEvents();
        EXPECT_EQ(TFakeEnginePlayer::Alive, 1) << "the estimator outlived the game";
    }
}

TEST_F(GoManagerTest, AnEstimatorThatStopsEndsTheGame) {
    ASSERT_TRUE(Manager.NewGame(Settings(KindLocalHuman, KindEngine)));
    RefereeEngine()->Moves = {{7, 7}};
    Manager.UserPlay({3, 3});
    Settle();
    ASSERT_NE(EstimatorEngine(), nullptr);
    EstimatorEngine()->Stop();
    EXPECT_EQ(Over.Kind, GameOverEngineStopped);
    EXPECT_EQ(Manager.StopReason, (TStopReason{TStopCode::EngineExited, "fake", 0}));
    EXPECT_EQ(Manager.State, StateGameOver);
    EXPECT_EQ(Manager.Estimator(), nullptr);
    ServeEvents();
    EXPECT_EQ(TFakeEnginePlayer::Alive, 1); // the referee, kept for the record commands
}

// The estimator ends with the game, however it ends, and never outlives the manager.
TEST_F(GoManagerTest, TheEstimatorEndsWithTheGame) {
    const struct {
        const char* Name;
        std::function<void()> End;
    } cases[] = {
        {"resignation", [this] { ASSERT_TRUE(Manager.Resign()); }},
        {"a new game",
         [this] { ASSERT_TRUE(Manager.NewGame(Settings(KindLocalHuman, KindEngine))); }},
        {"the referee ends", [this] { RefereeEngine()->Stop(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(Manager.NewGame(Settings(KindLocalHuman, KindEngine)));
        RefereeEngine()->Moves = {{7, 7}};
        Manager.UserPlay({3, 3});
        Settle();
        ASSERT_NE(Manager.Estimator(), nullptr);
        c.End();
        EXPECT_EQ(Manager.Estimator(), nullptr);
        ServeEvents();
        EXPECT_EQ(TFakeEnginePlayer::Alive, 1);
    }
    ASSERT_TRUE(Manager.NewGame(Settings(KindLocalHuman, KindEngine)));
    Manager.UserPlay({3, 3});
    Settle();
    ASSERT_NE(Manager.Estimator(), nullptr);
    {
        TGoManager other{[] { return new TFakeEnginePlayer; }};
        ASSERT_TRUE(other.NewGame(Settings(KindLocalHuman, KindLocalHuman)));
        other.UserPlay({3, 3});
        static_cast<TFakeEnginePlayer*>(other.Referee)->DeliverOne();
        ASSERT_NE(other.Estimator(), nullptr);
    }
    ServeEvents(); // the players of the game before
    EXPECT_EQ(TFakeEnginePlayer::Alive, 2) << "the estimator outlived its manager";
}

// Without an estimator of its own the referee estimates, in turn with its other answers.
TEST_F(GoManagerTest, TheRefereeEstimatesWhenThereIsNoEstimator) {
    const struct {
        const char* Name;
        bool Own;
        bool EstimatorStarts;
    } cases[] = {
        {"switched off", false, true},
        {"the estimator cannot be started", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Manager.OwnEstimator = c.Own;
        NextEngineSetup = {[made = 0, c](TFakeEnginePlayer& e) mutable {
            if (made++ == 1)
                e.StartResult = c.EstimatorStarts;
        }};
        Engines.clear();
        ASSERT_TRUE(Manager.NewGame(Settings(KindLocalHuman, KindLocalHuman)));
        for (TPoint p : {TPoint{3, 3}, TPoint{4, 4}}) {
            Manager.UserPlay(p);
            Settle();
        }
        EXPECT_EQ(Manager.Estimator(), nullptr);
        EXPECT_EQ(Engines.size(), c.Own ? 2u : 1u) << "one attempt per game";
        EXPECT_EQ(RefereeEngine()->Asked,
                  (std::vector<std::string>{"legality", "position", "score", "legality", "position",
                                            "score"}));
        EXPECT_EQ(Manager.LastScore, 1.5);
        ServeEvents();
        EXPECT_EQ(TFakeEnginePlayer::Alive, 1);
    }
}

TEST_F(GoManagerTest, AGameThatCannotStartNamesTheEngine) {
    // Engines are made in the order black, white, referee; each case fails one start.
    const struct {
        const char* Case;
        std::uint8_t Black, White;
        int FailingStart; // the engine made in this place fails to start; 0 for none
        int Named;
    } cases[] = {
        {"all start", KindEngine, KindEngine, 0, 0},
        {"black's engine", KindEngine, KindLocalHuman, 1, 1},
        {"white's engine", KindEngine, KindEngine, 2, 2},
        {"the referee of two people", KindLocalHuman, KindLocalHuman, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        int made = 0;
        NextEngineSetup = {
            [&made, &c](TFakeEnginePlayer& e) { e.StartResult = ++made != c.FailingStart; }};
        const TGameStart start = Manager.NewGame(Settings(c.Black, c.White));
        EXPECT_EQ(static_cast<bool>(start), c.FailingStart == 0);
        EXPECT_EQ(start.FailedEngine, c.Named);
    }
}

namespace {

constexpr TTimeControl ByoYomi10x2{TTimeSystem::ByoYomi, 10, 5, 2, 0};

// A timed game whose clocks read the test's time.
class TimedGameTest : public GoManagerTest {
protected:
    std::int64_t Now = 0;
    void SetUp() override {
        GoManagerTest::SetUp();
        Manager.SetClockSource([this] { return Now; });
    }
    TGameSettings Timed(std::uint8_t black, std::uint8_t white,
                        TTimeControl control = ByoYomi10x2) {
        TGameSettings s = Settings(black, white);
        s.Time = control;
        return s;
    }
};

} // namespace

TEST_F(TimedGameTest, TheSideToMoveRunsItsClockAndTheEngineHearsItsTime) {
    ASSERT_TRUE(Manager.NewGame(Timed(KindLocalHuman, KindEngine)));
    EXPECT_EQ(Manager.Clock().Running(), Black);
    RefereeEngine()->Moves = {{7, 7}};
    Now += 3'000;
    Manager.UserPlay({3, 3});
    Now += 500; // the referee's legality answer is the person's time too
    Settle();
    ASSERT_EQ(Recorded.size(), 2u);
    EXPECT_EQ(Manager.Clock().Reading(Black).MainMs, 6'500);
    ASSERT_EQ(RefereeEngine()->TimesTold.size(), 1u);
    EXPECT_EQ(RefereeEngine()->TimesTold[0].first, White);
    EXPECT_EQ(RefereeEngine()->TimesTold[0].second.MainMs, 10'000);
    // Each move keeps the mover's clock after it, for the record.
    const TPlayStep* first = Manager.Recorder().GetStep(2);
    ASSERT_TRUE(first->Timed);
    EXPECT_EQ(first->ClockAfter.MainMs, 6'500);
    EXPECT_TRUE(Manager.Recorder().GetStep(3)->Timed);
    EXPECT_EQ(Manager.Clock().Running(), Black);

    // The person thinks past main time and both periods.
    Now += 6'500 + 5'000 + 4'999;
    Manager.CheckClock();
    EXPECT_EQ(Manager.State, StatePlaying);
    EXPECT_EQ(Manager.Clock().Reading(Black).Periods, 1u);
    Now += 1;
    Manager.CheckClock();
    EXPECT_EQ(Manager.State, StateGameOver);
    EXPECT_EQ(Over.Kind, GameOverWhiteWinsOnTime);
    EXPECT_EQ(Manager.Clock().Running(), -1);
    EXPECT_EQ(Turns.back(), std::make_tuple(0, int(KindEngine), 1));
    Manager.UserPlay({4, 4}); // too late: nothing is played
    Settle();
    EXPECT_EQ(Recorded.size(), 2u);
}

TEST_F(TimedGameTest, AMoveAfterTheFlagFellDoesNotCount) {
    struct {
        const char* Name;
        std::uint8_t Black, White;
    } cases[] = {{"the engine's move", KindLocalHuman, KindEngine},
                 {"the person's move", KindEngine, KindLocalHuman}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Over = {};
        Recorded.clear();
        ASSERT_TRUE(Manager.NewGame(Timed(c.Black, c.White, {TTimeSystem::Absolute, 10, 0, 0, 0})));
        if (c.Black == KindLocalHuman) {
            RefereeEngine()->Moves = {{7, 7}};
            Manager.UserPlay({3, 3});
            // Black's move in; the engine's answer waits.
            while (RefereeEngine()->NextAnswer() != "move" && RefereeEngine()->DeliverOne()) {
            }
            ASSERT_EQ(RefereeEngine()->NextAnswer(), "move");
        } else {
            static_cast<TFakeEnginePlayer*>(Manager.Black)->Moves = {{3, 3}};
            Settle();
            Manager.UserPlay({7, 7}); // white's click waits for the referee's word
        }
        Now += 10'000; // white's time is up just as its move arrives
        Settle();
        EXPECT_EQ(Over.Kind, GameOverBlackWinsOnTime);
        EXPECT_EQ(Recorded.size(), 1u);
        EXPECT_EQ(Manager.Recorder().Count(), 2);
    }
}

TEST_F(TimedGameTest, InANetworkGameThePersonHereResignsOnTimeAndThePeersFlagIsItsOwn) {
    TFakeRemotePlayer remote;
    TGameSettings s = Timed(KindLocalHuman, KindRemoteHuman);
    s.White.RemotePlayer = &remote;
    ASSERT_TRUE(Manager.NewGame(s));
    Manager.UserPlay({3, 3});
    Settle();
    ASSERT_TRUE(remote.Waiting);
    Now += 60'000; // the peer's time as shown here runs out: its program decides
    Manager.CheckClock();
    EXPECT_EQ(Manager.State, StatePlaying);
    EXPECT_TRUE(Manager.Clock().Expired(White));
    remote.Waiting = false;
    remote.OnMove(&remote, White, {7, 7}, false);
    Settle();
    EXPECT_EQ(Recorded.size(), 2u);
    EXPECT_EQ(remote.Resigned, 0);

    Now += 20'000; // the person here runs out
    Manager.CheckClock();
    EXPECT_EQ(Over.Kind, GameOverWhiteWinsOnTime);
    EXPECT_EQ(remote.Resigned, 1); // the peer hears a resignation
    Manager.PlayerGone(&remote);
    ServeEvents();
}

TEST_F(TimedGameTest, SteppingBackGivesNoTimeBack) {
    ASSERT_TRUE(Manager.NewGame(Timed(KindLocalHuman, KindEngine)));
    RefereeEngine()->Moves = {{7, 7}};
    Now += 4'000;
    Manager.UserPlay({3, 3});
    Settle();
    Now += 1'000;
    EXPECT_GT(Manager.Navigate(-2, false), 0);
    EXPECT_EQ(Manager.State, StateReviewing);
    EXPECT_EQ(Manager.Clock().Running(), Black); // the person to move at the position shown
    Now += 2'000;
    EXPECT_EQ(Manager.Clock().Reading(Black).MainMs, 3'000);
    EXPECT_EQ(Manager.Clock().Reading(White).MainMs, 10'000);
    Manager.UserPlay({4, 4});
    Settle();
    EXPECT_EQ(Manager.Clock().Reading(Black).MainMs, 3'000);
    // After the game the clocks stand still, and stepping through the record is review.
    ASSERT_TRUE(Manager.Resign());
    Now += 100'000;
    EXPECT_EQ(Manager.Clock().Running(), -1);
    EXPECT_GT(Manager.Navigate(-1, false), 0);
    EXPECT_EQ(Manager.Clock().Running(), -1);
    EXPECT_EQ(Over.Kind, GameOverWhiteWinsByResignation);
}

TEST_F(TimedGameTest, AnUntimedGameRunsNoClock) {
    ASSERT_TRUE(Manager.NewGame(Settings(KindLocalHuman, KindEngine)));
    EXPECT_EQ(Manager.Clock().Running(), -1);
    RefereeEngine()->Moves = {{7, 7}};
    Now += 1'000'000;
    Manager.UserPlay({3, 3});
    Settle();
    Manager.CheckClock();
    EXPECT_EQ(Manager.State, StatePlaying);
    EXPECT_TRUE(RefereeEngine()->TimesTold.empty());
    EXPECT_FALSE(Manager.Recorder().GetStep(2)->Timed);
}

TEST_F(TimedGameTest, TheGameEndsWhenTheTimeIsUpWithoutAnyoneLooking) {
    ASSERT_TRUE(
        Manager.NewGame(Timed(KindLocalHuman, KindEngine, {TTimeSystem::Absolute, 10, 0, 0, 0})));
    Now += 9'980;
    Manager.CheckClock(); // not yet: the timer is set for the 20 ms left
    EXPECT_EQ(Manager.State, StatePlaying);
    Now += 20;
    EXPECT_TRUE(Platform::TMainThread::ProcessUntil([this] { return Over.Kind != -1; },
                                                    std::chrono::seconds(5)));
    EXPECT_EQ(Over.Kind, GameOverWhiteWinsOnTime);
}
