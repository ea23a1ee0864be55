#pragma once

#include "platform/WorkerThread.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// A worker thread that ends by itself (its connection closed, its request done). The
// TThreadSet that owns it frees it soon after: neither the thread nor its memory lingers.
class TEndingThread : public Platform::TWorkerThread {
public:
    bool Ended() const { return FEnded.load(); }

protected:
    // The thread's work; when it returns, the owning set is told.
    virtual void Run() = 0;

private:
    friend class TThreadSet;
    void Execute() final;

    std::function<void()> FEndNotice;
    std::atomic<bool> FEnded{false};
};

// Owns worker threads that end by themselves. endNotice runs on each ending thread; it
// should wake whichever thread calls Reap.
class TThreadSet {
public:
    explicit TThreadSet(std::function<void()> endNotice) : FEndNotice(std::move(endNotice)) {}
    ~TThreadSet() { StopAll(); }
    TThreadSet(const TThreadSet&) = delete;
    TThreadSet& operator=(const TThreadSet&) = delete;

    // Takes the thread over and starts it. Starting under the set's lock keeps Reap from
    // seeing a thread that ends at once before its start has returned. When the thread
    // cannot be started it is freed and the error is thrown on.
    template <typename T> T* Start(std::unique_ptr<T> thread) {
        T* raw = thread.get();
        KeepAndStart(std::move(thread));
        return raw;
    }
    // Frees the threads that have ended. Not to be called from a thread of the set.
    void Reap();
    // Tells every thread to stop, waits for all (on the main thread serving hand-overs
    // meanwhile) and frees them.
    void StopAll();
    std::size_t Count() const;
    // Calls fn with each thread not yet reaped, under the set's lock: fn must not call
    // back into the set.
    template <typename F> void ForEach(F&& fn) const {
        std::lock_guard guard(FLock);
        for (const auto& thread : FThreads)
            fn(*thread);
    }

private:
    void KeepAndStart(std::unique_ptr<TEndingThread> thread);

    std::function<void()> FEndNotice;
    mutable std::mutex FLock;
    std::vector<std::unique_ptr<TEndingThread>> FThreads;
};
