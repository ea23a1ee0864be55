#pragma once

#include "ConnectionInfo.h"

#include <cstddef>
#include <deque>
#include <functional>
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
// takes from the front.
class TReceiveQueue {
public:
    void Push(TReceivePackage package);
    // The first package, counted off its gate; false when the queue is empty.
    bool Pop(TReceivePackage& package);
    std::size_t Count() const;
    void Clear();

private:
    mutable std::mutex FLock;
    std::deque<TReceivePackage> FItems;
};
