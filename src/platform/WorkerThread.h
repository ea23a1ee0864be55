#pragma once

#include "WakeEvent.h"

#include <atomic>
#include <functional>
#include <thread>

namespace Platform {

// Base of every worker thread: the engine console, the datagram endpoint, the
// connection service and the network clients. Execute() runs on the new thread and
// must return soon after Terminated() becomes true; it may wait on WakeFd() (with its
// own pipe or socket) to notice Terminate() or new work at once.
//
// The owner must call Terminate() and WaitFor() (or let the destructor of the derived
// class do it) before the derived object is destroyed.
class TWorkerThread {
public:
    TWorkerThread() = default;
    virtual ~TWorkerThread();
    TWorkerThread(const TWorkerThread&) = delete;
    TWorkerThread& operator=(const TWorkerThread&) = delete;

    void Start();
    void Terminate();
    bool Terminated() const { return FTerminated.load(); }
    bool Started() const { return FThread.joinable(); }
    bool Finished() const { return FFinished.load(); }

    // Waits until Execute() has returned. On the main thread, hand-overs from this
    // and other workers are served meanwhile.
    void WaitFor();

    // Wakes the worker from its wait on WakeFd() without terminating it.
    void Wake() { FWake.Signal(); }

protected:
    virtual void Execute() = 0;
    int WakeFd() const { return FWake.Fd(); }
    void ClearWake() { FWake.Clear(); }

private:
    void Run();

    std::thread FThread;
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FFinished{false};
    TWakeEvent FWake;
};

} // namespace Platform
