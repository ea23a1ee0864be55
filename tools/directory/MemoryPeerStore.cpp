#include "MemoryPeerStore.h"

#include <algorithm>
#include <mutex>

TMemoryPeerStore::TMemoryPeerStore(std::size_t maxPeers)
    : FMaxPeers(std::max<std::size_t>(maxPeers, 1)) {}

bool TMemoryPeerStore::Remember(const std::string& address, const std::string& item,
                                TDirectoryTime now) {
    std::unique_lock lock(FLock);
    if (const auto known = FByAddress.find(address); known != FByAddress.end()) {
        known->second->Item = item;
        known->second->Seen = now;
        FEntries.splice(FEntries.begin(), FEntries, known->second);
    } else {
        FEntries.push_front(TEntry{address, item, now});
        FByAddress.emplace(address, FEntries.begin());
    }
    const TDirectoryTime oldest = now - PeerLifetime;
    while (!FEntries.empty() && (FEntries.size() > FMaxPeers || FEntries.back().Seen <= oldest)) {
        FByAddress.erase(FEntries.back().Address);
        FEntries.pop_back();
    }
    return true;
}

std::vector<std::string> TMemoryPeerStore::Recent(TDirectoryTime now, std::size_t limit,
                                                  const std::vector<std::string>& leaveOut) {
    std::vector<std::string> items;
    const TDirectoryTime oldest = now - PeerLifetime;
    std::shared_lock lock(FLock);
    for (const TEntry& entry : FEntries) {
        if (items.size() >= limit)
            break;
        // The list is in the order of announcement, so the rest is older still.
        if (entry.Seen <= oldest)
            break;
        if (std::find(leaveOut.begin(), leaveOut.end(), entry.Address) != leaveOut.end())
            continue;
        items.push_back(entry.Item);
    }
    return items;
}

std::size_t TMemoryPeerStore::Size() const {
    std::shared_lock lock(FLock);
    return FEntries.size();
}
