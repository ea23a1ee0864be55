/*
 * Turns the positions and numbers held by the new game dialog into the settings of a game.
 * SettingsFromChoices combines the small conversions and does not judge the choices.
 * CheckNewGameChoices is separate and should come first, since a side without a chosen engine
 * converts without complaint.
 */
#include "NewGameChoices.h"

#include "StatusTexts.h"

#include <algorithm>

int BoardSizeOf(int position) {
    // Position 0 gives 9, 1 gives 11 and 5 gives 19, so the size is odd.
    return 2 * position + 9;
}

int HandicapOf(int position) {
    return position <= 1 ? 0 : position; // one handicap stone cannot be chosen
}

double KomiOf(int whole, int quarter) {
    // A whole part of 3 and 3 quarters make 3.75; quarters are exact in a double.
    return whole + 0.25 * quarter;
}

namespace {

TPlayerSettings SideSettings(const TSideChoice& side) {
    TPlayerSettings s;
    s.Kind = side.Human ? KindLocalHuman : KindEngine;
    // List rows count from 0 and engine indexes from 1; no selection, -1, becomes 0.
    s.EnginIndex = side.EngineRow + 1;
    s.Level = side.Level;
    return s;
}

} // namespace

TTimeControl TimeControlOf(const TNewGameChoices& c) {
    // Raises zero and negative input to 1 before the cast, which would turn -1 into a huge
    // unsigned number.
    const auto count = [](int n) { return static_cast<std::uint32_t>(std::max(n, 1)); };
    TTimeControl time;
    // The upper limit of 6000 minutes gives 360000 seconds, far inside 32 bits.
    time.MainSeconds = static_cast<std::uint32_t>(std::clamp(c.MainMinutes, 0, 6000)) * 60;
    switch (c.TimeSystem) {
    case 1:
        time.System = TTimeSystem::Absolute;
        time.MainSeconds = std::max<std::uint32_t>(time.MainSeconds, 60); // a game, not a flag
        break;
    case 2:
        time.System = TTimeSystem::ByoYomi;
        time.PeriodSeconds = count(c.PeriodSeconds);
        time.Periods = count(c.Periods);
        break;
    case 3:
        time.System = TTimeSystem::Canadian;
        time.PeriodSeconds = count(c.PeriodSeconds);
        time.Stones = count(c.Stones);
        break;
    default:
        // Returns a fresh value, so the main time set above does not leak into a game without a
        // clock.
        return {};
    }
    return time;
}

TGameSettings SettingsFromChoices(const TNewGameChoices& choices) {
    TGameSettings s;
    s.BoardSize = static_cast<std::uint32_t>(BoardSizeOf(choices.BoardSizePosition));
    s.Handicap = static_cast<std::uint32_t>(HandicapOf(choices.HandicapPosition));
    s.Komi = KomiOf(choices.KomiWhole, choices.KomiQuarter);
    s.Rule = 1;
    s.Time = TimeControlOf(choices);
    s.Black = SideSettings(choices.Black);
    s.White = SideSettings(choices.White);
    return s;
}

std::string CheckNewGameChoices(const TNewGameChoices& choices, int engineCount) {
    // Every game needs an engine, as referee if not as a player.
    if (engineCount <= 0)
        return StatusTexts::NoEnginesText();
    // A human side may have no engine row; Black is checked first, and only the first problem is
    // reported.
    if (!choices.Black.Human && choices.Black.EngineRow < 0)
        return StatusTexts::ChooseEngineText(true);
    if (!choices.White.Human && choices.White.EngineRow < 0)
        return StatusTexts::ChooseEngineText(false);
    return {};
}
