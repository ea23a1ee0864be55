#include "game/Captures.h"

#include <gtest/gtest.h>

namespace {

// Positions are written as the referee's rows: row 1 is the top line.
struct TPositionBuilder {
    TBoardPosition Position;
    TPositionBuilder& Put(int row, int column, std::uint8_t stone) {
        Position.At(row, column).Stone = stone;
        return *this;
    }
};

} // namespace

TEST(Captures, CountedFromThePositionsOfTheRecord) {
    // Black surrounds a white stone in the corner and takes it; white then passes, and
    // takes two black stones with one move later.
    TGameRecorder record;
    record.Reset();
    TPositionBuilder p;
    record.Add(Black, {2, 19}, p.Put(1, 2, StoneBlack).Position);
    record.Add(White, {1, 19}, p.Put(1, 1, StoneWhite).Position);
    record.Add(Black, {1, 18}, p.Put(2, 1, StoneBlack).Put(1, 1, StoneEmpty).Position);
    record.Add(White, PassPoint, p.Position);
    EXPECT_EQ(CapturesUpTo(record, record.Count()), (TCaptures{1, 0}));
    EXPECT_EQ(CapturesUpTo(record, 3), (TCaptures{0, 0})); // before the capture
    record.Add(White, {10, 10},
               p.Put(1, 2, StoneEmpty).Put(2, 1, StoneEmpty).Put(9, 10, StoneWhite).Position);
    EXPECT_EQ(CapturesUpTo(record, 100), (TCaptures{1, 2})); // clamped to the record
    EXPECT_EQ(CapturesUpTo(record, 1), (TCaptures{}));
    EXPECT_EQ(CapturesUpTo(TGameRecorder{}, 5), (TCaptures{}));
}

TEST(Captures, HandicapStonesAndSuicide) {
    TGameRecorder record;
    record.Reset();
    TPositionBuilder p;
    record.SetStart(p.Put(4, 4, StoneBlack).Put(16, 16, StoneBlack).Position);
    // White plays a stone that dies at once (rules that allow suicide): black's capture.
    record.Add(White, {1, 1}, p.Position);
    EXPECT_EQ(CapturesUpTo(record, record.Count()), (TCaptures{1, 0}));
}
