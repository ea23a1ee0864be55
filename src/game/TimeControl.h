#pragma once

#include <cstdint>

// How a game's time is kept. None is a game without clocks.
enum class TTimeSystem : std::uint8_t {
    None = 0,
    Absolute = 1, // main time only
    ByoYomi = 2,  // main time, then Periods periods of PeriodSeconds each
    Canadian = 3, // main time, then Stones stones in every PeriodSeconds
};

// A game's time control, the same for both sides.
struct TTimeControl {
    TTimeSystem System = TTimeSystem::None;
    std::uint32_t MainSeconds = 0;
    std::uint32_t PeriodSeconds = 0;
    std::uint32_t Periods = 0; // byo-yomi
    std::uint32_t Stones = 0;  // Canadian

    bool Timed() const { return System != TTimeSystem::None; }
    bool operator==(const TTimeControl&) const = default;
};
