#pragma once

#include "settings/Config.h"
#include "settings/LanguageHelper.h"

#include <string>
#include <vector>

class TConfig;

// What the options dialog shows and stores, apart from its widgets.
struct TOptionsValues {
    struct TEngineRow {
        std::string Description;
        std::string File;
        std::string Arguments = {};
        TEnginStyle Style = TEnginStyle::Launcher;
    };
    std::vector<TEngineRow> Engines; // in list order
    int Language = LanguageEnglish;  // 2, 3 or 4
    bool Invite = false;
    std::string UserName;
    int UserRank = 1; // 1..100
    bool PortMapping = true;
    int BoardLook = 0; // 0 plain, 1 wood
};

// Reads the values; an empty engine list shows as one row with entry 1's texts.
TOptionsValues LoadOptions(const TConfig& config);
// Stores them; the grid's order becomes the engine list's order.
void SaveOptions(TConfig& config, const TOptionsValues& values);
