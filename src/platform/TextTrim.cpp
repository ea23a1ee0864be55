/*
 * Trims both ends of a view by narrowing it, so results last only as long as the caller's
 * characters.
 */
#include "TextTrim.h"

namespace Platform {

std::string_view TrimBlanks(std::string_view text) {
    // Where char is signed, UTF-8 bytes from 0x80 up would otherwise be negative and count as
    // blanks.
    const auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string_view TrimChars(std::string_view text, std::string_view chars) {
    const auto begin = text.find_first_not_of(chars);
    if (begin == std::string_view::npos)
        return {};
    // For "--a-b--" and "-", begin is 2 and the last kept index 4, so 3 characters remain: "a-b".
    return text.substr(begin, text.find_last_not_of(chars) - begin + 1);
}

} // namespace Platform
