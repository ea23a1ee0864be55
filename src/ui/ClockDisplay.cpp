/*
 * Turns a game clock into text for the panel and for a screen reader. SideText shows either the
 * plain final seconds of the running side or the full reading from ReadingText, which RecordedText
 * also uses for clocks that do not run. FinalCountdown alone decides when the last seconds begin,
 * so the panel and TClockSpeech change over at the same second.
 */
#include "ClockDisplay.h"

#include "StatusTexts.h"

#include <cstdio>

namespace ClockDisplay {

namespace {

// Whole seconds, rounded up: a clock shows 0:00 only when the time is out.
std::int64_t SecondsUp(std::int64_t ms) {
    // 1 ms and 1000 ms both give 1, 1001 ms gives 2.
    return ms <= 0 ? 0 : (ms + 999) / 1000;
}

// 65 seconds give "1:05", 3725 give "1:02:05".
std::string Duration(std::int64_t seconds) {
    char text[32];
    if (seconds >= 3600)
        std::snprintf(
            text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
            static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                      static_cast<long long>(seconds % 60));
    return text;
}

std::string ReadingText(std::uint8_t colour, const TClockReading& reading, TTimeSystem system);

std::string SideText(const TGameClock& clock, std::uint8_t colour) {
    const TClockReading reading = clock.Reading(colour);
    const std::int64_t final = clock.Running() == colour ? FinalCountdown(clock) : -1;
    if (final >= 0)
        return StatusTexts::ClockSecondsText(colour, final);
    return ReadingText(colour, reading, clock.Control().System);
}

std::string ReadingText(std::uint8_t colour, const TClockReading& reading, TTimeSystem system) {
    std::string text = StatusTexts::ColourText(colour) + " " +
                       Duration(reading.Expired ? 0 : SecondsUp(reading.LeftMs()));
    // An expired side shows a bare 0:00, without periods or stones.
    if (reading.InOvertime() && !reading.Expired) {
        if (system == TTimeSystem::ByoYomi)
            text += " (" + std::to_string(reading.Periods) + ")";
        else if (system == TTimeSystem::Canadian)
            text += " /" + std::to_string(reading.Stones);
    }
    return text;
}

} // namespace

std::string PanelText(const TGameClock& clock) {
    return SideText(clock, 0) + "  " + SideText(clock, 1);
}

std::string RecordedText(const TTimeControl& control, const TClockReading* black,
                         const TClockReading* white) {
    // The reset clock supplies the starting readings for a side whose pointer is null.
    TGameClock start;
    start.Reset(control);
    const TClockReading b = black ? *black : start.Reading(0);
    const TClockReading w = white ? *white : start.Reading(1);
    return ReadingText(0, b, control.System) + "  " + ReadingText(1, w, control.System);
}

std::int64_t FinalCountdown(const TGameClock& clock) {
    // -1 means no countdown, while 0 is a countdown that has run out, so callers test for a value
    // of at least 0.
    if (!clock.Timed() || clock.Running() < 0)
        return -1;
    const TClockReading reading = clock.Reading(static_cast<std::uint8_t>(clock.Running()));
    if (reading.Expired)
        return 0;
    // Byo-yomi main time runs on into the periods: only the periods' ends are final.
    if (!reading.InOvertime() && clock.Control().System != TTimeSystem::Absolute)
        return -1;
    const std::int64_t seconds = SecondsUp(reading.LeftMs());
    return seconds <= FinalSeconds ? seconds : -1;
}

} // namespace ClockDisplay

std::optional<std::string> TClockSpeech::Next(const TGameClock* clock) {
    // A null clock gives -1, so the branch below that dereferences the clock is reached only with
    // a real one.
    const std::int64_t final = clock ? ClockDisplay::FinalCountdown(*clock) : -1;
    const std::string name =
        final < 0
            ? StatusTexts::ClockName()
            : StatusTexts::ClockSecondsText(static_cast<std::uint8_t>(clock->Running()), final);
    // Asked several times within one second, this finds the same name and reports nothing to
    // change.
    if (name == FName)
        return std::nullopt;
    FName = name;
    return name;
}
