#pragma once

#include <string>

// Why a player can take no further part in a game: a code and the details that go with
// it. The windows word it in the interface language; the layers below never do.
enum class TStopCode {
    None,               // no reason known
    EngineNotStarted,   // Program; LastWords: what its launcher said
    EngineExited,       // Program, Number: exit code
    EngineSignalled,    // Program, Number: signal
    EngineUnreadable,   // Program, Number: errno; its output could not be read
    EngineRunaway,      // Program, Number: the answer's limit in KiB
    PeerClosed,         // the peer closed the connection, or the network broke
    PeerSilent,         // the peer said nothing for two minutes
    PeerBadMessage,     // the peer sent what cannot be read
    PeerRefusedOurMove, // the peer's referee found our last move illegal
    PeerIllegalMove,    // Command: the peer's move that our referee refused
    EngineIllegalMove,  // Program: the engine's name; Command: its move the referee refused
};

struct TStopReason {
    TStopCode Code = TStopCode::None;
    std::string Program = {};   // the engine's program
    int Number = 0;             // by Code
    std::string Command = {};   // the command the engine was answering, if any
    std::string LastWords = {}; // what the engine said about itself last, if anything

    bool Empty() const { return Code == TStopCode::None; }
    bool operator==(const TStopReason&) const = default;
};
