// Whole games without a window, refereed by the real GNU Go on 9x9 at level 1 (the third
// referee of two persons at level 10), with a second GNU Go beside it for the estimates.
#include "engine/GTPVertex.h"
#include "engine/GnuGoEngin.h"
#include "game/GoManager.h"
#include "settings/Config.h"
#include "support/EngineTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {

TPoint V(const char* vertex) {
    return VertexToPoint(vertex);
}

// An engine player that notes how many moves it had been told when it was last asked for
// an estimate: the position an estimate shown by the manager belongs to.
class TCountingEnginPlayer : public TGNUGoEnginPlayer {
public:
    using TGNUGoEnginPlayer::TGNUGoEnginPlayer;
    int Told = 0;
    int ToldWhenAsked = 0;
    bool MovePlayed(std::uint8_t colour, TPoint point) override {
        ++Told;
        return TGNUGoEnginPlayer::MovePlayed(colour, point);
    }
    void ResetEngine() override {
        Told = 0;
        TGNUGoEnginPlayer::ResetEngine();
    }
    void RequestScore(bool estimate) override {
        ToldWhenAsked = Told;
        TGNUGoEnginPlayer::RequestScore(estimate);
    }
};

class GameWithEngineTest : public ::testing::Test {
protected:
    TTempDir Dir;
    std::string SettingsFile = Dir.File("Kestrun.ini");
    std::unique_ptr<TGoManager> Manager;
    std::vector<std::pair<std::uint8_t, TPoint>> Recorded;
    int OverKind = -1;
    double OverScore = 0;
    int Scores = 0;
    int ScoredMoves = -1; // the moves of the position the last estimate shown is for

    void SetUp() override {
        UseRepeatableGnuGo();
        TConfig config(SettingsFile);
        config.SetEnginsCount(2);
        config.SetEngin(1, {1, std::string(KESTRUN_PROGRAM_DIR) + "/gnugo/gnugo34", "GNU Go"});
        config.SetEngin(2, {2, Dir.File("missing/engine"), "Missing"});
        Manager = std::make_unique<TGoManager>(
            [file = SettingsFile] { return new TCountingEnginPlayer(file); });
        Manager->StepDelay = 0;
        Manager->OnMove = [this](TGoManager*, std::uint8_t c, TPoint p, bool) {
            Recorded.emplace_back(c, p);
        };
        Manager->OnScore = [this](TGoManager*, int, double) {
            ++Scores;
            if (auto* estimator = dynamic_cast<TCountingEnginPlayer*>(Manager->Estimator()))
                ScoredMoves = estimator->ToldWhenAsked;
        };
        Manager->OnGameOver = [this](TGoManager*, int kind, double score) {
            OverKind = kind;
            OverScore = score;
        };
    }
    void TearDown() override {
        Manager.reset();
        WaitUntil([] { return CountDescendants() == 0; }, 3000);
        EXPECT_EQ(CountDescendants(), 0) << "an engine outlived its game";
    }

    static TGameSettings Settings(std::uint8_t black, std::uint8_t white, int handicap = 0) {
        TGameSettings s;
        s.BoardSize = 9;
        s.Handicap = static_cast<std::uint32_t>(handicap);
        s.Komi = 5.5;
        s.Black = {black, black == KindEngine ? 1 : 0, 1, nullptr};
        s.White = {white, white == KindEngine ? 1 : 0, 1, nullptr};
        return s;
    }
    // Waits until the referee has answered everything asked so far.
    bool Quiet() {
        return WaitUntil([this] {
            return Manager->Referee && Manager->Referee->IsReady() && !Manager->AwaitingLegality;
        });
    }
    // A click by the person to move; true when the move was recorded, false when the
    // referee refused it. Waits for the referee's answers however long a busy machine
    // takes: refused, the person is still to move once the question is answered.
    bool Click(const char* vertex) {
        const size_t before = Recorded.size();
        TGoPlayer* mover = Manager->BlackToMove ? Manager->Black : Manager->White;
        Manager->UserPlay(V(vertex));
        WaitUntil(
            [&] {
                return Recorded.size() > before || (!Manager->AwaitingLegality && mover->Waiting);
            },
            20000);
        return Recorded.size() > before;
    }
    // The engine process of a player (its launcher).
    static pid_t EnginePid(TGoPlayer* player) {
        auto* engine = static_cast<TGNUGoEnginPlayer*>(player);
        return engine && engine->Protocol() ? engine->Protocol()->Console().ChildPid() : 0;
    }
    std::uint8_t StoneAt(const char* vertex) { return Manager->Board().Cell(V(vertex)).Stone; }
};

} // namespace

TEST_F(GameWithEngineTest, TwoPersonsWithTheRefereeCaptureAndKo) {
    ASSERT_TRUE(Manager->NewGame(Settings(KindLocalHuman, KindLocalHuman)));
    ASSERT_NE(Manager->Referee, Manager->Black);
    ASSERT_NE(Manager->Referee, Manager->White);
    for (const char* v : {"D5", "E5", "C4", "F4", "D3", "E3", "G7", "D4"})
        ASSERT_TRUE(Click(v)) << v;
    EXPECT_EQ(StoneAt("D4"), StoneWhite);
    ASSERT_TRUE(Click("E4")); // black takes the white stone on D4
    EXPECT_EQ(StoneAt("D4"), StoneEmpty);
    EXPECT_EQ(StoneAt("E4"), StoneBlack);
    EXPECT_EQ(Manager->Board().Cell(V("D4")).Order, 9); // its number stays in the cell

    EXPECT_FALSE(Click("D4")); // the ko retake is refused, silently
    EXPECT_FALSE(Click("E5")); // so is an occupied point
    EXPECT_TRUE(Manager->White->Waiting);
    ASSERT_TRUE(Click("A1")); // white may click again
    EXPECT_EQ(Manager->Recorder().Count(), 11);

    // The estimates came from a second engine beside the referee, and the newest shows.
    ASSERT_NE(Manager->Estimator(), nullptr);
    EXPECT_NE(EnginePid(Manager->Estimator()), EnginePid(Manager->Referee));
    // The estimator yields to everything else, so on a busy machine it may take a while.
    EXPECT_TRUE(WaitUntil([&] { return ScoredMoves == 10; }, 90000));
    EXPECT_LE(CountDescendants(), 4); // two launchers and their GNU Go
    // The estimator, and the GNU Go its launcher started, yield the processor to the referee.
    const pid_t estimator = EnginePid(Manager->Estimator());
    const std::vector<pid_t> estimatorChildren = ChildrenOf(estimator);
    ASSERT_EQ(estimatorChildren.size(), 1u);
    for (pid_t pid : {estimator, estimatorChildren[0]})
        EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(pid)), 19) << pid;
    EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(EnginePid(Manager->Referee))),
              getpriority(PRIO_PROCESS, 0)); // as this program's

    // The next game releases the referee's engine before starting its own.
    ASSERT_TRUE(Manager->NewGame(Settings(KindLocalHuman, KindLocalHuman)));
    WaitUntil([] { return CountDescendants() <= 2; }, 3000); // one launcher and its GNU Go
    EXPECT_LE(CountDescendants(), 2);
}

TEST_F(GameWithEngineTest, PersonAgainstEngine) {
    ASSERT_TRUE(Manager->NewGame(Settings(KindLocalHuman, KindEngine)));
    ASSERT_TRUE(Click("E5"));
    ASSERT_TRUE(WaitUntil([&] { return Recorded.size() == 2 && Manager->Black->Waiting; }));
    EXPECT_EQ(Recorded[1].first, White);
    EXPECT_EQ(Manager->Recorder().Count(), 3);
    EXPECT_TRUE(WaitUntil([&] { return ScoredMoves == 2; })); // shown beside the game
    const TPoint reply = Recorded[1].second;
    if (!IsPass(reply)) {
        EXPECT_EQ(Manager->Board().Cell(reply).Stone, StoneWhite);
    }

    // Resignation is refused while the engine is to move, accepted on the person's turn.
    ASSERT_TRUE(Click("C3"));
    EXPECT_FALSE(Manager->Resign());
    ASSERT_TRUE(WaitUntil([&] { return Manager->Black->Waiting; }));
    EXPECT_TRUE(Manager->Resign());
    EXPECT_EQ(OverKind, GameOverWhiteWinsByResignation);
}

// GNU Go takes the time settings and its time left, and plays on; the person who lets
// the period run out loses on time, with nobody looking at the clock.
TEST_F(GameWithEngineTest, ByoYomiAgainstTheEngineUntilThePersonsTimeRunsOut) {
    TGameSettings settings = Settings(KindLocalHuman, KindEngine);
    settings.Time = {TTimeSystem::ByoYomi, 0, 2, 1, 0};
    ASSERT_TRUE(Manager->NewGame(settings));
    ASSERT_TRUE(Click("E5"));
    ASSERT_TRUE(WaitUntil([&] { return Recorded.size() == 2 && Manager->Black->Waiting; }));
    EXPECT_FALSE(Manager->Clock().Expired(White));
    ASSERT_TRUE(Manager->Recorder().GetStep(3)->Timed);
    EXPECT_EQ(Manager->Recorder().GetStep(3)->ClockAfter.PeriodMs, 2'000); // given back whole
    EXPECT_TRUE(WaitUntil([&] { return OverKind != -1; }, 10'000));
    EXPECT_EQ(OverKind, GameOverWhiteWinsOnTime);
    EXPECT_TRUE(Manager->Clock().Expired(Black));
    EXPECT_EQ(Manager->Recorder().Count(), 3);
}

TEST_F(GameWithEngineTest, PassHintAndStepsBack) {
    ASSERT_TRUE(Manager->NewGame(Settings(KindLocalHuman, KindEngine)));
    for (const char* v : {"E5", "C3", "G7"}) {
        ASSERT_TRUE(Click(v));
        ASSERT_TRUE(
            WaitUntil([&] { return Manager->Black->Waiting && Manager->Referee->IsReady(); }));
    }
    ASSERT_EQ(Manager->Recorder().Count(), 7);

    Manager->Hint();
    EXPECT_TRUE(
        WaitUntil([&] { return Manager->Board().IsOnBoard(Manager->Board().HintPoint()); }));
    EXPECT_EQ(Manager->Board().HintCell().Stone, StoneBlack);
    EXPECT_EQ(Manager->Recorder().Count(), 7); // a hint is only a mark

    EXPECT_EQ(Manager->Navigate(1, true), 0);
    EXPECT_EQ(Manager->Navigate(-2, true), 5);
    EXPECT_EQ(Manager->State, StateReviewing);
    EXPECT_EQ(StoneAt("G7"), StoneEmpty);
    EXPECT_TRUE(Manager->Black->Waiting);

    // Once the engines are replayed they answer from the shown position.
    ASSERT_TRUE(Quiet());
    ASSERT_TRUE(Click("B8"));
    EXPECT_EQ(Manager->State, StatePlaying);
    EXPECT_EQ(Manager->Board().Cell(V("B8")).Order, 6);
    ASSERT_TRUE(WaitUntil([&] { return Manager->Black->Waiting && Manager->Referee->IsReady(); }));
    EXPECT_EQ(Manager->Recorder().Count(), 7);
    EXPECT_EQ(Manager->Recorder().GetStep(6)->Point, V("B8"));

    // A pass goes without a legality question and is recorded as a pass.
    Manager->UserPlay(PassPoint);
    EXPECT_FALSE(Manager->AwaitingLegality);
    ASSERT_TRUE(WaitUntil([&] { return Manager->Recorder().Count() >= 8; }));
    EXPECT_EQ(Manager->Recorder().GetStep(8)->Point, PassPoint);
}

TEST_F(GameWithEngineTest, EnginesPlayUntilThreePasses) {
    ASSERT_TRUE(Manager->NewGame(Settings(KindEngine, KindEngine)));
    ASSERT_TRUE(WaitUntil([&] { return OverKind != -1; }, 120000));
    EXPECT_EQ(OverKind, GameOverByPasses);
    // Told with the referee's count of the final position; the estimator ended with the
    // game.
    EXPECT_TRUE(Manager->Count.Counted);
    EXPECT_EQ(OverScore, Manager->Count.Score);
    EXPECT_EQ(OverScore, Manager->LastScore);
    EXPECT_EQ(Manager->Estimator(), nullptr);
    ASSERT_GE(Recorded.size(), 3u);
    for (size_t i = Recorded.size() - 3; i < Recorded.size(); ++i)
        EXPECT_TRUE(IsPass(Recorded[i].second));
}

// The referee places the handicap stones; they show before the first move, belong to
// the record's start, and white, who gave them, moves first.
TEST_F(GameWithEngineTest, HandicapStonesShowAtTheStartAndWhiteMovesFirst) {
    const struct {
        std::uint8_t BlackKind, WhiteKind;
        int Handicap;
    } cases[] = {
        {KindLocalHuman, KindEngine, 4},
        {KindLocalHuman, KindLocalHuman, 3},
        {KindEngine, KindLocalHuman, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Handicap);
        Recorded.clear();
        ASSERT_TRUE(Manager->NewGame(Settings(c.BlackKind, c.WhiteKind, c.Handicap)));
        EXPECT_FALSE(Manager->BlackToMove);
        const auto blackStones = [&] {
            int n = 0;
            for (int y = 1; y <= 9; ++y)
                for (int x = 1; x <= 9; ++x)
                    n += Manager->Board().Cell({x, y}).Stone == StoneBlack;
            return n;
        };
        ASSERT_TRUE(WaitUntil([&] { return blackStones() == c.Handicap; }));
        EXPECT_EQ(Manager->Recorder().Count(), 1);
        if (c.Handicap == 4) {
            for (const char* v : {"C3", "G3", "C7", "G7"})
                EXPECT_EQ(StoneAt(v), StoneBlack) << v;
        }

        // White moves first: the engine answers, or the person is asked.
        if (c.WhiteKind == KindEngine) {
            EXPECT_FALSE(Manager->Black->Waiting);
            ASSERT_TRUE(WaitUntil([&] { return Recorded.size() == 1 && Manager->Black->Waiting; }));
        } else {
            EXPECT_TRUE(Manager->White->Waiting);
            ASSERT_TRUE(Click("E5"));
        }
        EXPECT_EQ(Recorded[0].first, White);
        if (c.BlackKind == KindLocalHuman) {
            ASSERT_TRUE(Click(StoneAt("D4") == StoneEmpty ? "D4" : "F6"));
            EXPECT_EQ(Recorded[1].first, Black);
        } else {
            ASSERT_TRUE(WaitUntil([&] { return Recorded.size() == 2; }));
        }
        if (c.BlackKind == KindLocalHuman && c.WhiteKind == KindLocalHuman) {
            // Back at the start: the stones stay, and white is to move again.
            ASSERT_TRUE(Quiet());
            EXPECT_EQ(Manager->Navigate(-100000, false), 1);
            EXPECT_EQ(blackStones(), c.Handicap);
            EXPECT_FALSE(Manager->BlackToMove);
            EXPECT_TRUE(Manager->White->Waiting);
        }
    }
}

// Either engine: the referee (here the opponent too) or the one that estimates.
TEST_F(GameWithEngineTest, AnEngineThatDiesEndsTheGame) {
    for (const bool estimator : {false, true}) {
        SCOPED_TRACE(estimator ? "the estimator" : "the referee");
        OverKind = -1;
        ScoredMoves = -1;
        Manager->StopReason = {};
        ASSERT_TRUE(Manager->NewGame(Settings(KindLocalHuman, KindEngine)));
        ASSERT_TRUE(Click("E5"));
        ASSERT_TRUE(WaitUntil([&] { return Manager->Black->Waiting && ScoredMoves == 2; }));
        const pid_t pid = EnginePid(estimator ? Manager->Estimator() : Manager->Referee);
        ASSERT_GT(pid, 0);
        kill(pid, SIGKILL);
        ASSERT_TRUE(WaitUntil([&] { return Manager->State == StateGameOver; }));
        EXPECT_EQ(OverKind, GameOverEngineStopped);
        EXPECT_FALSE(Manager->StopReason.Empty());
        EXPECT_EQ(Manager->Estimator(), nullptr);
    }
}

// The estimator is a scripted engine that holds its first estimate until the test lets
// it go: the moves made meanwhile are answered, and the late estimate, of a position the
// game has left, is dropped for the newest one.
TEST_F(GameWithEngineTest, MovesGoOnWhileAnEstimateIsUnderWay) {
    const std::string gate = Dir.File("gate");
    const std::string script =
        WriteScript(Dir, {"until estimate_score", "wait " + gate, "> = W+30.5\\n\\n",
                          "until estimate_score", "> = B+1.5\\n\\n", "serve"});
    TFakeEnvironment fake(script, Dir.File("estimator.log"));
    // The second engine made is the estimator: its engine list names the scripted one.
    const std::string fakeList = Dir.File("fake.ini");
    TConfig(fakeList).SetEnginsCount(1);
    TConfig(fakeList).SetEngin(1, {1, FAKE_ENGINE, "fake"});
    Manager = std::make_unique<TGoManager>(
        [made = 0, fakeList, file = SettingsFile]() mutable -> TGoPlayer* {
            return new TGNUGoEnginPlayer(++made == 2 ? fakeList : file);
        });
    std::vector<double> scores;
    Manager->StepDelay = 0;
    Manager->OnMove = [this](TGoManager*, std::uint8_t c, TPoint p, bool) {
        Recorded.emplace_back(c, p);
    };
    Manager->OnScore = [&](TGoManager*, int, double score) { scores.push_back(score); };

    ASSERT_TRUE(Manager->NewGame(Settings(KindLocalHuman, KindLocalHuman)));
    ASSERT_TRUE(Click("E5"));
    ASSERT_NE(Manager->Estimator(), nullptr);
    ASSERT_TRUE(WaitUntil([&] {
        const auto log = ReadLog(Dir.File("estimator.log"));
        return !log.empty() && log.back() == "estimate_score";
    }));
    for (const char* v : {"D5", "C5", "D4"})
        ASSERT_TRUE(Click(v)) << v;
    EXPECT_EQ(Manager->Recorder().Count(), 5);
    EXPECT_TRUE(scores.empty());

    std::ofstream{gate};
    ASSERT_TRUE(WaitUntil([&] { return !scores.empty(); }));
    EXPECT_EQ(scores, std::vector<double>{1.5});
    const auto log = ReadLog(Dir.File("estimator.log"));
    EXPECT_EQ(std::count(log.begin(), log.end(), "estimate_score"), 2)
        << "the positions passed over are not estimated";
    EXPECT_EQ(std::vector<std::string>(log.end() - 4, log.end() - 1),
              (std::vector<std::string>{"play white D5", "play black C5", "play white D4"}));
    Manager.reset(); // before the scores it reports to
}

TEST_F(GameWithEngineTest, AMissingEngineFileStartsNothing) {
    TGameSettings s = Settings(KindEngine, KindLocalHuman);
    s.Black.EnginIndex = 2;
    EXPECT_FALSE(Manager->NewGame(s));
    EXPECT_EQ(Manager->Black, nullptr);
    EXPECT_EQ(Manager->White, nullptr);
    EXPECT_EQ(Manager->Referee, nullptr);
    EXPECT_EQ(Manager->State, StateNoGame);
}

// The referee is kept busy by a hint; a click waits behind it and the person steps back
// before its answer: the dropped question must not freeze the board.
TEST_F(GameWithEngineTest, AnUndoWhileTheRefereeIsBusyLeavesTheBoardClickable) {
    ASSERT_TRUE(Manager->NewGame(Settings(KindLocalHuman, KindEngine)));
    ASSERT_TRUE(Click("E5"));
    auto* referee = static_cast<TGNUGoEnginPlayer*>(Manager->Referee);
    const auto idle = [&] { return referee->IsReady() && !referee->Protocol()->Busy(); };
    ASSERT_TRUE(WaitUntil([&] { return Manager->Black->Waiting && idle(); }));

    Manager->Hint();
    Manager->UserPlay(V("C3"));
    ASSERT_TRUE(Manager->AwaitingLegality);
    EXPECT_EQ(Manager->Navigate(-1, false), 2);
    EXPECT_FALSE(Manager->AwaitingLegality);
    ASSERT_TRUE(WaitUntil(idle));
    EXPECT_EQ(StoneAt("C3"), StoneEmpty);
    EXPECT_FALSE(Manager->Board().IsOnBoard(Manager->Board().HintPoint()));
    EXPECT_EQ(Manager->Recorder().Current(), 2);

    // White, the engine, is to move at the step shown: a click resumes the game.
    Manager->UserPlay(V("C3"));
    ASSERT_TRUE(WaitUntil([&] { return Manager->Recorder().Count() == 3 && idle(); }));
    EXPECT_EQ(Manager->State, StatePlaying);
    EXPECT_TRUE(Manager->Black->Waiting);
    const char* free = StoneAt("C3") == StoneEmpty ? "C3" : "G3";
    ASSERT_TRUE(Click(free));
    EXPECT_EQ(StoneAt(free), StoneBlack);
}

// After the game a hint is asked, and a record command resets the engines before its
// answer: the answer is no move of the referee.
TEST_F(GameWithEngineTest, AHintAskedAfterTheGameStaysOffTheBoard) {
    ASSERT_TRUE(Manager->NewGame(Settings(KindLocalHuman, KindEngine)));
    ASSERT_TRUE(Click("E5"));
    auto* referee = static_cast<TGNUGoEnginPlayer*>(Manager->Referee);
    const auto idle = [&] { return referee->IsReady() && !referee->Protocol()->Busy(); };
    ASSERT_TRUE(WaitUntil([&] { return Manager->Black->Waiting && idle(); }));
    ASSERT_TRUE(Manager->Resign());
    const size_t recorded = Recorded.size();

    Manager->Hint();
    ASSERT_TRUE(referee->Protocol()->Busy());
    EXPECT_EQ(Manager->Navigate(-1, false), 2);
    ASSERT_TRUE(WaitUntil(idle));
    EXPECT_EQ(Manager->State, StateGameOver);
    EXPECT_EQ(Manager->Recorder().Count(), 3);
    EXPECT_EQ(Recorded.size(), recorded);
    EXPECT_FALSE(Manager->BlackToMove); // step 2: white's turn, not flipped
    int stones = 0;
    for (int y = 1; y <= 9; ++y)
        for (int x = 1; x <= 9; ++x)
            stones += Manager->Board().Cell({x, y}).Stone != StoneEmpty;
    EXPECT_EQ(stones, 1); // black's E5 only
    EXPECT_EQ(StoneAt("E5"), StoneBlack);
}

// Two persons wall off their halves (black A-E, white F-J) and white throws a lone stone
// into black's side; after three passes the referee counts it dead: black's 36 points
// and one prisoner against white's 27 and komi 5.5.
TEST_F(GameWithEngineTest, TheCountTakesADeadStoneOffAndTheGameCanBeResumed) {
    ASSERT_TRUE(Manager->NewGame(Settings(KindLocalHuman, KindLocalHuman)));
    std::vector<std::string> moves;
    for (int row = 1; row <= 9; ++row) {
        moves.push_back("E" + std::to_string(row));
        moves.push_back("F" + std::to_string(row));
    }
    moves.insert(moves.end(), {"pass", "B5", "pass", "pass"});
    for (const std::string& v : moves) {
        if (v == "pass") {
            const size_t before = Recorded.size();
            Manager->UserPlay(PassPoint);
            ASSERT_TRUE(WaitUntil([&] { return Recorded.size() > before; }));
        } else {
            ASSERT_TRUE(Click(v.c_str())) << v;
        }
    }
    ASSERT_EQ(OverKind, -1);
    Manager->UserPlay(PassPoint); // the third pass in a row
    ASSERT_TRUE(WaitUntil([&] { return OverKind != -1; }, 30000));
    EXPECT_EQ(OverKind, GameOverByPasses);
    ASSERT_TRUE(Manager->Count.Counted);
    EXPECT_EQ(OverScore, 4.5);
    EXPECT_EQ(Manager->Count.Dead, std::vector<TPoint>{V("B5")});
    EXPECT_EQ(Manager->Board().DeadStones(), std::vector<TPoint>{V("B5")});
    EXPECT_EQ(StoneAt("B5"), StoneWhite); // marked, not taken off the board

    // White disagrees: play goes on from the last position, white to move.
    ASSERT_TRUE(Manager->Resume());
    EXPECT_EQ(Manager->State, StatePlaying);
    EXPECT_TRUE(Manager->Board().DeadStones().empty());
    EXPECT_TRUE(Manager->White->Waiting);
    ASSERT_TRUE(Click("C5"));
    EXPECT_EQ(Manager->Recorder().GetStep(Manager->Recorder().Count())->Point, V("C5"));
    EXPECT_EQ(StoneAt("C5"), StoneWhite);
}
