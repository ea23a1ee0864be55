/*
 * Maps one numbered entry of the engine list to and from four settings keys that end in its
 * number.
 */
#include "Config.h"

#include <algorithm>

TGoEnginConfig TConfig::GetEngin(int index) const {
    TGoEnginConfig config;
    if (index < 1 || index > MaxEngins)
        return config;
    config.Index = index;
    config.EnginFile = ReadString("EnginFile" + std::to_string(index));
    config.Description = ReadString("Description" + std::to_string(index));
    config.Arguments = ReadString("EnginArgs" + std::to_string(index));
    const int style = ReadInteger("EnginGtp" + std::to_string(index));
    // Any number other than 1 or 2 reads as Launcher, so a stored 7 does too.
    config.Style = style == 1   ? TEnginStyle::Gtp
                   : style == 2 ? TEnginStyle::GtpReferee
                                : TEnginStyle::Launcher;
    return config;
}

void TConfig::SetEngin(int index, const TGoEnginConfig& config) {
    if (index < 1 || index > MaxEngins)
        return;
    WriteString("EnginFile" + std::to_string(index), config.EnginFile);
    WriteString("Description" + std::to_string(index), config.Description);
    // A list of launchers alone stays as an older copy wrote it.
    const std::string style = "EnginGtp" + std::to_string(index);
    // Skipping the last two keys is right only while the style key is empty. If the slot held a
    // Gtp entry, its "1" must be overwritten with 0, or the new launcher would read back as Gtp.
    if (config.Style == TEnginStyle::Launcher && config.Arguments.empty() &&
        ReadString(style).empty())
        return;
    WriteString("EnginArgs" + std::to_string(index), config.Arguments);
    WriteInteger(style, static_cast<int>(config.Style));
}

int TConfig::GetEnginsCount() const {
    return std::clamp(ReadInteger("EnginsCount"), 0, MaxEngins);
}
