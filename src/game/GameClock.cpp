/*
 * Works out time on demand instead of ticking: while a clock runs, its stored reading stays as it
 * was at Start, and FRunning with FStartedAt tells whose thinking is still uncharged. Reading and
 * MsUntilExpiry apply that thinking to a copy through Advanced, whereas Stop writes the result
 * back. MoveMade charges through Stop before it applies AfterMove, so a late move is refused
 * before it can renew a period. The mover's clock then stands still until the next Start.
 */
#include "GameClock.h"

#include <algorithm>
#include <chrono>

TClockSource SteadyClockSource() {
    return [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
}

TGameClock::TGameClock(TClockSource source)
    : FSource(source ? std::move(source) : SteadyClockSource()) {
    Reset({});
}

TClockReading TGameClock::Fresh() const {
    TClockReading side;
    side.MainMs = std::int64_t{FControl.MainSeconds} * 1000;
    side.PeriodMs = std::int64_t{FControl.PeriodSeconds} * 1000;
    side.Periods = FControl.System == TTimeSystem::ByoYomi ? FControl.Periods : 0;
    side.Stones = FControl.System == TTimeSystem::Canadian ? FControl.Stones : 0;
    return side;
}

void TGameClock::Reset(const TTimeControl& control) {
    FControl = control;
    FSides[0] = FSides[1] = Fresh();
    FRunning = -1;
}

TClockReading TGameClock::Advanced(TClockReading side, std::int64_t elapsed) const {
    if (!Timed() || side.Expired)
        return side;
    elapsed = std::max<std::int64_t>(elapsed, 0);
    const std::int64_t fromMain = std::min(elapsed, side.MainMs);
    side.MainMs -= fromMain;
    elapsed -= fromMain;
    // Main time used up to the exact millisecond falls through with elapsed at 0, which ends an
    // absolute game but leaves a byo-yomi period whole.
    if (side.MainMs > 0)
        return side;
    const std::int64_t period = std::int64_t{FControl.PeriodSeconds} * 1000;
    switch (FControl.System) {
    case TTimeSystem::ByoYomi:
        if (period <= 0 || side.Periods == 0) {
            side.Expired = true;
        } else if (elapsed < side.PeriodMs) {
            side.PeriodMs -= elapsed;
        } else {
            // Every period that ran to its end is spent.
            const std::int64_t beyond = elapsed - side.PeriodMs;
            // With 10 s of main time and three 30 s periods, 75 s of thinking leaves 65 s for the
            // periods: 30 s end the current one and 35 s lie beyond, so spent is 1 + 35 / 30 = 2
            // and one period remains with 30 - 5 = 25 s.
            const std::int64_t spent = 1 + beyond / period;
            if (spent >= side.Periods) {
                side.Periods = 0;
                side.PeriodMs = 0;
                side.Expired = true;
            } else {
                side.Periods -= static_cast<std::uint32_t>(spent);
                side.PeriodMs = period - beyond % period;
            }
        }
        break;
    case TTimeSystem::Canadian:
        // There is no spare period here: using up the current one with stones still to play loses.
        if (period <= 0 || side.Stones == 0 || elapsed >= side.PeriodMs) {
            side.PeriodMs = 0;
            side.Expired = true;
        } else {
            side.PeriodMs -= elapsed;
        }
        break;
    default: // absolute: main time was all there is
        side.PeriodMs = 0;
        side.Expired = true;
        break;
    }
    return side;
}

TClockReading TGameClock::AfterMove(TClockReading side) const {
    // The thinking is charged by now, so a move that crossed from main time into overtime already
    // counts in the period.
    if (side.Expired || side.MainMs > 0)
        return side;
    const std::int64_t period = std::int64_t{FControl.PeriodSeconds} * 1000;
    if (FControl.System == TTimeSystem::ByoYomi) {
        side.PeriodMs = period; // a move inside a period gives it back whole
    } else if (FControl.System == TTimeSystem::Canadian && side.Stones > 0 && --side.Stones == 0) {
        side.Stones = FControl.Stones;
        side.PeriodMs = period;
    }
    return side;
}

void TGameClock::Start(std::uint8_t colour) {
    Stop();
    if (!Timed())
        return;
    FRunning = colour ? 1 : 0;
    FStartedAt = FSource();
}

void TGameClock::Stop() {
    if (FRunning < 0)
        return;
    const std::uint8_t colour = static_cast<std::uint8_t>(FRunning);
    Side(colour) = Advanced(Side(colour), FSource() - FStartedAt);
    FRunning = -1;
}

bool TGameClock::MoveMade(std::uint8_t colour) {
    if (!Timed())
        return true;
    if (FRunning == (colour ? 1 : 0))
        Stop();
    TClockReading& side = Side(colour);
    if (side.Expired)
        return false;
    side = AfterMove(side);
    return true;
}

TClockReading TGameClock::Reading(std::uint8_t colour) const {
    const TClockReading& side = Side(colour);
    if (FRunning != (colour ? 1 : 0))
        return side;
    return Advanced(side, FSource() - FStartedAt);
}

std::int64_t TGameClock::MsUntilExpiry() const {
    if (FRunning < 0 || !Timed())
        return -1;
    const TClockReading side = Reading(static_cast<std::uint8_t>(FRunning));
    if (side.Expired)
        return 0;
    // The current period stays whole while main time lasts.
    const std::int64_t period = std::int64_t{FControl.PeriodSeconds} * 1000;
    std::int64_t left = side.MainMs;
    // Periods is unsigned, so the check keeps Periods - 1 from wrapping. With 5 s of main time and
    // three whole 30 s periods the sum is 5 + 30 + 2 * 30 = 95 s.
    if (FControl.System == TTimeSystem::ByoYomi && side.Periods > 0)
        left += side.PeriodMs + std::int64_t{side.Periods - 1} * period;
    else if (FControl.System == TTimeSystem::Canadian && side.Stones > 0)
        left += side.PeriodMs;
    return left;
}
