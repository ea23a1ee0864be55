/*
 * Keeps announced peers in memory. Remember holds the lock exclusively while it puts the peer at
 * the front of the list and trims the back; the listing calls share the lock and walk from the
 * front through ForRecent. List and index change together under that one lock, so an address has a
 * single entry in both.
 */
#include "MemoryPeerStore.h"

#include <algorithm>
#include <mutex>

// At least one peer is kept, so the trimming in Remember cannot remove the entry it has just put
// in front.
TMemoryPeerStore::TMemoryPeerStore(std::size_t maxPeers)
    : FMaxPeers(std::max<std::size_t>(maxPeers, 1)) {}

bool TMemoryPeerStore::Remember(const std::string& address, const std::string& item,
                                TDirectoryTime now) {
    std::string line = ListingLine(item); // before the lock: readers wait for no copying
    std::unique_lock lock(FLock);
    if (const auto known = FByAddress.find(address); known != FByAddress.end()) {
        known->second->Line.swap(line);
        known->second->Seen = now;
        // Splicing relinks the node without copying it, so the iterator held in the index stays
        // valid.
        FEntries.splice(FEntries.begin(), FEntries, known->second);
    } else {
        FEntries.push_front(TEntry{address, std::move(line), now});
        FByAddress.emplace(address, FEntries.begin());
    }
    const TDirectoryTime oldest = now - PeerLifetime;
    while (!FEntries.empty() && (FEntries.size() > FMaxPeers || FEntries.back().Seen <= oldest)) {
        // The index entry goes first, since its key is read from the list node that pop_back
        // destroys.
        FByAddress.erase(FEntries.back().Address);
        FEntries.pop_back();
    }
    lock.unlock();
    return true; // the replaced line goes here, outside the lock
}

template <class TTake>
void TMemoryPeerStore::ForRecent(TDirectoryTime now, std::size_t limit,
                                 const std::vector<std::string>& leaveOut, TTake take) const {
    const TDirectoryTime oldest = now - PeerLifetime;
    std::size_t taken = 0;
    for (const TEntry& entry : FEntries) {
        if (taken >= limit)
            break;
        // The list is in the order of announcement, so the rest is older still.
        if (entry.Seen <= oldest)
            break;
        // Entries left out do not count towards limit: with limit 2 and the newest peer left out,
        // the second and third are taken.
        if (std::find(leaveOut.begin(), leaveOut.end(), entry.Address) != leaveOut.end())
            continue;
        take(entry);
        ++taken;
    }
}

std::vector<std::string> TMemoryPeerStore::Recent(TDirectoryTime now, std::size_t limit,
                                                  const std::vector<std::string>& leaveOut) {
    std::vector<std::string> items;
    std::shared_lock lock(FLock);
    // For the item "abc" the stored line has 7 characters; 7 - 4 = 3 of them from position 2 give
    // the item back.
    ForRecent(now, limit, leaveOut, [&items](const TEntry& entry) {
        // The line is "[3" + item + "]\n".
        items.push_back(entry.Line.substr(2, entry.Line.size() - 4));
    });
    return items;
}

std::string TMemoryPeerStore::Listing(TDirectoryTime now, std::size_t limit,
                                      const std::vector<std::string>& leaveOut) {
    std::string body;
    std::shared_lock lock(FLock);
    ForRecent(now, limit, leaveOut, [&](const TEntry& entry) {
        // Lines are of about one length: one allocation for the most part.
        if (body.empty())
            body.reserve(std::min(limit, FEntries.size()) * (entry.Line.size() + 32));
        body += entry.Line;
    });
    return body;
}

std::optional<std::string>
TMemoryPeerStore::RememberAndListing(const std::string& address, const std::string& item,
                                     TDirectoryTime now, std::size_t limit,
                                     const std::vector<std::string>& leaveOut) {
    // Remember always returns true here, so its result needs no check. Each call takes the lock
    // for itself, as FLock is not recursive; another thread's announcement may come in between.
    Remember(address, item, now);
    return Listing(now, limit, leaveOut);
}

std::size_t TMemoryPeerStore::Size() const {
    std::shared_lock lock(FLock);
    return FEntries.size();
}
