/*
 * Carries function calls from worker threads to the main thread through one queue guarded by one
 * lock. Synchronize queues a pointer to an item on its own stack and sleeps; Drain, started by a
 * Qt event or by one of the serving loops, runs the item, marks it done and wakes the sleeper.
 * Later bypasses the queue and posts straight to the Qt event loop.
 */
#include "MainThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace Platform {
namespace {

// Lives on the stack of the waiting worker, as does the reference behind Fn; both stay valid
// because the worker does not return before Done is set.
struct THandOver {
    const std::function<void()>* Fn = nullptr;
    bool Done = false;
    std::exception_ptr Error;
};

struct TState {
    std::mutex Lock;
    std::condition_variable Changed; // a hand-over was queued or finished, or Wake()
    std::deque<THandOver*> Queue;
    std::thread::id MainId = std::this_thread::get_id();
    // A count instead of a flag: each waiter compares it with the value it saw, so nobody has to
    // reset it.
    unsigned WakeCount = 0;
};

TState& State() {
    static TState state;
    return state;
}

// Runs queued hand-overs one at a time, in order, outside the lock.
void Drain() {
    TState& s = State();
    for (;;) {
        THandOver* item;
        {
            // The lock is held only to take an item, so the function itself may queue work or call
            // Wake.
            std::lock_guard guard(s.Lock);
            if (s.Queue.empty())
                return;
            item = s.Queue.front();
            s.Queue.pop_front();
        }
        try {
            (*item->Fn)();
        } catch (...) {
            item->Error = std::current_exception();
        }
        {
            std::lock_guard guard(s.Lock);
            // Once Done is set and the lock released, the worker may return and its item is gone;
            // nothing after this may touch item.
            item->Done = true;
        }
        s.Changed.notify_all();
    }
}

} // namespace

void TMainThread::Init() {
    std::lock_guard guard(State().Lock);
    State().MainId = std::this_thread::get_id();
}

bool TMainThread::IsMainThread() {
    return std::this_thread::get_id() == State().MainId;
}

void TMainThread::Synchronize(const std::function<void()>& fn) {
    // Queuing here would make the main thread wait for itself.
    if (IsMainThread()) {
        fn();
        return;
    }
    TState& s = State();
    THandOver item;
    item.Fn = &fn;
    {
        std::lock_guard guard(s.Lock);
        s.Queue.push_back(&item);
    }
    s.Changed.notify_all();
    // The queue may already be empty when this event arrives, because a serving loop got there
    // first; Drain then simply returns.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, &Drain, Qt::QueuedConnection);
    std::unique_lock guard(s.Lock);
    s.Changed.wait(guard, [&] { return item.Done; });
    guard.unlock();
    if (item.Error)
        std::rethrow_exception(item.Error);
}

void TMainThread::ServeUntil(const std::function<bool()>& done) {
    TState& s = State();
    for (;;) {
        Drain();
        if (done())
            return;
        std::unique_lock guard(s.Lock);
        const unsigned wakes = s.WakeCount;
        // The time-out only guards against a condition that changes without Wake().
        s.Changed.wait_for(guard, std::chrono::milliseconds(10),
                           [&] { return !s.Queue.empty() || s.WakeCount != wakes; });
    }
}

bool TMainThread::ProcessUntil(const std::function<bool()>& done,
                               std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    TState& s = State();
    for (;;) {
        Drain();
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (done())
            return true;
        // Tested after done(), so even a zero timeout gives one full pass of hand-overs, events
        // and the condition.
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::unique_lock guard(s.Lock);
        const unsigned wakes = s.WakeCount;
        // Qt events (timers, sockets) do not signal this variable: wait in short slices.
        s.Changed.wait_for(guard, std::chrono::milliseconds(2),
                           [&] { return !s.Queue.empty() || s.WakeCount != wakes; });
    }
}

void TMainThread::ServePending() {
    Drain();
}

void TMainThread::Wake() {
    {
        std::lock_guard guard(State().Lock);
        ++State().WakeCount;
    }
    State().Changed.notify_all();
}

void TMainThread::Later(std::weak_ptr<bool> alive, std::function<void()> fn) {
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app,
            [alive = std::move(alive), fn = std::move(fn)] {
                // Checked when the event runs, not when it is posted, so an owner that goes away
                // in between cancels the call.
                if (!alive.expired())
                    fn();
            },
            Qt::QueuedConnection);
}

} // namespace Platform
