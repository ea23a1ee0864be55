#pragma once

#include "BoardTypes.h"

#include <array>

// The one board of the program: a mirror of what the referee reports, never a position
// derived by rules of its own. This half is the model; every operation that changes
// what the board shows ends with Repaint(), which the view half draws.
class TGameBoard {
public:
    TGameBoard();
    virtual ~TGameBoard() = default;

    int BoardSize() const { return FBoardSize; }
    bool IsOnBoard(TPoint p) const { return ::IsOnBoard(p, FBoardSize); }

    // Cells indexed by board point: row 1 is the bottom line.
    const TBoardCell& Cell(TPoint p) const { return FCells[p.Y - 1][p.X - 1]; }
    TPoint LastMove() const { return FLastMove; }
    TPoint HintPoint() const { return FHintPoint; }
    TBoardCell HintCell() const { return FHintCell; }
    TPoint CursorPoint() const { return FCursorPoint; }
    bool ShowStoneOrder() const { return FShowStoneOrder; }

    void Clear();
    void SetBoardSize(int size);
    void PlaceStone(TPoint point, TBoardCell cell);
    // Copies only the stones: placing numbers stay in the board's cells.
    void ShowPosition(const TBoardPosition& position);
    void SetLastMove(TPoint point);
    void SetHint(TPoint point, TBoardCell cell);
    void SetCursor(TPoint point);
    void SetShowStoneOrder(bool show);

    // Redraws the whole board; the view half does the drawing.
    virtual void Repaint() {}

protected:
    // The grid depends on the size; the view half redraws its background here.
    virtual void RebuildBackground() {}

private:
    std::array<std::array<TBoardCell, MaxBoardSize>, MaxBoardSize> FCells{};
    int FBoardSize = DefaultBoardSize;
    TPoint FLastMove{0, 0};
    TPoint FHintPoint{0, 0};
    TBoardCell FHintCell{};
    TPoint FCursorPoint{0, 0};
    bool FShowStoneOrder = true;
};
