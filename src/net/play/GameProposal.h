#pragma once

#include "game/GameSettings.h"

#include <cstdint>

// Who plays black in a proposed game, as the inviter asks for it.
enum class TColourWish : std::uint8_t {
    Random = 0,       // the invited side draws the colours, as for an invitation without a choice
    InviterBlack = 1, // the inviter takes black
    InviterWhite = 2, // the inviter takes white
};

// The game an invitation asks for: the board's settings with a time control, and the
// inviter's colour. A board size of 0 is no proposal: the invited side plays its default
// network game (19 lines, komi 3.5, colours drawn).
struct TGameProposal {
    TBoardSettings Settings{0, 0, 0, 0, {}, {}};
    TColourWish Colour = TColourWish::Random;

    bool Empty() const { return Settings.BoardSize == 0; }
    bool operator==(const TGameProposal& other) const {
        return Settings.BoardSize == other.Settings.BoardSize &&
               Settings.Handicap == other.Settings.Handicap &&
               Settings.Komi == other.Settings.Komi && Settings.Rule == other.Settings.Rule &&
               Settings.Time == other.Settings.Time && Colour == other.Colour;
    }
};

// The largest time values the game message can carry (its time fields are 16 and 8 bits).
inline constexpr std::uint32_t MaxWireSeconds = 65535;
inline constexpr std::uint32_t MaxWireCount = 255;

// A time control both clocks can run: none, or a known system whose main time or periods
// give each side some time, within what the game message carries.
bool PlayableTimeControl(const TTimeControl& time);
// Settings the referee can play, a board of 9 to 19 lines with a handicap it places, a
// finite komi of at most 100 either way, rule 1 or 2 and a playable time control. A board
// size of 7 or less stands for the default network game and passes too.
bool PlayableBoardSettings(const TBoardSettings& settings);
// An invitation's proposal as it came from a stranger: kept when it can be played,
// otherwise no proposal at all (the invited side then offers its default game). A time
// control without a system is cleared to zeros.
TGameProposal CheckedProposal(const TGameProposal& proposal);
