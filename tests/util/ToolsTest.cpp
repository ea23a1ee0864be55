/*
 * Checks the helpers for addresses, text searching and splitting, and version texts. The splitting
 * helpers change the text they are given and hand the removed piece back through another argument,
 * so both are compared after each call.
 */
#include "util/Tools.h"

#include "platform/ProgramPath.h"

#include <gtest/gtest.h>

TEST(Tools, IsPublicIP) {
    struct {
        const char* Address;
        bool Public;
    } cases[] = {
        {"10.2.3.4", true}, {"10.0.0.5", false}, {"10.1.200.1", false}, {"172.200.1.1", false},
        {"1.2.3", false},   {"127.0.0.2", true}, {"127.0.0.1", false},  {"192.168.0.1", false},
        {"8.8.4.4", true},  {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsPublicIP(c.Address), c.Public) << c.Address;
}

// Positions count from 1. PosFrom answers 0 when nothing is found, but LastPos answers -1, so the
// two results cannot be tested alike. The start itself is included, and a start of 0 searches from
// the beginning.
TEST(Tools, PosFromAndLastPos) {
    EXPECT_EQ(PosFrom("a", "banana", 3), 4);
    EXPECT_EQ(PosFrom("a", "banana", 0), 2);
    EXPECT_EQ(PosFrom("a", "banana", 6), 6); // from the last character
    EXPECT_EQ(PosFrom("a", "banana", 7), 0);
    EXPECT_EQ(PosFrom("x", "banana", 1), 0);
    EXPECT_EQ(PosFrom("a", "", 1), 0);
    EXPECT_EQ(LastPos("a", "banana"), 6);
    // Overlapping matches count: the last "aa" in "aaa" starts at 2.
    EXPECT_EQ(LastPos("aa", "aaa"), 2);
    EXPECT_EQ(LastPos("z", "banana"), -1);
}

// The separator ends up in neither part. Without one, the whole text moves to the head and the
// rest becomes empty.
TEST(Tools, SplitFirst) {
    std::string text = "ab, cd, ef", head;
    SplitFirst(text, ", ", head);
    EXPECT_EQ(head, "ab");
    EXPECT_EQ(text, "cd, ef");
    text = "whole";
    SplitFirst(text, ", ", head);
    EXPECT_EQ(head, "whole");
    EXPECT_EQ(text, "");
}

// With the flag true, the text before the opening bracket is dropped as well, leaving "yy"; with
// false it stays, leaving "xxyy".
TEST(Tools, ExtractBetween) {
    std::string text = "xx{inner}yy", inner;
    ExtractBetween(text, '{', '}', true, inner);
    EXPECT_EQ(inner, "inner");
    EXPECT_EQ(text, "yy");

    text = "xx{inner}yy";
    ExtractBetween(text, '{', '}', false, inner);
    EXPECT_EQ(inner, "inner");
    EXPECT_EQ(text, "xxyy");

    // A closing bracket ahead of the opening one makes no pair: the text stays whole, but the old
    // inner value is cleared.
    text = "a}b{c";
    inner = "old";
    ExtractBetween(text, '{', '}', true, inner);
    EXPECT_EQ(inner, "");
    EXPECT_EQ(text, "a}b{c");

    text = "no brackets";
    ExtractBetween(text, '{', '}', false, inner);
    EXPECT_EQ(text, "no brackets");
}

TEST(Tools, FileVersionText) {
    const std::string self = Platform::ProgramFilePath();
    const std::string major =
        std::to_string(KESTRUN_VERSION_MAJOR) + "." + std::to_string(KESTRUN_VERSION_MINOR);
    EXPECT_EQ(GetFileVersionText(self, true),
              major + " Release " + std::to_string(KESTRUN_VERSION_RELEASE) + " Build " +
                  std::to_string(KESTRUN_VERSION_BUILD));
    EXPECT_EQ(GetFileVersionText(self, false), major + "." +
                                                   std::to_string(KESTRUN_VERSION_RELEASE) + "." +
                                                   std::to_string(KESTRUN_VERSION_BUILD));
    EXPECT_EQ(GetFileVersionText("/nonexistent", true), "");
    int a = 7, b = 7, c = 7, d = 7;
    EXPECT_FALSE(GetFileVersion("/bin/sh", a, b, c, d));
    // Four sevens make 28, so a failed read has left the outputs as they were.
    EXPECT_EQ(a + b + c + d, 28);
}

TEST(Tools, OSVersionText) {
    const std::string text = GetOSVersionText();
    EXPECT_TRUE(text.starts_with("Linux ")) << text;
    EXPECT_GT(text.size(), 12u);
}

TEST(Tools, FileVersionTextOfAnotherProgram) {
    EXPECT_EQ(GetFileVersionText(VERSION_FIXTURE, true), "2.0 Release 2005 Build 4");
    EXPECT_EQ(GetFileVersionText(VERSION_FIXTURE, false), "2.0.2005.4");
}
