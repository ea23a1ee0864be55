#include "GTPFraming.h"

#include <algorithm>
#include <string_view>

namespace {

bool StartsAnswer(char c) {
    return c == '=' || c == '?';
}

bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

// A diagnostic line as it is kept: trimmed and cut short. Only its start is looked at,
// however long it is.
std::string ShortLine(std::string_view line) {
    line = line.substr(0, 4 * TGTPFraming::MaxLastWordsLineBytes);
    while (!line.empty() && IsBlank(line.front()))
        line.remove_prefix(1);
    while (!line.empty() && IsBlank(line.back()))
        line.remove_suffix(1);
    return std::string(line.substr(0, TGTPFraming::MaxLastWordsLineBytes));
}

} // namespace

void TGTPFraming::Append(const std::string& chunk) {
    if (FOverflowed)
        return;
    for (std::size_t from = 0; from < chunk.size();) {
        const std::size_t carriageReturn = std::min(chunk.find('\r', from), chunk.size());
        FBuffer.append(chunk, from, carriageReturn - from);
        from = carriageReturn + 1;
    }
    Scan();
    Compact();
    if (!FHaveAnswer && FBuffer.size() - FBegin > FMaxAnswerBytes) {
        FOverflowed = true;
        FBuffer.clear();
        FBegin = FScan = 0;
        FInAnswer = false;
    }
}

// Moves FBegin over complete diagnostic lines and FScan over text searched in vain, until
// an answer is complete or the text runs out. Every byte is looked at a bounded number of
// times, however the text is split into chunks.
void TGTPFraming::Scan() {
    while (!FHaveAnswer && FScan < FBuffer.size()) {
        if (!FInAnswer) {
            if (FScan == FBegin && StartsAnswer(FBuffer[FBegin])) {
                FInAnswer = true;
                continue;
            }
            const auto end = FBuffer.find('\n', FScan);
            if (end == std::string::npos) {
                FScan = FBuffer.size();
                return;
            }
            NoteDiagnostic(FBegin, end);
            FBegin = FScan = end + 1;
            continue;
        }
        // "\n\n" may straddle the previous search's end.
        const auto from = std::max(FBegin, FScan == FBegin ? FScan : FScan - 1);
        const auto end = FBuffer.find("\n\n", from);
        if (end == std::string::npos) {
            FScan = FBuffer.size();
            return;
        }
        FHaveAnswer = true;
        FAnswerEnd = end;
    }
}

bool TGTPFraming::TakeAnswer(std::string& answer) {
    Scan();
    if (!FHaveAnswer)
        return false;
    answer.assign(FBuffer, FBegin, FAnswerEnd - FBegin);
    FBegin = FScan = FAnswerEnd + 2;
    FHaveAnswer = false;
    FInAnswer = false;
    Compact();
    return true;
}

void TGTPFraming::DropPending() {
    // Complete diagnostic lines are noted; answers are dropped whole.
    bool inAnswer = false;
    while (FBegin < FBuffer.size()) {
        const auto end = FBuffer.find('\n', FBegin);
        if (end == std::string::npos)
            break;
        if (inAnswer)
            inAnswer = end != FBegin;
        else if (StartsAnswer(FBuffer[FBegin]))
            inAnswer = true;
        else
            NoteDiagnostic(FBegin, end);
        FBegin = end + 1;
    }
    // A diagnostic line not ended yet goes on in the next chunk; the rest of a stray
    // answer goes.
    if (inAnswer || FBegin == FBuffer.size() || StartsAnswer(FBuffer[FBegin]))
        FBuffer.clear();
    else
        FBuffer.erase(0, FBegin);
    FBegin = 0;
    FScan = FBuffer.size();
    FInAnswer = FHaveAnswer = false;
}

std::string TGTPFraming::TakeRest() {
    std::string rest = FBuffer.substr(FBegin);
    FBuffer.clear();
    FBegin = FScan = 0;
    FInAnswer = FHaveAnswer = false;
    return rest;
}

void TGTPFraming::Clear() {
    FBuffer.clear();
    FBegin = FScan = 0;
    FInAnswer = FHaveAnswer = false;
    FOverflowed = false;
    FLastWordsCount = 0;
}

void TGTPFraming::Compact() {
    if (FBegin == FBuffer.size()) {
        FBuffer.clear();
        FBegin = FScan = 0;
    } else if (FBegin > FBuffer.size() / 2) {
        FBuffer.erase(0, FBegin);
        FScan -= FBegin;
        if (FHaveAnswer)
            FAnswerEnd -= FBegin;
        FBegin = 0;
    }
}

void TGTPFraming::NoteDiagnostic(std::size_t begin, std::size_t end) {
    std::string line = ShortLine(std::string_view(FBuffer).substr(begin, end - begin));
    if (line.empty())
        return;
    if (FLastWordsCount == MaxLastWordsLines) {
        std::rotate(FLastWords, FLastWords + 1, FLastWords + MaxLastWordsLines);
        --FLastWordsCount;
    }
    FLastWords[FLastWordsCount++] = std::move(line);
}

std::string TGTPFraming::LastWords() const {
    std::string words;
    for (std::size_t i = 0; i < FLastWordsCount; ++i) {
        if (!words.empty())
            words += " / ";
        words += FLastWords[i];
    }
    if (!FInAnswer && FBegin < FBuffer.size()) {
        const std::string line = ShortLine(std::string_view(FBuffer).substr(FBegin));
        if (!line.empty())
            words += (words.empty() ? "" : " / ") + line;
    }
    return words;
}
