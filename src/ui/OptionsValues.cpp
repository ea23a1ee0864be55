/*
 * Carries the option values between the settings and the dialog, one function for each way.
 * Loading narrows language, rank and board look to what the dialog offers; saving writes the
 * values as given, so they must already be in range.
 */
#include "OptionsValues.h"

#include "settings/Config.h"

#include <algorithm>

TOptionsValues LoadOptions(const TConfig& config) {
    TOptionsValues v;
    const int count = config.GetEnginsCount();
    // Entries count from 1. With a count of 0 the bound is max(0, 1) = 1, so entry 1 is still
    // read.
    for (int i = 1; i <= std::max(count, 1); ++i) {
        const TGoEnginConfig e = config.GetEngin(i);
        v.Engines.push_back({e.Description, e.EnginFile, e.Arguments, e.Style});
    }
    const int language = config.GetLanguage();
    v.Language = language == LanguageSimplifiedChinese || language == LanguageTraditionalChinese
                     ? language
                     : LanguageEnglish;
    v.Invite = config.GetWebGameState() != 0;
    v.UserName = config.GetUserName();
    // A stored 0 becomes 1, and 250 becomes 100.
    v.UserRank = std::clamp(config.GetUserRank(), 1, 100);
    v.PortMapping = config.GetPortMapping();
    v.BoardLook = config.GetBoardLook() == 1 ? 1 : 0;
    return v;
}

void SaveOptions(TConfig& config, const TOptionsValues& values) {
    const int count = static_cast<int>(values.Engines.size());
    config.SetEnginsCount(count);
    // Row 0 becomes entry 1. The file goes ahead of the description here, the reverse of
    // TEngineRow.
    for (int i = 0; i < count; ++i)
        config.SetEngin(i + 1, {i + 1, values.Engines[i].File, values.Engines[i].Description,
                                values.Engines[i].Arguments, values.Engines[i].Style});
    config.SetLanguage(values.Language);
    config.SetWebGameState(values.Invite ? 1 : 0);
    config.SetUserName(values.UserName);
    config.SetUserRank(values.UserRank);
    config.SetPortMapping(values.PortMapping);
    config.SetBoardLook(values.BoardLook);
}
