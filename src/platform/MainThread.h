#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace Platform {

// The synchronous hand-over: a worker thread runs a function on the main thread and
// waits until it has returned. The main thread serves hand-overs from its Qt event
// loop, and also while it waits for a worker (ServeUntil), so neither side can block
// the other.
class TMainThread {
public:
    // Records the calling thread as the main thread. Call once, early, on the thread
    // that runs the Qt event loop. Without a Qt application hand-overs are still
    // served by ServeUntil and ServePending.
    static void Init();
    static bool IsMainThread();

    // Runs fn on the main thread and returns when it has run. On the main thread
    // itself fn runs at once. An exception thrown by fn is rethrown here.
    static void Synchronize(const std::function<void()>& fn);

    // Main thread only: serves hand-overs until done() holds. done() is checked after
    // each hand-over and whenever Wake() is called (a worker calls it when it ends).
    static void ServeUntil(const std::function<bool()>& done);

    // Main thread only: like ServeUntil, but also processes Qt events and gives up
    // after timeout. Returns done(). Meant for tests and for waits that must let the
    // event loop run (timers, sockets).
    static bool ProcessUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

    // Main thread only: runs every hand-over queued so far.
    static void ServePending();

    // Wakes a main thread that waits in ServeUntil so that it checks its condition.
    static void Wake();

    // Runs fn later, from the Qt event loop, unless alive has expired by then: for work
    // that must not run inside the call chain that asks for it (freeing an object that
    // may still be on the stack). Without a Qt application nothing runs.
    static void Later(std::weak_ptr<bool> alive, std::function<void()> fn);
};

} // namespace Platform
