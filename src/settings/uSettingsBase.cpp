/*
 * Reads and writes typed values as text in one section of an INI file. The integer and boolean
 * methods are built on the string ones, so parsing and line cleaning each happen in one place. An
 * object holds just its file name and section, not the values: a read loads the file again and a
 * write goes through TIniFile::Update. The default file name comes from an override if one is set,
 * otherwise from a choice made once per process.
 */
#include "uSettingsBase.h"

#include "IniFile.h"
#include "SettingsLocation.h"

#include <cstdint>

namespace {

// Values are single lines; a line break would split the entry in the file.
std::string OneLine(std::string value) {
    // Each break becomes one blank, so "a\r\nb" turns into "a", two blanks and "b".
    for (char& c : value)
        if (c == '\r' || c == '\n')
            c = ' ';
    return value;
}

// Decimal with an optional sign, or hexadecimal written "$1F" or "0x1F"; blanks around
// are ignored. Anything else is not a number.
bool ParseInteger(const std::string& raw, int& value) {
    const auto begin = raw.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return false;
    const std::string text = raw.substr(begin, raw.find_last_not_of(" \t") - begin + 1);
    std::size_t i = 0;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-')
        negative = text[i++] == '-';
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' &&
               (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // A sign or prefix with no digit after it, such as "-", "$" or "0x", is not a number.
    if (i == text.size())
        return false;
    long long result = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        result = result * base + digit;
        // Checking after each digit keeps result small enough that the next multiplication cannot
        // overflow.
        if (result > 0xFFFFFFFFLL)
            return false;
    }
    if (negative)
        result = -result;
    // Decimal must fit a signed 32-bit int, while hexadecimal may use all 32 bits: "4294967295" is
    // refused, but "$FFFFFFFF" passes and becomes -1 below.
    if (base == 10 && (result > INT32_MAX || result < INT32_MIN))
        return false;
    value = static_cast<int>(static_cast<std::int32_t>(static_cast<std::uint32_t>(result)));
    return true;
}

} // namespace

// The default is resolved here and kept, so a later SetDefaultFileName does not move an object
// that already exists.
TSettings::TSettings(const std::string& fileName)
    : FFileName(fileName.empty() ? DefaultFileName() : fileName) {}

namespace {
// Returned by reference, as SetDefaultFileName assigns through it.
std::string& DefaultFileOverride() {
    static std::string fileName;
    return fileName;
}
} // namespace

std::string TSettings::DefaultFileName() {
    if (!DefaultFileOverride().empty())
        return DefaultFileOverride();
    // Chosen once: the choice may copy the installed defaults into the user's folder.
    static const std::string programFile = SettingsLocation::ProgramSettingsFile();
    return programFile;
}

void TSettings::SetDefaultFileName(const std::string& fileName) {
    DefaultFileOverride() = fileName;
}

std::string TSettings::ReadString(const std::string& key) const {
    return TIniFile::Load(FFileName).Value(FSection, key).value_or("");
}

// Text that is not a number reads as 0, the same as a missing key.
int TSettings::ReadInteger(const std::string& key) const {
    int value = 0;
    return ParseInteger(ReadString(key), value) ? value : 0;
}

// Goes by the number, so "-1" is true while the word "true" is not a number and reads as false.
bool TSettings::ReadBool(const std::string& key) const {
    return ReadInteger(key) != 0;
}

void TSettings::WriteString(const std::string& key, const std::string& value) {
    TIniFile::Update(FFileName,
                     [&](TIniFile& ini) { ini.SetValue(FSection, key, OneLine(value)); });
}

// Sets all the values inside one Update, where a WriteString for each would run one Update per
// key.
void TSettings::WriteStrings(const std::vector<std::pair<std::string, std::string>>& values) {
    TIniFile::Update(FFileName, [&](TIniFile& ini) {
        for (const auto& [key, value] : values)
            ini.SetValue(FSection, key, OneLine(value));
    });
}

void TSettings::WriteInteger(const std::string& key, int value) {
    WriteString(key, std::to_string(value));
}

void TSettings::WriteBool(const std::string& key, bool value) {
    WriteString(key, value ? "1" : "0");
}
