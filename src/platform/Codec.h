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

} // namespace Platform
