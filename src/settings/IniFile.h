#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

// The text of an INI file, line by line, as Windows private-profile files are read:
// "[Section]" headers and "Key=Value" lines, section and key names compared without
// regard to case, blanks around names and values ignored. Lines that are neither
// (comments, garbage) are kept as they stand and otherwise ignored, so a rewrite
// changes only the line of the key written. A UTF-8 byte-order mark at the start, as
// some editors write it, is skipped.
class TIniFile {
public:
    // Reads the file; a missing or unreadable file gives an empty text.
    static TIniFile Load(const std::string& fileName);
    // Writes the whole text through a temporary file of its own beside it and renames
    // it into place, so a failed write never leaves a truncated file and two writers
    // never share a temporary file. A file that exists keeps its permissions. Throws
    // std::runtime_error naming the file when the system refuses.
    void Save(const std::string& fileName) const;
    // Load, change and Save as one step under an advisory lock (flock) on the file's
    // folder, so that programs writing the same file at the same time lose no keys.
    static void Update(const std::string& fileName, const std::function<void(TIniFile&)>& change);

    std::optional<std::string> Value(const std::string& section, const std::string& key) const;
    void SetValue(const std::string& section, const std::string& key, const std::string& value);

    std::string Text() const;
    static TIniFile FromText(const std::string& text);

private:
    std::vector<std::string> FLines;
};
