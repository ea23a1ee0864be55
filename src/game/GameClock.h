#pragma once

#include "TimeControl.h"

#include <cstdint>
#include <functional>

// Milliseconds on a clock that never goes back; the game clock reads time only through
// one, so that a test can drive it.
using TClockSource = std::function<std::int64_t()>;
TClockSource SteadyClockSource();

// One side's time as its clock shows it.
struct TClockReading {
    std::int64_t MainMs = 0;   // main time left
    std::int64_t PeriodMs = 0; // time left in the current period, once main time is spent
    std::uint32_t Periods = 0; // byo-yomi: periods left, the current one included
    std::uint32_t Stones = 0;  // Canadian: stones still to play in the current period
    bool Expired = false;      // the side ran out of time

    bool InOvertime() const { return MainMs <= 0; }
    // The time that counts now: main time, then the period's.
    std::int64_t LeftMs() const { return InOvertime() ? PeriodMs : MainMs; }
    bool operator==(const TClockReading&) const = default;
};

// Both sides' clocks of one game under one time control. At most one side's clock runs;
// the time it ran is charged when it stops. Main time goes first; then byo-yomi spends a
// period for every full period used and gives the current one back whole after a move
// in it; Canadian gives a new period and stone count after the last stone of a period.
// A side has time while some is left: reaching zero exactly is running out.
class TGameClock {
public:
    explicit TGameClock(TClockSource source = SteadyClockSource());

    // Both sides start afresh under control; no clock runs.
    void Reset(const TTimeControl& control);
    const TTimeControl& Control() const { return FControl; }
    bool Timed() const { return FControl.Timed(); }

    // The clock of colour runs from now; a clock that ran stops (charged, no move).
    void Start(std::uint8_t colour);
    // Colour moved now: the time its clock ran is charged and the move counted. False
    // when its time ran out before the move (then the move does not count).
    bool MoveMade(std::uint8_t colour);
    // The running clock stops, charged without a move.
    void Stop();
    // -1 when no clock runs, else the colour whose does.
    int Running() const { return FRunning; }

    // Colour's clock as it reads now.
    TClockReading Reading(std::uint8_t colour) const;
    bool Expired(std::uint8_t colour) const { return Reading(colour).Expired; }
    // How long until the running side runs out; -1 when no clock runs or the game is
    // untimed.
    std::int64_t MsUntilExpiry() const;

private:
    TClockReading Fresh() const;
    // The reading after elapsed ms of thinking, without a move.
    TClockReading Advanced(TClockReading side, std::int64_t elapsed) const;
    // The reading after a move made in time.
    TClockReading AfterMove(TClockReading side) const;
    TClockReading& Side(std::uint8_t colour) { return FSides[colour ? 1 : 0]; }
    const TClockReading& Side(std::uint8_t colour) const { return FSides[colour ? 1 : 0]; }

    TClockSource FSource;
    TTimeControl FControl;
    TClockReading FSides[2];
    int FRunning = -1;
    std::int64_t FStartedAt = 0;
};
