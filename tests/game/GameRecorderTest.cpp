/*
 * Checks the recorder's list of steps: how moves are added, how Jump moves through them and which
 * steps OnStep shows on the way. Steps count from 1, and step 1 is the starting position with the
 * pass point, so five moves make six steps. Add continues from the current step, which need not be
 * the last.
 */
#include "game/GameRecorder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A recorder whose shown steps are noted by their point's X.
struct TRecorderFixture : ::testing::Test {
    TGameRecorder Recorder;
    std::vector<int> Shown;

    void SetUp() override {
        Recorder.OnStep = [this](TGameRecorder*, TPoint p, const TBoardPosition&) {
            Shown.push_back(p.X);
        };
        Recorder.Reset();
        // Move i becomes step i + 1 and gets that number as its X, so the noted X values read as
        // step numbers, except that step 1 gives the -1 of the pass point.
        for (int i = 1; i <= 5; ++i)
            Recorder.Add(i % 2 == 1 ? Black : White, {i + 1, 1}, {});
        Shown.clear();
    }
};

} // namespace

TEST(GameRecorder, ResetLeavesTheEmptyStartingStep) {
    TGameRecorder r;
    EXPECT_EQ(r.Jump(1, true), 0); // never reset: nothing to jump through
    int shown = 0;
    TBoardPosition seen;
    // A stone is put here first so that the comparison with an empty position proves that OnStep
    // delivered one.
    seen.At(1, 1).Stone = StoneBlack;
    r.OnStep = [&](TGameRecorder*, TPoint p, const TBoardPosition& pos) {
        ++shown;
        EXPECT_EQ(p, PassPoint);
        seen = pos;
    };
    r.Reset();
    EXPECT_EQ(r.Count(), 1);
    EXPECT_EQ(r.Current(), 1);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(seen, TBoardPosition{});
    EXPECT_EQ(r.GetStep(1)->Point, PassPoint);
    EXPECT_EQ(r.GetStep(0), nullptr);
    EXPECT_EQ(r.GetStep(2), nullptr);
}

TEST_F(TRecorderFixture, AddAfterSteppingBackDropsTheContinuation) {
    EXPECT_EQ(Recorder.Count(), 6);
    EXPECT_EQ(Recorder.Current(), 6);
    EXPECT_EQ(Recorder.Jump(-2, false), 4);
    // From step 4 the new move becomes step 5; the old steps 5 and 6 are gone.
    EXPECT_EQ(Recorder.Add(Black, {9, 9}, {}), 5);
    EXPECT_EQ(Recorder.Count(), 5);
    EXPECT_EQ(Recorder.GetStep(5)->Point, (TPoint{9, 9}));
}

TEST_F(TRecorderFixture, JumpsAreClamped) {
    for (int start : {1, 3, 6}) {
        // Jump takes a difference, so subtracting the current step leads to a fixed one.
        Recorder.Jump(start - Recorder.Current(), false);
        EXPECT_EQ(Recorder.Jump(-100000, false), 1);
        Recorder.Jump(start - Recorder.Current(), false);
        EXPECT_EQ(Recorder.Jump(10000, false), 6);
    }
}

TEST_F(TRecorderFixture, WhatAJumpShows) {
    struct {
        int From, Delta;
        bool Animate;
        std::vector<int> Shown;
    } cases[] = {
        {6, 0, true, {6}},     // the current step once
        {5, -1, true, {5, 4}}, // the current step again, then the target
        {2, 3, false, {5}},    // only the target
        {1, 3, true, {-1, 2, 3, 4}},
        {6, -100000, true, {6, 5, 4, 3, 2, -1}}, // step 1 carries the pass point
    };
    for (const auto& c : cases) {
        Recorder.Jump(c.From - Recorder.Current(), false);
        // The jump to the starting step is shown as well and must not count.
        Shown.clear();
        Recorder.Jump(c.Delta, c.Animate);
        EXPECT_EQ(Shown, c.Shown) << "from " << c.From << " by " << c.Delta;
    }
}
