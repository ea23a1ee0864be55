#pragma once

#include "settings/Config.h"

#include <functional>
#include <string>
#include <vector>

// What the engine list of the options dialog needs from the engine link, handed in by
// the program so that the windows link no engine code.
struct TEngineCandidate {
    bool Accepted = false;
    TGoEnginConfig Entry; // when accepted: ready for the list
    std::string Problem;  // when refused: what went wrong
    std::string Said;     // and what the program said
};

struct TEngineCatalog {
    // Starts the program (words[0]) with the other words as its arguments and asks it
    // who it is; the description may be empty (the engine's name is taken then).
    std::function<TEngineCandidate(const std::vector<std::string>& words,
                                   const std::string& description)>
        Check;
    // The GTP engines installed on this machine, as entries for the list.
    std::function<std::vector<TGoEnginConfig>()> FindInstalled;

    explicit operator bool() const { return Check && FindInstalled; }
};
