#pragma once

#include <atomic>
#include <chrono>
#include <string>

// Answers a program's "can you reach me?": connects back to the address the question
// came from, at the port it names, asks the service there for its HTTP page, and says
// whether a Kestrun program answered. It only ever connects to the asker itself, waits a
// bounded time, reads a bounded answer, and runs a bounded number of probes at once.
class TReachabilityProbe {
public:
    struct TSettings {
        std::chrono::milliseconds ConnectTime{3000};
        std::chrono::milliseconds AnswerTime{3000};
        int AtOnce = 32; // probes running at once; further questions are told "busy"
    };

    TReachabilityProbe() = default;
    explicit TReachabilityProbe(TSettings settings) : FSettings(settings) {}

    // The answer body for a question from address (dotted IPv4) about port (its text).
    std::string Answer(const std::string& address, const std::string& port);

private:
    // Empty when a Kestrun program answered, else why not.
    std::string Probe(const std::string& address, int port) const;

    TSettings FSettings;
    std::atomic<int> FRunning{0};
};
