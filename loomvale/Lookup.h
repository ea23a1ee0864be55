#pragma once

#include "Dictionary.h"

#include <optional>
#include <string>
#include <vector>

// The look-up as the person sees it: typed text is UTF-8, the word list holds GBK.
// The window and the console companion both go through these functions only.
namespace Lookup {

// Row of the first entry that begins with the typed word (0 when none does).
int FindWord(const TDictionary& dictionary, const std::string& utf8Word);
// Headword of the entry at index as UTF-8; empty when there is no such entry.
std::string HeadwordText(const TDictionary& dictionary, int index);
// Explanation of the entry at index as UTF-8 with "\n" line breaks; nullopt when there
// is no such entry.
std::optional<std::string> ExplanationText(const TDictionary& dictionary, int index);
// The explanation cut into its lines (no line break characters).
std::vector<std::string> ExplanationLines(const TDictionary& dictionary, int index);

} // namespace Lookup

// The incremental search of the search field: a look-up runs only when the text has
// changed since the last one, so keys that change nothing (Shift, arrows) cost nothing.
class TIncrementalSearch {
public:
    explicit TIncrementalSearch(const TDictionary& dictionary) : FDictionary(dictionary) {}

    // The row to select when text differs from the last search, else nullopt.
    std::optional<int> Update(const std::string& utf8Text);
    const std::string& LastSearch() const { return FLastSearch; }

private:
    const TDictionary& FDictionary;
    std::string FLastSearch;
};
