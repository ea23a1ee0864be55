#pragma once

#include <chrono>
#include <string>

class TConfig;

// What the main window does with the settings when the program starts.

// On the first start (no installation identifier yet) writes the identifier, the three
// engine entries under programFolder (which ends with "/"), the user name made from
// now, the level 1 and the stone-order flag. Returns true when this was the first start.
bool InitializeFirstStart(TConfig& config, const std::string& programFolder,
                          std::chrono::system_clock::time_point now);

// Counts this start: a stored run count of 0 or less counts as 10; the counted value
// plus one is stored (the largest integer stays as it is), and the counted value
// returned. A refused write throws, as every settings write does.
int CountRun(TConfig& config);
// The value a start counts for a stored run count.
int CountedRun(int stored);

// "user" and the local date and time as yyyymmddhhnnss.
std::string FirstStartUserName(std::chrono::system_clock::time_point now);
