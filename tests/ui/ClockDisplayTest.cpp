/*
 * Checks how a game clock is put into words, for the panel and for a screen reader, and how a win
 * on time is worded. A fixture drives the clock from a number the tests advance by hand, so
 * minutes pass without waiting. The texts depend on one language setting shared by the program, so
 * tests that compare English wording select it first and put Simplified Chinese back.
 */
#include "ui/ClockDisplay.h"

#include "game/BoardTypes.h"
#include "game/GoManager.h"
#include "ui/StatusTexts.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct ClockDisplayTest : ::testing::Test {
    std::int64_t Now = 0;
    // The clock reads Now, in milliseconds, through this function; adding to Now is how time
    // passes.
    TGameClock Clock{[this] { return Now; }};
    void SetUp() override { StatusTexts::SetLanguage(StatusTexts::TTextLanguage::English); }
    void TearDown() override {
        StatusTexts::SetLanguage(StatusTexts::TTextLanguage::SimplifiedChinese);
    }
};

} // namespace

TEST_F(ClockDisplayTest, BothSidesTimeAndTheLastSecondsPlainly) {
    Clock.Reset({TTimeSystem::ByoYomi, 3600, 30, 3, 0});
    EXPECT_EQ(ClockDisplay::PanelText(Clock), "Black 1:00:00  White 1:00:00");
    Clock.Start(Black);
    // 12.5 s of main time are left and shown as 0:13, rounded up. FinalCountdown stays at -1
    // because three periods still follow.
    Now += 3'600'000 - 12'500; // the last seconds of main time run on into the periods
    EXPECT_EQ(ClockDisplay::PanelText(Clock), "Black 0:13  White 1:00:00");
    EXPECT_EQ(ClockDisplay::FinalCountdown(Clock), -1);
    Now += 12'500 + 20'000;
    EXPECT_EQ(ClockDisplay::PanelText(Clock), "Black 10 s  White 1:00:00");
    // 999 ms of the period remain, which round up to 1.
    Now += 9'001;
    EXPECT_EQ(ClockDisplay::FinalCountdown(Clock), 1);
    // Moving within the period restores its full 30 s and uses none up, hence 0:30 (3).
    Clock.MoveMade(Black);
    Clock.Start(White);
    EXPECT_EQ(ClockDisplay::PanelText(Clock), "Black 0:30 (3)  White 1:00:00");

    Clock.Reset({TTimeSystem::Canadian, 0, 300, 0, 7});
    Clock.Start(White);
    Now += 50'000;
    EXPECT_EQ(ClockDisplay::PanelText(Clock), "Black 5:00 /7  White 4:10 /7");
    Now += 250'000;
    EXPECT_EQ(ClockDisplay::PanelText(Clock), "Black 5:00 /7  White 0 s");
}

TEST_F(ClockDisplayTest, TheScreenReaderHearsOnlyTheLastSecondsOncePerSecond) {
    TClockSpeech speech;
    EXPECT_EQ(speech.Next(nullptr), "Clock");
    EXPECT_EQ(speech.Next(nullptr), std::nullopt);
    Clock.Reset({TTimeSystem::Absolute, 60, 0, 0, 0});
    Clock.Start(Black);
    std::vector<std::string> heard;
    // Looked at five times a second for a minute.
    for (int tick = 0; tick < 5 * 60; ++tick, Now += 200)
        if (const auto name = speech.Next(&Clock))
            heard.push_back(*name);
    const std::vector<std::string> expected = {"Black 10 s", "Black 9 s", "Black 8 s", "Black 7 s",
                                               "Black 6 s",  "Black 5 s", "Black 4 s", "Black 3 s",
                                               "Black 2 s",  "Black 1 s"};
    EXPECT_EQ(heard, expected);
    Clock.MoveMade(Black);
    EXPECT_EQ(speech.Next(&Clock), "Clock"); // the count down is over
}

TEST(StatusTextsOnTime, EveryLanguageSaysWhoWonOnTime) {
    using namespace StatusTexts;
    for (auto language : {TTextLanguage::SimplifiedChinese, TTextLanguage::TraditionalChinese,
                          TTextLanguage::English}) {
        SetLanguage(language);
        for (int kind : {GameOverBlackWinsOnTime, GameOverWhiteWinsOnTime}) {
            EXPECT_FALSE(GameOverText(kind, 0).empty());
            EXPECT_EQ(GameOverPanelText(kind), GameOverText(kind, 0));
        }
    }
    SetLanguage(TTextLanguage::English);
    EXPECT_EQ(GameOverText(GameOverBlackWinsOnTime, 0), "Black wins on time");
    EXPECT_EQ(GameOverText(GameOverWhiteWinsOnTime, 0), "White wins on time");
    // The language outlives the test, so it is set back here.
    SetLanguage(TTextLanguage::SimplifiedChinese);
}
