#pragma once

#include "PeerStore.h"

#include <list>
#include <shared_mutex>
#include <unordered_map>

// The peer table in this process: a list in the order of announcement, most recent
// first, and an index by address into it. Every operation is O(1) per entry it touches.
// Each entry holds its item as the line of the reply that lists it, so that a listing
// only copies lines.
class TMemoryPeerStore : public TPeerStore {
public:
    explicit TMemoryPeerStore(std::size_t maxPeers);

    bool Remember(const std::string& address, const std::string& item, TDirectoryTime now) override;
    std::vector<std::string> Recent(TDirectoryTime now, std::size_t limit,
                                    const std::vector<std::string>& leaveOut) override;
    std::string Listing(TDirectoryTime now, std::size_t limit,
                        const std::vector<std::string>& leaveOut) override;
    std::optional<std::string>
    RememberAndListing(const std::string& address, const std::string& item, TDirectoryTime now,
                       std::size_t limit, const std::vector<std::string>& leaveOut) override;

    std::size_t Size() const;

private:
    struct TEntry {
        std::string Address;
        std::string Line; // ListingLine of the item
        TDirectoryTime Seen;
    };

    // Calls take with each entry seen within the lifetime before now, most recent first,
    // but those at the addresses in leaveOut, at most limit of them. Under the lock.
    template <class TTake>
    void ForRecent(TDirectoryTime now, std::size_t limit, const std::vector<std::string>& leaveOut,
                   TTake take) const;

    std::size_t FMaxPeers;
    mutable std::shared_mutex FLock;
    std::list<TEntry> FEntries; // most recent first
    std::unordered_map<std::string, std::list<TEntry>::iterator> FByAddress;
};
