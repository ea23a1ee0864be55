#include "ReceiveQueue.h"

void TReceiveGate::Queued() {
    std::lock_guard guard(FLock);
    ++FCount;
}

void TReceiveGate::Delivered() {
    std::lock_guard guard(FLock);
    --FCount;
    // Woken under the lock, so that DetachReader cannot let the reader go meanwhile.
    if (FCount == MaxUndelivered - 1 && FWakeReader)
        FWakeReader();
}

bool TReceiveGate::Full() const {
    std::lock_guard guard(FLock);
    return FCount >= MaxUndelivered;
}

int TReceiveGate::Count() const {
    std::lock_guard guard(FLock);
    return FCount;
}

void TReceiveGate::DetachReader() {
    std::lock_guard guard(FLock);
    FWakeReader = nullptr;
}

void TReceiveQueue::Push(TReceivePackage package) {
    if (package.Gate)
        package.Gate->Queued();
    std::lock_guard guard(FLock);
    FItems.push_back(std::move(package));
}

bool TReceiveQueue::Pop(TReceivePackage& package) {
    {
        std::lock_guard guard(FLock);
        if (FItems.empty())
            return false;
        package = std::move(FItems.front());
        FItems.pop_front();
    }
    if (package.Gate)
        package.Gate->Delivered();
    return true;
}

std::size_t TReceiveQueue::Count() const {
    std::lock_guard guard(FLock);
    return FItems.size();
}

void TReceiveQueue::Clear() {
    std::lock_guard guard(FLock);
    FItems.clear();
}
