#pragma once

#include "CedictConverter.h"

#include <fstream>
#include <string>

// A small word list as the window and the console companion read it: English and
// GBK-encoded Chinese headwords, an explanation with an escaped brace.
inline std::string FixtureWordList() {
    const auto record = [](const std::string& headword, const std::string& explanation) {
        return Cedict::Record(headword, *Cedict::ToGbkStrict(explanation));
    };
    std::string file;
    file += record("zebra", "斑马");
    file += record("Apple", "苹果\n(fruit)");
    file += record("apply", "申请 {form}");
    file += record("ab", "abbr.");
    file += record("\x81\x41", "first of two");    // 丄
    file += record("\x81\x61", "second of two");   // 乤
    file += record("\xD6\xD0\xCE\xC4", "Chinese"); // 中文
    return file;
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}
