#include "BoardKeys.h"

#include <algorithm>

TBoardKeyResult ApplyBoardKey(TBoardKey key, bool ctrl, TPoint cursor, int boardSize) {
    TBoardKeyResult result{false, cursor, false};
    const int step = ctrl ? 5 : 1;
    switch (key) {
    case TBoardKey::Left:
        if (cursor.X > 1) {
            result.Handled = true;
            result.Cursor.X = cursor.X - step;
        }
        break;
    case TBoardKey::Right:
        if (cursor.X < boardSize) {
            result.Handled = true;
            result.Cursor.X = cursor.X + step;
        }
        break;
    case TBoardKey::Up:
        if (cursor.Y < boardSize) {
            result.Handled = true;
            result.Cursor.Y = cursor.Y + step;
        }
        break;
    case TBoardKey::Down:
        if (cursor.Y > 1) {
            result.Handled = true;
            result.Cursor.Y = cursor.Y - step;
        }
        break;
    case TBoardKey::Enter:
        result.Handled = true;
        result.Play = true;
        break;
    case TBoardKey::Other:
        break;
    }
    if (result.Handled && key != TBoardKey::Enter) {
        // Only the moved coordinate is limited; the other keeps its value, so a cursor
        // that starts off the board (0, 0) stays a pass until both are on it.
        if (key == TBoardKey::Left || key == TBoardKey::Right)
            result.Cursor.X = std::clamp(result.Cursor.X, 1, boardSize);
        else
            result.Cursor.Y = std::clamp(result.Cursor.Y, 1, boardSize);
    }
    return result;
}
