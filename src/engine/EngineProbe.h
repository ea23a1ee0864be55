#pragma once

#include "settings/Config.h"

#include <chrono>
#include <set>
#include <string>
#include <vector>

// What an engine said when it was started once and asked who it is.
struct TEngineProbeResult {
    bool IsGtp = false; // answered the handshake as a GTP engine in time
    std::string Name;
    std::string Version;
    int ProtocolVersion = 0;
    std::set<std::string> Commands; // its "list_commands"
    // For a refusal: what went wrong, for a person ("no answer within 5 seconds", "the
    // program ended with exit code 2", "the program could not be started: ...").
    std::string Problem;
    // The engine's own words when it was refused: its output that was no answer and its
    // last diagnostic lines, bounded.
    std::string Said;

    // It answers what a referee is asked (the program's GNU Go launcher does).
    bool CanReferee() const { return Commands.count("vantor-showboard") != 0; }
};

// Starts the program once with exactly its arguments (no shell), asks "protocol_version",
// "name", "version" and "list_commands", and ends it. Waits at most timeout, serving the
// main thread's events meanwhile; main thread only.
TEngineProbeResult ProbeEngine(const std::string& program,
                               const std::vector<std::string>& arguments,
                               std::chrono::milliseconds timeout = std::chrono::seconds(5));

// The engine list entry for a probed engine: its arguments as one line, the style by what
// it answers, the description given or else its name and version.
TGoEnginConfig EnginEntry(const std::string& program, const std::vector<std::string>& arguments,
                          const std::string& description, const TEngineProbeResult& probe);

// GTP engines installed on this machine, in their usual places, each as an entry ready for
// the list (not probed). GNU Go, from the folders given (the usual ones by default).
std::vector<TGoEnginConfig> FindInstalledEngines(const std::vector<std::string>& folders = {
                                                     "/usr/games", "/usr/bin", "/usr/local/games",
                                                     "/usr/local/bin"});
