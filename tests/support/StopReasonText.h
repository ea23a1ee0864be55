/*
 * Turns a TStopReason into one line of text through a switch on its code. Cases that return give
 * the finished line, while those that break set only its beginning, to which the code after the
 * switch adds the command and last words.
 */
#pragma once

#include "game/StopReason.h"

#include <string>

// A stop reason as one line for test expectations and failure output. The program
// words reasons in its windows; tests below them read the code and details this way.
inline std::string Describe(const TStopReason& r) {
    const std::string engine = "engine " + r.Program + ": ";
    const std::string number = std::to_string(r.Number);
    std::string text;
    switch (r.Code) {
    case TStopCode::None:
        return {};
    // No command is added here, and the last words go into brackets, or are left out when empty.
    case TStopCode::EngineNotStarted:
        return engine + "the engine program could not be started" +
               (r.LastWords.empty() ? "" : " (" + r.LastWords + ")");
    case TStopCode::EngineExited:
        text = engine + "exit code " + number;
        break;
    case TStopCode::EngineSignalled:
        text = engine + "signal " + number;
        break;
    case TStopCode::EngineUnreadable:
        text = engine + "output unreadable, error " + number;
        break;
    case TStopCode::EngineRunaway:
        text = engine + "its answer grew past " + number + " KiB without ending";
        break;
    case TStopCode::PeerClosed:
        return "peer closed";
    case TStopCode::PeerSilent:
        return "peer silent";
    case TStopCode::PeerBadMessage:
        return "peer sent a bad message";
    case TStopCode::PeerRefusedOurMove:
        return "peer refused our move";
    case TStopCode::PeerIllegalMove:
        return "peer played an illegal move: " + r.Command;
    case TStopCode::EngineIllegalMove:
        return engine + "played an illegal move: " + r.Command;
    }
    // With program "fake", exit code 0 and command "genmove b", the line reads: engine fake: exit
    // code 0 while answering "genmove b".
    if (!r.Command.empty())
        text += " while answering \"" + r.Command + "\"";
    if (!r.LastWords.empty())
        text += "; its last words: \"" + r.LastWords + "\"";
    return text;
}
