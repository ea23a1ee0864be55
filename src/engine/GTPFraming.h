#pragma once

#include <string>

// Cuts the engine's output into GTP answers. An answer ends with a blank line. GTP ends
// lines with LF and engines on Linux write "\n\n", older ones "\r\n\r\n": carriage
// returns are dropped on arrival, so either form (or a mix) ends an answer, also when
// the chunks split it anywhere. Only one command is in flight at a time, so whatever
// follows the blank line in the same output belongs to no answer and is dropped.
class TGTPFraming {
public:
    void Append(const std::string& chunk);
    // Takes the first complete answer (without its blank line); false when none is
    // complete yet.
    bool TakeAnswer(std::string& answer);
    const std::string& Pending() const { return FBuffer; }
    void Clear() { FBuffer.clear(); }

private:
    std::string FBuffer;
};
