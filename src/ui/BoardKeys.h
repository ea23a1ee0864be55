#pragma once

#include "game/BoardTypes.h"

// The keyboard rules of the board: arrows move the cursor point (five lines at a time
// with Ctrl), Enter plays it. Up moves towards the top of the screen.
enum class TBoardKey { Left, Right, Up, Down, Enter, Other };

struct TBoardKeyResult {
    bool Handled = false; // the key belongs to the board (its condition held)
    TPoint Cursor;        // the cursor point afterwards
    bool Play = false;    // Enter: play the cursor point
};

TBoardKeyResult ApplyBoardKey(TBoardKey key, bool ctrl, TPoint cursor, int boardSize);
