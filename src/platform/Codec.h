#pragma once

#include <string>

namespace Platform {

// Conversions between UTF-8 (the interface and the INI file) and the code pages that
// travel or are stored: GBK (peers, language tables, the dictionary) and Big5 (the
// Traditional Chinese table). A character the target cannot hold becomes "?"; a byte
// sequence that is not valid in the source becomes "?" as well.
std::string Utf8ToGbk(const std::string& text);
std::string GbkToUtf8(const std::string& text);
std::string Utf8ToBig5(const std::string& text);
std::string Big5ToUtf8(const std::string& text);

// Decodes text in a character set named as files name it ("UTF-8", "GB2312", "GBK",
// "GB18030", "Big5", "Shift_JIS", "EUC-KR", "ISO-8859-1", "UTF-16LE", ... in any case)
// to UTF-8; bytes that are not valid in it become "?". False, and utf8 untouched, for a
// character set that is not known.
bool DecodeToUtf8(const std::string& text, const std::string& charset, std::string& utf8);
// True when text is well-formed UTF-8 (no overlong forms, surrogates or stray bytes).
bool IsValidUtf8(const std::string& text);

} // namespace Platform
