#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Platform {

// A command line cut into its words the way a person types it in a terminal, but never
// given to a shell: blanks separate words; '...' keeps everything inside as it is;
// "..." keeps blanks and takes \" and \\ as the characters; a backslash outside quotes
// takes the next character as it is. Nothing else is special ($, ;, |, * are plain
// characters). No value when a quote is left open or the text holds a NUL.
std::optional<std::vector<std::string>> SplitCommandLine(const std::string& text);

// The words as one line that SplitCommandLine cuts back into the same words: plain words
// as they are, others in single quotes.
std::string JoinCommandLine(const std::vector<std::string>& words);

} // namespace Platform
