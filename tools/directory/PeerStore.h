#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

using TDirectoryTime = std::chrono::system_clock::time_point;

// A peer stays on the list for this long after its last announcement.
inline constexpr std::chrono::minutes PeerLifetime{20};

// The line of a directory reply that lists one item: "[3" + item + "]" and a line feed.
std::string ListingLine(const std::string& item);
// A directory reply listing the items in their order, one line each.
std::string ListingBody(const std::vector<std::string>& items);

// The directory's table of announced peers, by address. Each entry holds the reply item
// of the peer as it is sent out, so that listing never deciphers or enciphers.
// Implementations are safe to use from several threads at once.
class TPeerStore {
public:
    virtual ~TPeerStore() = default;

    // Remembers the peer at address with its item, seen now; a known address is replaced
    // and counts as seen now. Peers older than the lifetime and, above the store's limit,
    // the oldest ones are forgotten. False when the store could not be reached.
    virtual bool Remember(const std::string& address, const std::string& item,
                          TDirectoryTime now) = 0;

    // The items of the peers seen within the lifetime before now, most recent first, at
    // most limit of them, without the peers at the addresses in leaveOut. Empty when the
    // store could not be reached.
    virtual std::vector<std::string> Recent(TDirectoryTime now, std::size_t limit,
                                            const std::vector<std::string>& leaveOut) = 0;

    // Remember, then Recent; nothing when the store could not be reached.
    virtual std::optional<std::vector<std::string>>
    RememberAndRecent(const std::string& address, const std::string& item, TDirectoryTime now,
                      std::size_t limit, const std::vector<std::string>& leaveOut) {
        if (!Remember(address, item, now))
            return std::nullopt;
        return Recent(now, limit, leaveOut);
    }

    // Recent and RememberAndRecent as the reply body that lists the items (ListingBody).
    // A store may keep its entries rendered so that listing only copies them.
    virtual std::string Listing(TDirectoryTime now, std::size_t limit,
                                const std::vector<std::string>& leaveOut) {
        return ListingBody(Recent(now, limit, leaveOut));
    }
    virtual std::optional<std::string>
    RememberAndListing(const std::string& address, const std::string& item, TDirectoryTime now,
                       std::size_t limit, const std::vector<std::string>& leaveOut) {
        const std::optional<std::vector<std::string>> items =
            RememberAndRecent(address, item, now, limit, leaveOut);
        if (!items)
            return std::nullopt;
        return ListingBody(*items);
    }
};
