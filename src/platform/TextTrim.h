#pragma once

#include <string_view>

namespace Platform {

// The text without the blanks and control characters (bytes up to ' ') at either end.
// The result views the same characters as text.
std::string_view TrimBlanks(std::string_view text);
// The text without any of the characters of chars at either end.
std::string_view TrimChars(std::string_view text, std::string_view chars);

} // namespace Platform
