#include "RedisPeerStore.h"

#include <hiredis.h>

#include <algorithm>
#include <chrono>
#include <sys/time.h>

namespace {

// KEYS[1] the sorted set; ARGV: address, item, now (ms), lifetime (ms), most peers, key
// prefix. Members older than the lifetime go (their keys expire by themselves); above
// the most peers the oldest go together with their keys.
const std::string RememberPart = R"(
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
)";

// Set before it: oldest (ms, excluded), listLimit, prefix, and firstLeaveOut, the index
// of the first ARGV to leave out. Members whose key has gone are passed over.
const std::string RecentPart = R"(
local leaveOut = {}
for i = firstLeaveOut, #ARGV do leaveOut[ARGV[i]] = true end
local items = {}
local offset = 0
while #items < listLimit do
  local page = redis.call('ZREVRANGEBYSCORE', KEYS[1], '+inf', '(' .. oldest,
                          'LIMIT', offset, listLimit + 2)
  if #page == 0 then break end
  offset = offset + #page
  local keys = {}
  for _, address in ipairs(page) do
    if not leaveOut[address] then keys[#keys + 1] = prefix .. address end
  end
  if #keys > 0 then
    for _, item in ipairs(redis.call('MGET', unpack(keys))) do
      if item then
        items[#items + 1] = item
        if #items >= listLimit then break end
      end
    end
  end
end
return items
)";

const std::string RememberScript = RememberPart + "return count\n";
// KEYS[1] the sorted set; ARGV: oldest time, limit, key prefix, addresses to leave out.
const std::string RecentScript =
    "local oldest, listLimit, prefix, firstLeaveOut = ARGV[1], tonumber(ARGV[2]), ARGV[3], 4\n" +
    RecentPart;
// Both in one: ARGV as for remembering, then oldest time, limit, addresses to leave out.
const std::string RememberAndRecentScript =
    RememberPart +
    "local oldest, listLimit, prefix, firstLeaveOut = ARGV[7], tonumber(ARGV[8]), ARGV[6], 9\n" +
    RecentPart;

long long Milliseconds(TDirectoryTime time) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

constexpr long long LifetimeMilliseconds =
    std::chrono::duration_cast<std::chrono::milliseconds>(PeerLifetime).count();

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
    return static_cast<bool>(Script(
        RememberScript.c_str(), FRememberDigest,
        {"1", FPrefix + "seen", address, item, std::to_string(Milliseconds(now)),
         std::to_string(LifetimeMilliseconds), std::to_string(FMaxPeers), FPrefix + "peer:"}));
}

std::vector<std::string> TRedisPeerStore::Recent(TDirectoryTime now, std::size_t limit,
                                                 const std::vector<std::string>& leaveOut) {
    std::vector<std::string> items;
    if (limit == 0)
        return items;
    std::vector<std::string> arguments{"1", FPrefix + "seen",
                                       std::to_string(Milliseconds(now) - LifetimeMilliseconds),
                                       std::to_string(limit), FPrefix + "peer:"};
    arguments.insert(arguments.end(), leaveOut.begin(), leaveOut.end());
    const TReply reply = Script(RecentScript.c_str(), FRecentDigest, std::move(arguments));
    if (!reply || reply.Reply->type != REDIS_REPLY_ARRAY)
        return items;
    for (std::size_t i = 0; i < reply.Reply->elements && items.size() < limit; ++i) {
        const redisReply* element = reply.Reply->element[i];
        if (element->type == REDIS_REPLY_STRING)
            items.emplace_back(element->str, element->len);
    }
    return items;
}

std::optional<std::vector<std::string>>
TRedisPeerStore::RememberAndRecent(const std::string& address, const std::string& item,
                                   TDirectoryTime now, std::size_t limit,
                                   const std::vector<std::string>& leaveOut) {
    std::vector<std::string> arguments{"1",
                                       FPrefix + "seen",
                                       address,
                                       item,
                                       std::to_string(Milliseconds(now)),
                                       std::to_string(LifetimeMilliseconds),
                                       std::to_string(FMaxPeers),
                                       FPrefix + "peer:",
                                       std::to_string(Milliseconds(now) - LifetimeMilliseconds),
                                       std::to_string(limit)};
    arguments.insert(arguments.end(), leaveOut.begin(), leaveOut.end());
    const TReply reply = Script(RememberAndRecentScript.c_str(), FBothDigest, std::move(arguments));
    if (!reply || reply.Reply->type != REDIS_REPLY_ARRAY)
        return std::nullopt;
    std::vector<std::string> items;
    for (std::size_t i = 0; i < reply.Reply->elements && items.size() < limit; ++i) {
        const redisReply* element = reply.Reply->element[i];
        if (element->type == REDIS_REPLY_STRING)
            items.emplace_back(element->str, element->len);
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
