/*
 * Turns time controls and clock readings into SGF property values and GTP command lines, and SGF
 * values back into those structures. The functions keep no state and work from their arguments
 * alone. Writers choose their wording by the time system, while the SGF readers scan whole numbers
 * through a position they carry along the text. Both sides share one notation, so a change to an
 * SGF writer needs the matching change in its reader.
 */
#include "TimeControlText.h"

#include "platform/FloatText.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace TimeControlText {

namespace {

std::string Number(std::uint32_t n) {
    return std::to_string(n);
}

// Moves at past leading spaces and the number, so a second call goes on where the first stopped. A
// sign, a missing digit or a value beyond 32 bits gives nothing, with at moved past the spaces
// only.
std::optional<std::uint32_t> ReadNumber(const std::string& text, std::size_t& at) {
    while (at < text.size() && text[at] == ' ')
        ++at;
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), value);
    if (error != std::errc())
        return std::nullopt;
    at = static_cast<std::size_t>(end - text.data());
    // Seconds with a fraction ("30.0") count their whole seconds.
    if (at < text.size() && text[at] == '.')
        while (++at < text.size() && text[at] >= '0' && text[at] <= '9') {
        }
    return value;
}

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

} // namespace

std::string SgfMainTime(const TTimeControl& control) {
    return control.Timed() ? Number(control.MainSeconds) : std::string();
}

std::string SgfOvertime(const TTimeControl& control) {
    switch (control.System) {
    case TTimeSystem::ByoYomi:
        return Number(control.Periods) + "x" + Number(control.PeriodSeconds) + " byo-yomi";
    case TTimeSystem::Canadian:
        return Number(control.Stones) + "/" + Number(control.PeriodSeconds) + " Canadian";
    default:
        return {};
    }
}

// For "5x30 byo-yomi" first is 5, between is 'x', second is 30 and kind is " byo-yomi". The
// separator has to follow the first number directly: in "5 x 30" between is a space, ReadNumber
// then stops at the 'x', and absolute time remains.
std::optional<TTimeControl> FromSgf(const std::string& mainTime, const std::string& overtime) {
    std::size_t at = 0;
    const auto main = ReadNumber(mainTime, at);
    if (!main)
        return std::nullopt;
    TTimeControl control{TTimeSystem::Absolute, *main, 0, 0, 0};
    at = 0;
    const auto first = ReadNumber(overtime, at);
    if (!first || at >= overtime.size())
        return control;
    const char between = overtime[at++];
    const auto second = ReadNumber(overtime, at);
    // An overtime with a zero count or a zero length is dropped, and the main time still counts.
    if (!second || *first == 0 || *second == 0)
        return control;
    const std::string kind = Lower(overtime.substr(at));
    // TTimeControl lists PeriodSeconds ahead of Periods and Stones, hence *second before *first.
    if (between == 'x' && kind.find("byo") != std::string::npos)
        return TTimeControl{TTimeSystem::ByoYomi, *main, *second, *first, 0};
    if (between == '/' && kind.find("canad") != std::string::npos)
        return TTimeControl{TTimeSystem::Canadian, *main, *second, 0, *first};
    return control;
}

std::string SgfSecondsLeft(const TClockReading& reading) {
    const std::int64_t ms = reading.LeftMs() > 0 ? reading.LeftMs() : 0;
    std::string text = std::to_string(ms / 1000);
    // Padding to three digits keeps 50 ms as ".050", trimmed to ".05". The remainder is not zero
    // here, so the trimming meets a non-zero digit before it could reach the point.
    if (ms % 1000 != 0) {
        char fraction[8];
        std::snprintf(fraction, sizeof fraction, ".%03d", static_cast<int>(ms % 1000));
        std::string f = fraction;
        while (f.back() == '0')
            f.pop_back();
        text += f;
    }
    return text;
}

std::string SgfOvertimeLeft(const TTimeControl& control, const TClockReading& reading) {
    // Main time has to give an empty text: ReadingFromSgf takes a number here as the sign that the
    // seconds belong to overtime.
    if (!reading.InOvertime())
        return {};
    if (control.System == TTimeSystem::ByoYomi)
        return Number(reading.Periods);
    if (control.System == TTimeSystem::Canadian)
        return Number(reading.Stones);
    return {};
}

std::optional<TClockReading> ReadingFromSgf(const TTimeControl& control, const std::string& seconds,
                                            const std::string& overtime) {
    const std::optional<double> value = Platform::TextToFloat(seconds);
    // The bound of 366 days, 31,622,400 seconds, also keeps the conversion to milliseconds well
    // inside 64 bits.
    if (!value || !std::isfinite(*value) || *value < 0 || *value > 366.0 * 24 * 3600)
        return std::nullopt;
    const auto ms = static_cast<std::int64_t>(std::llround(*value * 1000));
    TClockReading reading;
    std::size_t at = 0;
    const std::optional<std::uint32_t> left =
        overtime.empty() ? std::nullopt : ReadNumber(overtime, at);
    if (!left) {
        reading.MainMs = ms;
        return reading;
    }
    reading.PeriodMs = ms;
    if (control.System == TTimeSystem::Canadian)
        reading.Stones = *left;
    else
        reading.Periods = *left;
    return reading;
}

std::string GtpTimeSettings(const TTimeControl& control) {
    const std::string main = Number(control.MainSeconds);
    switch (control.System) {
    case TTimeSystem::Absolute:
        return "time_settings " + main + " 0 0";
    case TTimeSystem::ByoYomi:
        // The number of periods is not passed on: 600 s and then 5 periods of 30 s give
        // "time_settings 600 30 1".
        return "time_settings " + main + " " + Number(control.PeriodSeconds) + " 1";
    case TTimeSystem::Canadian:
        return "time_settings " + main + " " + Number(control.PeriodSeconds) + " " +
               Number(control.Stones);
    default:
        // A period with no stones to play in it is GTP's "no time limit".
        return "time_settings 0 1 0";
    }
}

std::string GtpKgsTimeSettings(const TTimeControl& control) {
    const std::string main = Number(control.MainSeconds);
    switch (control.System) {
    case TTimeSystem::Absolute:
        return "kgs-time_settings absolute " + main;
    case TTimeSystem::ByoYomi:
        return "kgs-time_settings byoyomi " + main + " " + Number(control.PeriodSeconds) + " " +
               Number(control.Periods);
    case TTimeSystem::Canadian:
        return "kgs-time_settings canadian " + main + " " + Number(control.PeriodSeconds) + " " +
               Number(control.Stones);
    default:
        return "kgs-time_settings none";
    }
}

std::string GtpTimeLeft(std::uint8_t colour, const TTimeControl& control,
                        const TClockReading& reading, bool kgs) {
    // Whole seconds, rounded down: an engine that plans with a second it does not have
    // loses on time.
    const std::int64_t seconds = (reading.LeftMs() > 0 ? reading.LeftMs() : 0) / 1000;
    // Zero stones tells the engine that the seconds are main time. In byo-yomi overtime with
    // 12,700 ms and 3 periods left, Black's line is "time_left b 12 3" with kgs and "time_left b
    // 12 1" without.
    std::uint32_t stones = 0;
    if (reading.InOvertime()) {
        if (control.System == TTimeSystem::ByoYomi)
            stones = kgs ? reading.Periods : 1;
        else if (control.System == TTimeSystem::Canadian)
            stones = reading.Stones;
    }
    return std::string("time_left ") + (colour ? "w " : "b ") + std::to_string(seconds) + " " +
           Number(stones);
}

} // namespace TimeControlText
