/*
 * Keeps one log per open engine, looked up by id, and raises OnChange once the stored state is
 * updated. An id that is not open changes nothing and raises no event; Send returns false for it.
 */
#include "EngineTranscripts.h"

#include <algorithm>

int TEngineTranscripts::Open(const std::string& name, TSender send) {
    // Ids count up from 1 and are not reused, so a late call for a closed engine cannot reach a
    // newer one's log, and 0 stays free to mean the list in OnChange.
    const int id = FNextId++;
    FEngines.push_back({id, name, {}, std::move(send)});
    OnChange(this, 0, nullptr);
    return id;
}

TEngineTranscripts::TEngineLog* TEngineTranscripts::Get(int id) {
    const auto found =
        std::find_if(FEngines.begin(), FEngines.end(), [id](const auto& e) { return e.Id == id; });
    // Points into the vector: a later Open or Close can leave it dangling, so don't keep it across
    // a handler call.
    return found == FEngines.end() ? nullptr : &*found;
}

const TEngineTranscripts::TEngineLog* TEngineTranscripts::Find(int id) const {
    return const_cast<TEngineTranscripts*>(this)->Get(id);
}

void TEngineTranscripts::Rename(int id, const std::string& name) {
    if (TEngineLog* log = Get(id); log && log->Name != name) {
        log->Name = name;
        OnChange(this, 0, nullptr);
    }
}

void TEngineTranscripts::Add(int id, TTranscriptKind kind, const std::string& text) {
    TEngineLog* log = Get(id);
    if (!log)
        return;
    log->Lines.push_back({kind, text});
    while (log->Lines.size() > MaxLines)
        log->Lines.pop_front();
    const TTranscriptLine line = log->Lines.back(); // the handler may close the log
    OnChange(this, id, &line);
}

void TEngineTranscripts::Close(int id) {
    const auto found =
        std::find_if(FEngines.begin(), FEngines.end(), [id](const auto& e) { return e.Id == id; });
    if (found == FEngines.end())
        return;
    FEngines.erase(found);
    OnChange(this, 0, nullptr);
}

bool TEngineTranscripts::Send(int id, const std::string& command) {
    TEngineLog* log = Get(id);
    if (!log || !log->Send)
        return false;
    const TSender send = log->Send; // the engine may go while it is told
    return send(command);
}
