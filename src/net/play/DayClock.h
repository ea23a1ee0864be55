#pragma once

#include <functional>

// A clock in day numbers. The network play classes read time through one, so that
// tests can move it; an empty one stands for the wall clock.
using TDayClock = std::function<double()>;

double DayClockNow(const TDayClock& clock);
