#pragma once

#include "PeerStore.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct redisContext;

// The peer table in a Redis server, shared by every directory process that uses it:
// each peer is a key holding its item that expires after the lifetime, and one sorted
// set orders the addresses by the time they were seen (milliseconds since 1970). Every
// change also counts up a version key. Changes and look-ups run as one script each, so
// the two never disagree for a reader.
//
// Listing from the server on every request would make its one thread the limit of all
// directories together, so each process keeps a copy of the newest entries, fetched
// again once it is MaxCopyAge old. Its own changes go to the server and, at once, into
// the copy (in the order of their versions, and again onto a copy fetched meanwhile):
// a process lists what was announced through it at once, and what was announced
// through the others at most MaxCopyAge later. Expiry is by the time of the request, as
// on the server. The copy is dropped when the server cannot be reached, so that the
// directory answers as without its table.
// The processes must agree on the time of day within a few seconds.
class TRedisPeerStore : public TPeerStore {
public:
    TRedisPeerStore(std::string host, int port, std::size_t maxPeers,
                    std::string prefix = "kestrun-directory:");
    ~TRedisPeerStore() override;

    // Asks the server once; the reason when it does not answer.
    bool Check(std::string& error);

    bool Remember(const std::string& address, const std::string& item, TDirectoryTime now) override;
    std::vector<std::string> Recent(TDirectoryTime now, std::size_t limit,
                                    const std::vector<std::string>& leaveOut) override;
    // One script, one round trip.
    std::optional<std::vector<std::string>>
    RememberAndRecent(const std::string& address, const std::string& item, TDirectoryTime now,
                      std::size_t limit, const std::vector<std::string>& leaveOut) override;

    // How long a copy of the newest entries answers without asking the server.
    static constexpr std::chrono::milliseconds MaxCopyAge{100};

private:
    struct TConnection;
    struct TReply;
    struct TEntry {
        std::string Address;
        long long Seen = 0; // ms since 1970
        std::string Item;
        long long Version = 0; // of the change, or of the fetch that brought the entry
    };
    // The newest entries of the table.
    struct TCopy {
        bool Valid = false;
        long long Version = 0;    // the server's version when it was fetched
        std::size_t Capacity = 0; // entries asked for
        bool Whole = false;       // fewer came: the entries are every live entry of the table
        std::chrono::steady_clock::time_point Fetched;
        std::vector<TEntry> Entries; // newest first, as the sorted set orders them
    };

    // Runs one command on a pooled connection, reconnecting once when the connection
    // has failed. Null when the server cannot be reached.
    TReply Command(const std::vector<std::string>& arguments, std::string* error = nullptr);
    // Runs a script by its digest, loading it first where the server does not know it
    // (a new or restarted server): the script text is sent once, not with every request.
    TReply Script(const char* script, std::string& digest, std::vector<std::string> arguments);
    std::unique_ptr<TConnection> TakeConnection(std::string* error);
    void GiveBack(std::unique_ptr<TConnection> connection);

    // Writes the peer to the server, then into the copy; false when the server could not
    // be reached.
    bool Write(TEntry written);
    // The newest items after now less the lifetime, from the copy while it is young
    // enough and holds enough of them, else fetched; nothing when the server could not be
    // reached.
    std::optional<std::vector<std::string>> List(long long now, std::size_t limit,
                                                 const std::vector<std::string>& leaveOut);
    std::optional<TCopy> Fetch(long long oldest, std::size_t capacity);
    // Applies a change of this process to the copy, as the script applied it to the table.
    void Merge(const TEntry& written);
    void Drop();
    static std::vector<std::string> Pick(const std::vector<TEntry>& entries, long long oldest,
                                         std::size_t limit,
                                         const std::vector<std::string>& leaveOut);

    std::string FHost;
    int FPort;
    std::size_t FMaxPeers;
    std::string FPrefix;
    std::mutex FDigestLock;
    std::string FWriteDigest;
    std::string FReadDigest;
    std::mutex FPoolLock;
    std::vector<std::unique_ptr<TConnection>> FPool; // idle connections
    std::mutex FCopyLock;
    TCopy FCopy;
    std::vector<TEntry> FOwnChanges; // newer than the copy's fetch, to apply again
    std::size_t FCapacity = 0;       // the most entries any request needed, with spares
    bool FFetching = false;
};
