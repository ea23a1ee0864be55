/*
 * Runs worker threads that hand pieces of work to the main thread, and checks that none is lost,
 * reordered or run on the wrong thread. Hand-overs are served only while the main thread is inside
 * WaitFor or ProcessUntil, so each test calls one of them before anything that could block. The
 * idle worker covers the other direction, being woken and ended from outside.
 */
#include "platform/MainThread.h"
#include "platform/WorkerThread.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

using Platform::TMainThread;
using Platform::TWorkerThread;

namespace {

// Hands a numbered item to the main thread for each pass.
class TCountingWorker : public TWorkerThread {
public:
    explicit TCountingWorker(int count) : FCount(count) {}
    // The worker must be stopped here, while the members of this class still exist, because
    // Execute uses them until it returns.
    ~TCountingWorker() override {
        Terminate();
        WaitFor();
    }
    std::vector<int> Received; // main thread only
    std::atomic<bool> SawMainThread{true};

protected:
    void Execute() override {
        for (int i = 0; i < FCount && !Terminated(); ++i)
            TMainThread::Synchronize([&] {
                if (!TMainThread::IsMainThread())
                    SawMainThread = false;
                Received.push_back(i);
            });
    }

private:
    int FCount;
};

// Waits on its wake descriptor until terminated.
class TIdleWorker : public TWorkerThread {
public:
    ~TIdleWorker() override {
        Terminate();
        WaitFor();
    }
    std::atomic<int> Wakes{0};

protected:
    void Execute() override {
        while (!Terminated()) {
            // The timeout is longer than the two seconds the test allows for ending, so a missed
            // wake shows up as a failure.
            pollfd fd{WakeFd(), POLLIN, 0};
            if (poll(&fd, 1, 5000) > 0) {
                // Without this the descriptor would stay readable and the loop would spin,
                // counting one wake many times.
                ClearWake();
                ++Wakes;
            }
        }
    }
};

} // namespace

TEST(MainThread, TenThousandHandOversWhileTheMainThreadWaitsForTheEnd) {
    TCountingWorker worker(10000);
    worker.Start();
    worker.WaitFor(); // serves hand-overs; a plain join would deadlock
    ASSERT_EQ(worker.Received.size(), 10000u);
    for (int i = 0; i < 10000; ++i)
        ASSERT_EQ(worker.Received[i], i);
    EXPECT_TRUE(worker.SawMainThread);
}

TEST(MainThread, SeveralWorkersAtOnceLoseNothing) {
    std::vector<std::unique_ptr<TCountingWorker>> workers;
    for (int i = 0; i < 4; ++i)
        workers.push_back(std::make_unique<TCountingWorker>(2000));
    for (auto& w : workers)
        w->Start();
    // The other workers are still handing work over while the first is awaited, so their calls
    // compete for the main thread.
    for (auto& w : workers)
        w->WaitFor();
    for (auto& w : workers)
        EXPECT_EQ(w->Received.size(), 2000u);
}

TEST(MainThread, HandOversAreServedByTheEventLoop) {
    TCountingWorker worker(50);
    worker.Start();
    // The size can be read without a lock because both this condition and the pushes run on the
    // main thread.
    EXPECT_TRUE(TMainThread::ProcessUntil([&] { return worker.Received.size() == 50; },
                                          std::chrono::seconds(10)));
    worker.WaitFor();
}

TEST(MainThread, OnTheMainThreadSynchronizeRunsAtOnce) {
    int ran = 0;
    // Queuing the work and waiting for it would block forever here, as the waiting thread is the
    // one that serves it.
    TMainThread::Synchronize([&] { ++ran; });
    EXPECT_EQ(ran, 1);
}

TEST(MainThread, AnExceptionInAHandOverReachesTheWorker) {
    std::atomic<bool> caught{false};
    std::thread worker([&] {
        try {
            TMainThread::Synchronize([] { throw std::runtime_error("boom"); });
        } catch (const std::runtime_error&) {
            caught = true;
        }
    });
    // This is a plain std::thread, whose join serves no hand-overs, so the main thread has to
    // process them before joining.
    TMainThread::ProcessUntil([&] { return caught.load(); }, std::chrono::seconds(5));
    worker.join();
    EXPECT_TRUE(caught);
}

TEST(WorkerThread, TerminateWakesAWaitingWorkerAtOnce) {
    TIdleWorker worker;
    worker.Start();
    worker.Wake();
    // Waiting for the first wake proves the worker has reached its loop before the time is taken.
    ASSERT_TRUE(TMainThread::ProcessUntil([&] { return worker.Wakes.load() >= 1; },
                                          std::chrono::seconds(5)));
    const auto started = std::chrono::steady_clock::now();
    worker.Terminate();
    worker.WaitFor();
    EXPECT_TRUE(worker.Finished());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
}

TEST(WorkerThread, WaitForWithoutStartReturns) {
    TIdleWorker worker;
    worker.WaitFor();
    EXPECT_FALSE(worker.Started());
}
