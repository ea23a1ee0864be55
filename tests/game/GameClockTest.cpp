/*
 * Checks the game clock, and the texts made from its settings and readings, without waiting for
 * real time. The clock asks a function for the time, here one that returns a counter the tests
 * advance by hand. A table of turns goes through Start and MoveMade and compares the reading left
 * afterwards; other tests look at a clock while it runs, after a stop and without a time limit.
 * The last test writes settings as SGF values and GTP commands and reads the SGF pair back.
 */
#include "game/GameClock.h"
#include "game/BoardTypes.h"
#include "game/TimeControlText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A clock whose time the test moves on.
struct TTestTime {
    std::int64_t Now = 1'000'000;
    TClockSource Source() {
        // The function holds a pointer to this object, so the object must stay in place and
        // outlive the clock; the tests declare it before the clock for that reason.
        return [this] { return Now; };
    }
};

// The numbers are main seconds, period seconds, byo-yomi periods and Canadian stones per period.
constexpr TTimeControl Absolute60{TTimeSystem::Absolute, 60, 0, 0, 0};
constexpr TTimeControl Byo10x3{TTimeSystem::ByoYomi, 10, 5, 3, 0};
constexpr TTimeControl ByoOnly{TTimeSystem::ByoYomi, 0, 5, 2, 0};
constexpr TTimeControl Canadian10{TTimeSystem::Canadian, 10, 20, 0, 3};

// One side's turns: each thinks for the given milliseconds and then moves.
struct TClockCase {
    const char* Name;
    TTimeControl Control;
    std::vector<std::int64_t> Thinking;
    bool InTime; // every move of the turns came in time
    // Afterwards: main time, period time, periods (byo-yomi) or stones (Canadian) left,
    // run out.
    struct {
        std::int64_t MainMs, PeriodMs;
        std::uint32_t Count;
        bool Expired;
    } After;
};

TEST(GameClock, ArithmeticOfEveryTimeSystem) {
    // Byo-yomi traced: 21'000 ms spend the 10'000 of main time, two whole periods of 5'000 and
    // 1'000 of the third; the move gives that third period back whole, so 5'000 and 1 period
    // remain. Canadian traced: a move that uses up main time exactly already counts as a stone, so
    // 10'000 and then 5'000 leave 3 - 2 = 1 stone and 20'000 - 5'000 = 15'000 ms.
    const TClockCase cases[] = {
        {"absolute, spent in part", Absolute60, {10'000, 20'500}, true, {29'500, 0, 0, false}},
        {"absolute, one ms before the end", Absolute60, {59'999}, true, {1, 0, 0, false}},
        {"absolute, move on the edge is late", Absolute60, {60'000}, false, {0, 0, 0, true}},
        {"absolute, over several moves", Absolute60, {30'000, 30'000}, false, {0, 0, 0, true}},
        {"byo-yomi, main time only", Byo10x3, {4'000}, true, {6'000, 5'000, 3, false}},
        {"byo-yomi, into the first period", Byo10x3, {12'000}, true, {0, 5'000, 3, false}},
        {"byo-yomi, a period reaching zero is spent",
         Byo10x3,
         {15'000},
         true,
         {0, 5'000, 2, false}},
        {"byo-yomi, two periods spent in one move", Byo10x3, {21'000}, true, {0, 5'000, 1, false}},
        {"byo-yomi, period given back after each move",
         Byo10x3,
         {10'000, 4'999, 4'999, 4'999},
         true,
         {0, 5'000, 3, false}},
        {"byo-yomi, last period on the edge", Byo10x3, {25'000}, false, {0, 0, 0, true}},
        {"byo-yomi, last period 1 ms before", Byo10x3, {24'999}, true, {0, 5'000, 1, false}},
        {"byo-yomi without main time", ByoOnly, {4'000, 6'000}, true, {0, 5'000, 1, false}},
        {"Canadian, stones counted", Canadian10, {10'000, 5'000}, true, {0, 15'000, 1, false}},
        {"Canadian, last stone renews the period",
         Canadian10,
         {10'000, 5'000, 5'000},
         true,
         {0, 20'000, 3, false}},
        {"Canadian, the move that leaves main time is the first stone",
         Canadian10,
         {11'000},
         true,
         {0, 19'000, 2, false}},
        {"Canadian, period on the edge",
         Canadian10,
         {10'000, 10'000, 10'000},
         false,
         {0, 0, 1, true}},
    };
    for (const TClockCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTestTime time;
        TGameClock clock(time.Source());
        clock.Reset(c.Control);
        bool inTime = true;
        for (std::int64_t thinking : c.Thinking) {
            clock.Start(White); // White waits while Black thinks: its clock is untouched
            clock.Start(Black);
            time.Now += thinking;
            // MoveMade stands on the left so that it runs for each turn; with the operands
            // swapped, && would skip it after a late move.
            inTime = clock.MoveMade(Black) && inTime;
        }
        EXPECT_EQ(inTime, c.InTime);
        const TClockReading after = clock.Reading(Black);
        EXPECT_EQ(after.MainMs, c.After.MainMs);
        EXPECT_EQ(after.PeriodMs, c.After.PeriodMs);
        const bool canadian = c.Control.System == TTimeSystem::Canadian;
        EXPECT_EQ(canadian ? after.Stones : after.Periods, c.After.Count);
        // The counter that the time system does not use must read 0; in absolute time both do.
        EXPECT_EQ(canadian ? after.Periods : after.Stones, 0u);
        EXPECT_EQ(after.Expired, c.After.Expired);
        EXPECT_FALSE(clock.Reading(White).Expired);
        EXPECT_EQ(clock.Reading(White).MainMs, std::int64_t{c.Control.MainSeconds} * 1000);
    }
}

TEST(GameClock, RunningClockReadsDownAndTellsWhenItRunsOut) {
    TTestTime time;
    TGameClock clock(time.Source());
    clock.Reset(Byo10x3);
    EXPECT_EQ(clock.Running(), -1);
    // Here -1 means that no expiry is coming, which differs from the 0 of a clock that has just
    // run out.
    EXPECT_EQ(clock.MsUntilExpiry(), -1);
    clock.Start(White);
    EXPECT_EQ(clock.Running(), White);
    // All that is left counts: 10'000 of main time and 3 periods of 5'000.
    EXPECT_EQ(clock.MsUntilExpiry(), 25'000);
    time.Now += 17'500;
    const TClockReading reading = clock.Reading(White);
    // Of the 17'500 ms, 7'500 fall into overtime: one period is spent and half of the second. That
    // leaves 2'500 in the current period, 2 periods counting the current one, and 2'500 + 5'000 =
    // 7'500 until expiry.
    EXPECT_EQ(reading.LeftMs(), 2'500);
    EXPECT_EQ(reading.Periods, 2u);
    EXPECT_EQ(clock.MsUntilExpiry(), 7'500);
    EXPECT_FALSE(clock.Expired(White));
    time.Now += 7'500;
    EXPECT_TRUE(clock.Expired(White));
    EXPECT_EQ(clock.MsUntilExpiry(), 0);
    EXPECT_FALSE(clock.MoveMade(White)); // too late: and it stays out of time
    EXPECT_EQ(clock.Running(), -1);
    EXPECT_TRUE(clock.Expired(White));
    EXPECT_FALSE(clock.Expired(Black));
}

TEST(GameClock, StoppedClockKeepsItsTimeAndUntimedNeverRunsOut) {
    TTestTime time;
    TGameClock clock(time.Source());
    clock.Reset(Absolute60);
    clock.Start(Black);
    time.Now += 5'000;
    clock.Stop(); // stepping through the record, say: charged, no move counted
    time.Now += 100'000;
    // 60'000 - 5'000: the time that passes after Stop is not charged.
    EXPECT_EQ(clock.Reading(Black).MainMs, 55'000);
    EXPECT_EQ(clock.Running(), -1);

    clock.Reset({});
    EXPECT_FALSE(clock.Timed());
    clock.Start(Black);
    // Without a time limit Start sets no side running, so the wait below costs nothing and the
    // move is in time.
    EXPECT_EQ(clock.Running(), -1);
    time.Now += 1'000'000'000;
    EXPECT_TRUE(clock.MoveMade(Black));
    EXPECT_FALSE(clock.Expired(Black));
}

TEST(TimeControlText, RecordAndEngineForms) {
    struct TCase {
        TTimeControl Control;
        const char* Tm;
        const char* Ot;
        const char* Gtp;
        const char* Kgs;
    };
    // The plain GTP command carries main time, overtime and stones, with no place for a number of
    // periods: byo-yomi goes out as one stone in 5 seconds, and the 3 periods appear only in the
    // KGS form. In GTP, overtime with 0 stones, as in 0 1 0, means no time limit.
    const TCase cases[] = {
        {{}, "", "", "time_settings 0 1 0", "kgs-time_settings none"},
        {Absolute60, "60", "", "time_settings 60 0 0", "kgs-time_settings absolute 60"},
        {Byo10x3, "10", "3x5 byo-yomi", "time_settings 10 5 1", "kgs-time_settings byoyomi 10 5 3"},
        {Canadian10, "10", "3/20 Canadian", "time_settings 10 20 3",
         "kgs-time_settings canadian 10 20 3"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(TimeControlText::SgfMainTime(c.Control), c.Tm);
        EXPECT_EQ(TimeControlText::SgfOvertime(c.Control), c.Ot);
        EXPECT_EQ(TimeControlText::GtpTimeSettings(c.Control), c.Gtp);
        EXPECT_EQ(TimeControlText::GtpKgsTimeSettings(c.Control), c.Kgs);
        // Untimed settings are left out of the round trip: their main time is written as an empty
        // text, for which FromSgf gives no settings, even with an overtime beside it.
        if (c.Control.Timed()) {
            const auto back = TimeControlText::FromSgf(c.Tm, c.Ot);
            ASSERT_TRUE(back);
            EXPECT_EQ(*back, c.Control);
        }
    }
    EXPECT_FALSE(TimeControlText::FromSgf("", "3x5 byo-yomi"));
    EXPECT_EQ(TimeControlText::FromSgf("300.0", "5x30 Byo-Yomi"),
              (TTimeControl{TTimeSystem::ByoYomi, 300, 30, 5, 0}));
    // Overtime that cannot be read, or that has zero periods, is dropped and the main time kept as
    // absolute time.
    EXPECT_EQ(TimeControlText::FromSgf("300", "nonsense"),
              (TTimeControl{TTimeSystem::Absolute, 300, 0, 0, 0}));
    EXPECT_EQ(TimeControlText::FromSgf("300", "0x30 byo-yomi"),
              (TTimeControl{TTimeSystem::Absolute, 300, 0, 0, 0}));

    const TClockReading main{287'500, 5'000, 3, false};
    const TClockReading period{0, 4'250, 2, false};
    const TClockReading stones{0, 61'000, 0, 7, false};
    // Main time is written while there is some; at 0 the period's time takes its place, so 4'250
    // ms become 4.25.
    EXPECT_EQ(TimeControlText::SgfSecondsLeft(main), "287.5");
    EXPECT_EQ(TimeControlText::SgfSecondsLeft(period), "4.25");
    EXPECT_EQ(TimeControlText::SgfOvertimeLeft(Byo10x3, main), "");
    EXPECT_EQ(TimeControlText::SgfOvertimeLeft(Byo10x3, period), "2");
    EXPECT_EQ(TimeControlText::SgfOvertimeLeft(Canadian10, stones), "7");
    // GTP gets whole seconds, rounded down: 287'500 ms become 287, and the 0 after it tells that
    // main time is still running. In byo-yomi the last argument chooses the final number: false
    // sends 1, matching the one stone of time_settings, and true sends the 2 periods left.
    EXPECT_EQ(TimeControlText::GtpTimeLeft(Black, Byo10x3, main, false), "time_left b 287 0");
    EXPECT_EQ(TimeControlText::GtpTimeLeft(White, Byo10x3, period, false), "time_left w 4 1");
    EXPECT_EQ(TimeControlText::GtpTimeLeft(White, Byo10x3, period, true), "time_left w 4 2");
    EXPECT_EQ(TimeControlText::GtpTimeLeft(Black, Canadian10, stones, false), "time_left b 61 7");
}

} // namespace
