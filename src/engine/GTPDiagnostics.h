#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Cuts an engine's diagnostic output (its standard error, read apart from its answers)
// into lines, and keeps the last of them for the message shown when the engine stops.
// A line is bounded: the rest of a very long line is dropped, so that an engine that
// writes without end costs no memory.
class TGTPDiagnostics {
public:
    static constexpr std::size_t MaxLastWordsLines = 3;
    static constexpr std::size_t MaxLastWordsLineBytes = 200;
    static constexpr std::size_t MaxLineBytes = 4096;

    // Adds a chunk; returns the lines it completed, without their line ends.
    std::vector<std::string> Append(const std::string& chunk);
    // The last lines, oldest first, trimmed and cut short, joined by " / ", with a line
    // not ended yet; empty when none was written.
    std::string LastWords() const;

private:
    void Keep(const std::string& line);

    std::string FLine; // the line not ended yet
    bool FLineCut = false;
    std::vector<std::string> FLast;
};
