/*
 * Compares two ways of trimming: TrimBlanks also removes the control character 01 but keeps 7F,
 * while TrimChars stops at anything not listed, such as a newline.
 */
#include "platform/TextTrim.h"

#include <gtest/gtest.h>

TEST(TextTrim, BlanksAndChosenCharacters) {
    const struct {
        const char* Text;
        const char* Blanks; // TrimBlanks
        const char* Chosen; // TrimChars with " \t\r"
    } cases[] = {
        {"", "", ""},
        {"   ", "", ""},
        {" a b ", "a b", "a b"},
        {"\t\r\na\n", "a", "\na\n"},
        {"\x01x\x7f", "x\x7f", "\x01x\x7f"},
        {"abc", "abc", "abc"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Platform::TrimBlanks(c.Text), c.Blanks) << c.Text;
        EXPECT_EQ(Platform::TrimChars(c.Text, " \t\r"), c.Chosen) << c.Text;
    }
}
