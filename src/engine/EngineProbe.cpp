/*
 * Starts a candidate Go engine, waits for its GTP handshake and turns what came back into a
 * verdict, a message and, on request, a configuration entry. ProbeEngine's result feeds
 * EnginEntry, which reads the referee ability, name and version from it, so the probe has to run
 * first. FindInstalledEngines is separate: it looks only at the file system and starts nothing, so
 * its entries have not been shown to speak GTP.
 */
#include "EngineProbe.h"

#include "GTPProtocol.h"
#include "platform/CommandLine.h"
#include "platform/MainThread.h"

#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace {

// stat follows symbolic links, so a link to a program counts; the regular-file test rejects
// directories, which usually carry execute permission too.
bool IsProgram(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

// A text for a message: bounded, one line per line, no control characters.
std::string Bounded(const std::string& text) {
    constexpr std::size_t Max = 400;
    std::string out;
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8 text
    // would turn into spaces.
    for (const char c : text.substr(0, Max))
        out += (static_cast<unsigned char>(c) < ' ' && c != '\n') ? ' ' : c;
    if (text.size() > Max)
        out += "...";
    return out;
}

} // namespace

TEngineProbeResult ProbeEngine(const std::string& program,
                               const std::vector<std::string>& arguments,
                               std::chrono::milliseconds timeout) {
    TEngineProbeResult result;
    auto client = std::make_unique<TGTPProtocol>(program, arguments);
    client->AskCommands();
    bool stopped = false;
    TStopReason reason;
    client->OnEngineStopped = [&](TGTPProtocol*, const TStopReason& r) {
        stopped = true;
        reason = r;
    };
    client->Start();
    // The handshake is answered when nothing is in flight or waiting any more.
    const bool answered = Platform::TMainThread::ProcessUntil(
        [&] { return stopped || (!client->Busy() && client->IsIdle()); }, timeout);
    result.Name = client->Name();
    result.Version = client->Version();
    result.ProtocolVersion = client->ProtocolVersion();
    result.Said = Bounded(client->Said());
    if (stopped) {
        switch (reason.Code) {
        case TStopCode::EngineNotStarted:
            result.Problem = "the program could not be started";
            break;
        case TStopCode::EngineSignalled:
            result.Problem = "the program was ended by signal " + std::to_string(reason.Number);
            break;
        case TStopCode::EngineRunaway:
            result.Problem = "the program wrote without end";
            break;
        default:
            result.Problem = "the program ended with exit code " + std::to_string(reason.Number);
            break;
        }
        if (result.Said.empty())
            result.Said = Bounded(reason.LastWords);
    } else if (!answered) {
        // The cast drops fractions: a timeout of 1500 ms is reported as 1 seconds.
        result.Problem =
            "no answer as a GTP engine within " +
            std::to_string(std::chrono::duration_cast<std::chrono::seconds>(timeout).count()) +
            " seconds";
    } else if (client->ProtocolVersion() == 0 && client->Name().empty()) {
        result.Problem = "it does not answer as a GTP engine";
    } else {
        result.IsGtp = true;
        // An engine whose command list is unknown passes unchecked. With several commands missing,
        // the last in this order is named: lacking play and boardsize reports boardsize.
        for (const char* needed : {"genmove", "play", "boardsize", "clear_board"})
            if (client->CommandsKnown() && !client->Lists(needed))
                result.Problem = std::string("it does not know \"") + needed + "\"";
        result.IsGtp = result.Problem.empty();
        result.Commands = client->Commands();
    }
    // Ended here, while stopped and reason still exist: the callback refers to both, and they are
    // declared after client, so at scope exit they would go first.
    client.reset(); // "quit", then the engine is ended
    return result;
}

TGoEnginConfig EnginEntry(const std::string& program, const std::vector<std::string>& arguments,
                          const std::string& description, const TEngineProbeResult& probe) {
    TGoEnginConfig entry;
    entry.EnginFile = program;
    entry.Arguments = Platform::JoinCommandLine(arguments);
    entry.Style = probe.CanReferee() ? TEnginStyle::GtpReferee : TEnginStyle::Gtp;
    entry.Description = description;
    if (entry.Description.empty())
        entry.Description = probe.Version.empty() ? probe.Name : probe.Name + " " + probe.Version;
    if (entry.Description.empty())
        entry.Description = program;
    return entry;
}

std::vector<TGoEnginConfig> FindInstalledEngines(const std::vector<std::string>& folders) {
    std::vector<TGoEnginConfig> found;
    for (const std::string& folder : folders) {
        const std::string path = folder + "/gnugo";
        if (!IsProgram(path))
            continue;
        // One entry per program, however many folders lead to it.
        char resolved[PATH_MAX];
        // If /bin links to /usr/bin, both folders' gnugo resolve to one file and the second is
        // skipped. The entry keeps the first folder's unresolved path.
        const std::string real = realpath(path.c_str(), resolved) ? resolved : path;
        bool known = false;
        for (const TGoEnginConfig& f : found) {
            char other[PATH_MAX];
            if ((realpath(f.EnginFile.c_str(), other) ? std::string(other) : f.EnginFile) == real)
                known = true;
        }
        if (known)
            continue;
        TGoEnginConfig entry;
        entry.EnginFile = path;
        entry.Arguments = "--mode gtp";
        entry.Style = TEnginStyle::Gtp;
        entry.Description = "GNU Go";
        found.push_back(entry);
    }
    return found;
}
