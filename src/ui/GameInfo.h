#pragma once

#include "game/Captures.h"

#include <string>

// What the window shows of the game beside the board: the players, the result, the
// file it came from or went to, and the stones taken up to the step shown. Texts are
// UTF-8; an empty text is unknown.
struct TGameInfo {
    std::string BlackName, BlackRank;
    std::string WhiteName, WhiteRank;
    std::string Result;   // "B+R", "W+3.5", as a file writes it
    std::string FileName; // without its folder
    TCaptures Captures;
    friend bool operator==(const TGameInfo&, const TGameInfo&) = default;
};
