/*
 * Checks the conversion between clock times and day numbers, whose whole part counts days and
 * whose fraction is the time of day in local time.
 */
#include "platform/DayNumber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>

using namespace Platform;

namespace {

TClock::time_point Local(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // A negative value lets mktime decide whether summer time applies on that date.
    t.tm_isdst = -1;
    return TClock::from_time_t(std::mktime(&t));
}

} // namespace

TEST(DayNumber, KnownDates) {
    // Day 0 is 30 December 1899. Noon adds 0.5 and six in the morning 0.25.
    EXPECT_DOUBLE_EQ(DayNumberFromTime(Local(1970, 1, 1, 0, 0, 0)), 25569.0);
    EXPECT_DOUBLE_EQ(DayNumberFromTime(Local(2008, 4, 1, 12, 0, 0)), 39539.5);
    EXPECT_NEAR(DayNumberFromTime(Local(2026, 12, 15, 6, 0, 0)), 46371.25, 1e-9);
}

TEST(DayNumber, RoundTrip) {
    const auto now = std::chrono::time_point_cast<std::chrono::milliseconds>(TClock::now());
    const auto back = TimeFromDayNumber(DayNumberFromTime(now));
    EXPECT_LT(std::abs(std::chrono::duration<double>(back - now).count()), 0.001);
}

TEST(DayNumber, NowIsNearTheClock) {
    // The clock is read twice, so one second, 1/86400 of a day, is allowed.
    EXPECT_NEAR(NowDayNumber(), DayNumberFromTime(TClock::now()), 1.0 / 86400);
}
