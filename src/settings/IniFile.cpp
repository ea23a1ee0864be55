#include "IniFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <strings.h>

namespace {

std::string Trim(const std::string& text) {
    const auto begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos)
        return {};
    return text.substr(begin, text.find_last_not_of(" \t\r") - begin + 1);
}

bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

// The section a header line opens, or nothing for another line.
std::optional<std::string> HeaderName(const std::string& line) {
    const std::string t = Trim(line);
    if (t.size() < 2 || t.front() != '[')
        return std::nullopt;
    const auto close = t.find(']');
    if (close == std::string::npos)
        return std::nullopt;
    return Trim(t.substr(1, close - 1));
}

// Splits "Key=Value"; false for a line without "=" or with an empty key.
bool SplitEntry(const std::string& line, std::string& key, std::string& value) {
    const auto eq = line.find('=');
    if (eq == std::string::npos)
        return false;
    key = Trim(line.substr(0, eq));
    if (key.empty() || key[0] == ';' || key[0] == '[')
        return false;
    value = Trim(line.substr(eq + 1));
    return true;
}

[[noreturn]] void FailWrite(const std::string& fileName, int error) {
    throw std::runtime_error("Cannot write the settings file " + fileName + ": " +
                             std::strerror(error));
}

} // namespace

TIniFile TIniFile::FromText(const std::string& text) {
    TIniFile ini;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        ini.FLines.push_back(line);
    }
    return ini;
}

TIniFile TIniFile::Load(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        return {};
    std::stringstream s;
    s << in.rdbuf();
    return FromText(s.str());
}

std::string TIniFile::Text() const {
    std::string text;
    for (const std::string& line : FLines)
        text += line + "\n";
    return text;
}

std::optional<std::string> TIniFile::Value(const std::string& section,
                                           const std::string& key) const {
    bool inSection = false;
    std::string k, v;
    for (const std::string& line : FLines) {
        if (auto header = HeaderName(line)) {
            inSection = SameName(*header, section);
        } else if (inSection && SplitEntry(line, k, v) && SameName(k, key)) {
            return v;
        }
    }
    return std::nullopt;
}

void TIniFile::SetValue(const std::string& section, const std::string& key,
                        const std::string& value) {
    const std::string entry = key + "=" + value;
    bool inSection = false;
    std::optional<size_t> sectionEnd; // the line after the last entry of the section
    std::string k, v;
    for (size_t i = 0; i < FLines.size(); ++i) {
        if (auto header = HeaderName(FLines[i])) {
            inSection = SameName(*header, section);
            if (inSection)
                sectionEnd = i + 1;
        } else if (inSection) {
            if (SplitEntry(FLines[i], k, v) && SameName(k, key)) {
                FLines[i] = k + "=" + value; // keeps the key's spelling in the file
                return;
            }
            if (!Trim(FLines[i]).empty())
                sectionEnd = i + 1;
        }
    }
    if (sectionEnd) {
        FLines.insert(FLines.begin() + static_cast<std::ptrdiff_t>(*sectionEnd), entry);
        return;
    }
    if (!FLines.empty() && !Trim(FLines.back()).empty())
        FLines.push_back("");
    FLines.push_back("[" + section + "]");
    FLines.push_back(entry);
}

void TIniFile::Save(const std::string& fileName) const {
    if (access(fileName.c_str(), F_OK) == 0 && access(fileName.c_str(), W_OK) != 0)
        FailWrite(fileName, errno);
    const std::string text = Text();
    const std::string temp = fileName + ".tmp";
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file)
        FailWrite(fileName, errno);
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    const int writeError = errno;
    if (std::fclose(file) != 0 || !written) {
        const int error = written ? errno : writeError;
        std::remove(temp.c_str());
        FailWrite(fileName, error);
    }
    if (std::rename(temp.c_str(), fileName.c_str()) != 0) {
        const int error = errno;
        std::remove(temp.c_str());
        FailWrite(fileName, error);
    }
}
