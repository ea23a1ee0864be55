/*
 * Checks how word list records are read and how Find searches them. The LoadCases table feeds two
 * parameterised tests: one loads the bytes from a file through LoadFromFile, the other hands them
 * straight to ParseDictionaryRecords in memory that ends at an unreadable page. Both expect the
 * records read before a format error to stay in the list. The plain tests after them cover file
 * errors, repeated loading, indexes out of range and the prefix search with its ASCII-only case
 * folding.
 */
#include "Dictionary.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <system_error>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// The temporary stream closes at the end of the statement, so the bytes are in the file before a
// test loads it. Binary mode matters for the cases that contain line breaks.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

struct TLoadCase {
    const char* Name;
    std::string Bytes;
    std::optional<std::string> Error; // the exact message, or none
    // The records expected in the list after loading, including those read before an error stopped
    // it.
    std::vector<std::pair<std::string, std::string>> Entries;
};

// A record is an opening brace, two braced fields and one end byte. That end byte is taken
// whatever it is, which is why X may stand in for the last brace. The byte after it must open the
// next record: a final line break therefore raises the "start" error, although both records before
// it are already loaded.
const std::vector<TLoadCase> LoadCases = {
    {"EmptyFile", "", std::nullopt, {}},
    {"OneRecordEmptyExplanation", "{{a}{}}", std::nullopt, {{"a", ""}}},
    {"EscapesGiveThePlainCharacters", R"({{x}{a\}b\\c\{d}})", std::nullopt, {{"x", "a}b\\c{d"}}},
    {"UnescapedOpeningBraceIsOrdinary", "{{a{b}{c}}", std::nullopt, {{"a{b", "c"}}},
    {"LineBreaksStayInTheText",
     "{{w}{one\r\ntwo\nthree}}",
     std::nullopt,
     {{"w", "one\r\ntwo\nthree"}}},
    {"RecordEndIsAnyByte", "{{a}{1}X{{b}{2}}", std::nullopt, {{"a", "1"}, {"b", "2"}}},
    {"BytesAboveAsciiTakenAsTheyAre",
     "{{\xB0\xA1}{\x81\x5C\x5C}}",
     std::nullopt,
     {{"\xB0\xA1", "\x81\x5C"}}},
    {"TrailingLineBreakAfterLoadingEverything",
     "{{a}{1}}{{b}{2}}\n",
     "start \"{\" not found!",
     {{"a", "1"}, {"b", "2"}}},
    {"RecordWithoutOpeningBrace", "{{a}{1}}x{{b}{2}}", "start \"{\" not found!", {{"a", "1"}}},
    {"FieldWithoutOpeningBrace", "{{a}{1}}{b}{2}}", "Invalid format", {{"a", "1"}}},
    {"UnknownEscape", "{{a}{1}}{{b}{x\\ny}}", "Unknow format: \\n", {{"a", "1"}}},
    {"CutInsideExplanation", "{{a}{1}}{{b}{unfinished", "Invalid format", {{"a", "1"}}},
    {"CutAfterHeadword", "{{a}{1}}{{b}", "Invalid format", {{"a", "1"}}},
    {"CutInsideHeadword", "{{a}{1}}{{b", "Invalid format", {{"a", "1"}}},
    {"CutAfterRecordStart", "{{a}{1}}{", "Invalid format", {{"a", "1"}}},
    {"CutAfterEscape", "{{a}{1}}{{b}{x\\", "Invalid format", {{"a", "1"}}},
    // A last record that lacks only its end byte is whole: it loads.
    {"LastRecordWithoutItsEnd", "{{a}{1}}{{b}{2}", std::nullopt, {{"a", "1"}, {"b", "2"}}},
    {"OnlyRecordWithoutItsEnd", "{{a}{b}", std::nullopt, {{"a", "b"}}},
    {"LastRecordWithEscapesWithoutItsEnd", R"({{a}{x\}y})", std::nullopt, {{"a", "x}y"}}},
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const TLoadCase& c, std::ostream* out) {
    *out << c.Name;
}

// Lets each case run through both TEST_P bodies, once by way of a file and once on raw memory.
class DictionaryLoad : public ::testing::TestWithParam<TLoadCase> {};

TEST_P(DictionaryLoad, ReadsRecordsAndReportsFormatErrors) {
    const TLoadCase& c = GetParam();
    TTempDir dir;
    WriteFile(dir.File("dict.bsd"), c.Bytes);
    TDictionary dictionary;
    // Stays empty if nothing is thrown, so a single comparison covers both an unexpected error and
    // a missing one.
    std::optional<std::string> error;
    try {
        dictionary.LoadFromFile(dir.File("dict.bsd"));
    } catch (const EDictionaryFormat& e) {
        error = e.what();
    }
    // The entries are checked after an error too, because a load that fails on the format keeps
    // what it had read by then.
    EXPECT_EQ(error, c.Error);
    // The assertion has to stop the test on a mismatch, since the loop below indexes c.Entries
    // with the dictionary's own count.
    ASSERT_EQ(dictionary.Count(), static_cast<int>(c.Entries.size()));
    for (int i = 0; i < dictionary.Count(); ++i) {
        EXPECT_EQ(dictionary.Items(i)->Headword, c.Entries[i].first);
        EXPECT_EQ(dictionary.Items(i)->Explanation, c.Entries[i].second);
    }
}

// The same records placed at the very end of a readable page, followed by a page the
// process may not read: a reader that looks one byte too far crashes here.
TEST_P(DictionaryLoad, NeverReadsPastTheEnd) {
    const TLoadCase& c = GetParam();
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    // The bytes are laid out backwards from the guard page, so they must fit into the one readable
    // page before it.
    ASSERT_LT(c.Bytes.size(), page);
    void* block =
        mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(block, MAP_FAILED);
    char* guard = static_cast<char*>(block) + page;
    ASSERT_EQ(mprotect(guard, page, PROT_NONE), 0);
    // The last byte of data touches the guard page. With pages of 4096 bytes, the 7 bytes of
    // "{{a}{}}" start at offset 4089. For the empty case data equals guard, so reading even one
    // byte would crash.
    char* data = guard - c.Bytes.size();
    std::copy(c.Bytes.begin(), c.Bytes.end(), data);

    std::vector<TWord> words;
    // The error text is left to the test above; what counts here is that words still holds the
    // records parsed before the throw.
    try {
        ParseDictionaryRecords(data, c.Bytes.size(), words);
    } catch (const EDictionaryFormat&) {
    }
    ASSERT_EQ(words.size(), c.Entries.size());
    for (std::size_t i = 0; i < words.size(); ++i)
        EXPECT_EQ(words[i].Explanation, c.Entries[i].second);
    munmap(block, 2 * page);
}

// The case names become part of the test names, so they must be unique and made of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(Cases, DictionaryLoad, ::testing::ValuesIn(LoadCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A missing file and a folder given as the file both raise std::system_error rather than
// EDictionaryFormat, and the one entry loaded earlier survives both.
TEST(Dictionary, FileErrorsLeaveTheListAsItWas) {
    TTempDir dir;
    WriteFile(dir.File("dict.bsd"), "{{a}{1}}");
    TDictionary dictionary;
    dictionary.LoadFromFile(dir.File("dict.bsd"));
    EXPECT_THROW(dictionary.LoadFromFile(dir.File("missing.bsd")), std::system_error);
    EXPECT_THROW(dictionary.LoadFromFile(dir.Path()), std::system_error);
    EXPECT_EQ(dictionary.Count(), 1);
    // That this call throws was checked above; here only the message matters, which must name the
    // file.
    try {
        dictionary.LoadFromFile(dir.File("missing.bsd"));
    } catch (const std::system_error& e) {
        EXPECT_NE(std::string(e.what()).find("missing.bsd"), std::string::npos);
    }
}

// A second load does not clear the first: the record from two.bsd lands at index 1, behind the one
// from one.bsd.
TEST(Dictionary, LoadingAppends) {
    TTempDir dir;
    WriteFile(dir.File("one.bsd"), "{{a}{1}}");
    WriteFile(dir.File("two.bsd"), "{{b}{2}}");
    TDictionary dictionary;
    dictionary.LoadFromFile(dir.File("one.bsd"));
    dictionary.LoadFromFile(dir.File("two.bsd"));
    ASSERT_EQ(dictionary.Count(), 2);
    EXPECT_EQ(dictionary.Items(1)->Headword, "b");
}

TEST(Dictionary, ItemsOutsideTheListAreNone) {
    TDictionary dictionary;
    EXPECT_EQ(dictionary.Items(0), nullptr);
    // 7 is the length of the record without the terminating zero of the literal, which would
    // otherwise be read as the start of another record.
    dictionary.LoadFromBuffer("{{a}{}}", 7);
    EXPECT_EQ(dictionary.Items(-1), nullptr);
    EXPECT_EQ(dictionary.Items(1), nullptr);
    EXPECT_NE(dictionary.Items(0), nullptr);
}

// Find has no separate value for "not found". On an empty list the 0 it returns is not a valid
// index, and Items(0) then gives nullptr.
TEST(Dictionary, FindInEmptyListAnswersZero) {
    TDictionary dictionary;
    EXPECT_EQ(dictionary.Find(""), 0);
    EXPECT_EQ(dictionary.Find("a"), 0);
}

// GBK: 丄 is 81 41 and 乤 is 81 61; their second bytes are the letters A and a.
const std::string Shang = "\x81\x41";
// Folding byte by byte would take 41 and 61 for the same letter and make these two different
// characters equal.
const std::string Wu = "\x81\x61";

TEST(Dictionary, FindComparesPrefixesFoldingOnlyAsciiLetters) {
    std::string file;
    // The list is deliberately unsorted, so the expected results depend on list order. The letters
    // after the GBK bytes are x and y because a hex digit there would be swallowed by the \x
    // escape.
    for (const char* headword : {"zoo", "Apple", "apply", "ab", "\x81\x41x", "\x81\x61y", "b{}"})
        file += std::string("{{") + headword + "}{}}";
    // The loop adds headwords unescaped, so the braces of the last one are escaped afterwards;
    // left alone, its closing brace would end the headword too early.
    file.replace(file.find("b{}"), 3, "b\\{\\}");
    TDictionary dictionary;
    dictionary.LoadFromBuffer(file.data(), file.size());
    ASSERT_EQ(dictionary.Count(), 7);

    // "aP" gives 1 because Apple stands before apply. "abc" and "zoos" are longer than the
    // headwords they begin like, so they fall back to 0. A lone lead byte 81 matches the first
    // headword starting with it, at 4, and the letter following a whole GBK character is folded
    // again, so "Y" finds the y at 5.
    const std::vector<std::pair<std::string, int>> cases = {
        {"", 0},       {"zo", 0},     {"ZOO", 0},       {"aP", 1},   {"apPLE", 1}, {"APPLY", 2},
        {"AB", 3},     {"abc", 0},    {"q", 0},         {"zoos", 0}, {Shang, 4},   {Wu, 5},
        {Wu + "Y", 5}, {Wu + "x", 0}, {Shang + "X", 4}, {"\x81", 4}, {"B{", 6},
    };
    for (const auto& [text, index] : cases)
        EXPECT_EQ(dictionary.Find(text), index) << "search text " << text;
}

TEST(Dictionary, FoldingCheck) {
    EXPECT_TRUE(StartsWithFolded("Hello", "hELL"));
    // The second argument is the prefix; a prefix longer than the text does not match, even if all
    // of the text agrees with it.
    EXPECT_FALSE(StartsWithFolded("He", "hel"));
    EXPECT_FALSE(StartsWithFolded(Wu, Shang));
    EXPECT_FALSE(StartsWithFolded(Shang, Wu));
    // After a Chinese character the next ASCII letter is folded again.
    EXPECT_TRUE(StartsWithFolded(Shang + "Tea", Shang + "tE"));
}

} // namespace
