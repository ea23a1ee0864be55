#pragma once

#include <optional>
#include <string>
#include <vector>

// The text of an INI file, line by line, as Windows private-profile files are read:
// "[Section]" headers and "Key=Value" lines, section and key names compared without
// regard to case, blanks around names and values ignored. Lines that are neither
// (comments, garbage) are kept as they stand and otherwise ignored, so a rewrite
// changes only the line of the key written.
class TIniFile {
public:
    // Reads the file; a missing or unreadable file gives an empty text.
    static TIniFile Load(const std::string& fileName);
    // Writes the whole text through a temporary file beside it and renames it into
    // place, so a failed write never leaves a truncated file. Throws
    // std::runtime_error naming the file when the system refuses.
    void Save(const std::string& fileName) const;

    std::optional<std::string> Value(const std::string& section, const std::string& key) const;
    void SetValue(const std::string& section, const std::string& key, const std::string& value);

    std::string Text() const;
    static TIniFile FromText(const std::string& text);

private:
    std::vector<std::string> FLines;
};
