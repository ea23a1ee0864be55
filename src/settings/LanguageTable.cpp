/*
 * Keeps a text of Key=Value lines together with an index from folded key to line number. LoadText
 * rebuilds both, so the index always fits the lines held. A lookup folds its key the same way,
 * cuts the value out of the line found, and Value then undoes the escape.
 */
#include "LanguageTable.h"

namespace {

// Calls add(line) for every line of text; a final line break adds no empty line.
template <typename F> void ForEachLine(const std::string& text, F&& add) {
    std::size_t start = 0;
    const std::size_t n = text.size();
    while (start < n) {
        std::size_t end = start;
        while (end < n && text[end] != '\r' && text[end] != '\n')
            ++end;
        add(text.substr(start, end - start));
        // Steps over the LF of a CR LF pair, so "a\r\nb" gives two lines, not three.
        if (end < n && text[end] == '\r' && end + 1 < n && text[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
}

} // namespace

void TLanguageTable::Clear() {
    FLines.clear();
    FIndex.clear();
}

void TLanguageTable::LoadText(const std::string& text) {
    Clear();
    ForEachLine(text, [this](std::string line) {
        const std::size_t equals = line.find('=');
        // The size before the push is this line's own index; try_emplace leaves an earlier line
        // with the same key in place.
        if (equals != std::string::npos)
            FIndex.try_emplace(Folded(line.substr(0, equals)), FLines.size());
        FLines.push_back(std::move(line));
    });
}

bool TLanguageTable::Contains(const std::string& key) const {
    return FIndex.count(Folded(key)) != 0;
}

std::string TLanguageTable::RawValue(const std::string& key) const {
    const auto found = FIndex.find(Folded(key));
    if (found == FIndex.end())
        return {};
    const std::string& line = FLines[found->second];
    // Only lines with "=" are indexed, so find succeeds; "a=b=c" gives "b=c".
    return line.substr(line.find('=') + 1);
}

std::string TLanguageTable::Value(const std::string& key) const {
    return FDecoder.Decode(RawValue(key));
}

std::vector<std::string> TLanguageTable::SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    ForEachLine(text, [&lines](std::string line) { lines.push_back(std::move(line)); });
    return lines;
}

std::string TLanguageTable::Folded(const std::string& key) {
    std::string folded = key;
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return folded;
}
