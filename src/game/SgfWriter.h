#pragma once

#include "SgfGame.h"

#include <string>

// Writes a game as a game record file (SGF FF[4], UTF-8):
//
//   (;FF[4]GM[1]CA[UTF-8]AP[..]SZ[19]KM[6.5]HA[2]RU[Chinese]PB[..]PW[..]DT[..]RE[..]
//   AB[dp][pd]
//   ;B[qq];W[dd];B[];...)
//
// AP, PB, PW, DT and RE are left out when empty, HA and AB without a handicap. Passes
// are written "[]". "]" and "\" in texts are escaped.
class TSgfWriter {
public:
    static std::string Write(const TSgfGame& game);
    // Writes the file through a temporary file beside it, renamed over the old one only
    // once complete: a failed save leaves what was on disk as it was.
    static TSgfError WriteFile(const std::string& path, const TSgfGame& game);
};
