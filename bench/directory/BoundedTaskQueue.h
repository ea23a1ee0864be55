#pragma once

#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// The HTTP server's workers: a fixed number of threads and a queue of bounded length.
// Each task serves one accepted connection; when the queue is full, Enqueue waits, so
// the accepting thread stops accepting and further connections wait in the system's
// backlog instead of in memory.
class TBoundedTaskQueue : public httplib::TaskQueue {
public:
    TBoundedTaskQueue(std::size_t threads, std::size_t capacity);
    ~TBoundedTaskQueue() override;

    void enqueue(std::function<void()> task) override;
    void shutdown() override;

private:
    void Work();

    std::size_t FCapacity;
    std::mutex FLock;
    std::condition_variable FTaskReady;
    std::condition_variable FRoomReady;
    std::deque<std::function<void()>> FTasks;
    bool FShutdown = false;
    std::vector<std::thread> FThreads;
};
