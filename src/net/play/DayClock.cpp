/*
 * Reads the given clock, or the wall clock when it is empty.
 */
#include "DayClock.h"

#include "platform/DayNumber.h"

double DayClockNow(const TDayClock& clock) {
    return clock ? clock() : Platform::NowDayNumber();
}
