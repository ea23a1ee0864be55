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
// plus one is stored, and the counted value returned.
int CountRun(TConfig& config);

// "user" and the local date and time as yyyymmddhhnnss.
std::string FirstStartUserName(std::chrono::system_clock::time_point now);
