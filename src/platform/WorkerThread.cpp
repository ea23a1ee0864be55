#include "WorkerThread.h"

#include "MainThread.h"

namespace Platform {

TWorkerThread::~TWorkerThread() {
    // A derived class should have stopped the thread already; this is a last guard
    // against std::terminate from a joinable std::thread.
    if (FThread.joinable()) {
        Terminate();
        WaitFor();
    }
}

void TWorkerThread::Start() {
    if (FThread.joinable())
        return;
    FTerminated = false;
    FFinished = false;
    FThread = std::thread([this] { Run(); });
}

void TWorkerThread::Terminate() {
    FTerminated = true;
    FWake.Signal();
}

void TWorkerThread::WaitFor() {
    if (!FThread.joinable())
        return;
    if (FThread.get_id() == std::this_thread::get_id()) {
        FThread.detach(); // a worker that waits for itself would wait forever
        return;
    }
    if (TMainThread::IsMainThread())
        TMainThread::ServeUntil([this] { return FFinished.load(); });
    FThread.join();
}

void TWorkerThread::Run() {
    try {
        Execute();
    } catch (...) {
        // Workers report their failures through results and events; nothing may escape.
    }
    FFinished = true;
    TMainThread::Wake();
}

} // namespace Platform
