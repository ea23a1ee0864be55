/*
 * Reads dictionary text line by line and files each entry twice: under its simplified word, and
 * under the English words its senses yield. Both groups then become GBK records, are sorted
 * together and joined into one string. Text stays UTF-8 until the records are built, so pinyin
 * marking and character counting work on UTF-8 while sort keys and escaping work on GBK bytes.
 * Text that GBK cannot hold is left out and counted, not replaced. Counters are only added to, so
 * separate totals need a fresh TStats.
 */
#include "CedictConverter.h"

#include "platform/TextTrim.h"

#include <algorithm>
#include <cctype>
#include <iconv.h>
#include <map>
#include <set>

namespace Cedict {
namespace {

std::string Trim(const std::string& text) {
    return std::string(Platform::TrimChars(text, " \t\r\n"));
}

std::string Lower(std::string text) {
    // The cast to unsigned char is required: tolower is undefined for the negative values that
    // bytes above 0x7F can have as plain char.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Number of UTF-8 characters, to prefer short Chinese words.
int CharCount(const std::string& text) {
    int count = 0;
    // Continuation bytes have the form 10xxxxxx, so only the other bytes are counted: "北京" has 6
    // bytes and gives 2.
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80)
            ++count;
    return count;
}

// Tone-marked vowels in tone order 1..4.
const char* const Marks[][4] = {
    {"ā", "á", "ǎ", "à"}, {"ē", "é", "ě", "è"}, {"ī", "í", "ǐ", "ì"},
    {"ō", "ó", "ǒ", "ò"}, {"ū", "ú", "ǔ", "ù"}, {"ǖ", "ǘ", "ǚ", "ǜ"},
};

// "u:" and "U:" while a syllable is worked on: one byte each, and no letter, since
// syllables such as "V" (of "K T V") are letters of their own.
constexpr char UUmlaut = '\x01';
constexpr char CapitalUUmlaut = '\x02';

// Gives the row of Marks for a vowel, so the two must keep the same order. Capitals give -1, which
// is how MarkSyllable finds out that it has no marked form.
int VowelIndex(char c) {
    switch (c) {
    case 'a':
        return 0;
    case 'e':
        return 1;
    case 'i':
        return 2;
    case 'o':
        return 3;
    case 'u':
        return 4;
    case UUmlaut:
        return 5;
    default:
        return -1;
    }
}

// Turns one numbered syllable into its marked form. For "lu:4" the "u:" becomes one byte, the 4 is
// cut off as the tone, and row 5, column 3 of Marks gives "lǜ".
std::string MarkSyllable(std::string syllable) {
    // Each pass removes one "u:", and the replacement byte cannot form a new one, so the loop
    // ends.
    for (std::size_t p; (p = syllable.find("u:")) != std::string::npos;)
        syllable.replace(p, 2, 1, UUmlaut);
    for (std::size_t p; (p = syllable.find("U:")) != std::string::npos;)
        syllable.replace(p, 2, 1, CapitalUUmlaut);
    int tone = 0;
    // The digit counts as a tone only after a syllable that starts with a letter, so "5" alone or
    // "11" keeps its digits.
    if (!syllable.empty() && syllable.back() >= '1' && syllable.back() <= '5' &&
        syllable.size() > 1 && std::isalpha(static_cast<unsigned char>(syllable[0]))) {
        tone = syllable.back() - '0';
        syllable.pop_back();
    }
    // Puts "ü" and "Ü" back for the one-byte markers. Every return path goes through it, so no
    // marker byte reaches the output.
    auto restoreU = [](std::string s) {
        std::string out;
        for (char c : s) {
            if (c == UUmlaut)
                out += "ü";
            else if (c == CapitalUUmlaut)
                out += "Ü";
            else
                out.push_back(c);
        }
        return out;
    };
    // Tone 0 means no digit was found and 5 is the neutral tone. Neither has a mark, and the digit
    // 5 is already gone.
    if (tone < 1 || tone > 4)
        return restoreU(syllable);
    const std::string lower = Lower(syllable);
    // Picks the vowel that carries the mark: "a" first, then "e", then the "o" of "ou", otherwise
    // the last vowel. So "hao3" gives "hǎo", "zhou1" gives "zhōu" and "gui4" gives "guì".
    std::size_t at = lower.find('a');
    if (at == std::string::npos)
        at = lower.find('e');
    if (at == std::string::npos && lower.find("ou") != std::string::npos)
        at = lower.find("ou");
    if (at == std::string::npos)
        at = lower.find_last_of(std::string("aeiou") + UUmlaut);
    // The position comes from the lower-case copy, but the vowel is read from the original. "An1"
    // therefore finds a capital and stays "An1", while "m2" has no vowel and becomes "m".
    if (at == std::string::npos || VowelIndex(syllable[at]) < 0)
        return restoreU(syllable) + (at == std::string::npos ? "" : std::to_string(tone));
    const std::string marked = Marks[VowelIndex(syllable[at])][tone - 1];
    return restoreU(syllable.substr(0, at)) + marked + restoreU(syllable.substr(at + 1));
}

bool StartsWithAny(const std::string& text, std::initializer_list<const char*> prefixes) {
    for (const char* prefix : prefixes)
        if (text.starts_with(prefix))
            return true;
    return false;
}

// Removes "(...)" groups, nested ones included.
std::string WithoutParentheses(const std::string& text) {
    // A stray ")" is dropped without taking the depth below 0. An unclosed "(" removes the rest of
    // the text.
    std::string out;
    int depth = 0;
    for (char c : text) {
        if (c == '(')
            ++depth;
        else if (c == ')')
            depth = std::max(0, depth - 1);
        else if (depth == 0)
            out.push_back(c);
    }
    return out;
}

// Accepts up to 40 bytes and three blanks, so at most four words, starting with a letter. The
// other characters may be letters, digits, hyphens, apostrophes or full stops.
bool IsLookupWord(const std::string& word) {
    if (word.empty() || word.size() > 40 || !std::isalpha(static_cast<unsigned char>(word[0])))
        return false;
    int blanks = 0;
    for (unsigned char c : word) {
        if (c == ' ')
            ++blanks;
        else if (!std::isalnum(c) && c != '-' && c != '\'' && c != '.')
            return false;
    }
    return blanks <= 3;
}

// Drops leading blanks and shortens runs to one, then strips trailing blanks, full stops and
// commas: " go  away., " becomes "go away".
std::string CollapseBlanks(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == ' ' && (out.empty() || out.back() == ' '))
            continue;
        out.push_back(c);
    }
    while (!out.empty() && (out.back() == ' ' || out.back() == '.' || out.back() == ','))
        out.pop_back();
    return out;
}

// The same folding the look-up uses, so the file order is the order it searches in.
std::string SortKey(const std::string& gbk) {
    std::string key = gbk;
    // The second byte of a GBK character can fall in the range of "a" to "z". Tracking pairs keeps
    // it unchanged, since folding it would turn the key into a different character.
    bool secondHalf = false;
    for (char& c : key) {
        const auto b = static_cast<unsigned char>(c);
        if (secondHalf)
            secondHalf = false;
        else if (b >= 0x81 && b <= 0xFE)
            secondHalf = true;
        else if (b >= 'a' && b <= 'z')
            c = static_cast<char>(b - 'a' + 'A');
    }
    return key;
}

// One source entry of a Chinese headword. Words with several pronunciations have several of these,
// kept in source order.
struct TReading {
    std::string Traditional;
    std::string Pinyin;
    std::vector<std::string> Senses;
};

struct TChineseWord {
    std::vector<TReading> Readings;
};

// One Chinese word listed under an English headword. The three numbers serve only for sorting, and
// only Text is written.
struct TEnglishLine {
    int SenseIndex;
    int Length;
    int Order;
    std::string Text;
};

// Seen holds the simplified word and pinyin, joined by a tab, of each line already added.
struct TEnglishWord {
    std::string Headword; // the spelling seen first
    std::vector<TEnglishLine> Lines;
    std::set<std::string> Seen;
};

// Key is the folded headword used for sorting and is not written. Headword and Explanation are
// already GBK.
struct TOutputRecord {
    std::string Key;
    std::string Headword;
    std::string Explanation;
};

// Encodes an explanation line by line; lines GBK cannot hold are left out and counted.
std::string EncodeLines(const std::vector<std::string>& lines, TStats& stats) {
    std::string out;
    for (const std::string& line : lines) {
        const auto gbk = ToGbkStrict(line);
        if (!gbk) {
            ++stats.LinesLeftOut;
            continue;
        }
        // The separator goes only between kept lines, so a dropped first line leaves no empty line
        // at the top. An empty string counts as encodable and makes the blank line between
        // readings.
        if (!out.empty())
            out.push_back('\n');
        out += *gbk;
    }
    return out;
}

} // namespace

// Returns false for blank lines, comments and malformed entries alike, and Convert tells them
// apart. The entry may already be partly filled when the result is false.
bool ParseLine(const std::string& rawLine, TEntry& entry) {
    const std::string line = Trim(rawLine);
    if (line.empty() || line[0] == '#')
        return false;
    // Each search starts from the one before and passes npos on, so a missing separator shows up
    // in the single check below.
    const auto firstBlank = line.find(' ');
    const auto secondBlank =
        firstBlank == std::string::npos ? firstBlank : line.find(' ', firstBlank + 1);
    const auto open = line.find('[');
    const auto close = open == std::string::npos ? open : line.find(']', open);
    const auto firstSlash = close == std::string::npos ? close : line.find('/', close);
    // The "[" must lie after the second blank. Otherwise the two words would be cut out of the
    // wrong part of the line.
    if (secondBlank == std::string::npos || open == std::string::npos ||
        close == std::string::npos || firstSlash == std::string::npos || open < secondBlank)
        return false;
    entry.Traditional = line.substr(0, firstBlank);
    entry.Simplified = line.substr(firstBlank + 1, secondBlank - firstBlank - 1);
    entry.Pinyin = line.substr(open + 1, close - open - 1);
    // Clears senses left from an earlier call, as the caller may reuse the entry.
    entry.Senses.clear();
    std::size_t start = firstSlash + 1;
    // A sense counts only when a "/" closes it, so text after the last slash is ignored. Empty
    // senses between two slashes are skipped.
    for (std::size_t end; (end = line.find('/', start)) != std::string::npos; start = end + 1) {
        const std::string sense = Trim(line.substr(start, end - start));
        if (!sense.empty())
            entry.Senses.push_back(sense);
    }
    return !entry.Simplified.empty() && !entry.Senses.empty();
}

std::string PinyinWithToneMarks(const std::string& numbered) {
    std::string out;
    std::size_t start = 0;
    // Using <= lets the last syllable through when no blank follows it. Setting start to size + 1
    // then ends the loop, and empty input makes one harmless pass.
    while (start <= numbered.size()) {
        const std::size_t end = std::min(numbered.find(' ', start), numbered.size());
        if (!out.empty())
            out.push_back(' ');
        out += MarkSyllable(numbered.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

std::vector<std::string> EnglishHeadwords(const std::string& sense) {
    std::vector<std::string> words;
    if (StartsWithAny(sense, {"CL:", "variant of", "old variant of", "see ", "see also", "used in",
                              "abbr. for", "surname ", "Japanese variant", "erhua variant",
                              "also written", "also pr.", "pr. "}))
        return words;
    // Done before splitting, so a ";" inside parentheses does not cut a word in two.
    std::string parts = WithoutParentheses(sense);
    std::size_t start = 0;
    while (start <= parts.size()) {
        const std::size_t end = std::min(parts.find(';', start), parts.size());
        std::string word = CollapseBlanks(Trim(parts.substr(start, end - start)));
        // Removes at most one leading word from this list: "to go" gives "go", and the break keeps
        // a second match from being cut.
        for (const char* article : {"to ", "a ", "an ", "the "})
            if (word.starts_with(article) && word.size() > std::string(article).size()) {
                word = word.substr(std::string(article).size());
                break;
            }
        // The linear search keeps the first spelling and drops exact repeats within this sense.
        if (IsLookupWord(word) && std::find(words.begin(), words.end(), word) == words.end())
            words.push_back(word);
        start = end + 1;
    }
    return words;
}

std::optional<std::string> ToGbkStrict(const std::string& utf8) {
    if (utf8.empty())
        return std::string();
    // When the converter cannot be opened, every non-empty string gives nullopt, which callers
    // treat like text GBK cannot hold.
    iconv_t cd = iconv_open("GBK", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    // Leaves room to spare: "中" has 3 bytes, so the buffer gets 10, of which GBK uses 2.
    std::string out(utf8.size() * 2 + 4, '\0');
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    const std::size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    // Closed before the result is checked, so the failure return does not leak the descriptor.
    iconv_close(cd);
    if (rc == static_cast<std::size_t>(-1) || inLeft != 0)
        return std::nullopt;
    // Cuts the unused tail: for "中", 10 - 8 leaves 2 bytes.
    out.resize(out.size() - outLeft);
    return out;
}

std::string Record(const std::string& headword, const std::string& explanation) {
    std::string record = "{";
    for (const std::string* field : {&headword, &explanation}) {
        record.push_back('{');
        for (char c : *field) {
            // The second byte of a GBK character can equal one of these three, and it is escaped
            // too. Whoever reads the record must remove the escapes before decoding GBK.
            if (c == '\\' || c == '{' || c == '}')
                record.push_back('\\');
            record.push_back(c);
        }
        record.push_back('}');
    }
    record.push_back('}');
    return record;
}

std::string Convert(std::istream& source, TStats& stats) {
    // Chinese headwords in source order of first appearance, English ones by lower case.
    std::map<std::string, TChineseWord> chinese;
    std::map<std::string, TEnglishWord> english;
    std::string line;
    int order = 0;
    while (std::getline(source, line)) {
        TEntry entry;
        if (!ParseLine(line, entry)) {
            // ParseLine gives one result for every rejected line, so blank lines and comments are
            // sorted out here and not counted as bad.
            const std::string trimmed = Trim(line);
            if (!trimmed.empty() && trimmed[0] != '#')
                ++stats.BadLines;
            continue;
        }
        ++stats.SourceEntries;
        const std::string pinyin = PinyinWithToneMarks(entry.Pinyin);
        // Entries with the same simplified word share one headword and add a reading each.
        chinese[entry.Simplified].Readings.push_back({entry.Traditional, pinyin, entry.Senses});

        // Joins all senses with "; ", so a line under an English headword shows the full meaning
        // of the Chinese word and not only the matching sense.
        std::string allSenses;
        for (const std::string& sense : entry.Senses)
            allSenses += (allSenses.empty() ? "" : "; ") + sense;
        for (int i = 0; i < static_cast<int>(entry.Senses.size()); ++i)
            for (const std::string& word : EnglishHeadwords(entry.Senses[i])) {
                // The lower-case key merges spellings such as "China" and "china", and the first
                // one met supplies the headword shown.
                TEnglishWord& target = english[Lower(word)];
                if (target.Headword.empty())
                    target.Headword = word;
                // A word and reading appear once under an English headword. Senses are visited in
                // order, so the line kept has the lowest sense index, which puts it as high as
                // possible in the sort.
                if (!target.Seen.insert(entry.Simplified + "\t" + pinyin).second)
                    continue;
                target.Lines.push_back({i, CharCount(entry.Simplified), order++,
                                        entry.Simplified + " [" + pinyin + "] " + allSenses});
            }
    }

    std::vector<TOutputRecord> records;
    records.reserve(chinese.size() + english.size());
    for (const auto& [simplified, word] : chinese) {
        const auto headword = ToGbkStrict(simplified);
        // Without an encodable headword there is nothing to look up, so the whole word is skipped
        // with its readings.
        if (!headword) {
            ++stats.EntriesLeftOut;
            continue;
        }
        std::vector<std::string> lines;
        for (const TReading& reading : word.Readings) {
            if (!lines.empty())
                lines.push_back("");
            std::string title = "[" + reading.Pinyin + "]";
            // The traditional form is shown only when it differs from the headword.
            if (reading.Traditional != simplified)
                title += "  繁体: " + reading.Traditional;
            lines.push_back(title);
            // Numbering restarts for each reading and happens before encoding, so a line dropped
            // by EncodeLines leaves a gap, such as 1 then 3.
            int number = 1;
            for (const std::string& sense : reading.Senses)
                lines.push_back("  " + std::to_string(number++) + ". " + sense);
        }
        std::string explanation = EncodeLines(lines, stats);
        if (explanation.empty()) {
            ++stats.EntriesLeftOut;
            continue;
        }
        records.push_back({SortKey(*headword), *headword, std::move(explanation)});
        ++stats.ChineseEntries;
    }
    for (auto& [key, word] : english) {
        // Words whose first sense is the look-up word come first, short words before long.
        std::stable_sort(word.Lines.begin(), word.Lines.end(),
                         [](const TEnglishLine& a, const TEnglishLine& b) {
                             // Compares sense index, then character count, then source order. A
                             // two-character word with the match in its first sense comes before a
                             // one-character word with it in the second.
                             if (a.SenseIndex != b.SenseIndex)
                                 return a.SenseIndex < b.SenseIndex;
                             if (a.Length != b.Length)
                                 return a.Length < b.Length;
                             return a.Order < b.Order;
                         });
        std::vector<std::string> lines;
        for (const TEnglishLine& l : word.Lines)
            lines.push_back(l.Text);
        std::string explanation = EncodeLines(lines, stats);
        if (explanation.empty()) {
            ++stats.EntriesLeftOut;
            continue;
        }
        // English headwords are ASCII, which GBK holds unchanged.
        records.push_back({SortKey(word.Headword), word.Headword, std::move(explanation)});
        ++stats.EnglishEntries;
    }
    // Byte order puts ASCII headwords before Chinese ones, whose first byte is 0x81 or more. If a
    // Chinese entry and an English one have the same headword, such as "OK", the stable sort keeps
    // the Chinese one first.
    std::stable_sort(records.begin(), records.end(),
                     [](const TOutputRecord& a, const TOutputRecord& b) {
                         if (a.Key != b.Key)
                             return a.Key < b.Key;
                         return a.Headword < b.Headword;
                     });
    std::string file;
    for (const TOutputRecord& record : records)
        file += Record(record.Headword, record.Explanation);
    return file;
}

} // namespace Cedict
