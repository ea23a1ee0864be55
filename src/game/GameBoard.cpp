#include "GameBoard.h"

#include <algorithm>

TGameBoard::TGameBoard() = default;

void TGameBoard::Clear() {
    for (auto& row : FCells)
        row.fill(TBoardCell{});
    FLastMove.X = -1;
    Repaint();
}

void TGameBoard::SetBoardSize(int size) {
    FBoardSize = std::clamp(size, MinBoardSize, MaxBoardSize);
    Clear();
    RebuildBackground();
    Repaint();
}

void TGameBoard::PlaceStone(TPoint point, TBoardCell cell) {
    if (!IsOnBoard(point))
        return;
    FHintPoint = {-1, -1};
    FCells[point.Y - 1][point.X - 1] = cell;
    FLastMove = point;
    Repaint();
}

void TGameBoard::ShowPosition(const TBoardPosition& position) {
    for (int y = 1; y <= FBoardSize; ++y)
        for (int x = 1; x <= FBoardSize; ++x)
            FCells[y - 1][x - 1].Stone = position.At(FBoardSize - y + 1, x).Stone;
    Repaint();
}

void TGameBoard::SetLastMove(TPoint point) {
    if (point == FLastMove)
        return;
    FLastMove = point;
    Repaint();
}

void TGameBoard::SetHint(TPoint point, TBoardCell cell) {
    if (!IsOnBoard(point))
        return;
    FHintPoint = point;
    FHintCell = cell;
    Repaint();
}

void TGameBoard::SetCursor(TPoint point) {
    if (point == FCursorPoint)
        return;
    FCursorPoint = point;
    Repaint();
}

void TGameBoard::SetShowStoneOrder(bool show) {
    if (show == FShowStoneOrder)
        return;
    FShowStoneOrder = show;
    Repaint();
}
