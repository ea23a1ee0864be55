/*
 * Exercises what the board keeps for display: stones with their order numbers, the hint mark, the
 * last move and the size. Points are written {X, Y} with Y counted from the bottom line, while a
 * TBoardPosition counts its rows from the top, so a test that mixes the two mirrors the row. Tests
 * that ask whether a call redrew the board use a subclass that counts repaints and compare with a
 * count taken after their own setup.
 */
#include "game/GameBoard.h"

#include <gtest/gtest.h>

namespace {

// Counts repaints so tests can tell whether an operation redrew the board.
class TCountingBoard : public TGameBoard {
public:
    int Repaints = 0;
    void Repaint() override { ++Repaints; }
};

constexpr TBoardCell BlackCell(std::int16_t order) {
    return {StoneBlack, order};
}

} // namespace

TEST(BoardRules, PassAndOnBoard) {
    EXPECT_TRUE(IsPass(PassPoint));
    EXPECT_TRUE(IsPass({0, 5}));
    EXPECT_TRUE(IsPass({20, 1}));
    // On a 9x9 board {12, 3} is off the board and still no pass: IsPass takes no size and judges
    // by the largest board, 19.
    EXPECT_FALSE(IsPass({12, 3}));
    EXPECT_FALSE(IsOnBoard({12, 3}, 9));
    EXPECT_TRUE(IsOnBoard({9, 9}, 9));
    EXPECT_EQ(StoneOf(Black), StoneBlack);
    EXPECT_EQ(StoneOf(White), StoneWhite);
}

TEST(GameBoard, NewBoard) {
    TGameBoard board;
    EXPECT_EQ(board.BoardSize(), 19);
    EXPECT_EQ(board.Cell({1, 1}), TBoardCell{});
    EXPECT_EQ(board.LastMove(), (TPoint{0, 0}));
    EXPECT_EQ(board.HintPoint(), (TPoint{0, 0}));
    EXPECT_TRUE(board.ShowStoneOrder());
}

TEST(GameBoard, SizeIsClampedAndClearsTheStones) {
    TGameBoard board;
    // 7 is raised to 9 and 25 lowered to 19. Asking for 13 twice makes the last round set the size
    // the board already has, which must clear it as well.
    for (auto [asked, size] : {std::pair{7, 9}, {25, 19}, {13, 13}, {13, 13}}) {
        board.PlaceStone({5, 5}, BlackCell(2));
        board.SetHint({6, 6}, {StoneWhite, 0});
        board.SetBoardSize(asked);
        EXPECT_EQ(board.BoardSize(), size);
        EXPECT_EQ(board.Cell({5, 5}), TBoardCell{});
        // After a resize the mark is -1, not the {0, 0} of a board just made; both lie off the
        // board.
        EXPECT_EQ(board.LastMove().X, -1);
        EXPECT_FALSE(board.IsOnBoard(board.HintPoint())); // also on a board of the same size
    }
}

TEST(GameBoard, PointsOffTheBoardChangeNothing) {
    TCountingBoard board;
    board.SetBoardSize(9);
    board.SetHint({3, 3}, {StoneWhite, 0});
    const int repaints = board.Repaints;
    // One point falls short of the board and the other is one past its 9x9 edge. An accepted stone
    // would have removed the hint, so the hint still standing shows that the call left the state
    // alone.
    board.PlaceStone({0, 5}, BlackCell(2));
    board.PlaceStone({10, 10}, BlackCell(2));
    EXPECT_EQ(board.HintPoint(), (TPoint{3, 3}));
    EXPECT_EQ(board.Repaints, repaints);
}

TEST(GameBoard, PlaceStoneRemovesTheHintAndMarksTheLastMove) {
    TGameBoard board;
    board.SetHint({4, 4}, {StoneBlack, 0});
    board.PlaceStone({16, 4}, BlackCell(2));
    EXPECT_EQ(board.HintPoint(), (TPoint{-1, -1}));
    EXPECT_EQ(board.LastMove(), (TPoint{16, 4}));
    EXPECT_EQ(board.Cell({16, 4}), BlackCell(2));
}

TEST(GameBoard, HintOffTheBoardKeepsTheOldMark) {
    TGameBoard board;
    board.SetHint({4, 4}, {StoneBlack, 0});
    board.SetHint(PassPoint, {StoneWhite, 0});
    EXPECT_EQ(board.HintPoint(), (TPoint{4, 4}));
    EXPECT_EQ(board.HintCell().Stone, StoneBlack);
}

TEST(GameBoard, PositionRowOneIsTheTopLine) {
    TGameBoard board;
    board.SetBoardSize(9);
    TBoardPosition position;
    position.At(1, 1) = {StoneBlack, -1};
    position.At(9, 9) = {StoneWhite, -1};
    position.At(10, 10) = {StoneWhite, -1}; // beyond the board: ignored
    board.ShowPosition(position);
    // Row 1 of 9 is Y = 9 + 1 - 1 = 9, and row 9 is Y = 1.
    EXPECT_EQ(board.Cell({1, 9}).Stone, StoneBlack);
    EXPECT_EQ(board.Cell({9, 1}).Stone, StoneWhite);
    EXPECT_EQ(board.Cell({1, 1}).Stone, StoneEmpty);
}

TEST(GameBoard, PlacingNumbersSurviveCaptures) {
    TGameBoard board;
    board.SetBoardSize(9);
    board.PlaceStone({5, 5}, BlackCell(5));
    board.ShowPosition(TBoardPosition{}); // the stone was captured
    EXPECT_EQ(board.Cell({5, 5}).Stone, StoneEmpty);
    // ShowPosition replaces the stones but leaves the numbers; 5 stays until the next stone placed
    // here brings its own.
    EXPECT_EQ(board.Cell({5, 5}).Order, 5);
    board.PlaceStone({5, 5}, {StoneWhite, 9});
    EXPECT_EQ(board.Cell({5, 5}).Order, 9);
}

TEST(GameBoard, SameLastMoveDoesNotRepaint) {
    TCountingBoard board;
    board.SetLastMove({3, 3});
    const int repaints = board.Repaints;
    board.SetLastMove({3, 3});
    EXPECT_EQ(board.Repaints, repaints);
    board.SetLastMove({3, 4});
    EXPECT_EQ(board.Repaints, repaints + 1);
}
