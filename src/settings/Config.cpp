#include "Config.h"

#include <algorithm>

TGoEnginConfig TConfig::GetEngin(int index) const {
    TGoEnginConfig config;
    if (index < 1 || index > MaxEngins)
        return config;
    config.Index = index;
    config.EnginFile = ReadString("EnginFile" + std::to_string(index));
    config.Description = ReadString("Description" + std::to_string(index));
    return config;
}

void TConfig::SetEngin(int index, const TGoEnginConfig& config) {
    if (index < 1 || index > MaxEngins)
        return;
    WriteString("EnginFile" + std::to_string(index), config.EnginFile);
    WriteString("Description" + std::to_string(index), config.Description);
}

int TConfig::GetEnginsCount() const {
    return std::clamp(ReadInteger("EnginsCount"), 0, MaxEngins);
}
