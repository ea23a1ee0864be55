#pragma once

#include "game/GameClock.h"

#include <cstdint>
#include <optional>
#include <string>

// What the clock panel shows of a timed game, and what a screen reader hears of it.
namespace ClockDisplay {

// The last seconds of the running side's time, shown and spoken plainly.
inline constexpr std::int64_t FinalSeconds = 10;

// "黑棋 9:58  白棋 10:00"; in overtime the periods "0:25 (3)" or stones "4:10 /7" left;
// the running side in its last seconds "黑棋 7秒".
std::string PanelText(const TGameClock& clock);
// The same for a record's clocks as a file read them (neither runs); a side whose reading
// is not known shows the time it starts with.
std::string RecordedText(const TTimeControl& control, const TClockReading* black,
                         const TClockReading* white);
// The running side's seconds left, rounded up, while in its last FinalSeconds; -1
// otherwise.
std::int64_t FinalCountdown(const TGameClock& clock);

} // namespace ClockDisplay

// The clock panel's accessible name: a fixed name, and in the running side's last
// seconds the seconds left, so that a screen reader hears the count down and nothing
// else (a name that changed with every tick would be read out every second).
class TClockSpeech {
public:
    // The name to give the panel now; nothing when it stays as it is. It changes at most
    // once a second, as the seconds left change.
    std::optional<std::string> Next(const TGameClock* clock);

private:
    std::string FName;
};
