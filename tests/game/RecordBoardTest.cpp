// Where a move laid down from a record takes stones: the replay asks its referee there.
#include "game/RecordBoard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Orders by X, then Y, so that two lists of taken points compare equal whatever order the groups
// were found in.
std::vector<TPoint> Sorted(std::vector<TPoint> points) {
    std::sort(points.begin(), points.end(),
              [](TPoint a, TPoint b) { return std::pair(a.X, a.Y) < std::pair(b.X, b.Y); });
    return points;
}

} // namespace

TEST(RecordBoard, AMoveTakesWhatItLeavesWithoutALiberty) {
    struct TCase {
        const char* Name;
        std::vector<TPoint> Black, White; // set up before the move
        TColor Colour;
        TPoint Move;
        // False when the move is refused: the point is occupied, off the board or a pass. Suicide
        // still counts as placed.
        bool Placed;
        // Holds the move's own point too when the mover's group is what loses its last liberty.
        std::vector<TPoint> Taken;
    } cases[] = {
        {"a stone in the corner", {{1, 1}}, {{2, 1}}, White, {1, 2}, true, {{1, 1}}},
        {"a group of three on the edge",
         {{1, 1}, {2, 1}, {3, 1}},
         {{1, 2}, {2, 2}, {3, 2}},
         White,
         {4, 1},
         true,
         {{1, 1}, {2, 1}, {3, 1}}},
        {"two groups at once",
         {{1, 1}, {3, 1}},
         {{1, 2}, {3, 2}, {4, 1}},
         White,
         {2, 1},
         true,
         {{1, 1}, {3, 1}}},
        {"a group with a liberty left", {{1, 1}, {1, 2}}, {{2, 1}}, White, {2, 2}, true, {}},
        {"a move next to nobody", {}, {}, Black, {5, 5}, true, {}},
        {"a ko capture: taking comes before the mover's own liberties",
         {{2, 1}, {1, 2}, {3, 2}, {2, 3}},
         {{3, 1}, {4, 2}, {3, 3}},
         White,
         {2, 2},
         true,
         {{3, 2}}},
        {"suicide of one stone", {{2, 1}, {1, 2}}, {}, White, {1, 1}, true, {{1, 1}}},
        {"suicide of a group",
         {{3, 1}, {2, 2}, {1, 3}},
         {{1, 1}, {2, 1}},
         White,
         {1, 2},
         true,
         {{1, 1}, {1, 2}, {2, 1}}},
        {"a point already taken", {{3, 3}}, {}, White, {3, 3}, false, {}},
        {"a pass", {{3, 3}}, {}, White, PassPoint, false, {}},
        {"a point off a 9-line board", {}, {}, Black, {10, 10}, false, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new board for each case, so no stones carry over from the one before.
        TRecordBoard board(9, c.Black, c.White);
        // In the ko case white's 2,2 has black on all four sides, but black's 3,2 has lost its
        // last liberty to the move. Removing 3,2 first gives the white stone a liberty, so it
        // stays; checking the mover first would wrongly remove 2,2.
        const TRecordBoard::TMoveResult result = board.Play(c.Colour, c.Move);
        EXPECT_EQ(result.Placed, c.Placed);
        EXPECT_EQ(Sorted(result.Taken), Sorted(c.Taken));
    }
}

TEST(RecordBoard, TakenPointsAreEmptyAgain) {
    TRecordBoard board(9, {{1, 1}, {5, 5}}, {{2, 1}});
    // Black's corner stone has only two neighbours, 2,1 and 1,2, so this move fills its last
    // liberty.
    EXPECT_EQ(board.Play(White, {1, 2}).Taken, (std::vector<TPoint>{TPoint{1, 1}}));
    EXPECT_EQ(board.Play(Black, {5, 5}).Placed, false); // still there
    // The taken point is empty: black may play there; between two white stones with
    // liberties it takes nothing and has none itself.
    const auto again = board.Play(Black, {1, 1});
    // Placed is what proves the point was emptied: a stone left behind would refuse the move, as
    // at 5,5 above. The new stone then goes as a suicide.
    EXPECT_TRUE(again.Placed);
    EXPECT_EQ(again.Taken, (std::vector<TPoint>{TPoint{1, 1}}));
}
