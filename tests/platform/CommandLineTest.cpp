/*
 * Cuts command texts into words and joins the words again, expecting to get the same list back.
 * Quotes and backslashes group characters, while shell operators, variables and wildcards stay
 * plain text.
 */
#include "platform/CommandLine.h"

#include <gtest/gtest.h>

using Platform::JoinCommandLine;
using Platform::SplitCommandLine;

TEST(CommandLine, IsCutIntoWordsWithoutAShell) {
    using W = std::vector<std::string>;
    const struct {
        const char* Text;
        W Words;
    } cases[] = {
        {"", W{}},
        {"   ", W{}},
        {"/usr/games/gnugo --mode gtp --level 3",
         W{"/usr/games/gnugo", "--mode", "gtp", "--level", "3"}},
        {"  a\t b  ", W{"a", "b"}},
        {"'/opt/my engines/katago' gtp", W{"/opt/my engines/katago", "gtp"}},
        {"\"a \\\"b\\\" \\\\ \\n\"", W{"a \"b\" \\ \\n"}},
        {"a\\ b c\\'d", W{"a b", "c'd"}},
        {"x''y \"\"", W{"xy", ""}},
        {"'it'\\''s'", W{"it's"}},
        // Nothing a shell would act on is special here.
        {"engine; rm -rf ~ | cat $HOME `id` *",
         W{"engine;", "rm", "-rf", "~", "|", "cat", "$HOME", "`id`", "*"}},
    };
    for (const auto& c : cases) {
        const auto words = SplitCommandLine(c.Text);
        ASSERT_TRUE(words.has_value()) << c.Text;
        EXPECT_EQ(*words, c.Words) << c.Text;
        // Joined, the words read back as they are.
        EXPECT_EQ(SplitCommandLine(JoinCommandLine(*words)), c.Words) << c.Text;
    }
    // The last text looks closed, but its final quote is escaped, so the double quote is still
    // open.
    for (const char* refused : {"'open", "\"open", "trailing\\", "a \"b\\\""})
        EXPECT_FALSE(SplitCommandLine(refused).has_value()) << refused;
    // The explicit length keeps the zero byte in the string, where a plain literal would end at
    // "a".
    EXPECT_FALSE(SplitCommandLine(std::string("a\0b", 3)).has_value());
    EXPECT_EQ(JoinCommandLine({"/usr/games/gnugo", "--mode", "gtp"}),
              "/usr/games/gnugo --mode gtp");
    // An empty word needs its quotes or it would vanish when split again, and an apostrophe is
    // written by closing the quotes, escaping it and reopening them.
    EXPECT_EQ(JoinCommandLine({"my engine", "it's", ""}), "'my engine' 'it'\\''s' ''");
}
