#pragma once

#include "GameRecorder.h"

// Stones each side has taken, counted from the referee's positions in the record: what
// a move's colour loses of the other colour between the position before it and after it
// (and, for a suicide the rules allowed, what the mover loses counts for the other side).
struct TCaptures {
    int ByBlack = 0; // white stones taken by black
    int ByWhite = 0; // black stones taken by white
    friend bool operator==(const TCaptures&, const TCaptures&) = default;
};

// The captures of steps 2..step of the record (step 1 is the start); step is clamped to
// the record.
TCaptures CapturesUpTo(const TGameRecorder& record, int step);
