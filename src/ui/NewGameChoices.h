#pragma once

#include "game/GameSettings.h"

#include <string>

// What the new game dialog's controls hold, and how that becomes a game's settings.
struct TSideChoice {
    bool Human = false;
    int EngineRow = -1; // selected line of the engine list, -1 for none
    int Level = 8;
};

struct TNewGameChoices {
    TSideChoice Black{false, -1, 8};
    TSideChoice White{true, -1, 8};
    int BoardSizePosition = 5; // 0..5 -> 9..19
    int HandicapPosition = 1;  // 1 -> none, 2..9
    int KomiWhole = 3;         // 0..10
    int KomiQuarter = 3;       // 0..3 quarters
    // The time control: system 0 none, 1 absolute, 2 byo-yomi, 3 Canadian; main time in
    // minutes, the period in seconds, byo-yomi periods, Canadian stones a period.
    int TimeSystem = 0;
    int MainMinutes = 10;
    int PeriodSeconds = 30;
    int Periods = 5;
    int Stones = 25;

    static TNewGameChoices Defaults() { return {}; }
};

int BoardSizeOf(int position);
int HandicapOf(int position);
double KomiOf(int whole, int quarter);
TTimeControl TimeControlOf(const TNewGameChoices& choices);
TGameSettings SettingsFromChoices(const TNewGameChoices& choices);
// The message that keeps the dialog open, or empty when the choices may be confirmed.
std::string CheckNewGameChoices(const TNewGameChoices& choices, int engineCount);
