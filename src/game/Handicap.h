#pragma once

#include "BoardTypes.h"

#include <vector>

// Where a GTP referee puts a fixed handicap of count stones ("fixed_handicap"): on the
// third line of boards below 12, the fourth line from 12 up; the side and centre points
// only on odd sizes. Empty for a count the referee refuses (below 2, above 9, above 4
// on an even board, a board below 7).
std::vector<TPoint> FixedHandicapStones(int boardSize, int count);
