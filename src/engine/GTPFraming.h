#pragma once

#include <cstddef>
#include <string>

// Cuts the engine's output into GTP answers.
//
// An answer begins with a line that starts with "=" or "?" and ends with a blank line.
// Lines before that are the engine's diagnostics (many engines write warnings on
// standard error, which shares the pipe): they are not part of the answer, and the last
// of them are kept as the engine's last words for the message shown when it stops.
// GTP ends lines with LF and engines on Linux write "\n\n", older ones "\r\n\r\n":
// carriage returns are dropped on arrival, so either form (or a mix) ends an answer,
// also when the chunks split it anywhere.
//
// The search for the blank line goes on from where the last one stopped, so output that
// arrives in many chunks costs time in proportion to its length. Output that grows past
// MaxAnswerBytes (unless told otherwise) without ending (far beyond any GTP answer) is not
// collected any further: Overflowed() tells the owner to give up on the engine.
class TGTPFraming {
public:
    static constexpr std::size_t MaxAnswerBytes = 1 << 20;
    // How much of the engine's diagnostics is kept.
    static constexpr std::size_t MaxLastWordsLines = 3;
    static constexpr std::size_t MaxLastWordsLineBytes = 200;

    // A smaller bound serves tests and fuzzing.
    explicit TGTPFraming(std::size_t maxAnswerBytes = MaxAnswerBytes)
        : FMaxAnswerBytes(maxAnswerBytes) {}

    void Append(const std::string& chunk);
    // Takes the first complete answer (without its blank line) and keeps what follows
    // it; false when none is complete yet.
    bool TakeAnswer(std::string& answer);
    // Drops what follows the answer taken last: with one command in flight it answers
    // nothing. Diagnostic lines in it still count as last words.
    void DropPending();
    // Hands over what has not been taken yet (carriage returns already dropped).
    std::string TakeRest();

    // The text not taken yet (carriage returns already dropped).
    std::string Pending() const { return FBuffer.substr(FBegin); }
    std::size_t PendingSize() const { return FBuffer.size() - FBegin; }
    bool Overflowed() const { return FOverflowed; }
    // The engine's last diagnostic lines, oldest first, joined by " / ", with a line it
    // has not ended yet (outside an answer); empty when it wrote none.
    std::string LastWords() const;
    void Clear();

private:
    void Scan();
    void NoteDiagnostic(std::size_t begin, std::size_t end);
    void Compact();

    std::size_t FMaxAnswerBytes;
    std::string FBuffer;
    std::size_t FBegin = 0;   // first byte not taken yet: a line start
    std::size_t FScan = 0;    // where the search goes on
    bool FInAnswer = false;   // FBegin starts an answer
    bool FHaveAnswer = false; // FBuffer[FBegin, FAnswerEnd) is a complete answer
    std::size_t FAnswerEnd = 0;
    bool FOverflowed = false;
    std::string FLastWords[MaxLastWordsLines];
    std::size_t FLastWordsCount = 0;
};
