#include "SgfGame.h"

#include "Handicap.h"
#include "TimeControlText.h"

TSgfGame SgfGameFromRecord(const TGameRecorder& record, const TGameSettings& settings) {
    TSgfGame game;
    game.BoardSize = static_cast<int>(settings.BoardSize);
    game.Komi = settings.Komi;
    game.Rule = settings.Rule;
    game.HandicapStones = FixedHandicapStones(game.BoardSize, static_cast<int>(settings.Handicap));
    game.Handicap = static_cast<int>(game.HandicapStones.size());
    for (int k = 2; k <= record.Count(); ++k) {
        const TPlayStep* step = record.GetStep(k);
        game.Moves.push_back({step->Colour, IsPass(step->Point) ? PassPoint : step->Point});
        if (settings.Time.Timed())
            game.TimesLeft.push_back(
                {step->Timed, step->Timed ? TimeControlText::SgfSecondsLeft(step->ClockAfter) : "",
                 step->Timed ? TimeControlText::SgfOvertimeLeft(settings.Time, step->ClockAfter)
                             : ""});
    }
    game.Time = settings.Time;
    return game;
}

TGameSettings SettingsFromSgfGame(const TSgfGame& game) {
    TGameSettings settings;
    settings.BoardSize = static_cast<std::uint32_t>(game.BoardSize);
    settings.Handicap = static_cast<std::uint32_t>(game.Handicap);
    settings.Komi = game.Komi;
    settings.Rule = game.Rule;
    settings.Black = {KindLocalHuman, 0, 0, nullptr};
    settings.White = {KindLocalHuman, 0, 0, nullptr};
    return settings;
}
