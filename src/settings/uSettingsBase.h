#pragma once

#include <string>
#include <utility>
#include <vector>

// Typed keys of one section ("Public") of an INI file. Keys ignore case. Every read
// sees the file as it is now and every write reaches the file at once, so settings
// objects created at different times, or alive together, share the file as their
// state. A missing file, section or key reads as the default.
class TSettings {
public:
    // Without a file name the program's own settings file is used (the program file's
    // path with ".ini" added, or the same name in the user's configuration folder when
    // the program's folder cannot be written; see SettingsLocation.h).
    explicit TSettings(const std::string& fileName = {});
    virtual ~TSettings() = default;

    const std::string& FileName() const { return FFileName; }
    const std::string& Section() const { return FSection; }

    bool ReadBool(const std::string& key) const;
    int ReadInteger(const std::string& key) const;
    std::string ReadString(const std::string& key) const;

    // A write the system refuses (read-only file or folder) throws std::runtime_error
    // naming the file.
    void WriteBool(const std::string& key, bool value);
    void WriteInteger(const std::string& key, int value);
    void WriteString(const std::string& key, const std::string& value);
    // Several keys in one rewrite of the file, in the order given.
    void WriteStrings(const std::vector<std::pair<std::string, std::string>>& values);

    static std::string DefaultFileName();
    // Points every settings object made without a file name at another file (tests);
    // an empty name restores the program's own file.
    static void SetDefaultFileName(const std::string& fileName);

private:
    std::string FFileName;
    std::string FSection = "Public";
};
