#include "RedisPeerStore.h"

#include <hiredis.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <sys/time.h>

namespace {

// KEYS[1] the sorted set, KEYS[2] the version; ARGV: address, item, now (ms), lifetime
// (ms), most peers, key prefix. Members older than the lifetime go (their keys expire by
// themselves); above the most peers the oldest go together with their keys. The version
// counts every change; the answer is the version of this one.
const std::string WriteScript = R"(
local now = tonumber(ARGV[3])
local lifetime = tonumber(ARGV[4])
local maxPeers = tonumber(ARGV[5])
redis.call('SET', ARGV[6] .. ARGV[1], ARGV[2], 'PX', lifetime)
redis.call('ZADD', KEYS[1], now, ARGV[1])
redis.call('ZREMRANGEBYSCORE', KEYS[1], '-inf', now - lifetime)
local count = redis.call('ZCARD', KEYS[1])
if count > maxPeers then
  local gone = redis.call('ZRANGE', KEYS[1], 0, count - maxPeers - 1)
  for _, address in ipairs(gone) do
    redis.call('DEL', ARGV[6] .. address)
  end
  redis.call('ZREMRANGEBYRANK', KEYS[1], 0, count - maxPeers - 1)
end
return redis.call('INCR', KEYS[2])
)";

// KEYS as above; ARGV: oldest (ms, excluded), capacity, key prefix. Answers the version
// followed by address, seen, item of the newest capacity entries. Members whose key has
// gone are passed over.
const std::string ReadScript = R"(
local oldest, capacity, prefix = ARGV[1], tonumber(ARGV[2]), ARGV[3]
local result = {tonumber(redis.call('GET', KEYS[2]) or 0)}
local found = 0
local offset = 0
while found < capacity do
  local page = redis.call('ZREVRANGEBYSCORE', KEYS[1], '+inf', '(' .. oldest,
                          'WITHSCORES', 'LIMIT', offset, capacity + 2)
  if #page == 0 then break end
  offset = offset + #page / 2
  local keys = {}
  for i = 1, #page, 2 do keys[#keys + 1] = prefix .. page[i] end
  local items = redis.call('MGET', unpack(keys))
  for j = 1, #keys do
    if items[j] then
      result[#result + 1] = page[2 * j - 1]
      result[#result + 1] = page[2 * j]
      result[#result + 1] = items[j]
      found = found + 1
      if found >= capacity then break end
    end
  end
end
return result
)";

// Entries fetched beyond what a request needs, so that a few expiring ones do not call
// for another fetch.
constexpr std::size_t SpareEntries = 16;
// Own changes kept for applying again to a fetched copy; beyond, the copy is dropped.
constexpr std::size_t MaxOwnChanges = 100000;

long long Milliseconds(TDirectoryTime time) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

constexpr long long LifetimeMilliseconds =
    std::chrono::duration_cast<std::chrono::milliseconds>(PeerLifetime).count();

// The sorted set's order: newest first, and of equal times the greater address.
bool Newer(long long seen, const std::string& address, long long otherSeen,
           const std::string& otherAddress) {
    return seen != otherSeen ? seen > otherSeen : address > otherAddress;
}

} // namespace

struct TRedisPeerStore::TConnection {
    redisContext* Context = nullptr;
    ~TConnection() {
        if (Context)
            redisFree(Context);
    }
};

struct TRedisPeerStore::TReply {
    redisReply* Reply = nullptr;
    TReply() = default;
    explicit TReply(redisReply* reply) : Reply(reply) {}
    TReply(TReply&& other) noexcept : Reply(other.Reply) { other.Reply = nullptr; }
    TReply& operator=(TReply&&) = delete;
    ~TReply() {
        if (Reply)
            freeReplyObject(Reply);
    }
    explicit operator bool() const { return Reply && Reply->type != REDIS_REPLY_ERROR; }
};

TRedisPeerStore::TRedisPeerStore(std::string host, int port, std::size_t maxPeers,
                                 std::string prefix)
    : FHost(std::move(host)), FPort(port), FMaxPeers(std::max<std::size_t>(maxPeers, 1)),
      FPrefix(std::move(prefix)) {}

TRedisPeerStore::~TRedisPeerStore() = default;

bool TRedisPeerStore::Check(std::string& error) {
    TReply reply = Command({"PING"}, &error);
    if (reply)
        return true;
    if (error.empty())
        error = reply.Reply ? std::string(reply.Reply->str, reply.Reply->len) : "no answer";
    return false;
}

bool TRedisPeerStore::Remember(const std::string& address, const std::string& item,
                               TDirectoryTime now) {
    return Write(TEntry{address, Milliseconds(now), item, 0});
}

std::vector<std::string> TRedisPeerStore::Recent(TDirectoryTime now, std::size_t limit,
                                                 const std::vector<std::string>& leaveOut) {
    if (limit == 0)
        return {};
    return List(Milliseconds(now), limit, leaveOut).value_or(std::vector<std::string>{});
}

std::optional<std::vector<std::string>>
TRedisPeerStore::RememberAndRecent(const std::string& address, const std::string& item,
                                   TDirectoryTime now, std::size_t limit,
                                   const std::vector<std::string>& leaveOut) {
    const TEntry written{address, Milliseconds(now), item, 0};
    if (!Write(written))
        return std::nullopt;
    return List(written.Seen, limit, leaveOut);
}

bool TRedisPeerStore::Write(TEntry written) {
    const TReply reply =
        Script(WriteScript.c_str(), FWriteDigest,
               {"2", FPrefix + "seen", FPrefix + "version", written.Address, written.Item,
                std::to_string(written.Seen), std::to_string(LifetimeMilliseconds),
                std::to_string(FMaxPeers), FPrefix + "peer:"});
    if (!reply || reply.Reply->type != REDIS_REPLY_INTEGER) {
        Drop();
        return false;
    }
    written.Version = reply.Reply->integer;
    std::lock_guard lock(FCopyLock);
    if (!FCopy.Valid || written.Version <= FCopy.Version)
        return true; // no copy, or it was fetched after this change
    if (FOwnChanges.size() >= MaxOwnChanges) {
        FCopy = TCopy{};
        FOwnChanges.clear();
        return true;
    }
    Merge(written);
    FOwnChanges.push_back(std::move(written));
    return true;
}

std::optional<std::vector<std::string>>
TRedisPeerStore::List(long long now, std::size_t limit, const std::vector<std::string>& leaveOut) {
    const long long oldest = now - LifetimeMilliseconds;
    std::size_t capacity = limit + leaveOut.size() + SpareEntries;
    {
        std::lock_guard lock(FCopyLock);
        FCapacity = capacity = std::max(capacity, FCapacity);
        const bool fresh = std::chrono::steady_clock::now() - FCopy.Fetched < MaxCopyAge;
        // While one request fetches, the others answer from the copy a moment longer.
        if (FCopy.Valid && (FCopy.Whole || FCopy.Capacity >= capacity) && (fresh || FFetching)) {
            std::vector<std::string> items = Pick(FCopy.Entries, oldest, limit, leaveOut);
            if (items.size() >= limit || FCopy.Whole)
                return items;
        }
        FFetching = true;
    }
    std::optional<TCopy> fetched = Fetch(oldest, capacity);
    std::lock_guard lock(FCopyLock);
    FFetching = false;
    if (!fetched) {
        FCopy = TCopy{};
        FOwnChanges.clear();
        return std::nullopt;
    }
    // Exact as of the script, whatever the copy holds meanwhile.
    std::vector<std::string> items = Pick(fetched->Entries, oldest, limit, leaveOut);
    // A fetch overtaken by a newer one is not kept, but for a flushed or new server,
    // which counts its versions from 0 again.
    if (!FCopy.Valid || fetched->Version >= FCopy.Version ||
        fetched->Fetched - FCopy.Fetched >= MaxCopyAge) {
        FCopy = std::move(*fetched);
        std::erase_if(FOwnChanges,
                      [&](const TEntry& change) { return change.Version <= FCopy.Version; });
        for (const TEntry& change : FOwnChanges)
            Merge(change);
    }
    return items;
}

std::optional<TRedisPeerStore::TCopy> TRedisPeerStore::Fetch(long long oldest,
                                                             std::size_t capacity) {
    const TReply reply = Script(ReadScript.c_str(), FReadDigest,
                                {"2", FPrefix + "seen", FPrefix + "version", std::to_string(oldest),
                                 std::to_string(capacity), FPrefix + "peer:"});
    const redisReply* answer = reply.Reply;
    if (!reply || answer->type != REDIS_REPLY_ARRAY || answer->elements == 0 ||
        answer->element[0]->type != REDIS_REPLY_INTEGER || (answer->elements - 1) % 3 != 0)
        return std::nullopt;
    TCopy fetched;
    fetched.Valid = true;
    fetched.Version = answer->element[0]->integer;
    fetched.Capacity = capacity;
    fetched.Whole = (answer->elements - 1) / 3 < capacity;
    fetched.Fetched = std::chrono::steady_clock::now();
    for (std::size_t i = 1; i + 2 < answer->elements; i += 3) {
        const redisReply* address = answer->element[i];
        const redisReply* seen = answer->element[i + 1];
        const redisReply* item = answer->element[i + 2];
        if (address->type != REDIS_REPLY_STRING || seen->type != REDIS_REPLY_STRING ||
            item->type != REDIS_REPLY_STRING)
            return std::nullopt;
        fetched.Entries.push_back(
            TEntry{std::string(address->str, address->len),
                   std::llround(std::strtod(std::string(seen->str, seen->len).c_str(), nullptr)),
                   std::string(item->str, item->len), fetched.Version});
    }
    return fetched;
}

void TRedisPeerStore::Merge(const TEntry& written) {
    std::vector<TEntry>& entries = FCopy.Entries;
    const auto known = std::find_if(entries.begin(), entries.end(), [&](const TEntry& entry) {
        return entry.Address == written.Address;
    });
    if (known != entries.end()) {
        if (known->Version > written.Version)
            return; // a later change of the same peer is in already
        entries.erase(known);
    }
    const auto at = std::find_if(entries.begin(), entries.end(), [&](const TEntry& entry) {
        return Newer(written.Seen, written.Address, entry.Seen, entry.Address);
    });
    // Past the end of a part of the table, the entry lies beyond what is kept here.
    if (at != entries.end() || FCopy.Whole)
        entries.insert(at, written);
    // As the script does: those seen a lifetime before go, then the oldest above the limit.
    const long long oldest = written.Seen - LifetimeMilliseconds;
    while (!entries.empty() && (entries.size() > FMaxPeers || entries.back().Seen <= oldest))
        entries.pop_back();
}

void TRedisPeerStore::Drop() {
    std::lock_guard lock(FCopyLock);
    FCopy = TCopy{};
    FOwnChanges.clear();
}

std::vector<std::string> TRedisPeerStore::Pick(const std::vector<TEntry>& entries, long long oldest,
                                               std::size_t limit,
                                               const std::vector<std::string>& leaveOut) {
    std::vector<std::string> items;
    for (const TEntry& entry : entries) {
        if (items.size() >= limit || entry.Seen <= oldest) // newest first: the rest is older
            break;
        if (std::find(leaveOut.begin(), leaveOut.end(), entry.Address) == leaveOut.end())
            items.push_back(entry.Item);
    }
    return items;
}

TRedisPeerStore::TReply TRedisPeerStore::Script(const char* script, std::string& digest,
                                                std::vector<std::string> arguments) {
    std::string known;
    {
        std::lock_guard lock(FDigestLock);
        known = digest;
    }
    arguments.insert(arguments.begin(), {"EVALSHA", known});
    if (!known.empty()) {
        TReply reply = Command(arguments);
        const bool unknown =
            reply.Reply && reply.Reply->type == REDIS_REPLY_ERROR &&
            std::string(reply.Reply->str, reply.Reply->len).starts_with("NOSCRIPT");
        if (!unknown)
            return reply;
    }
    TReply loaded = Command({"SCRIPT", "LOAD", script});
    if (!loaded || loaded.Reply->type != REDIS_REPLY_STRING) {
        // A server that refuses to keep scripts still runs them sent whole.
        arguments[0] = "EVAL";
        arguments[1] = script;
        return Command(arguments);
    }
    arguments[1].assign(loaded.Reply->str, loaded.Reply->len);
    {
        std::lock_guard lock(FDigestLock);
        digest = arguments[1];
    }
    return Command(arguments);
}

TRedisPeerStore::TReply TRedisPeerStore::Command(const std::vector<std::string>& arguments,
                                                 std::string* error) {
    std::vector<const char*> values;
    std::vector<size_t> lengths;
    for (const std::string& argument : arguments) {
        values.push_back(argument.data());
        lengths.push_back(argument.size());
    }
    // A pooled connection may have been closed by the server meanwhile: one more try
    // on a fresh one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::unique_ptr<TConnection> connection = TakeConnection(error);
        if (!connection)
            return {};
        TReply reply(static_cast<redisReply*>(redisCommandArgv(
            connection->Context, static_cast<int>(values.size()), values.data(), lengths.data())));
        if (reply.Reply && connection->Context->err == 0) {
            GiveBack(std::move(connection));
            return reply;
        }
        if (error)
            *error = connection->Context->errstr;
    }
    return {};
}

std::unique_ptr<TRedisPeerStore::TConnection> TRedisPeerStore::TakeConnection(std::string* error) {
    {
        std::lock_guard lock(FPoolLock);
        if (!FPool.empty()) {
            std::unique_ptr<TConnection> connection = std::move(FPool.back());
            FPool.pop_back();
            return connection;
        }
    }
    const timeval timeout{2, 0};
    auto connection = std::make_unique<TConnection>();
    connection->Context = redisConnectWithTimeout(FHost.c_str(), FPort, timeout);
    if (!connection->Context || connection->Context->err) {
        if (error)
            *error = connection->Context ? connection->Context->errstr : "out of memory";
        return nullptr;
    }
    redisSetTimeout(connection->Context, timeout);
    return connection;
}

void TRedisPeerStore::GiveBack(std::unique_ptr<TConnection> connection) {
    std::lock_guard lock(FPoolLock);
    FPool.push_back(std::move(connection));
}
