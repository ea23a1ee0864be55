#include "platform/Codec.h"

#include <gtest/gtest.h>

using namespace Platform;

TEST(Codec, GbkRoundTrip) {
    const std::string text = "围棋 Go 9×9"; // "×" is in GBK too (A1C1)
    EXPECT_EQ(GbkToUtf8(Utf8ToGbk("围棋")), "围棋");
    EXPECT_EQ(Utf8ToGbk("围棋"), "\xCE\xA7\xC6\xE5");
    EXPECT_EQ(GbkToUtf8(Utf8ToGbk(text)), text);
}

TEST(Codec, Big5RoundTrip) {
    EXPECT_EQ(Utf8ToBig5("圍棋"), "\xB3\xF2\xB4\xD1");
    EXPECT_EQ(Big5ToUtf8("\xB3\xF2\xB4\xD1"), "圍棋");
}

TEST(Codec, UnrepresentableCharactersBecomeQuestionMarks) {
    EXPECT_EQ(Utf8ToGbk("a😀b"), "a?b");
    EXPECT_EQ(Utf8ToBig5("a한b"), "a?b");
}

TEST(Codec, InvalidInputBecomesQuestionMarksAndNeverStops) {
    EXPECT_EQ(Utf8ToGbk(std::string("a\xFF"
                                    "b")),
              "a?b");
    EXPECT_EQ(Utf8ToGbk(std::string("a\xE4\xB8")), "a?"); // cut sequence at the end
    EXPECT_EQ(GbkToUtf8(std::string("a\xCE")), "a?");
    EXPECT_EQ(GbkToUtf8(""), "");
}

TEST(Codec, LongTextsConvertWhole) {
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += "棋";
    EXPECT_EQ(GbkToUtf8(Utf8ToGbk(text)), text);
    EXPECT_EQ(Utf8ToGbk(text).size(), 10000u);
}
