/*
 * Fills in the settings of a first start and counts the starts, working through the TConfig that
 * the caller passes in.
 */
#include "StartUp.h"

#include "Config.h"
#include "platform/Guid.h"

#include <cstdio>
#include <ctime>
#include <limits>

std::string FirstStartUserName(std::chrono::system_clock::time_point now) {
    // 5 March 2024, 14:07:09 gives "user20240305140709": tm_year counts from 1900 and tm_mon from
    // 0, hence the two additions below.
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "user%04d%02d%02d%02d%02d%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return buffer;
}

bool InitializeFirstStart(TConfig& config, const std::string& programFolder,
                          std::chrono::system_clock::time_point now) {
    // The stored identifier is the mark of an earlier start; when it is there, nothing is changed.
    if (!config.GetInstallation().empty())
        return false;
    config.SetInstallation(Platform::NewGuidText());
    // The count must match the entries set below, which are numbered from 1.
    config.SetEnginsCount(3);
    config.SetEngin(1, {1, programFolder + "gnugo/gnugo30", "GNU Go 3.0"});
    config.SetEngin(2, {2, programFolder + "gnugo/gnugo32", "GNU Go 3.2"});
    config.SetEngin(3, {3, programFolder + "gnugo/gnugo34", "GNU Go 3.4"});
    config.SetUserName(FirstStartUserName(now));
    config.SetUserRank(1);
    config.SetShowStoneOrder(true);
    return true;
}

int CountedRun(int stored) {
    return stored <= 0 ? 10 : stored;
}

// A stored 0 returns 10 and stores 11, so the following start returns 11. At the largest int the
// value is stored again unchanged, since adding one would overflow.
int CountRun(TConfig& config) {
    const int counted = CountedRun(config.GetRunCount());
    // The counter stops at the largest number it can hold.
    config.SetRunCount(counted < std::numeric_limits<int>::max() ? counted + 1 : counted);
    return counted;
}
