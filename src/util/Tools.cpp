#include "Tools.h"

#include "platform/FileVersion.h"

#include <sys/utsname.h>

#include <cstdio>

bool GetFileVersion(const std::string& fileName, int& major, int& minor, int& release, int& build) {
    Platform::TFileVersion version;
    if (!Platform::ReadFileVersion(fileName, version))
        return false;
    major = static_cast<int>(version.Major);
    minor = static_cast<int>(version.Minor);
    release = static_cast<int>(version.Release);
    build = static_cast<int>(version.Build);
    return true;
}

std::string GetFileVersionText(const std::string& fileName, bool longForm) {
    int major, minor, release, build;
    if (!GetFileVersion(fileName, major, minor, release, build))
        return {};
    std::string text = std::to_string(major) + "." + std::to_string(minor);
    if (longForm)
        return text + " Release " + std::to_string(release) + " Build " + std::to_string(build);
    return text + "." + std::to_string(release) + "." + std::to_string(build);
}

std::string GetOSVersionText() {
    utsname info{};
    if (uname(&info) != 0)
        return "Linux";
    // The release text may carry a suffix ("6.1.0-18-amd64"): keep major.minor.patch.
    unsigned major = 0, minor = 0, patch = 0;
    std::sscanf(info.release, "%u.%u.%u", &major, &minor, &patch);
    return std::string(info.sysname) + " " + std::to_string(major) + "." + std::to_string(minor) +
           "." + std::to_string(patch) + " " + info.version;
}

bool IsPublicIP(const std::string& address) {
    if (address.size() < 7 || address == "127.0.0.1")
        return false;
    for (const char* prefix : {"192.168.", "10.1.", "10.0.", "172."})
        if (address.starts_with(prefix))
            return false;
    return true;
}

int PosFrom(const std::string& piece, const std::string& text, int start) {
    if (start <= 0)
        start = 1;
    if (piece.empty() || static_cast<std::size_t>(start) > text.size())
        return 0;
    const auto found = text.find(piece, static_cast<std::size_t>(start - 1));
    return found == std::string::npos ? 0 : static_cast<int>(found) + 1;
}

int LastPos(const std::string& piece, const std::string& text) {
    int last = -1;
    for (int p = PosFrom(piece, text, 1); p > 0; p = PosFrom(piece, text, p + 1))
        last = p;
    return last;
}

void SplitFirst(std::string& text, const std::string& separator, std::string& head) {
    const auto found = separator.empty() ? std::string::npos : text.find(separator);
    if (found == std::string::npos) {
        head = text;
        text.clear();
        return;
    }
    head = text.substr(0, found);
    text.erase(0, found + separator.size());
}

// Both delimiters are searched from the start of the text. Only an opening character
// before the closing one counts: inner gets what lies between; with dropHead the text
// keeps only what follows the closing character, otherwise the bracketed piece is cut
// out and the rest joined. In every other case inner is empty and text unchanged.
void ExtractBetween(std::string& text, char opening, char closing, bool dropHead,
                    std::string& inner) {
    const auto open = text.find(opening);
    const auto close = text.find(closing);
    if (open == std::string::npos || close == std::string::npos || open >= close) {
        inner.clear();
        return;
    }
    inner = text.substr(open + 1, close - open - 1);
    if (dropHead)
        text = text.substr(close + 1);
    else
        text = text.substr(0, open) + text.substr(close + 1);
}
