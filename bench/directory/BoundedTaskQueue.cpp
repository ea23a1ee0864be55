/*
 * Runs tasks first in, first out on a fixed set of threads; one condition wakes workers for new
 * work, the other wakes enqueue when a slot frees.
 */
#include "BoundedTaskQueue.h"

#include <algorithm>

TBoundedTaskQueue::TBoundedTaskQueue(std::size_t threads, std::size_t capacity)
    : FCapacity(std::max<std::size_t>(capacity, 1)) {
    for (std::size_t i = 0; i < std::max<std::size_t>(threads, 1); ++i)
        FThreads.emplace_back([this] { Work(); });
}

TBoundedTaskQueue::~TBoundedTaskQueue() {
    shutdown();
}

void TBoundedTaskQueue::enqueue(std::function<void()> task) {
    std::unique_lock lock(FLock);
    // Every task owns a socket that only the task closes, so none is dropped: at
    // shutdown the workers still run what is queued.
    FRoomReady.wait(lock, [this] { return FTasks.size() < FCapacity || FShutdown; });
    FTasks.push_back(std::move(task));
    FTaskReady.notify_one();
}

void TBoundedTaskQueue::shutdown() {
    {
        std::lock_guard lock(FLock);
        // Set under the lock, or a waiter that has just tested the flag could miss the wake-up and
        // sleep on.
        FShutdown = true;
    }
    FTaskReady.notify_all();
    FRoomReady.notify_all();
    // The destructor repeats this after an explicit shutdown; joinable() then skips threads
    // already joined.
    for (std::thread& thread : FThreads)
        if (thread.joinable())
            thread.join();
}

void TBoundedTaskQueue::Work() {
    while (true) {
        std::function<void()> task;
        {
            std::unique_lock lock(FLock);
            FTaskReady.wait(lock, [this] { return !FTasks.empty() || FShutdown; });
            // Empty here means shutdown, so a worker leaves only once the queue is drained.
            if (FTasks.empty())
                return;
            task = std::move(FTasks.front());
            FTasks.pop_front();
        }
        // The lock is released by now, so a long task blocks neither enqueue nor other workers.
        FRoomReady.notify_one();
        task();
    }
}
