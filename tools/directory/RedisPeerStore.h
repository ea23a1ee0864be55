#pragma once

#include "PeerStore.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct redisContext;

// The peer table in a Redis server, shared by every directory process that uses it:
// each peer is a key holding its item that expires after the lifetime, and one sorted
// set orders the addresses by the time they were seen (milliseconds since 1970). Both
// changes and look-ups run as one script each, so the two never disagree for a reader.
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

private:
    struct TConnection;
    struct TReply;

    // Runs one command on a pooled connection, reconnecting once when the connection
    // has failed. Null when the server cannot be reached.
    TReply Command(const std::vector<std::string>& arguments, std::string* error = nullptr);
    // Runs a script by its digest, loading it first where the server does not know it
    // (a new or restarted server): the script text is sent once, not with every request.
    TReply Script(const char* script, std::string& digest, std::vector<std::string> arguments);
    std::unique_ptr<TConnection> TakeConnection(std::string* error);
    void GiveBack(std::unique_ptr<TConnection> connection);

    std::string FHost;
    int FPort;
    std::size_t FMaxPeers;
    std::string FPrefix;
    std::mutex FDigestLock;
    std::string FRememberDigest;
    std::string FRecentDigest;
    std::string FBothDigest;
    std::mutex FPoolLock;
    std::vector<std::unique_ptr<TConnection>> FPool; // idle connections
};
