#pragma once

#include "ConnectionInfo.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

// Counts one connection's messages that wait for delivery. Delivery is paced and reading
// is not, so a connection whose count has reached MaxUndelivered stops reading until the
// delivery thread has handed some on: TCP flow control then slows the peer, and nothing
// is lost. (What one read brought in is still cut whole, so the count may pass the bound
// by the frames of one read.)
class TReceiveGate {
public:
    static constexpr int MaxUndelivered = 64;

    // wakeReader is called, from the delivery thread, when a full gate opens again.
    explicit TReceiveGate(std::function<void()> wakeReader) : FWakeReader(std::move(wakeReader)) {}

    void Queued();
    void Delivered();
    bool Full() const;
    int Count() const;
    // The reader has gone: nothing is woken from now on.
    void DetachReader();

private:
    mutable std::mutex FLock;
    int FCount = 0;
    std::function<void()> FWakeReader;
};

// One received message body (hex text as cut from its frame) and the connection it
// came from, or the notice that the connection has closed. The notice travels behind
// the connection's messages, so that its closed event never overtakes them.
struct TReceivePackage {
    std::string Text;
    TConnectionInfo Info;
    std::shared_ptr<TReceiveGate> Gate;
    bool Closed = false;
};

// The service's receive queue: every connection's thread appends, the delivery thread
// takes. Each connection has a queue of its own and a time before which its next package
// may not go (Hold), so that pacing one connection never delays another; among the
// connections that may go, the package that arrived first goes first.
class TReceiveQueue {
public:
    using TClock = std::chrono::steady_clock;

    void Push(TReceivePackage package);
    // The package that goes at now, counted off its gate; false when none may go yet,
    // and then nextDue tells when one may (TClock::time_point::max() when none waits).
    // A connection's closed notice is its last package: its queue is forgotten with it.
    bool PopReady(TClock::time_point now, TReceivePackage& package, TClock::time_point& nextDue);
    // The first package that arrived, whatever the holds; false when the queue is empty.
    bool Pop(TReceivePackage& package);
    // The connection's next package waits until then.
    void Hold(int connectionId, TClock::time_point until);
    std::size_t Count() const;
    void Clear();

private:
    struct TConnectionQueue {
        std::deque<std::pair<std::uint64_t, TReceivePackage>> Items; // by arrival number
        TClock::time_point NextDue{};
    };

    mutable std::mutex FLock;
    std::map<int, TConnectionQueue> FConnections; // by connection ID
    std::uint64_t FArrivals = 0;
    std::size_t FCount = 0;
};
