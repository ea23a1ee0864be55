#include "DayNumber.h"

#include <cmath>
#include <ctime>

namespace Platform {
namespace {

// Days from 1899-12-30 to 1970-01-01.
constexpr double UnixEpochDay = 25569.0;
constexpr double SecondsPerDay = 86400.0;

// Seconds to add to UTC to get local time at that moment.
long LocalOffsetAt(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    return local.tm_gmtoff;
}

} // namespace

double DayNumberFromTime(TClock::time_point time) {
    using namespace std::chrono;
    const auto micros = duration_cast<microseconds>(time.time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(std::floor(micros / 1e6));
    const double localSeconds = micros / 1e6 + static_cast<double>(LocalOffsetAt(seconds));
    return UnixEpochDay + localSeconds / SecondsPerDay;
}

TClock::time_point TimeFromDayNumber(double dayNumber) {
    using namespace std::chrono;
    const double localSeconds = (dayNumber - UnixEpochDay) * SecondsPerDay;
    // The offset depends on the moment itself; one correction step settles it except
    // inside the hour that a clock change skips or repeats.
    std::time_t guess = static_cast<std::time_t>(std::floor(localSeconds));
    guess -= LocalOffsetAt(guess);
    const double utcSeconds = localSeconds - static_cast<double>(LocalOffsetAt(guess));
    return TClock::time_point(
        duration_cast<TClock::duration>(duration<double>(std::round(utcSeconds * 1e6) / 1e6)));
}

double NowDayNumber() {
    return DayNumberFromTime(TClock::now());
}

} // namespace Platform
