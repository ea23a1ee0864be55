#pragma once

#include <array>
#include <cstdint>

// Board conventions shared by every part of the program.

inline constexpr int MaxBoardSize = 19;
inline constexpr int MinBoardSize = 9;
inline constexpr int DefaultBoardSize = 19;

// A board point: X is the column (1 = leftmost, letter "A"), Y the row (1 = bottom).
struct TPoint {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

inline constexpr TPoint PassPoint{-1, -1};

// Any point with a coordinate outside 1..MaxBoardSize is a pass, whatever the board size.
constexpr bool IsPass(TPoint p) {
    return p.X < 1 || p.X > MaxBoardSize || p.Y < 1 || p.Y > MaxBoardSize;
}
constexpr bool IsOnBoard(TPoint p, int boardSize) {
    return p.X >= 1 && p.X <= boardSize && p.Y >= 1 && p.Y <= boardSize;
}

// Player colour: 0 black, 1 white. Black always moves first.
using TColor = std::uint8_t;
inline constexpr TColor Black = 0;
inline constexpr TColor White = 1;

inline constexpr std::uint8_t StoneEmpty = 0;
inline constexpr std::uint8_t StoneBlack = 1;
inline constexpr std::uint8_t StoneWhite = 2;

constexpr std::uint8_t StoneOf(TColor color) {
    return color == Black ? StoneBlack : StoneWhite;
}

// The content of one point. Order: 0 none; -1 no placing number (the cell came from a
// referee position); k >= 2: placed by move k - 1, shown as k - 1 (stones set up in a
// record are no move: the moves after them count on from the move before).
struct TBoardCell {
    std::uint8_t Stone = StoneEmpty;
    std::int16_t Order = 0;
    friend bool operator==(const TBoardCell&, const TBoardCell&) = default;
};

// A whole position in the referee's row order: row 1 is the top line of the board
// (board row Y = BoardSize - r + 1), cell j of a row is column X = j. Always 19x19;
// only the first BoardSize rows and cells are meaningful.
struct TBoardPosition {
    std::array<std::array<TBoardCell, MaxBoardSize>, MaxBoardSize> Rows{};

    // 1-based row (referee order) and column.
    TBoardCell& At(int row, int column) { return Rows[row - 1][column - 1]; }
    const TBoardCell& At(int row, int column) const { return Rows[row - 1][column - 1]; }
    friend bool operator==(const TBoardPosition&, const TBoardPosition&) = default;
};
