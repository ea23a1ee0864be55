/*
 * Decides whether a proposed game can be played, working inward from the proposal to its board
 * settings and their time control. A failed check gives false, which CheckedProposal turns into an
 * empty proposal.
 */
#include "GameProposal.h"

#include "game/BoardTypes.h"
#include "game/Handicap.h"

#include <cmath>

bool PlayableTimeControl(const TTimeControl& time) {
    // Not consulted for None, whose leftover numbers do not matter.
    const bool fits = time.MainSeconds <= MaxWireSeconds && time.PeriodSeconds <= MaxWireSeconds &&
                      time.Periods <= MaxWireCount && time.Stones <= MaxWireCount;
    switch (time.System) {
    case TTimeSystem::None:
        return true;
    case TTimeSystem::Absolute:
        return fits && time.MainSeconds > 0;
    case TTimeSystem::ByoYomi:
        return fits && time.PeriodSeconds > 0 && time.Periods > 0;
    case TTimeSystem::Canadian:
        return fits && time.PeriodSeconds > 0 && time.Stones > 0;
    }
    return false; // a system this program does not know
}

bool PlayableBoardSettings(const TBoardSettings& settings) {
    if (settings.BoardSize <= 7)
        return true;
    const auto size = static_cast<int>(settings.BoardSize);
    if (settings.BoardSize > static_cast<std::uint32_t>(MaxBoardSize) || size < MinBoardSize)
        return false;
    // The limit of 9 is tested before the cast to int and the placement look-up. An empty stone
    // list means that this board size has no placement for the handicap.
    const bool placeable =
        settings.Handicap == 0 ||
        (settings.Handicap <= 9 &&
         !FixedHandicapStones(size, static_cast<int>(settings.Handicap)).empty());
    return placeable && std::isfinite(settings.Komi) && std::fabs(settings.Komi) <= 100 &&
           (settings.Rule == 1 || settings.Rule == 2) && PlayableTimeControl(settings.Time);
}

TGameProposal CheckedProposal(const TGameProposal& proposal) {
    // PlayableBoardSettings passes sizes up to 7 without looking at the other fields, so a size of
    // 5 must be turned away here first.
    if (proposal.Settings.BoardSize < static_cast<std::uint32_t>(MinBoardSize) ||
        !PlayableBoardSettings(proposal.Settings) || static_cast<std::uint8_t>(proposal.Colour) > 2)
        return {};
    TGameProposal checked = proposal;
    if (!checked.Settings.Time.Timed())
        checked.Settings.Time = {};
    return checked;
}
