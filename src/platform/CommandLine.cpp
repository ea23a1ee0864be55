/*
 * Splits a command line into words by shell-like quoting and joins words back. Nothing is
 * expanded: $, * and | stay ordinary characters both ways, so a joined line suits SplitCommandLine
 * rather than a shell. Splitting it returns the same words unless one holds a NUL.
 */
#include "CommandLine.h"

namespace Platform {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool IsPlain(const std::string& word) {
    if (word.empty())
        return false;
    for (const char c : word)
        if (IsBlank(c) || c == '\'' || c == '"' || c == '\\')
            return false;
    return true;
}

} // namespace

std::optional<std::vector<std::string>> SplitCommandLine(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\0')
            return std::nullopt;
        if (IsBlank(c)) {
            if (inWord)
                words.push_back(std::move(word));
            // A moved-from string has unspecified content, so it is emptied before the next word.
            word.clear();
            inWord = false;
            continue;
        }
        // Set before quotes are read, so '' still yields an empty word.
        inWord = true;
        if (c == '\\') {
            if (++i == text.size())
                return std::nullopt;
            word += text[i];
        } else if (c == '\'') {
            const std::size_t end = text.find('\'', i + 1);
            if (end == std::string::npos)
                return std::nullopt;
            word.append(text, i + 1, end - i - 1);
            i = end;
        } else if (c == '"') {
            for (++i;; ++i) {
                if (i >= text.size())
                    return std::nullopt;
                if (text[i] == '"')
                    break;
                // Within double quotes a backslash escapes only " and itself: "a\n" keeps both
                // characters.
                if (text[i] == '\\' && i + 1 < text.size() &&
                    (text[i + 1] == '"' || text[i + 1] == '\\'))
                    ++i;
                word += text[i];
            }
        } else {
            word += c;
        }
    }
    if (inWord)
        words.push_back(std::move(word));
    // The check in the loop sees only characters outside quotes and escapes; this one finds a NUL
    // copied from within them.
    for (const std::string& w : words)
        if (w.find('\0') != std::string::npos)
            return std::nullopt;
    return words;
}

std::string JoinCommandLine(const std::vector<std::string>& words) {
    std::string line;
    for (const std::string& word : words) {
        if (!line.empty())
            line += ' ';
        if (IsPlain(word)) {
            line += word;
            continue;
        }
        line += '\'';
        for (const char c : word) {
            // Single quotes allow no escape inside, so it's becomes 'it'\''s'.
            if (c == '\'')
                line += "'\\''";
            else
                line += c;
        }
        line += '\'';
    }
    return line;
}

} // namespace Platform
