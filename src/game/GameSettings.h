#pragma once

#include "BoardTypes.h"
#include "TimeControl.h"

#include <cstdint>
#include <vector>

class TGoPlayer;

inline constexpr std::uint8_t KindEngine = 1;
inline constexpr std::uint8_t KindLocalHuman = 2;
inline constexpr std::uint8_t KindRemoteHuman = 3;

// One side of a game.
struct TPlayerSettings {
    std::uint8_t Kind = KindLocalHuman;
    std::int32_t EnginIndex = 0; // 1-based position in the engine list, 0 for none
    std::int32_t Level = 0;
    TGoPlayer* RemotePlayer = nullptr; // an existing player of kind 3, not owned
    // The engine serves as referee (or estimator): an entry that cannot referee gives way
    // to one that can.
    bool Referee = false;
};

// A stone laid on the empty board before the first move; X and Y as TPoint counts them.
// Colour is Black or White (0, 1) as TColor numbers the sides, not a StoneBlack/StoneWhite.
struct TSetupStone {
    TColor Colour = Black;
    int X = 0;
    int Y = 0;
    friend bool operator==(const TSetupStone&, const TSetupStone&) = default;
};

// The board part of a game's settings, as every player keeps a copy of it.
struct TBoardSettings {
    std::uint32_t BoardSize = 19;
    std::uint32_t Handicap = 0; // 0 for none, else 2..9
    double Komi = 0;
    std::uint8_t Rule = 1;
    TTimeControl Time{};
    // A game read from a file: its stones before the first move (a free handicap, a
    // position), laid by each engine one by one instead of its fixed handicap. Empty
    // for every other game.
    std::vector<TSetupStone> Setup{};
};

// The settings of a new game.
struct TGameSettings {
    std::uint32_t BoardSize = 19;
    std::uint32_t Handicap = 0;
    double Komi = 0;
    std::uint8_t Rule = 1;
    TTimeControl Time{};
    std::vector<TSetupStone> Setup; // as TBoardSettings::Setup
    TPlayerSettings Black;
    TPlayerSettings White;

    TBoardSettings Board() const { return {BoardSize, Handicap, Komi, Rule, Time, Setup}; }
};
