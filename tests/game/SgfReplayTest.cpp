// A record from a file put to a scripted referee, and taken on by the game manager.
#include "support/FakeEnginePlayer.h"

#include "game/GoManager.h"
#include "game/SgfReplay.h"
#include "platform/MainThread.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace {

// A referee that works through what it was asked strictly in order, as an engine's
// command queue does: a move changes its board only when its turn in the queue comes,
// and a move on an occupied point is refused.
class TQueuedReferee : public TGoPlayer {
public:
    static inline int Alive = 0;
    bool StartResult = true;
    TPlayerSettings StartedWith;
    std::vector<std::pair<std::uint8_t, TPoint>> Told;

    TQueuedReferee() {
        Kind = KindEngine;
        ++Alive;
    }
    ~TQueuedReferee() override { --Alive; }
    bool Start(const TGameSettings& game, const TPlayerSettings& player) override {
        TGoPlayer::Start(game, player);
        StartedWith = player;
        std::vector<TSetupStone> stones = game.Setup;
        Later([this, stones] { Lay(stones); });
        return StartResult;
    }
    void LayPosition(const std::vector<TSetupStone>& stones) override {
        Later([this, stones] { Lay(stones); });
    }
    // The points whose stone differs (StoneEmpty: left out) from what it is told to lay,
    // the set-up of the start being laying 0, the first position told laying 1: a board
    // that is not what it was told.
    std::map<std::pair<int, int>, std::uint8_t> Mislaid;
    int MislaidAt = 0;
    // Answers every move it is told (OnPlayed), as an engine player does; it takes no
    // stones, unlike the rules the replay expects.
    bool AnswerMoves = false;
    int BoardsAsked = 0;
    bool AnswersMoves() const override { return AnswerMoves; }
    bool MovePlayed(std::uint8_t colour, TPoint point) override {
        Told.emplace_back(colour, point);
        Later([this, colour, point] {
            const bool taken = !IsPass(point) && FStones.count({point.X, point.Y});
            if (!IsPass(point) && !taken) // an engine refuses a taken point
                FStones[{point.X, point.Y}] = colour;
            if (AnswerMoves)
                OnPlayed(this, colour, point, !taken);
        });
        return true;
    }
    void ResetEngine() override {
        Later([this] { FStones.clear(); });
    }
    void RequestBoard() override {
        ++BoardsAsked;
        Later([this] {
            TBoardPosition position;
            const int size = static_cast<int>(Settings.BoardSize);
            for (const auto& [xy, colour] : FStones)
                position.At(size - xy.second + 1, xy.first) = {StoneOf(colour), -1};
            OnBoard(this, position);
        });
    }
    void Stop() { OnGone(this, {TStopCode::EngineExited, "fake", 0}); }
    bool DeliverOne() {
        if (FPending.empty())
            return false;
        auto [turn, answer] = std::move(FPending.front());
        FPending.pop_front();
        // An answer belongs to the turn it was asked in.
        FAnswerTurn = turn;
        answer();
        FAnswerTurn.reset();
        return true;
    }
    std::uint32_t AnswerTurn() const override { return FAnswerTurn.value_or(Turn); }

private:
    void Later(std::function<void()> answer) { FPending.emplace_back(Turn, std::move(answer)); }
    void Lay(const std::vector<TSetupStone>& stones) {
        FStones.clear();
        for (const TSetupStone& stone : stones)
            FStones[{stone.X, stone.Y}] = stone.Colour;
        if (FLaid++ != MislaidAt)
            return;
        for (const auto& [xy, stone] : Mislaid)
            if (stone == StoneEmpty)
                FStones.erase(xy);
            else
                FStones[xy] = stone == StoneBlack ? Black : White;
    }
    int FLaid = 0;
    std::optional<std::uint32_t> FAnswerTurn;
    std::deque<std::pair<std::uint32_t, std::function<void()>>> FPending;
    std::map<std::pair<int, int>, std::uint8_t> FStones;
};

void ServeEvents() {
    Platform::TMainThread::ProcessUntil([] { return false; }, std::chrono::milliseconds(10));
}

TSgfGame Game(std::vector<TSgfMove> moves) {
    TSgfGame game;
    game.BoardSize = 9;
    game.Komi = 5.5;
    game.Moves = std::move(moves);
    return game;
}

class SgfReplayTest : public ::testing::Test {
protected:
    TQueuedReferee* Engine = nullptr;
    bool StartResult = true;
    bool AnswerMoves = false;
    std::unique_ptr<TSgfReplay> Replay = std::make_unique<TSgfReplay>([this] {
        Engine = new TQueuedReferee;
        Engine->StartResult = StartResult;
        Engine->AnswerMoves = AnswerMoves;
        return Engine;
    });
    int Done = 0;

    void SetUp() override {
        Replay->OnDone = [this](TSgfReplay*) { ++Done; };
    }
    // Delivers the referee's answers; false when the replay ended before all were given.
    void Answer() {
        while (Replay->Running() && Engine->DeliverOne()) {
        }
    }
};

} // namespace

TEST_F(SgfReplayTest, EveryMoveIsCheckedAndItsPositionKept) {
    ASSERT_TRUE(Replay->Start(Game({{Black, {5, 5}}, {White, PassPoint}, {Black, {3, 3}}})));
    EXPECT_EQ(Engine->StartedWith.EnginIndex, 1); // the referee of a game of two people
    EXPECT_EQ(Engine->Settings.BoardSize, 9u);
    EXPECT_EQ(Engine->Settings.Komi, 5.5);
    EXPECT_EQ(Engine->Told.size(), 3u); // all of it queued at once
    Answer();
    EXPECT_EQ(Done, 0); // never from inside the referee's answer
    ServeEvents();
    ASSERT_EQ(Done, 1);
    EXPECT_FALSE(Replay->Error());
    const auto& steps = Replay->Steps();
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_EQ(steps[0].Position, TBoardPosition{});
    EXPECT_EQ(steps[2].Point, PassPoint);
    EXPECT_EQ(steps[2].Colour, White);
    EXPECT_EQ(steps[3].Position.At(9 - 3 + 1, 3).Stone, StoneBlack);
    EXPECT_EQ(steps[3].Position.At(9 - 5 + 1, 5).Stone, StoneBlack);
    EXPECT_EQ(Replay->Settings().Black.Kind, KindLocalHuman);
    EXPECT_EQ(Replay->Settings().White.Kind, KindLocalHuman);
    // The referee is kept for the game to take on, and ends with the replay otherwise.
    EXPECT_EQ(TQueuedReferee::Alive, 1);
    std::unique_ptr<TGoPlayer> referee = Replay->TakeReferee();
    EXPECT_EQ(referee.get(), Engine);
    EXPECT_FALSE(referee->OnBoard);
    EXPECT_FALSE(Replay->TakeReferee());
    referee.reset();
    ASSERT_TRUE(Replay->Start(Game({{Black, {5, 5}}})));
    Answer();
    ServeEvents();
    Replay.reset();
    EXPECT_EQ(TQueuedReferee::Alive, 0);
}

TEST_F(SgfReplayTest, RefusalsNameTheReason) {
    struct TCase {
        const char* Name;
        TSgfGame Game;
        TSgfErrorKind Kind;
        int Move;
        const char* Property;
    };
    TSgfGame handicap = Game({{White, {5, 5}}});
    handicap.Handicap = 2;
    handicap.HandicapStones = {{3, 3}, {7, 7}}; // this referee places none
    const TCase cases[] = {
        {"occupied point", Game({{Black, {5, 5}}, {White, {4, 4}}, {Black, {4, 4}}}),
         TSgfErrorKind::IllegalMove, 3, "B"},
        {"own stone", Game({{Black, {5, 5}}, {White, {4, 4}}, {Black, {5, 5}}}),
         TSgfErrorKind::IllegalMove, 3, "B"},
        {"set-up that is not the referee's handicap", handicap, TSgfErrorKind::SetupStones, 0,
         "AB"},
    };
    for (const bool answerMoves : {false, true})
        for (const TCase& c : cases) {
            SCOPED_TRACE(c.Name);
            SCOPED_TRACE(answerMoves ? "a referee that answers moves" : "positions only");
            AnswerMoves = answerMoves;
            Done = 0;
            ASSERT_TRUE(Replay->Start(c.Game));
            Answer();
            ServeEvents();
            ASSERT_EQ(Done, 1);
            EXPECT_EQ(Replay->Error().Kind, c.Kind);
            EXPECT_EQ(Replay->Error().Move, c.Move);
            EXPECT_EQ(Replay->Error().Property, c.Property);
            if (c.Move > 0) {
                EXPECT_EQ(Replay->Error().MoveValue, c.Game.Moves[c.Move - 1]);
            }
            EXPECT_TRUE(Replay->Steps().empty());
            EXPECT_EQ(TQueuedReferee::Alive, 0);
        }
}

// A set-up the referee's board does not hold names the property whose stones are amiss:
// the start's or a later one's, a stone left out or of the wrong colour, a point emptied
// that holds a stone, a stone from nowhere, and one the set-up should have kept.
TEST_F(SgfReplayTest, ASetUpNotLaidNamesItsProperty) {
    TSgfGame start = Game({{Black, {5, 5}}});
    start.HandicapStones = {{3, 3}, {7, 3}};
    start.WhiteStones = {{7, 7}};
    start.StartCleared = {{2, 2}};
    // Black E5, white F6; then set up: black C3, white G7, E5 emptied; white D4.
    const TSgfMove later{Black, PassPoint, true, {{3, 3}}, {{7, 7}}, {{5, 5}}};
    const TSgfGame afterMoves = Game({{Black, {5, 5}}, {White, {6, 6}}, later, {White, {4, 4}}});
    const struct {
        const char* Name;
        const TSgfGame& Record;
        std::map<std::pair<int, int>, std::uint8_t> Mislaid;
        const char* Property;
        int Move;
    } cases[] = {
        {"a black stone of the start left out", start, {{{3, 3}, StoneEmpty}}, "AB", 0},
        {"a white stone of the start left out", start, {{{7, 7}, StoneEmpty}}, "AW", 0},
        {"a white stone of the start laid black", start, {{{7, 7}, StoneBlack}}, "AW", 0},
        {"a point the start emptied holds a stone", start, {{{2, 2}, StoneWhite}}, "AE", 0},
        {"a white stone from nowhere at the start", start, {{{9, 9}, StoneWhite}}, "AW", 0},
        {"a black stone from nowhere at the start", start, {{{9, 9}, StoneBlack}}, "AB", 0},
        {"a black stone set up later left out", afterMoves, {{{3, 3}, StoneEmpty}}, "AB", 3},
        {"a white stone set up later left out", afterMoves, {{{7, 7}, StoneEmpty}}, "AW", 3},
        {"a point emptied later holds its stone", afterMoves, {{{5, 5}, StoneBlack}}, "AE", 3},
        // The set-up's stones took it: black and white are set up, white's stone went.
        {"a white stone the set-up keeps is gone", afterMoves, {{{6, 6}, StoneEmpty}}, "AB", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Done = 0;
        const std::map<std::pair<int, int>, std::uint8_t> mislaid = c.Mislaid;
        const int at = c.Move == 0 ? 0 : 1;
        Replay = std::make_unique<TSgfReplay>([this, mislaid, at] {
            Engine = new TQueuedReferee;
            Engine->Mislaid = mislaid;
            Engine->MislaidAt = at;
            return Engine;
        });
        Replay->OnDone = [this](TSgfReplay*) { ++Done; };
        ASSERT_TRUE(Replay->Start(c.Record));
        Answer();
        ServeEvents();
        ASSERT_EQ(Done, 1);
        EXPECT_EQ(Replay->Error().Kind, TSgfErrorKind::SetupStones);
        EXPECT_EQ(Replay->Error().Detail, c.Property);
        EXPECT_EQ(Replay->Error().Property, c.Property);
        EXPECT_EQ(Replay->Error().Move, c.Move);
    }
    // Laid as told, both replay.
    const TSgfGame* laidAsTold[] = {&start, &afterMoves};
    for (const TSgfGame* game : laidAsTold) {
        Done = 0;
        Replay = std::make_unique<TSgfReplay>([this] { return Engine = new TQueuedReferee; });
        Replay->OnDone = [this](TSgfReplay*) { ++Done; };
        ASSERT_TRUE(Replay->Start(*game));
        Answer();
        ServeEvents();
        ASSERT_EQ(Done, 1);
        EXPECT_FALSE(Replay->Error()) << Replay->Error().Detail;
    }
}

// A referee that answers moves is asked for positions only where a move takes stones and
// after the last; the steps are those of asking after every move. One that takes stones
// otherwise (this one takes none) sends the replay back to asking after every move.
TEST_F(SgfReplayTest, PositionsAreAskedWhereStonesCanBeTaken) {
    const std::vector<TSgfMove> quiet = {
        {Black, {5, 5}}, {White, {3, 3}}, {Black, PassPoint}, {White, {5, 6}}, {Black, {4, 5}}};
    // White's B2 takes black's B1 by the rules; this referee leaves it on the board.
    const std::vector<TSgfMove> capture = {{Black, {2, 1}}, {White, {1, 1}}, {Black, {5, 5}},
                                           {White, {3, 1}}, {Black, {5, 6}}, {White, {2, 2}},
                                           {Black, {6, 6}}};
    struct TCase {
        const char* Name;
        std::vector<TSgfMove> Moves;
        int BoardsAsked;
        bool Careful;
    } cases[] = {
        {"no stones taken", quiet, 2, false},
        {"a capture the referee does not make", capture, 3 + 8, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<TPlayStep> careful;
        for (const bool answerMoves : {false, true}) {
            AnswerMoves = answerMoves;
            Done = 0;
            ASSERT_TRUE(Replay->Start(Game(c.Moves)));
            Answer();
            ServeEvents();
            ASSERT_EQ(Done, 1);
            ASSERT_FALSE(Replay->Error());
            if (!answerMoves) {
                EXPECT_TRUE(Replay->AskedEveryPosition());
                careful = Replay->Steps();
                continue;
            }
            EXPECT_EQ(Replay->AskedEveryPosition(), c.Careful);
            EXPECT_EQ(Engine->BoardsAsked, c.BoardsAsked);
            ASSERT_EQ(Replay->Steps().size(), careful.size());
            for (std::size_t k = 0; k < careful.size(); ++k) {
                EXPECT_EQ(Replay->Steps()[k].Colour, careful[k].Colour) << k;
                EXPECT_EQ(Replay->Steps()[k].Point, careful[k].Point) << k;
                EXPECT_EQ(Replay->Steps()[k].Position, careful[k].Position) << k;
            }
        }
    }
}

TEST_F(SgfReplayTest, ARefereeThatCannotStartOrStopsEndsIt) {
    StartResult = false;
    EXPECT_FALSE(Replay->Start(Game({{Black, {5, 5}}})));
    EXPECT_EQ(Replay->Error().Kind, TSgfErrorKind::RefereeFailed);
    EXPECT_EQ(TQueuedReferee::Alive, 0);

    StartResult = true;
    ASSERT_TRUE(Replay->Start(Game({{Black, {5, 5}}, {White, {4, 4}}})));
    Engine->DeliverOne();
    Engine->Stop();
    ServeEvents();
    ASSERT_EQ(Done, 1);
    EXPECT_EQ(Replay->Error().Kind, TSgfErrorKind::RefereeFailed);
    EXPECT_EQ(Replay->Error().Why, (TStopReason{TStopCode::EngineExited, "fake", 0}));

    // Destroying a running replay ends its referee and reports nothing.
    Done = 0;
    ASSERT_TRUE(Replay->Start(Game({{Black, {5, 5}}})));
    Engine->DeliverOne();
    Replay.reset();
    ServeEvents();
    EXPECT_EQ(Done, 0);
    EXPECT_EQ(TQueuedReferee::Alive, 0);
}

namespace {

class LoadRecordTest : public ::testing::Test {
protected:
    std::vector<TFakeEnginePlayer*> Engines;
    TGoManager Manager{[this]() -> TGoPlayer* {
        Engines.push_back(new TFakeEnginePlayer);
        return Engines.back();
    }};
    int OverKind = -1;

    void SetUp() override {
        Manager.StepDelay = 10;
        Manager.OnGameOver = [this](TGoManager*, int kind, double) { OverKind = kind; };
    }
    TFakeEnginePlayer* Referee() { return static_cast<TFakeEnginePlayer*>(Manager.Referee); }
    TFakeEnginePlayer* Estimator() { return static_cast<TFakeEnginePlayer*>(Manager.Estimator()); }
    void Settle() {
        while ((Referee() && Referee()->DeliverOne()) ||
               (Estimator() && Estimator()->DeliverOne())) {
        }
    }
    // Steps as the replay gives them: positions with every stone played so far.
    static std::vector<TPlayStep> Steps(const std::vector<TSgfMove>& moves) {
        std::vector<TPlayStep> steps(1);
        for (const TSgfMove& m : moves) {
            TPlayStep step{m.Colour, m.Point, steps.back().Position};
            if (!IsPass(m.Point))
                step.Position.At(9 - m.Point.Y + 1, m.Point.X) = {StoneOf(m.Colour), -1};
            steps.push_back(step);
        }
        return steps;
    }
};

} // namespace

TEST_F(LoadRecordTest, TheGameGoesOnFromTheLastMove) {
    const std::vector<TSgfMove> moves{
        {Black, {5, 5}}, {White, {3, 3}}, {White, {7, 7}}, {Black, PassPoint}, {White, PassPoint}};
    ASSERT_TRUE(Manager.LoadRecord(SettingsFromSgfGame(Game(moves)), Steps(moves)));
    EXPECT_EQ(Manager.StepDelay, 10); // laid down without it, and given back
    EXPECT_EQ(Manager.State, StatePlaying);
    EXPECT_NE(Manager.Referee, Manager.Black);
    EXPECT_NE(Manager.Referee, Manager.White);

    // White played twice in a row: black passed in between.
    const TGameRecorder& record = Manager.Recorder();
    ASSERT_EQ(record.Count(), 7);
    EXPECT_EQ(record.Current(), 7);
    EXPECT_EQ(record.GetStep(4)->Point, PassPoint);
    EXPECT_EQ(record.GetStep(4)->Colour, Black);
    EXPECT_EQ(record.GetStep(4)->Position, record.GetStep(3)->Position);
    EXPECT_EQ(record.GetStep(5)->Point, (TPoint{7, 7}));

    // The board shows the last position with the placing numbers of the record.
    EXPECT_EQ(Manager.Board().Cell({5, 5}), (TBoardCell{StoneBlack, 2}));
    EXPECT_EQ(Manager.Board().Cell({3, 3}), (TBoardCell{StoneWhite, 3}));
    EXPECT_EQ(Manager.Board().Cell({7, 7}), (TBoardCell{StoneWhite, 5}));

    // The referee was replayed to the end, the inserted pass included.
    EXPECT_GE(Referee()->Resets, 1);
    ASSERT_EQ(Referee()->Told.size(), 6u);
    EXPECT_EQ(Referee()->Told[2], (std::pair<std::uint8_t, TPoint>{Black, PassPoint}));

    // Black is to move after two passes; a third ends the game.
    EXPECT_TRUE(Manager.BlackToMove);
    EXPECT_TRUE(Manager.Black->Waiting);
    EXPECT_FALSE(Manager.White->Waiting);
    EXPECT_EQ(Manager.Passes, 2);
    Manager.UserPlay(PassPoint);
    // The estimator starts with this move and is told the record first.
    ASSERT_NE(Estimator(), nullptr);
    ASSERT_EQ(Estimator()->Told.size(), 7u);
    EXPECT_EQ(Estimator()->Told[2], (std::pair<std::uint8_t, TPoint>{Black, PassPoint}));
    EXPECT_EQ(Estimator()->Told[6], (std::pair<std::uint8_t, TPoint>{Black, PassPoint}));
    Settle();
    EXPECT_EQ(OverKind, GameOverByPasses);
}

// The referee that checked the record goes on as the game's: no engine is started or
// told the record again. A game with an engine of its own to referee drops it.
TEST_F(LoadRecordTest, TheRefereeThatCheckedTheRecordRefereesTheGame) {
    const std::vector<TSgfMove> moves{{Black, {5, 5}}, {White, {3, 3}}};
    auto given = std::make_unique<TFakeEnginePlayer>();
    TFakeEnginePlayer* checked = given.get();
    ASSERT_TRUE(
        Manager.LoadRecord(SettingsFromSgfGame(Game(moves)), Steps(moves), std::move(given)));
    EXPECT_EQ(Manager.Referee, checked);
    EXPECT_TRUE(Engines.empty());
    EXPECT_EQ(checked->Starts, 0);
    EXPECT_EQ(checked->Resets, 0);
    EXPECT_TRUE(checked->Told.empty());
    // It answers the game now: a click is checked by it and recorded.
    Manager.UserPlay({7, 7});
    Settle();
    EXPECT_EQ(Manager.Recorder().Count(), 4);
    EXPECT_EQ(checked->Told.size(), 1u);

    TGameSettings withEngine = SettingsFromSgfGame(Game(moves));
    withEngine.White = {KindEngine, 1, 1, nullptr};
    auto unused = std::make_unique<TFakeEnginePlayer>();
    const std::size_t made = Engines.size(); // the estimator's, since the click
    ASSERT_TRUE(Manager.LoadRecord(withEngine, Steps(moves), std::move(unused)));
    ASSERT_EQ(Engines.size(), made + 1);
    EXPECT_EQ(Manager.Referee, Engines.back());
    EXPECT_EQ(Engines.back()->Told.size(), 2u); // the white engine is told the record
}

TEST_F(LoadRecordTest, TheRecordCommandsStepThroughItAndAClickContinues) {
    const std::vector<TSgfMove> moves{{Black, {5, 5}}, {White, {3, 3}}, {Black, {7, 7}}};
    ASSERT_TRUE(Manager.LoadRecord(SettingsFromSgfGame(Game(moves)), Steps(moves)));
    Manager.StepDelay = 0;
    EXPECT_FALSE(Manager.BlackToMove);
    EXPECT_EQ(Manager.Navigate(-100000, true), 1);
    EXPECT_EQ(Manager.Board().Cell({5, 5}).Stone, StoneEmpty);
    EXPECT_EQ(Manager.Navigate(2, true), 3);
    EXPECT_EQ(Manager.Board().Cell({3, 3}).Stone, StoneWhite);
    EXPECT_EQ(Manager.Board().Cell({7, 7}).Stone, StoneEmpty);
    EXPECT_TRUE(Manager.BlackToMove);
    Settle();
    Manager.UserPlay({2, 2});
    Settle();
    EXPECT_EQ(Manager.Recorder().Count(), 4); // the old continuation gave way
    EXPECT_EQ(Manager.Recorder().GetStep(4)->Point, (TPoint{2, 2}));
}

// Stones set up are no move: the numbers on the stones after them count moves only
// (passes among them), in the record laid down and in the game played on from it.
TEST_F(LoadRecordTest, StoneNumbersAfterASetUpCountMovesOnly) {
    // Black E5 (1), white C3 (2); black A1 set up, black to move; black G7 (3), white
    // passes (4), black B2 (5).
    std::vector<TPlayStep> steps = Steps({{Black, {5, 5}}, {White, {3, 3}}});
    TPlayStep setUp{White, PassPoint, steps.back().Position};
    setUp.SetUp = true;
    setUp.Position.At(9, 1) = {StoneBlack, -1};
    steps.push_back(setUp);
    for (const TSgfMove& move :
         {TSgfMove{Black, {7, 7}}, TSgfMove{White, PassPoint}, TSgfMove{Black, {2, 2}}}) {
        TPlayStep step{move.Colour, move.Point, steps.back().Position};
        if (!IsPass(move.Point))
            step.Position.At(9 - move.Point.Y + 1, move.Point.X) = {StoneOf(move.Colour), -1};
        steps.push_back(step);
    }
    ASSERT_TRUE(Manager.LoadRecord(SettingsFromSgfGame(Game({})), steps));
    const TGameRecorder& record = Manager.Recorder();
    ASSERT_EQ(record.Count(), 7);
    const struct {
        TPoint Point;
        std::int16_t Order; // the number shown, plus one
    } numbers[] = {{{5, 5}, 2}, {{3, 3}, 3}, {{1, 1}, 0}, {{7, 7}, 4}, {{2, 2}, 6}};
    for (const auto& n : numbers)
        EXPECT_EQ(Manager.Board().Cell(n.Point).Order, n.Order) << n.Point.X << "," << n.Point.Y;
    const struct {
        int Step;
        int Moves;
    } counts[] = {{1, 0}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {6, 4}, {7, 5}, {99, 5}};
    for (const auto& c : counts)
        EXPECT_EQ(record.MovesUpTo(c.Step), c.Moves) << c.Step;

    // Played on: white's move is the sixth.
    Settle();
    Manager.UserPlay({8, 8});
    Settle();
    ASSERT_EQ(record.Count(), 8);
    EXPECT_EQ(Manager.Board().Cell({8, 8}).Order, 7);
    // From the set-up step, black's move is the third.
    Manager.StepDelay = 0;
    EXPECT_EQ(Manager.Navigate(4 - record.Current(), false), 4);
    Settle();
    Manager.UserPlay({9, 9});
    Settle();
    ASSERT_EQ(record.Count(), 5);
    EXPECT_EQ(Manager.Board().Cell({9, 9}).Order, 4);
}
