/*
 * Collects text that arrives in arbitrary chunks. Append builds the open line in FLine across
 * calls and hands each finished line to Keep, which fills the short list FLast. LastWords joins
 * that list with the open line and changes neither.
 */
#include "GTPDiagnostics.h"

#include <algorithm>

namespace {

std::string Trimmed(const std::string& line) {
    std::size_t begin = 0, end = line.size();
    // The cast keeps bytes above 127, as in UTF-8 text, from comparing as negative and being
    // trimmed as blanks.
    while (begin < end && static_cast<unsigned char>(line[begin]) <= ' ')
        ++begin;
    while (end > begin && static_cast<unsigned char>(line[end - 1]) <= ' ')
        --end;
    return line.substr(begin, std::min(end - begin, TGTPDiagnostics::MaxLastWordsLineBytes));
}

} // namespace

std::vector<std::string> TGTPDiagnostics::Append(const std::string& chunk) {
    std::vector<std::string> lines;
    for (const char c : chunk) {
        if (c == '\n') {
            Keep(FLine);
            lines.push_back(std::move(FLine));
            FLine.clear();
            FLineCut = false;
        } else if (c == '\r') {
            continue;
        } else if (FLine.size() < MaxLineBytes) {
            FLine += c;
        } else {
            FLineCut = true;
        }
    }
    return lines;
}

void TGTPDiagnostics::Keep(const std::string& line) {
    std::string kept = Trimmed(line);
    // Blank lines would push useful ones out of the few kept.
    if (kept.empty())
        return;
    FLast.push_back(std::move(kept));
    if (FLast.size() > MaxLastWordsLines)
        FLast.erase(FLast.begin());
}

std::string TGTPDiagnostics::LastWords() const {
    std::vector<std::string> words = FLast;
    const std::string open = Trimmed(FLine);
    if (!open.empty()) {
        // With a, b, c kept and d open, the result is "b / c / d".
        words.push_back(open);
        if (words.size() > MaxLastWordsLines)
            words.erase(words.begin());
    }
    std::string text;
    for (const std::string& w : words)
        text += (text.empty() ? "" : " / ") + w;
    return text;
}
