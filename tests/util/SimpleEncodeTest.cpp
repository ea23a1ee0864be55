#include "util/SimpleEncode.h"

#include <gtest/gtest.h>

TEST(SimpleEncode, EscapesHashAndControlBytesOnly) {
    TSimpleEncode enc;
    EXPECT_EQ(enc.Encode("a#b\tc\r\n"), "a##b#09c#0D#0A");
    EXPECT_EQ(enc.Encode("\xCE\xA7 ~\x7F"), "\xCE\xA7 ~\x7F");
    EXPECT_EQ(enc.Encode(std::string("\0", 1)), "#00");
}

TEST(SimpleEncode, DecodeUndoesEncodeForEveryByte) {
    TSimpleEncode enc;
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    EXPECT_EQ(enc.Decode(enc.Encode(all)), all);
}

TEST(SimpleEncode, DecodeEdgeCases) {
    TSimpleEncode enc;
    struct {
        const char* In;
        std::string Out;
    } cases[] = {
        {"abc#", "abc#"}, // a lone "#" at the end stands
        {"abc#0", "abc"}, // "#" and one character at the end are dropped
        {"#0d", "\r"},    // lower-case escape digits
        {"A##B", "A#B"},  {"#zz", std::string("\0", 1)}, // non-hex letters count as 0
        {"#", "#"},       {"", ""},
        {"###", "##"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(enc.Decode(c.In), c.Out) << c.In;
}
