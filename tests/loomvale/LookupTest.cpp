/*
 * Checks the layer that takes UTF-8 text from the user, searches a GBK word list with it and
 * decodes entries for display. The tests share a list of three records, two of them starting with
 * the same character. The last test covers TIncrementalSearch, which remembers the last text and
 * searches only when it changes.
 */
#include "Lookup.h"

#include <gtest/gtest.h>

namespace {

// "中国" and "中文" in GBK, then an English word whose explanation ends lines with CR LF.
TDictionary SmallDictionary() {
    const std::string file = "{{\xD6\xD0\xB9\xFA}{China}}"
                             "{{\xD6\xD0\xCE\xC4}{Chinese\n\xD6\xD0\xCE\xC4}}"
                             "{{tea}{\xB2\xE8\r\nch\xA8\xA2}}";
    TDictionary dictionary;
    dictionary.LoadFromBuffer(file.data(), file.size());
    return dictionary;
}

TEST(Lookup, TypedTextIsLookedUpAsGbk) {
    const TDictionary dictionary = SmallDictionary();
    EXPECT_EQ(Lookup::FindWord(dictionary, "中文"), 1);
    // Both Chinese headwords start with this character, so the first one, row 0, is the answer.
    // The 0 for tea in Chinese below means no match, as that character occurs only in an
    // explanation.
    EXPECT_EQ(Lookup::FindWord(dictionary, "中"), 0);
    EXPECT_EQ(Lookup::FindWord(dictionary, "TE"), 2);
    EXPECT_EQ(Lookup::FindWord(dictionary, "茶"), 0);
}

TEST(Lookup, EntriesAreDecodedForDisplay) {
    const TDictionary dictionary = SmallDictionary();
    EXPECT_EQ(Lookup::HeadwordText(dictionary, 0), "中国");
    // Row 3 lies just past the end. A headword out of range is an empty string, whereas an
    // explanation out of range is nullopt and its list of lines is empty.
    EXPECT_EQ(Lookup::HeadwordText(dictionary, 3), "");
    EXPECT_EQ(Lookup::ExplanationText(dictionary, 1), "Chinese\n中文");
    // The CR LF of the stored text comes out as a single line feed.
    EXPECT_EQ(Lookup::ExplanationText(dictionary, 2), "茶\nchá");
    EXPECT_EQ(Lookup::ExplanationText(dictionary, -1), std::nullopt);
    EXPECT_EQ(Lookup::ExplanationLines(dictionary, 2), (std::vector<std::string>{"茶", "chá"}));
    EXPECT_TRUE(Lookup::ExplanationLines(dictionary, 9).empty());
}

TEST(IncrementalSearch, SearchesOnlyWhenTheTextChanges) {
    const TDictionary dictionary = SmallDictionary();
    TIncrementalSearch search(dictionary);
    EXPECT_EQ(search.LastSearch(), "");
    // The remembered text starts out empty, so an empty update is no change and gives nullopt. The
    // same call at the end returns 0, because "tx" came before it.
    EXPECT_EQ(search.Update(""), std::nullopt);
    EXPECT_EQ(search.Update("t"), 2);
    EXPECT_EQ(search.Update("t"), std::nullopt);
    EXPECT_EQ(search.Update("tx"), 0);
    EXPECT_EQ(search.LastSearch(), "tx");
    EXPECT_EQ(search.Update(""), 0);
}

} // namespace
