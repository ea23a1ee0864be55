#pragma once

#include "util/SimpleEncode.h"

#include <string>
#include <unordered_map>
#include <vector>

// One language table: lines of Key=Value. The key is everything before the first "=",
// the value everything after it, still in the simple escape ("##" for "#", "#0D#0A" for a
// line break) and in the table's own code page. Keys match without regard to (ASCII) case
// and the first line of a key counts; a line without "=" has no key.
class TLanguageTable {
public:
    void Clear();
    // Splits at CR LF, LF or a lone CR; replaces what was held.
    void LoadText(const std::string& text);

    const std::vector<std::string>& Lines() const { return FLines; }
    bool Contains(const std::string& key) const;
    // The escaped value, empty when the key is missing.
    std::string RawValue(const std::string& key) const;
    // The value with the escape undone: bytes in the table's code page.
    std::string Value(const std::string& key) const;

    // The lines of a multi-line value: split at line breaks, a final break adding no empty
    // line (so "a#0D#0Ab#0D#0A" gives "a", "b" and an empty value gives none).
    static std::vector<std::string> SplitLines(const std::string& text);

private:
    static std::string Folded(const std::string& key);

    std::vector<std::string> FLines;
    // Folded key -> index of its first line.
    std::unordered_map<std::string, std::size_t> FIndex;
    TSimpleEncode FDecoder;
};
