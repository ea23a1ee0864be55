#include "ThreadSet.h"

void TEndingThread::Execute() {
    try {
        Run();
    } catch (...) {
        // A worker reports through its events; nothing may escape its thread.
    }
    FEnded = true;
    if (FEndNotice)
        FEndNotice();
}

void TThreadSet::KeepAndStart(std::unique_ptr<TEndingThread> thread) {
    thread->FEndNotice = FEndNotice;
    std::lock_guard guard(FLock);
    FThreads.push_back(std::move(thread));
    try {
        FThreads.back()->Start();
    } catch (...) {
        // No thread could be made (out of threads or memory): a thread that never ran
        // would never end and never be reaped, holding what it owns for ever.
        FThreads.pop_back();
        throw;
    }
}

void TThreadSet::Reap() {
    std::vector<std::unique_ptr<TEndingThread>> ended;
    {
        std::lock_guard guard(FLock);
        for (auto it = FThreads.begin(); it != FThreads.end();) {
            if ((*it)->Ended()) {
                ended.push_back(std::move(*it));
                it = FThreads.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Each has finished its work; joining waits only for its last instructions.
    for (auto& thread : ended)
        thread->WaitFor();
}

void TThreadSet::StopAll() {
    std::vector<std::unique_ptr<TEndingThread>> all;
    {
        std::lock_guard guard(FLock);
        all.swap(FThreads);
    }
    for (auto& thread : all)
        thread->Terminate();
    for (auto& thread : all)
        thread->WaitFor();
}

std::size_t TThreadSet::Count() const {
    std::lock_guard guard(FLock);
    return FThreads.size();
}
