#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>

// What the server refuses, one line per kind on standard error: the first refusal of a
// kind is written at once, later ones are counted and written at most once a minute,
// so that a flood of bad requests cannot fill the journal. Safe from several threads.
class TRefusalLog {
public:
    using TClock = std::chrono::steady_clock;
    using TWriter = std::function<void(const std::string& line)>;

    static constexpr std::chrono::seconds Pause{60};

    // Without a writer, lines go to standard error.
    explicit TRefusalLog(TWriter writer = {});

    // One refusal of the given kind ("slow request", ...).
    void Note(const std::string& kind, TClock::time_point now = TClock::now());

private:
    struct TKind {
        TClock::time_point LastWritten{};
        long Unwritten = 0;
        bool Seen = false;
    };
    TWriter FWriter;
    std::mutex FLock;
    std::map<std::string, TKind> FKinds;
};
