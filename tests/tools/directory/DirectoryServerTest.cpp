// The directory over real HTTP on loopback, with its table in memory and in a real Redis.
#include "DirectoryServer.h"
#include "DirectoryTestSupport.h"
#include "MemoryPeerStore.h"
#include "RedisPeerStore.h"

#include "platform/DayNumber.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Runs the directory behind its HTTP server on loopback and checks what clients get back, once
// with the table in memory and once in a real Redis. TRunningDirectory stacks store, directory and
// server, and a request passes through them in the opposite order. Time comes from a test clock
// that moves only when a test advances it, so ages and order are exact. Later tests put several
// directories or bare stores on one Redis; there a store may answer from a copy that is a little
// old, so changes made elsewhere are asked for repeatedly.
enum class TStoreKind { Memory, Redis };

struct TSetup {
    TDirectorySettings Directory;
    TServerSettings Server;
    std::size_t MaxPeers = 100000;
};

// Port 0 lets the system choose a free port, so tests running side by side do not collide; Bind
// returns the one chosen.
TServerSettings LoopbackServer() {
    TServerSettings settings;
    settings.Host = "127.0.0.1";
    settings.Port = 0;
    settings.Threads = 8;
    return settings;
}

// One running directory: its store, its logic and its HTTP server.
class TRunningDirectory {
public:
    // The redis pointer is used only for the Redis kind and may be null for memory. The clock is
    // taken by reference, since the test goes on advancing it while the directory runs.
    TRunningDirectory(TStoreKind kind, const TRedisServer* redis, TTestClock& clock,
                      const TSetup& setup) {
        if (kind == TStoreKind::Memory)
            FStore = std::make_unique<TMemoryPeerStore>(setup.MaxPeers);
        else
            FStore = std::make_unique<TRedisPeerStore>("127.0.0.1", redis->Port(), setup.MaxPeers);
        // The directory is given the store by reference and the server is given the directory, so
        // they are built in this order.
        FDirectory = std::make_unique<TDirectory>(setup.Directory, *FStore, clock.AsClock());
        FServer = std::make_unique<TDirectoryServer>(*FDirectory, setup.Server);
        FPort = FServer->Bind();
        // Without a port the server is not started; Port then returns what Bind gave, and the
        // fixture's Start reports it.
        if (FPort > 0)
            FServer->Start();
    }

    int Port() const { return FPort; }

    // The body of a GET, or "(failed)" / "(status N)".
    std::string Get(const std::string& path) const {
        httplib::Client client("127.0.0.1", FPort);
        // Five seconds, so that a server busy with many connections is not taken for a failed one
        // too early.
        client.set_connection_timeout(5);
        const auto result = client.Get(path.c_str());
        if (!result)
            return "(failed)";
        if (result->status != 200)
            return "(status " + std::to_string(result->status) + ")";
        return result->body;
    }
    std::vector<TPeer> List() const { return ReadReply(Get(DirectoryPath())); }
    std::vector<TPeer> Announce(const TPeer& peer) const {
        return ReadReply(Get(DirectoryPath(Announcement(peer))));
    }

private:
    // Members are destroyed in reverse order: first the server, then the directory it calls, then
    // the store under both. Changing the order of these three would leave a running server with a
    // destroyed directory or store.
    std::unique_ptr<TPeerStore> FStore;
    std::unique_ptr<TDirectory> FDirectory;
    std::unique_ptr<TDirectoryServer> FServer;
    int FPort = -1;
};

// Each test gets a fixture of its own, and with it a new clock and, for the Redis kind, a new and
// empty Redis server.
class DirectoryServer : public ::testing::TestWithParam<TStoreKind> {
protected:
    void SetUp() override {
        if (GetParam() == TStoreKind::Redis) {
            FRedis = std::make_unique<TRedisServer>();
            ASSERT_TRUE(FRedis->Ready()) << "redis-server did not start";
        }
    }

    // Starts a directory of the kind under test on the fixture's clock. It may be called several
    // times in one test; with Redis all of them then share one table.
    std::unique_ptr<TRunningDirectory> Start(const TSetup& setup = {}) {
        TSetup loopback = setup;
        // A setup that already has port 0 keeps its server settings, which is how a test sets its
        // own thread count. With another port all server settings are replaced, not just the port,
        // so a test changing one of them has to begin with LoopbackServer().
        if (loopback.Server.Port != 0) // not chosen by the test
            loopback.Server = LoopbackServer();
        auto directory =
            std::make_unique<TRunningDirectory>(GetParam(), FRedis.get(), Clock, loopback);
        EXPECT_GT(directory->Port(), 0);
        return directory;
    }

    TTestClock Clock;
    // Stays null for the memory kind, so tests ask for the kind before using it.
    std::unique_ptr<TRedisServer> FRedis;
};

const TPeer PeerA = MakePeer("abc", 5, "127.0.0.2", 1976);
const TPeer PeerB =
    MakePeer("\xE6\xA3\x8B\xE6\x89\x8B", -2, "127.0.0.3", 1977); // two Chinese characters

// The two peers differ in every field, with a negative rank and a name outside ASCII among them,
// so that mixed up entries or a lost sign would show.
TEST_P(DirectoryServer, ListsTheAnnouncedPeersMostRecentFirst) {
    const auto directory = Start();
    EXPECT_TRUE(directory->List().empty());

    directory->Announce(PeerA);
    Clock.Advance(1min);
    directory->Announce(PeerB);
    Clock.Advance(1min);

    const std::vector<TPeer> listed = directory->List();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].Name, PeerB.Name);
    EXPECT_EQ(listed[0].Rank, -2);
    EXPECT_EQ(listed[0].Address, "127.0.0.3");
    EXPECT_EQ(listed[0].Port, 1977);
    EXPECT_EQ(listed[1].Name, "abc");
    EXPECT_EQ(listed[1].Rank, 5);
    EXPECT_EQ(listed[1].Address, "127.0.0.2");
    EXPECT_EQ(listed[1].Port, 1976);
    // Stamped with the time the directory saw each announcement.
    const double seenA = Platform::DayNumberFromTime(Clock.Now() - 2min);
    // The clock has moved two minutes since A was announced. Times are in days, so the tolerance
    // of 1e-6 is about 0.09 seconds.
    EXPECT_NEAR(listed[1].LastSeen, seenA, 1e-6);
    // One minute is 1/1440 of a day, about 0.000694, far above the tolerance.
    EXPECT_NEAR(listed[0].LastSeen - listed[1].LastSeen, 1.0 / 24 / 60, 1e-6);
}

std::string Bytes(std::initializer_list<unsigned char> bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// The directory has to hand a name on as bytes, without knowing or converting its code page.
// Several names here are not valid UTF-8, and one holds a zero byte, so treating a name as text or
// as a C string would damage it.
TEST_P(DirectoryServer, KeepsTheBytesOfEveryNameAsAnnounced) {
    std::string lowHalf, highHalf;
    // Two names of 128 bytes cover all byte values. One name of 256 bytes would take 512 hex
    // digits, more than the peer text allows.
    for (int b = 0; b < 128; ++b) {
        lowHalf += static_cast<char>(b);
        highHalf += static_cast<char>(b + 128);
    }
    struct TCase {
        const char* CodePage;
        std::string Name;
    };
    const TCase cases[] = {
        {"Big5", Bytes({0xA7, 0xF5, 0xA9, 0xFA})},
        {"Big5, not GBK", Bytes({0x80, 0xFF})},
        {"GBK", Bytes({0xC0, 0xEE, 0xC3, 0xF7})},
        {"Shift_JIS", Bytes({0x82, 0xB1, 0x82, 0xF1, 0x82, 0xC9, 0x82, 0xBF, 0x82, 0xCD})},
        {"EUC-KR", Bytes({0xC7, 0xD1, 0xB1, 0xB9})},
        {"KOI8-R", Bytes({0xF0, 0xD2, 0xC9, 0xD7, 0xC5, 0xD4})},
        {"windows-1252", Bytes({0xE9, 0xE8, 0xE0, 0x80, 0x9F})},
        {"UTF-8", "\xE6\xA3\x8B\xE6\x89\x8B"},
        {"every byte below 128", lowHalf},
        {"every byte from 128", highHalf},
        {"no name", ""},
    };
    const auto directory = Start();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].CodePage);
        const std::string address = "127.0.7." + std::to_string(i + 1);
        ASSERT_EQ(
            directory->Get(DirectoryPath(AnnouncementWithNameBytes(cases[i].Name, address, 1976)))
                .find("(s"),
            std::string::npos);
        Clock.Advance(1s);
        // Listed first, being the latest.
        const std::vector<std::string> names = ListedNameBytes(directory->Get(DirectoryPath()));
        ASSERT_FALSE(names.empty());
        EXPECT_EQ(names.front(), cases[i].Name);
    }
}

// The list a peer gets back is meant for finding others, so its own entry is stored but not
// returned to it. The clock moves between announcements to make their order definite.
TEST_P(DirectoryServer, LeavesOutTheAskingPeer) {
    const auto directory = Start();
    directory->Announce(PeerA);
    Clock.Advance(1s);
    EXPECT_EQ(Addresses(directory->Announce(PeerB)), std::vector<std::string>{"127.0.0.2"});
    Clock.Advance(1s);
    EXPECT_EQ(Addresses(directory->Announce(PeerA)), std::vector<std::string>{"127.0.0.3"});
    Clock.Advance(1s);
    // A program announcing from 127.0.0.1 is left out, as is that address...
    directory->Get(DirectoryPath(Announcement(MakePeer("me", 1, "127.0.0.4", 1976))));
    Clock.Advance(1s);
    EXPECT_EQ(Addresses(directory->Announce(MakePeer("me", 1, "127.0.0.1", 1976))),
              (std::vector<std::string>{"127.0.0.4", "127.0.0.2", "127.0.0.3"}));
    // ...except on the directory's own machine, where every program has that address: there
    // the programs announcing from 127.0.0.1 are told apart by their port, and only the
    // announcing one is left out.
    Clock.Advance(1s);
    // The entry for port 1976 is now listed to the program on port 1977, so both are kept although
    // they share an address.
    EXPECT_EQ(Addresses(directory->Announce(MakePeer("you", 1, "127.0.0.1", 1977))),
              (std::vector<std::string>{"127.0.0.1", "127.0.0.4", "127.0.0.2", "127.0.0.3"}));
    EXPECT_EQ(directory->List().size(), 5u);
}

TEST_P(DirectoryServer, OneAddressAnnouncingManyTimesIsOneEntry) {
    const auto directory = Start();
    directory->Announce(PeerA);
    Clock.Advance(1s);
    directory->Announce(PeerB);
    for (int port = 2000; port < 2005; ++port) {
        Clock.Advance(1s);
        directory->Announce(MakePeer("abc", 6, "127.0.0.2", port));
    }

    const std::vector<TPeer> listed = directory->List();
    ASSERT_EQ(Addresses(listed), (std::vector<std::string>{"127.0.0.2", "127.0.0.3"}));
    // The last of the ports 2000 to 2004 wins, along with the new rank.
    EXPECT_EQ(listed[0].Port, 2004);
    EXPECT_EQ(listed[0].Rank, 6);
}

// The lifetime of 20 minutes ends exactly on the limit: an entry is listed at 19:59 and gone at
// 20:00. Listing does not renew anybody, or the repeated asking here would keep both peers alive.
TEST_P(DirectoryServer, ForgetsPeersAfterTwentyMinutes) {
    const auto directory = Start();
    directory->Announce(PeerA);
    Clock.Advance(5min);
    directory->Announce(PeerB);

    struct TCase {
        // Counted from the case before, not from the start: with the first five minutes, the lists
        // are asked for at 19:59, 20:00, 24:59 and 25:00 after A, and B is five minutes younger.
        std::chrono::seconds Step;
        std::vector<std::string> Listed;
    };
    const TCase cases[] = {
        {14min + 59s, {"127.0.0.3", "127.0.0.2"}}, // A 19:59 old
        {1s, {"127.0.0.3"}},                       // A exactly 20 minutes old
        {4min + 59s, {"127.0.0.3"}},               // B 19:59 old
        {1s, {}},
    };
    for (const TCase& c : cases) {
        Clock.Advance(c.Step);
        EXPECT_EQ(Addresses(directory->List()), c.Listed);
    }
    // Coming back puts a peer on the list again.
    directory->Announce(PeerA);
    EXPECT_EQ(Addresses(directory->List()), std::vector<std::string>{"127.0.0.2"});
}

TEST_P(DirectoryServer, ListsAtMostTheLimit) {
    struct TCase {
        std::size_t Limit;
        std::size_t Listed;
    };
    // Below, equal to and above the usual limit of 50; with 70 allowed, the 60 announced peers are
    // all there is to list.
    for (const TCase c : {TCase{50, 50}, TCase{3, 3}, TCase{70, 60}}) {
        SCOPED_TRACE(c.Limit);
        // The Redis server outlives the directory of each round, so its table has to be emptied by
        // hand. The memory store is new each time.
        if (GetParam() == TStoreKind::Redis)
            FRedis->Ask({"FLUSHALL"});
        TSetup setup;
        setup.Directory.Limit = c.Limit;
        const auto directory = Start(setup);
        for (int i = 1; i <= 60; ++i) {
            directory->Announce(MakePeer("p", i, "127.0.1." + std::to_string(i), 1976));
            Clock.Advance(1s);
        }
        const std::vector<TPeer> listed = directory->List();
        ASSERT_EQ(listed.size(), c.Listed);
        // Rank i went to the i-th peer, so the newest has 60. With a limit of 3 the ranks are 60,
        // 59 and 58, which shows that the limit cuts off the oldest.
        for (std::size_t i = 0; i < listed.size(); ++i)
            EXPECT_EQ(listed[i].Rank, 60 - static_cast<int>(i));
    }
}

// This limit is on what the store keeps, unlike the limit on a listing, which leaves the table as
// it is.
TEST_P(DirectoryServer, RemembersAtMostItsUpperLimitDroppingTheOldest) {
    TSetup setup;
    setup.MaxPeers = 5;
    const auto directory = Start(setup);
    for (int i = 1; i <= 8; ++i) {
        directory->Announce(MakePeer("p", i, "127.0.1." + std::to_string(i), 1976));
        Clock.Advance(1s);
    }
    EXPECT_EQ(Addresses(directory->List()),
              (std::vector<std::string>{"127.0.1.8", "127.0.1.7", "127.0.1.6", "127.0.1.5",
                                        "127.0.1.4"}));
    if (GetParam() == TStoreKind::Redis) {
        // Redis holds each peer twice, as an entry in the sorted set and as a key. Both have to go
        // when a peer is dropped, or the keys would go on using memory until they expire.
        EXPECT_EQ(FRedis->Ask({"ZCARD", "kestrun-directory:seen"}), "5");
        EXPECT_EQ(FRedis->Ask({"EXISTS", "kestrun-directory:peer:127.0.1.3"}), "0");
    }
}

// A refused request gets status 200 with an empty body, the same answer as an empty list; the
// client is not told the reason.
TEST_P(DirectoryServer, AnswersBadRequestsWithAnEmptyListAndStoresNothing) {
    const auto directory = Start();
    directory->Announce(PeerA);

    TPeer tooLong = MakePeer(std::string(600, 'n'), 1, "127.0.0.4", 1976);
    // Enciphers peer texts written by hand, for shapes that do not come from a whole peer, such as
    // one without an address.
    TVantorDES cipher(DefaultPeerKey);
    // A proper announcement, so that the cases built around it can be refused only for their tag,
    // form digit or length.
    const std::string good = Announcement(MakePeer("x", 1, "127.0.0.4", 1976));
    struct TCase {
        const char* What;
        std::string Path;
    };
    // In the case that is too long once stamped, 492 digits and 19 more characters make 511. The
    // time in it is the single digit 1, and the longer one the directory writes in its place takes
    // the text over the limit. The length therefore has to be checked on the text to be stored,
    // not only on the one received.
    const TCase cases[] = {
        {"no tag", "/?peerinfo=" + good},
        {"no tag, no query", "/"},
        {"another tag", std::string("/?peerinfo=") + good + "&" + RequestTagName + "=1234"},
        {"tag as the name only", "/?peerinfo=" + good + "&" + RequestTagName},
        {"empty announcement", DirectoryPath("") + "&peerinfo="},
        {"only the form", DirectoryPath("3")},
        {"another form", DirectoryPath("4" + good.substr(1))},
        {"garbage hex", DirectoryPath("3" + std::string(32, 'Z'))},
        {"hex of a wrong length", DirectoryPath(good.substr(0, good.size() - 2))},
        {"another key",
         DirectoryPath(Announcement(MakePeer("x", 1, "127.0.0.4", 1976), "ANOTHERKEY123456"))},
        {"no address", DirectoryPath("3" + cipher.EncipherText("616263/5"))},
        {"a name for an address", DirectoryPath(Announcement(MakePeer("x", 1, "localhost", 1)))},
        {"an address with a port",
         DirectoryPath(Announcement(MakePeer("x", 1, "127.0.0.4:80", 1)))},
        {"port 0", DirectoryPath(Announcement(MakePeer("x", 1, "127.0.0.4", 0)))},
        {"port too high", DirectoryPath(Announcement(MakePeer("x", 1, "127.0.0.4", 65536)))},
        {"peer text too long", DirectoryPath(Announcement(tooLong))},
        {"peer text too long once stamped with the directory's time",
         DirectoryPath("3" + cipher.EncipherText(std::string(492, '6') + "/1/127.0.0.4/1976/1"))},
        {"plain text", DirectoryPath("3" + std::string("127.0.0.4/1976"))},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(directory->Get(c.Path), "");
    }
    // The clock has not moved and the announcements above carried other addresses, so one wrongly
    // taken would appear beside A.
    EXPECT_EQ(Addresses(directory->List()), std::vector<std::string>{"127.0.0.2"});

    // A long name that still fits travels whole.
    Clock.Advance(1s);
    directory->Announce(MakePeer(std::string(200, 'n'), 1, "127.0.0.4", 1976));
    const std::vector<TPeer> listed = directory->List();
    ASSERT_EQ(Addresses(listed), (std::vector<std::string>{"127.0.0.4", "127.0.0.2"}));
    // 200 bytes are 400 hex digits, which leaves room for the other fields.
    EXPECT_EQ(listed[0].Name, std::string(200, 'n'));
}

TEST_P(DirectoryServer, TakesOnlyTheSourceAddressWhenChecking) {
    // Over loopback no announcement passes the check: the source is never public.
    TSetup setup;
    setup.Directory.CheckSource = true;
    const auto directory = Start(setup);
    for (const char* address : {"127.0.0.1", "127.0.0.2"})
        EXPECT_EQ(directory->Get(DirectoryPath(Announcement(MakePeer("x", 1, address, 1976)))), "");
    // A request without an announcement is still answered when sources are checked, so this really
    // looks at the table.
    EXPECT_TRUE(directory->List().empty());
}

// Length is limited in two places: the HTTP server turns down a long request line with status 414,
// and the directory answers an overlong announcement that gets past it with an empty list.
TEST_P(DirectoryServer, RefusesOrAnswersOversizedRequests) {
    const auto directory = Start();
    directory->Announce(PeerA);
    struct TCase {
        const char* What;
        std::string Path;
        std::string Expected;
    };
    // The three outcomes are an empty reply, a 414 and a proper list. The many empty parameters
    // come after a good tag and are only passed over, so that request is still answered.
    const TCase cases[] = {
        {"announcement just over the longest peer text",
         DirectoryPath("3" + std::string(1072, 'A')), ""},
        {"long query under the request line limit", DirectoryPath("3" + std::string(7000, 'A')),
         ""},
        {"query over the request line limit", DirectoryPath("3" + std::string(9000, 'A')),
         "(status 414)"},
        {"a huge query", DirectoryPath("3" + std::string(200000, 'A')), "(status 414)"},
        {"many parameters", DirectoryPath() + std::string(1500, '&') + "a=b", "(listed)"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        // A list is reduced to a fixed word, as only its presence matters here, not its enciphered
        // bytes.
        std::string got = directory->Get(c.Path);
        if (!ReadReply(got).empty())
            got = "(listed)";
        // A refused request may also come back as a closed connection.
        if (c.Expected.starts_with("(status") && got == "(failed)")
            got = c.Expected;
        EXPECT_EQ(got, c.Expected);
    }
    EXPECT_EQ(Addresses(directory->List()), std::vector<std::string>{"127.0.0.2"});
}

// With four threads against 200 idle connections and then 100 clients, the server has to get rid
// of dead connections instead of letting them hold its threads.
TEST_P(DirectoryServer, SurvivesManyConnectionsAtOnce) {
    TSetup setup;
    // Port 0 comes with these settings, so Start leaves the four threads as they are.
    setup.Server = LoopbackServer();
    setup.Server.Threads = 4;
    const auto directory = Start(setup);
    directory->Announce(PeerA);

    // Connections that send half a request or nothing and go away, all opened at once
    // without waiting for the server to take them.
    std::vector<int> sockets;
    for (int i = 0; i < 200; ++i) {
        // Non-blocking, so that connect returns at once and one loop can open them all.
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(directory->Port()));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Half a request line goes out for odd i where the connection is already made.
        // MSG_NOSIGNAL turns a closed connection into an error result instead of a SIGPIPE that
        // would end the test program.
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 && i % 2)
            send(fd, "GET /?6A0B", 10, MSG_NOSIGNAL);
        sockets.push_back(fd);
    }
    // Closing waits until all are open; closing each in the loop above would leave just one at a
    // time.
    for (const int fd : sockets)
        close(fd);

    // Many clients asking at once: every one is answered or refused.
    std::atomic<int> listed{0};
    std::atomic<int> refused{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < 100; ++i)
        clients.emplace_back([&, i] {
            const TPeer peer = MakePeer("c", i, "127.0.2." + std::to_string(i + 1), 1976);
            const std::string body = directory->Get(DirectoryPath(Announcement(peer)));
            // A failure and a status both begin with a bracket. PeerA is on the list of every
            // client, so an empty body would be neither an answer nor a refusal; it is not counted
            // and the sum below falls short.
            if (body.starts_with("("))
                ++refused;
            else if (!ReadReply(body).empty())
                ++listed;
        });
    // The threads use the counters and the directory by reference, so they have to end before
    // either is read or destroyed.
    for (std::thread& client : clients)
        client.join();
    EXPECT_EQ(listed + refused, 100);
    // Refusing everybody would satisfy the sum, so at least one client has to get a list.
    EXPECT_GT(listed, 0);
    // And it goes on serving.
    EXPECT_FALSE(directory->List().empty());
}

INSTANTIATE_TEST_SUITE_P(Stores, DirectoryServer,
                         ::testing::Values(TStoreKind::Memory, TStoreKind::Redis),
                         [](const auto& info) {
                             // The suffix in the test name; GoogleTest accepts only letters,
                             // digits and underscores there.
                             return info.param == TStoreKind::Memory ? "Memory" : "Redis";
                         });

// What a store lists once what other processes changed has reached its copy of the
// newest entries: asks until the answer is the expected one, for a few copy ages at most.
template <typename TAsk> auto ListedEventually(TAsk ask, const decltype(ask())& expected) {
    // Measured on the real clock, because the age of a copy passes in real time whatever the test
    // clock says.
    const auto end = std::chrono::steady_clock::now() + 20 * TRedisPeerStore::MaxCopyAge;
    auto listed = ask();
    while (listed != expected && std::chrono::steady_clock::now() < end) {
        // A tenth of a copy's age between attempts gives about 200 of them before giving up.
        std::this_thread::sleep_for(TRedisPeerStore::MaxCopyAge / 10);
        listed = ask();
    }
    // After a timeout the last list is returned as it is, so the caller's comparison fails and
    // prints what was listed.
    return listed;
}

// Several directory processes behind one address, one table in one Redis.
class SharedRedis : public ::testing::Test {
protected:
    TRedisServer Redis;
    TTestClock Clock;
};

TEST_F(SharedRedis, TwoDirectoriesSeeEachOthersPeers) {
    ASSERT_TRUE(Redis.Ready());
    TSetup setup;
    setup.Server = LoopbackServer();
    const TRunningDirectory first(TStoreKind::Redis, &Redis, Clock, setup);
    // Held by pointer because it is replaced further down, while the first directory runs on.
    auto second = std::make_unique<TRunningDirectory>(TStoreKind::Redis, &Redis, Clock, setup);

    first.Announce(PeerA);
    Clock.Advance(1s);
    // No waiting is needed: the second directory has not listed before and has no older copy to
    // answer from.
    EXPECT_EQ(Addresses(second->Announce(PeerB)), std::vector<std::string>{"127.0.0.2"});
    const std::vector<std::string> both{"127.0.0.3", "127.0.0.2"};
    // The first directory may still hold a copy from before B was announced, so it is asked until
    // that copy is renewed.
    EXPECT_EQ(ListedEventually([&] { return Addresses(first.List()); }, both), both);

    // A restarted directory finds the table as it was.
    second = std::make_unique<TRunningDirectory>(TStoreKind::Redis, &Redis, Clock, setup);
    // The new directory starts with nothing of its own, so both entries come from Redis, in the
    // order of their times.
    EXPECT_EQ(Addresses(second->List()), (std::vector<std::string>{"127.0.0.3", "127.0.0.2"}));
}

TEST_F(SharedRedis, EachPeerIsAKeyThatExpiresAndAnEntryOfTheTimeOrder) {
    ASSERT_TRUE(Redis.Ready());
    // Uses the store without a directory on top, so that the keys and values in Redis can be
    // compared exactly. Directories of other processes read the same layout, which makes it a
    // format to keep and not a private detail.
    TRedisPeerStore store("127.0.0.1", Redis.Port(), 100);
    ASSERT_TRUE(store.Remember("127.0.0.2", "ITEM", Clock.Now()));

    EXPECT_EQ(Redis.Ask({"GET", "kestrun-directory:peer:127.0.0.2"}), "ITEM");
    // In milliseconds. Redis counts down in real time from 1,200,000, so the test accepts what is
    // left down to 19 minutes.
    const long long ttl = std::stoll(Redis.Ask({"PTTL", "kestrun-directory:peer:127.0.0.2"}));
    EXPECT_GT(ttl, 19 * 60 * 1000);
    EXPECT_LE(ttl, 20 * 60 * 1000);
    const long long milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock.Now().time_since_epoch())
            .count();
    // The score is the announcement's time in whole milliseconds since the epoch, which is what
    // puts the sorted set in order of age.
    EXPECT_EQ(Redis.Ask({"ZSCORE", "kestrun-directory:seen", "127.0.0.2"}),
              std::to_string(milliseconds));

    // Each stored change raises the version by one; this was the first.
    EXPECT_EQ(Redis.Ask({"GET", "kestrun-directory:version"}), "1");

    // A key gone before its entry: the entry is passed over.
    Redis.Ask({"DEL", "kestrun-directory:peer:127.0.0.2"});
    // Takes a different address, so the sorted set now has two entries while only one of them has
    // a key.
    ASSERT_TRUE(store.Remember("127.0.0.3", "OTHER", Clock.Now()));
    const std::vector<std::string> other{"OTHER"};
    EXPECT_EQ(ListedEventually([&] { return store.Recent(Clock.Now(), 50, {}); }, other), other);
    // Two calls of Remember make 2; neither the deletion by hand nor the listings raised it.
    EXPECT_EQ(Redis.Ask({"GET", "kestrun-directory:version"}), "2");
}

TEST_F(SharedRedis, ScriptsForgottenByTheServerAreLoadedAgain) {
    ASSERT_TRUE(Redis.Ready());
    TRedisPeerStore store("127.0.0.1", Redis.Port(), 100);
    ASSERT_TRUE(store.Remember("127.0.0.2", "ONE", Clock.Now()));
    // Listing once before the flush makes sure that the store has already used its scripts for
    // both kinds of call.
    EXPECT_EQ(store.Recent(Clock.Now(), 50, {}), std::vector<std::string>{"ONE"});
    // As after a restart of the server: it knows no script.
    EXPECT_EQ(Redis.Ask({"SCRIPT", "FLUSH"}), "OK");
    Clock.Advance(1s);
    // The store may still take its scripts for loaded. It has to load them again by itself within
    // this call, or the announcement would be lost.
    ASSERT_TRUE(store.Remember("127.0.0.3", "TWO", Clock.Now()));
    // Only the scripts were flushed, so the older entry is still in the table.
    EXPECT_EQ(store.Recent(Clock.Now(), 50, {}), (std::vector<std::string>{"TWO", "ONE"}));
}

// Stores in two processes on one table, each with its copy of the newest entries: each
// lists its own changes at once, and the other's soon after, in any order and from many
// threads.
TEST_F(SharedRedis, CopiesOfTheNewestEntriesFollowEveryChange) {
    ASSERT_TRUE(Redis.Ready());
    TRedisPeerStore first("127.0.0.1", Redis.Port(), 100);
    TRedisPeerStore second("127.0.0.1", Redis.Port(), 100);
    using TItems = std::vector<std::string>;
    // The limit of 3 is smaller than the table becomes later, so the copies have to choose the
    // right entries and not just hold them all.
    const auto listed = [&](TRedisPeerStore& store) { return store.Recent(Clock.Now(), 3, {}); };
    const auto soon = [&](TRedisPeerStore& store, const TItems& expected) {
        return ListedEventually([&] { return listed(store); }, expected);
    };

    ASSERT_TRUE(first.Remember("127.0.0.2", "A", Clock.Now()));
    EXPECT_EQ(listed(first), TItems{"A"});
    // The second store's first listing, so it fetches the table and sees A at once.
    EXPECT_EQ(listed(second), TItems{"A"});
    Clock.Advance(1s);
    ASSERT_TRUE(second.Remember("127.0.0.3", "B", Clock.Now()));
    // A store's own change shows without delay, and on top of the other store's A.
    EXPECT_EQ(listed(second), (TItems{"B", "A"}));
    EXPECT_EQ(soon(first, {"B", "A"}), (TItems{"B", "A"}));
    Clock.Advance(1s);
    ASSERT_TRUE(first.Remember("127.0.0.2", "A2", Clock.Now())); // moves to the front
    EXPECT_EQ(listed(first), (TItems{"A2", "B"}));
    EXPECT_EQ(soon(second, {"A2", "B"}), (TItems{"A2", "B"}));
    // Equal times in the sorted set's order: the greater address first.
    ASSERT_TRUE(first.Remember("127.0.0.1:5", "C", Clock.Now()));
    EXPECT_EQ(listed(first), (TItems{"A2", "C", "B"}));
    EXPECT_EQ(soon(second, {"A2", "C", "B"}), (TItems{"A2", "C", "B"}));
    // Leaving out, and the limit, with more entries than the copy was asked for.
    for (int i = 10; i < 40; ++i) {
        Clock.Advance(1ms);
        ASSERT_TRUE(
            second.Remember("127.0.1." + std::to_string(i), std::to_string(i), Clock.Now()));
    }
    // The limit counts what is left after leaving out: 39 and 37 are passed over, and 38 and 36
    // fill both places. A copy of just two entries could not answer this.
    EXPECT_EQ(second.Recent(Clock.Now(), 2, {"127.0.1.39", "127.0.1.37"}), (TItems{"38", "36"}));
    // A2, C and B with the thirty new ones make 33, so a limit above the size of the copy has to
    // reach the whole table.
    EXPECT_EQ(second.Recent(Clock.Now(), 40, {}).size(), 33u);
    EXPECT_EQ(ListedEventually([&] { return first.Recent(Clock.Now(), 40, {}).size(); }, 33u), 33u);

    // Many threads at once, through both stores: afterwards each copy answers as a store
    // that fetches the table afresh.
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            // Odd threads use the first store and even ones the second, so each store is shared by
            // four threads while the other changes the table underneath it.
            TRedisPeerStore& store = t % 2 ? first : second;
            for (int i = 0; i < 60; ++i) {
                // Only 40 addresses for all threads, so they often overwrite each other's entries.
                const std::string address = "127.0.2." + std::to_string((t * 7 + i) % 40);
                // As t is below 8, i * 8 + t is different for each call, from 0 to 479. No two
                // changes have the same time, though they may arrive out of order.
                const auto now = Clock.Now() + std::chrono::milliseconds(i * 8 + t);
                if (i % 3 == 0)
                    store.Recent(now, 3, {address});
                else
                    store.RememberAndRecent(address, address + "/" + std::to_string(i), now, 3,
                                            {address});
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    // One second is beyond the last of those times, so none of the entries lies in the future.
    const auto later = Clock.Now() + 1s;
    // Has no copy yet, so its answer comes straight from Redis and can be the measure for the
    // other two.
    TRedisPeerStore fresh("127.0.0.1", Redis.Port(), 100);
    const TItems table = fresh.Recent(later, 100, {});
    // The 33 entries from before and the 40 addresses of the threads; a smaller number would mean
    // a lost change.
    ASSERT_EQ(table.size(), 73u);
    const TItems newest(table.begin(), table.begin() + 20);
    EXPECT_EQ(ListedEventually([&] { return first.Recent(later, 20, {}); }, newest), newest);
    EXPECT_EQ(ListedEventually([&] { return second.Recent(later, 20, {}); }, newest), newest);

    // A flushed server counts its versions from 0 again; the copies follow.
    EXPECT_EQ(Redis.Ask({"FLUSHALL"}), "OK");
    // Both copies still hold entries of a table that no longer exists, and have to drop them.
    EXPECT_EQ(soon(first, {}), TItems{});
    ASSERT_TRUE(second.Remember("127.0.0.4", "D", later));
    // The version is 1 again, below what the first store has seen. A copy that looked only for a
    // greater number would miss this change.
    EXPECT_EQ(soon(first, {"D"}), TItems{"D"});
    EXPECT_EQ(soon(second, {"D"}), TItems{"D"});
}

TEST(RedisStore, ADirectoryWithoutItsRedisAnswersAnEmptyList) {
    TTestClock Clock;
    // A free port has nobody listening, so connecting to Redis fails.
    TRedisPeerStore store("127.0.0.1", FreeLoopbackPort(), 100);
    std::string error;
    EXPECT_FALSE(store.Check(error));
    EXPECT_FALSE(error.empty());
    TDirectory directory({}, store, Clock.AsClock());
    // A store that fails shows to the client as an empty reply, the same as a refusal, both when
    // announcing here and when only asking below.
    EXPECT_EQ(directory.Answer({DirectoryRequestTag, Announcement(PeerA), "127.0.0.1"}), "");
    EXPECT_EQ(directory.Answer({DirectoryRequestTag, std::nullopt, "127.0.0.1"}), "");
}

TEST(DirectoryStop, EndsWithinTheIdleLimitWhileAClientKeepsItsConnection) {
    TTestClock clock;
    TSetup setup;
    setup.Server = LoopbackServer();
    // The server waits at most this long for a next request on an open connection, which also
    // bounds how long stopping can take.
    setup.Server.RequestSeconds = 1;
    auto directory = std::make_unique<TRunningDirectory>(TStoreKind::Memory, nullptr, clock, setup);
    httplib::Client client("127.0.0.1", directory->Port());
    client.set_keep_alive(true);
    // After this answer the client keeps the connection open, so a server thread may be waiting on
    // it when the stop begins.
    ASSERT_TRUE(client.Get(DirectoryPath().c_str()));

    const auto start = std::chrono::steady_clock::now();
    // Destroys the server first, which has to finish with its connections before the directory and
    // the store go.
    directory.reset();
    // The limit is one second; the rest is room for a slow machine. Real time is measured, since
    // the test clock stands still.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
}

} // namespace
