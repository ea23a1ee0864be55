#pragma once

#include <chrono>

namespace Platform {

// Times that travel or are stored are day numbers: days since 1899-12-30 00:00 local
// time, with the time of day as the fraction (0.5 is noon).
using TClock = std::chrono::system_clock;

double DayNumberFromTime(TClock::time_point time);
TClock::time_point TimeFromDayNumber(double dayNumber);
double NowDayNumber();

} // namespace Platform
