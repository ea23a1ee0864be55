/*
 * Translates between the callers' UTF-8 and the dictionary's GBK: a typed word is converted before
 * the search, stored texts on their way out. The Lookup functions keep no state, and
 * ExplanationLines relies on ExplanationText for missing entries and line ends. Only the
 * incremental search remembers something, the last text.
 */
#include "Lookup.h"

#include "platform/Codec.h"

namespace Lookup {

int FindWord(const TDictionary& dictionary, const std::string& utf8Word) {
    return dictionary.Find(Platform::Utf8ToGbk(utf8Word));
}

std::string HeadwordText(const TDictionary& dictionary, int index) {
    const TWord* word = dictionary.Items(index);
    return word ? Platform::GbkToUtf8(std::string(word->Headword)) : std::string();
}

std::optional<std::string> ExplanationText(const TDictionary& dictionary, int index) {
    const TWord* word = dictionary.Items(index);
    if (!word)
        return std::nullopt;
    std::string text = Platform::GbkToUtf8(std::string(word->Explanation));
    // Word lists made on other systems end their lines with CR LF.
    std::string lines;
    lines.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Drops a CR only before LF; a lone CR stays in the text.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        lines.push_back(text[i]);
    }
    return lines;
}

std::vector<std::string> ExplanationLines(const TDictionary& dictionary, int index) {
    std::vector<std::string> lines;
    const auto text = ExplanationText(dictionary, index);
    if (!text || text->empty())
        return lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text->find('\n', start);
        // On the last line end is npos, and substr cuts the huge count to the rest. "a\n" gives
        // "a" and an empty line.
        lines.push_back(text->substr(start, end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

} // namespace Lookup

std::optional<int> TIncrementalSearch::Update(const std::string& utf8Text) {
    // The last text starts empty, so a first call with empty text returns nullopt.
    if (utf8Text == FLastSearch)
        return std::nullopt;
    FLastSearch = utf8Text;
    return Lookup::FindWord(FDictionary, utf8Text);
}
