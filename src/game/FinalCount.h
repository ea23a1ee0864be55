#pragma once

#include "BoardTypes.h"

#include <vector>

// The referee's count of a finished game: the score of the final position and the
// stones it takes as dead (removed before counting).
struct TFinalCount {
    // False when the referee could not count; Score and Dead say nothing then.
    bool Counted = false;
    // Positive: black wins by that much; negative: white does; 0: a draw.
    double Score = 0;
    std::vector<TPoint> Dead;
};
