#pragma once

#include "game/BoardTypes.h"

#include <string>

// The GTP text form of a board point ("A1" to "T19", the letter I skipped, or "pass").
// Every part of the program that writes or reads a vertex goes through these two.

// "D4" for (4, 4); "pass" for every point with a coordinate outside 1..19, whatever the
// board size.
std::string PointToVertex(TPoint point);

// "pass" in any letter case, an unknown column letter (also "I"), a row that is not a
// decimal number and every other text that names no point from (1, 1) to (19, 19) give
// PassPoint; the column letter may be of either case ("d4" is (4, 4)).
TPoint VertexToPoint(const std::string& text);
