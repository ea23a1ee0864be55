/*
 * Checks the CC-CEDICT converter first step by step and then as a whole: parsing a source line,
 * placing tone marks, picking English headwords, escaping a record and encoding strictly as GBK,
 * before Convert runs all of it over an in-memory source. Records and converted text are read back
 * through TDictionary and Lookup, so the writer and the reader are held to one format. The table
 * tests stream the input text into the failure message, which tells which row broke.
 */
#include "CedictConverter.h"

#include "Dictionary.h"
#include "Lookup.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// The trailing carriage return is dropped: the sense list ends with "capital of China" and gains
// no extra element. A line needs both the bracketed pinyin and a sense list, so "A B [a1]" is
// refused just like the line without brackets.
TEST(Cedict, ParsesEntryLines) {
    Cedict::TEntry entry;
    ASSERT_TRUE(Cedict::ParseLine("北京 北京 [Bei3 jing1] /Beijing/capital of China/\r", entry));
    EXPECT_EQ(entry.Traditional, "北京");
    EXPECT_EQ(entry.Simplified, "北京");
    EXPECT_EQ(entry.Pinyin, "Bei3 jing1");
    EXPECT_EQ(entry.Senses, (std::vector<std::string>{"Beijing", "capital of China"}));
    for (const char* line : {"# comment", "", "broken line", "中 中 no pinyin /x/", "A B [a1]"})
        EXPECT_FALSE(Cedict::ParseLine(line, entry)) << line;
}

TEST(Cedict, PinyinGetsToneMarks) {
    // "u:" stands for ü, so "lu:e4" gives lüè. In a group of vowels the mark goes on o in "gou3"
    // but on the last vowel in "hui4" and "liu2". Tone 5 only loses its digit, and text such as
    // "A1" or "K T V" passes through unchanged.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Bei3 jing1", "Běi jīng"},
        {"lu:4 se4", "lǜ sè"},
        {"nu:3", "nǚ"},
        {"gou3", "gǒu"},
        {"xue2", "xué"},
        {"hui4", "huì"},
        {"liu2", "liú"},
        {"ma5", "ma"},
        {"r5", "r"},
        {"A1 li3", "A1 lǐ"},
        {"xx5", "xx"},
        {"K T V", "K T V"},
        {"lu:e4", "lüè"},
        {", ", ", "},
    };
    for (const auto& [numbered, marked] : cases)
        EXPECT_EQ(Cedict::PinyinWithToneMarks(numbered), marked) << numbered;
}

TEST(Cedict, EnglishHeadwordsFromSenses) {
    using Words = std::vector<std::string>;
    // "to go; to leave (a place)" is split at the semicolon, then loses each leading "to" and the
    // bracketed note, leaving go and leave. A lone "to" is kept as a word. Cross-references,
    // measure words, surnames, long phrases and non-ASCII words give no headword at all.
    const std::vector<std::pair<std::string, Words>> cases = {
        {"to go", {"go"}},
        {"to go; to leave (a place)", {"go", "leave"}},
        {"a dog", {"dog"}},
        {"(literary) house", {"house"}},
        {"Beijing", {"Beijing"}},
        {"variant of 個|个[ge4]", {}},
        {"CL:個|个[ge4]", {}},
        {"surname Wang", {}},
        {"see 什麼|什么[shen2 me5]", {}},
        {"one two three four five", {}},
        {"café", {}},
        {"to", {"to"}},
    };
    for (const auto& [sense, words] : cases)
        EXPECT_EQ(Cedict::EnglishHeadwords(sense), words) << sense;
}

TEST(Cedict, RecordsEscapeBytesThatLookLikeSyntax) {
    EXPECT_EQ(Cedict::Record("a", ""), "{{a}{}}");
    EXPECT_EQ(Cedict::Record("x{y}", "back\\slash"), "{{x\\{y\\}}{back\\\\slash}}");
    // GBK characters whose second byte is "\", "{" or "}" survive the round trip.
    const std::string gbk = "\x81\x5C\x81\x7B\x81\x7D";
    // The reader takes escapes byte by byte, so even the second byte of a GBK character must be
    // escaped if it equals a backslash or a brace; otherwise 81 7D would end the field halfway
    // through the character.
    const std::string record = Cedict::Record(gbk, gbk);
    TDictionary dictionary;
    dictionary.LoadFromBuffer(record.data(), record.size());
    ASSERT_EQ(dictionary.Count(), 1);
    EXPECT_EQ(dictionary.Items(0)->Headword, gbk);
    EXPECT_EQ(dictionary.Items(0)->Explanation, gbk);
}

// A character that GBK lacks gives nullopt, while empty input gives an empty string, so a caller
// can tell refusal from nothing to encode.
TEST(Cedict, StrictGbkRefusesWhatGbkCannotHold) {
    EXPECT_EQ(Cedict::ToGbkStrict("中"), "\xD6\xD0");
    EXPECT_EQ(Cedict::ToGbkStrict("ǚ"), "\xA8\xB7");
    EXPECT_EQ(Cedict::ToGbkStrict("𠮷"), std::nullopt);
    EXPECT_EQ(Cedict::ToGbkStrict(""), "");
}

// The two lines starting with # are skipped without counting as bad; only the last line is. The
// two 行 lines differ in their reading alone, and 國家 is the one entry whose traditional form
// differs from the simplified one.
const char* const Source = "# CC-CEDICT test extract\n"
                           "#! version=1\n"
                           "去 去 [qu4] /to go/to leave/\n"
                           "走 走 [zou3] /to walk/to go/\n"
                           "行 行 [xing2] /to walk/capable/\n"
                           "行 行 [hang2] /row/line/\n"
                           "乗 乗 [cheng2] /to ride (Japanese form)/\n"
                           "𠮷 𠮷 [ji2] /lucky (variant)/\n"
                           "北京 北京 [Bei3 jing1] /Beijing/\n"
                           "國家 国家 [guo2 jia1] /country/nation/\n"
                           "不是一行\n";

TEST(Cedict, ConvertsToASortedGbkWordList) {
    std::istringstream source(Source);
    Cedict::TStats stats;
    const std::string file = Cedict::Convert(source, stats);
    EXPECT_EQ(stats.SourceEntries, 8);
    EXPECT_EQ(stats.BadLines, 1);
    EXPECT_EQ(stats.ChineseEntries, 6); // 行 once with both readings; 𠮷 left out
    EXPECT_EQ(stats.EntriesLeftOut, 2); // and "lucky", which only 𠮷 names
    EXPECT_EQ(stats.LinesLeftOut, 1);   // 𠮷's line under "lucky"
    // These are Beijing, capable, country, go, leave, line, nation, ride, row and walk. Both go
    // and walk come from two source lines yet count once each.
    EXPECT_EQ(stats.EnglishEntries, 10);

    TDictionary dictionary;
    dictionary.LoadFromBuffer(file.data(), file.size());
    ASSERT_EQ(dictionary.Count(), stats.ChineseEntries + stats.EnglishEntries);

    // English words come first, alphabetically without regard to case.
    EXPECT_EQ(Lookup::HeadwordText(dictionary, 0), "Beijing");
    // Both capable and country start with "c"; the first in list order wins.
    EXPECT_EQ(Lookup::HeadwordText(dictionary, Lookup::FindWord(dictionary, "c")), "capable");
    const int go = Lookup::FindWord(dictionary, "go");
    EXPECT_EQ(Lookup::HeadwordText(dictionary, go), "go");
    // 去 names "go" in its first sense, 走 only in its second.
    EXPECT_EQ(Lookup::ExplanationLines(dictionary, go),
              (std::vector<std::string>{"去 [qù] to go; to leave", "走 [zǒu] to walk; to go"}));
    // Zero is also the answer for no match, and row 0 is Beijing, so this shows that "lucky" is
    // absent.
    EXPECT_EQ(Lookup::FindWord(dictionary, "lucky"), 0);

    const int xing = Lookup::FindWord(dictionary, "行");
    EXPECT_EQ(Lookup::HeadwordText(dictionary, xing), "行");
    // Both readings share one headword, with an empty line between them, and the numbering of
    // senses starts again at 1 for each reading.
    EXPECT_EQ(Lookup::ExplanationLines(dictionary, xing),
              (std::vector<std::string>{"[xíng]", "  1. to walk", "  2. capable", "", "[háng]",
                                        "  1. row", "  2. line"}));
    const int guojia = Lookup::FindWord(dictionary, "国");
    // The traditional form is added here because it differs; the 行 lines above, where both forms
    // agree, carry no such note.
    EXPECT_EQ(Lookup::ExplanationLines(dictionary, guojia)[0], "[guó jiā]  繁体: 國家");
    const int cheng = Lookup::FindWord(dictionary, "乗");
    EXPECT_EQ(Lookup::HeadwordText(dictionary, cheng), "乗");
}

} // namespace
