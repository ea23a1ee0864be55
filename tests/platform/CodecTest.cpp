/*
 * Converts short texts between UTF-8 and older character sets and compares exact bytes in both
 * directions. The fixed byte strings matter because a round trip alone would also pass if both
 * directions shared the same mistake. The later tests cover decoding by character set name and the
 * check for well-formed UTF-8.
 */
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
    // The emoji is four bytes of UTF-8 yet leaves one mark, so replacement counts characters, not
    // bytes.
    EXPECT_EQ(Utf8ToGbk("a😀b"), "a?b");
    EXPECT_EQ(Utf8ToBig5("a한b"), "a?b");
}

TEST(Codec, InvalidInputBecomesQuestionMarksAndNeverStops) {
    // The literal is split because "\xFFb" would be read as one longer hex escape.
    EXPECT_EQ(Utf8ToGbk(std::string("a\xFF"
                                    "b")),
              "a?b");
    // E4 B8 begins a three-byte character; the two leftover bytes together give one mark.
    EXPECT_EQ(Utf8ToGbk(std::string("a\xE4\xB8")), "a?"); // cut sequence at the end
    EXPECT_EQ(GbkToUtf8(std::string("a\xCE")), "a?");
    EXPECT_EQ(GbkToUtf8(""), "");
}

TEST(Codec, LongTextsConvertWhole) {
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += "棋";
    // Each character is three bytes in UTF-8 and two in GBK, so 15000 bytes go in and 10000 come
    // out between.
    EXPECT_EQ(GbkToUtf8(Utf8ToGbk(text)), text);
    EXPECT_EQ(Utf8ToGbk(text).size(), 10000u);
}

TEST(Codec, DecodesEveryCharacterSetAGameFileNames) {
    // Names are matched regardless of case and surrounding blanks. The UTF-16 rows pass an
    // explicit length because their zero bytes would otherwise end the string.
    const struct {
        const char* Charset;
        std::string Bytes;
        std::string Utf8;
    } cases[] = {
        {"UTF-8", "\xE5\x9B\xB4\xE6\xA3\x8B", "围棋"},
        {"utf8", "\xE5\x9B\xB4\xE6\xA3\x8B", "围棋"},
        {"GB2312", "\xCE\xA7\xC6\xE5", "围棋"},
        {"GBK", "\xCE\xA7\xC6\xE5", "围棋"},
        {"gb18030", "\xCE\xA7\xC6\xE5\x94\x39\xFC\x36", "围棋😀"}, // four bytes
        {"Big5", "\xB3\xF2\xB4\xD1", "圍棋"},
        {"Shift_JIS", "\x88\xCD\x8C\xE9\x5C", "囲碁\\"}, // 5C stays a backslash
        {"SJIS", "\x88\xCD\x8C\xE9", "囲碁"},
        {"EUC-KR", "\xB9\xD9\xB5\xCF", "바둑"},
        {"ISO-8859-1", "Jos\xE9", "José"},
        {" latin1 ", "Jos\xE9", "José"},
        {"UTF-16LE", std::string("G\0o\0", 4), "Go"},
        {"UTF-16BE", std::string("\0G\0o", 4), "Go"},
        {"UTF-16", std::string("\xFF\xFEG\0o\0", 6), "Go"},
    };
    for (const auto& c : cases) {
        std::string out = "untouched";
        ASSERT_TRUE(DecodeToUtf8(c.Bytes, c.Charset, out)) << c.Charset;
        EXPECT_EQ(out, c.Utf8) << c.Charset;
    }
}

TEST(Codec, DecodingReplacesBadBytesAndRefusesUnknownNames) {
    std::string out;
    ASSERT_TRUE(DecodeToUtf8("a\xFF"
                             "b",
                             "UTF-8", out));
    EXPECT_EQ(out, "a?b");
    // The units are 0047, D800 and 006F in little-endian order. Skipping one byte instead of two
    // after D800 would garble the "o".
    ASSERT_TRUE(DecodeToUtf8(std::string("G\0\0\xD8o\0", 6), "UTF-16LE", out));
    EXPECT_EQ(out, "G?o"); // a lone surrogate costs one unit, the rest stays aligned
    for (const char* name : {"", "no-such-set", "../../etc/x", "UTF-8//TRANSLIT", "GBK,x"}) {
        // A refused name must leave the output as it was, so a marker is set before each call.
        out = "untouched";
        EXPECT_FALSE(DecodeToUtf8("abc", name, out)) << name;
        EXPECT_EQ(out, "untouched");
    }
}

TEST(Codec, RecognisesWellFormedUtf8) {
    const struct {
        std::string Text;
        bool Valid;
    } cases[] = {
        {"", true},
        {"plain", true},
        {"围棋 José 😀", true},
        {"\xC0\xAF", false},         // overlong
        {"\xED\xA0\x80", false},     // surrogate
        {"\xF4\x90\x80\x80", false}, // beyond U+10FFFF
        {"\xE5\x9B", false},         // cut at the end
        {"\xCE\xA7\xC6\xE5", false}, // GBK
        {"Jos\xE9", false},          // Latin-1
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValidUtf8(c.Text), c.Valid) << c.Text;
}
