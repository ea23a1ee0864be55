/*
 * Merges the packages of many connections into one paced order and counts what each connection has
 * waiting. Push counts a package on its gate and then stores it under an arrival number; PopReady
 * takes the oldest one allowed to go and counts it off. The gate's lock and the queue's lock are
 * never held together here.
 */
#include "ReceiveQueue.h"

void TReceiveGate::Queued() {
    std::lock_guard guard(FLock);
    ++FCount;
}

// Wakes the reader only on the step from 64 to 63, so draining from 70 to 64 wakes nobody.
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

// Waits for a wake in progress to finish, so the reader may be destroyed once this returns.
void TReceiveGate::DetachReader() {
    std::lock_guard guard(FLock);
    FWakeReader = nullptr;
}

void TReceiveQueue::Push(TReceivePackage package) {
    // Counted before it is stored, so the delivery thread cannot count it off first.
    if (package.Gate)
        package.Gate->Queued();
    std::lock_guard guard(FLock);
    const int id = package.Info.ID;
    FConnections[id].Items.emplace_back(FArrivals++, std::move(package));
    ++FCount;
}

bool TReceiveQueue::PopReady(TClock::time_point now, TReceivePackage& package,
                             TClock::time_point& nextDue) {
    {
        std::lock_guard guard(FLock);
        nextDue = TClock::time_point::max();
        auto chosen = FConnections.end();
        for (auto it = FConnections.begin(); it != FConnections.end(); ++it) {
            const TConnectionQueue& queue = it->second;
            if (queue.Items.empty())
                continue;
            // A held connection only contributes its due time. If A's front is number 5 but held,
            // and B's is number 7 and free, B goes.
            if (queue.NextDue > now) {
                nextDue = std::min(nextDue, queue.NextDue);
                continue;
            }
            if (chosen == FConnections.end() ||
                queue.Items.front().first < chosen->second.Items.front().first)
                chosen = it;
        }
        if (chosen == FConnections.end())
            return false;
        package = std::move(chosen->second.Items.front().second);
        chosen->second.Items.pop_front();
        --FCount;
        // A queue emptied without a closed notice is kept, because its NextDue must still pace the
        // next message.
        if (package.Closed && chosen->second.Items.empty())
            FConnections.erase(chosen);
    }
    if (package.Gate)
        package.Gate->Delivered();
    return true;
}

bool TReceiveQueue::Pop(TReceivePackage& package) {
    TClock::time_point nextDue;
    // No due time is later than the maximum, so every hold is passed over.
    return PopReady(TClock::time_point::max(), package, nextDue);
}

void TReceiveQueue::Hold(int connectionId, TClock::time_point until) {
    std::lock_guard guard(FLock);
    // An unknown ID is ignored, so a late hold does not recreate a forgotten queue.
    const auto found = FConnections.find(connectionId);
    if (found != FConnections.end())
        found->second.NextDue = until;
}

std::size_t TReceiveQueue::Count() const {
    std::lock_guard guard(FLock);
    return FCount;
}

void TReceiveQueue::Clear() {
    std::lock_guard guard(FLock);
    FConnections.clear();
    FCount = 0;
}
