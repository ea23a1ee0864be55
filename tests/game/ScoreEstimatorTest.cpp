/*
 * Runs a TScoreEstimator against a fake engine whose answers wait until the test delivers them.
 * MovePlayed makes the engine through the factory when it is first needed, tells it the move and
 * asks for a score; DeliverAll then lets the answers arrive. What the estimator reports ends up in
 * Scores, Unavailable and Gone. Holding answers back lets a test play more moves, or leave the
 * line of play, while a question is still open.
 */
#include "game/ScoreEstimator.h"
#include "support/FakeEnginePlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

class ScoreEstimatorTest : public ::testing::Test {
protected:
    ScoreEstimatorTest() {
        Record.Reset();
        Estimator.OnEstimate = [this](TScoreEstimator*, int, double score) {
            Scores.push_back(score);
        };
        Estimator.OnUnavailable = [this](TScoreEstimator*) { ++Unavailable; };
        Estimator.OnGone = [this](TScoreEstimator*, const TStopReason& reason) {
            Gone.push_back(reason);
        };
        TPlayerSettings engine;
        engine.Kind = KindEngine;
        engine.Level = 3;
        // This makes no engine yet. Level 3 and White are checked later on the engine that the
        // first move starts.
        Estimator.NewGame(TGameSettings{}, engine, White);
    }

    // Delivers the engine's answers until none waits.
    void DeliverAll() {
        // Made is null until the factory has made an engine. An answer may lead to another
        // question, whose answer is delivered in the same loop.
        while (Made && Made->DeliverOne()) {
        }
    }

    // Record and Retired come before Estimator because members are constructed in declaration
    // order and its initialiser uses both.
    TGameRecorder Record;
    TRetiredPlayers Retired;
    // The engine made last, not owned here. It is not cleared when the estimator lets its engine
    // go, so the tests ask Estimator.Engine() whether there is one.
    TFakeEnginePlayer* Made = nullptr;
    int Factory = 0;
    // The factory and the permission callback read these at each call, so a test can change them
    // midway.
    bool MakeNone = false, StartFails = false, MayAsk = true;
    TScoreEstimator Estimator{[this]() -> TGoPlayer* {
                                  // Counted before the null return, so failed attempts count as
                                  // well.
                                  ++Factory;
                                  if (MakeNone)
                                      return nullptr;
                                  Made = new TFakeEnginePlayer;
                                  Made->StartResult = !StartFails;
                                  return Made;
                              },
                              Record, Retired, [this] { return MayAsk; }};
    std::vector<double> Scores;
    int Unavailable = 0;
    std::vector<TStopReason> Gone;
};

TEST_F(ScoreEstimatorTest, AnEngineThatCannotRunIsTriedOncePerGame) {
    const struct {
        const char* Case;
        bool MakeNone, StartFails;
    } cases[] = {{"the factory makes none", true, false}, {"its start fails", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        MakeNone = c.MakeNone;
        StartFails = c.StartFails;
        Factory = Unavailable = 0;
        // A new game forgets the failure of the case before; without that the second case would
        // never reach the factory.
        Estimator.NewGame(TGameSettings{}, TPlayerSettings{}, Black);
        Estimator.MovePlayed(Black, {4, 4});
        EXPECT_EQ(Unavailable, 1);
        EXPECT_TRUE(Estimator.Failed());
        EXPECT_EQ(Estimator.Engine(), nullptr);
        // Neither another move nor a direct request may try again: both counters stay at 1 for the
        // rest of the game.
        Estimator.MovePlayed(White, {5, 5});
        EXPECT_FALSE(Estimator.AskForNewest());
        EXPECT_EQ(Factory, 1);
        EXPECT_EQ(Unavailable, 1);
    }
}

TEST_F(ScoreEstimatorTest, StartsAtTheFirstMoveWithTheGamesEngineAtLowPriority) {
    EXPECT_EQ(Estimator.Engine(), nullptr);
    Estimator.MovePlayed(Black, {4, 4});
    ASSERT_NE(Made, nullptr);
    EXPECT_EQ(Estimator.Engine(), Made);
    EXPECT_TRUE(Made->LowPriority);
    EXPECT_EQ(Made->Colour, White);
    EXPECT_EQ(Made->StartedWith.Level, 3);
    EXPECT_EQ(Made->Told, (std::vector<std::pair<std::uint8_t, TPoint>>{{Black, {4, 4}}}));
    Made->Score = -3.5;
    DeliverAll();
    EXPECT_EQ(Scores, std::vector<double>{-3.5});
    EXPECT_FALSE(Estimator.AskForNewest()) << "shown already";
}

TEST_F(ScoreEstimatorTest, PositionsPassedOverAreNotEstimated) {
    Estimator.MovePlayed(Black, {4, 4});
    Estimator.MovePlayed(White, {5, 5});
    Estimator.MovePlayed(Black, {6, 6});
    ASSERT_NE(Made, nullptr);
    EXPECT_EQ(Made->Told.size(), 3u);
    DeliverAll();
    EXPECT_EQ(Scores.size(), 1u) << "only the newest position's estimate";
    // Three moves but two questions: one for the first move, one for the third once the engine is
    // free. The first answer is out of date when it comes and is not reported.
    EXPECT_EQ(std::count(Made->Asked.begin(), Made->Asked.end(), "score"), 2);
}

TEST_F(ScoreEstimatorTest, AsksNothingWhileTheProcessorIsTaken) {
    MayAsk = false;
    Estimator.MovePlayed(Black, {4, 4});
    EXPECT_EQ(Made, nullptr) << "not started while an engine thinks for a person";
    MayAsk = true;
    Estimator.MovePlayed(White, {5, 5});
    ASSERT_NE(Made, nullptr);
    // The record has neither move yet: the engine hears the unrecorded newest alone.
    EXPECT_EQ(Made->Told, (std::vector<std::pair<std::uint8_t, TPoint>>{{White, {5, 5}}}));
    DeliverAll();
    EXPECT_EQ(Scores.size(), 1u);
}

TEST_F(ScoreEstimatorTest, AnEstimateForALeftLineOfPlayIsDropped) {
    Estimator.MovePlayed(Black, {4, 4});
    ASSERT_NE(Made, nullptr);
    // The question about 4,4 is still open here. The engine is reset, and the answer that comes
    // afterwards must not be shown.
    Estimator.FollowRecord();
    EXPECT_EQ(Made->Resets, 1);
    DeliverAll();
    EXPECT_TRUE(Scores.empty());
    // Nothing has been shown for the current position, so this asks again and returns true, unlike
    // after an estimate has been reported.
    EXPECT_TRUE(Estimator.AskForNewest());
    DeliverAll();
    EXPECT_EQ(Scores.size(), 1u);
}

TEST_F(ScoreEstimatorTest, TheEndOfItsEngineIsReportedAndEndForgetsIt) {
    Estimator.MovePlayed(Black, {4, 4});
    ASSERT_NE(Made, nullptr);
    Made->Stop();
    EXPECT_EQ(Gone, (std::vector<TStopReason>{{TStopCode::EngineExited, "fake", 0}}));
    // Kept because the engine has to be reached after End, when the estimator no longer gives it
    // out.
    TFakeEnginePlayer* first = Made;
    Estimator.End();
    EXPECT_EQ(Estimator.Engine(), nullptr);
    first->Stop(); // retired: unbound
    EXPECT_EQ(Gone.size(), 1u);
}

} // namespace
