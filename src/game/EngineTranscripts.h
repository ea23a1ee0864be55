#pragma once

#include "platform/Event.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <vector>

// What passed between the program and one engine, as a console window shows it.
enum class TTranscriptKind {
    Command,    // a command written to the engine
    Answer,     // the engine's answer to it
    Diagnostic, // a line the engine wrote on its diagnostic output
};

struct TTranscriptLine {
    TTranscriptKind Kind = TTranscriptKind::Command;
    std::string Text;
};

// The transcripts of the engines that run now, one per engine process: each engine
// player opens one when its engine starts and closes it when the engine goes. Lines
// per engine are bounded (the oldest go first). A person's own command is passed to
// the engine through the sender its player registered, which may refuse it.
//
// Shared (by pointer) between the game manager, the engine players it makes and the
// console window; main thread only.
class TEngineTranscripts {
public:
    static constexpr std::size_t MaxLines = 2000;
    // A person's own command is refused: a request of the game is in flight or waits.
    using TSender = std::function<bool(const std::string& /*Command*/)>;

    struct TEngineLog {
        int Id = 0;
        std::string Name; // the engine list's description, then the engine's own name
        std::deque<TTranscriptLine> Lines;
        TSender Send;
    };

    // Returns the id of the new transcript (never 0).
    int Open(const std::string& name, TSender send);
    void Rename(int id, const std::string& name);
    void Add(int id, TTranscriptKind kind, const std::string& text);
    // The engine is gone: its transcript goes with it.
    void Close(int id);

    const std::vector<TEngineLog>& Engines() const { return FEngines; }
    const TEngineLog* Find(int id) const;
    // False when the engine is not running or refused the command now.
    bool Send(int id, const std::string& command);

    // Something changed: a line added (Id, the line), or the list of engines (Id 0).
    Platform::TEvent<TEngineTranscripts*, int /*Id*/, const TTranscriptLine*> OnChange;

private:
    TEngineLog* Get(int id);

    std::vector<TEngineLog> FEngines;
    int FNextId = 1;
};
