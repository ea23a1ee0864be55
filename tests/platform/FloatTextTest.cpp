/*
 * Turns doubles into text and back, with up to 15 significant digits and a decimal point in any
 * locale. Text that isn't wholly a number gives no value rather than a partial one.
 */
#include "platform/FloatText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

using namespace Platform;

TEST(FloatText, GeneralFormat) {
    struct {
        double Value;
        const char* Text;
    } cases[] = {
        {0, "0"},
        {1, "1"},
        {-2.5, "-2.5"},
        {39538.396, "39538.396"},
        {0.1, "0.1"},
        {0.00001, "0.00001"},
        {0.000001, "1E-6"},
        {1e20, "1E20"},
        {123456789012345.0, "123456789012345"},
        {1.0 / 3, "0.333333333333333"},
        {46371.123456789, "46371.123456789"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToText(c.Value), c.Text) << c.Value;
}

TEST(FloatText, PointWhateverTheLocale) {
    const char* old = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    EXPECT_EQ(FloatToText(1.5), "1.5");
    EXPECT_EQ(TextToFloat("1.5"), 1.5);
    // setlocale returns null when that locale isn't installed; then nothing was changed and
    // nothing needs resetting.
    if (old)
        std::setlocale(LC_NUMERIC, "C");
}

TEST(FloatText, Reading) {
    EXPECT_EQ(TextToFloat("39538.396"), 39538.396);
    EXPECT_EQ(TextToFloat("1E20"), 1e20);
    EXPECT_EQ(TextToFloat(" -2 "), -2.0);
    EXPECT_EQ(TextToFloat(""), std::nullopt);
    EXPECT_EQ(TextToFloat("12abc"), std::nullopt);
    EXPECT_EQ(TextToFloat("1,5"), std::nullopt);
}

TEST(FloatText, RoundTripKeepsFifteenDigits) {
    // Rounding to 15 digits shifts a value by at most 5 parts in 1e15, which is inside this
    // tolerance.
    for (double v : {46371.5, 0.123456789012345, 98765.4321})
        EXPECT_NEAR(*TextToFloat(FloatToText(v)), v, std::abs(v) * 1e-14);
}

TEST(FloatText, EveryFiniteValueReadsBack) {
    // Rounding to 15 digits must not carry the largest values past the largest double.
    using Limits = std::numeric_limits<double>;
    for (double v : {Limits::max(), -Limits::max(), std::nextafter(Limits::max(), 0.0),
                     1.7976931348623149e308, 9.99999999999999999e307, Limits::min(),
                     Limits::denorm_min(), -Limits::denorm_min(), 1e-310, Limits::epsilon()}) {
        const std::string text = FloatToText(v);
        const auto back = TextToFloat(text);
        ASSERT_TRUE(back.has_value()) << text;
        EXPECT_TRUE(std::isfinite(*back)) << text;
        // For the denormal values the tolerance itself underflows to zero, so they must read back
        // exactly.
        EXPECT_LE(std::abs(*back - v), std::abs(v) * 1e-14) << text;
    }
    // The largest double is about 1.7976931348623157E308. Ordinary rounding would end in 232,
    // which lies beyond it and couldn't be read back as finite, so the text ends in 231.
    EXPECT_EQ(FloatToText(Limits::max()), "1.79769313486231E308");
}
