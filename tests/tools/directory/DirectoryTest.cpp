// The directory's rules without HTTP: which announcements it takes, and its options.
#include "DirectoryOptions.h"
#include "DirectoryTestSupport.h"
#include "MemoryPeerStore.h"

#include <gtest/gtest.h>

namespace {

// Calls the directory, the memory store and the option parser directly, without a server or a
// socket, so the source address of a request is simply an argument. An announcement is deciphered
// and checked, then stored, and the reply is written from the store's listing without the asker.
// The tests pin down these steps one by one, then the exact bytes of a listing, the public address
// ranges and the command line. Refusals show as an empty optional or an empty reply, not as
// exceptions.
TEST(Announcement, TakesAPeerFromWhereverUnlessCheckingTheSource) {
    struct TCase {
        const char* Address;
        const char* Source;
        bool Checking;
        bool Taken;
    };
    const TCase cases[] = {
        {"127.0.0.2", "127.0.0.1", false, true},
        {"192.168.1.5", "127.0.0.1", false, true},
        {"1.2.3.4", "1.2.3.4", true, true},
        {"1.2.3.4", "::ffff:1.2.3.4", true, true},
        {"1.2.3.4", "1.2.3.5", true, false},         // someone else's address
        {"192.168.1.5", "192.168.1.5", true, false}, // not public
        {"127.0.0.1", "127.0.0.1", true, false},
        {"001.2.3.4", "1.2.3.4", true, false}, // not the same text
    };
    TMemoryPeerStore store(10);
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Address) + " from " + c.Source);
        TDirectorySettings settings;
        settings.CheckSource = c.Checking;
        const TDirectory directory(settings, store);
        const auto peer =
            directory.ReadAnnouncement(Announcement(MakePeer("n", 3, c.Address, 1976)), c.Source);
        // Has to stop the test on a mismatch, because the lines below read the peer.
        ASSERT_EQ(peer.has_value(), c.Taken);
        if (c.Taken) {
            EXPECT_EQ(peer->Address, c.Address);
            EXPECT_EQ(peer->Name, "n");
            EXPECT_EQ(peer->Rank, 3);
            EXPECT_EQ(peer->Port, 1976);
        }
    }
}

TEST(Announcement, WithCheckedSourceTheAskerIsLeftOutAndOthersListed) {
    TMemoryPeerStore store(10);
    TTestClock clock;
    TDirectorySettings settings;
    settings.CheckSource = true;
    TDirectory directory(settings, store, clock.AsClock());
    const std::string a = Announcement(MakePeer("a", 1, "1.2.3.4", 1976));
    const std::string b = Announcement(MakePeer("b", 1, "5.6.7.8", 1976));
    // Empty because a is the only entry and is left out of its own reply, not because it was
    // refused; the next reply lists it.
    EXPECT_EQ(directory.Answer({DirectoryRequestTag, a, "1.2.3.4"}), "");
    EXPECT_EQ(Addresses(ReadReply(directory.Answer({DirectoryRequestTag, b, "5.6.7.8"}))),
              std::vector<std::string>{"1.2.3.4"});
    // Someone announcing another's address is not taken and gets nothing.
    EXPECT_EQ(directory.Answer({DirectoryRequestTag, a, "9.9.9.9"}), "");
    EXPECT_EQ(
        Addresses(ReadReply(directory.Answer({DirectoryRequestTag, std::nullopt, "9.9.9.9"}))),
        (std::vector<std::string>{"5.6.7.8", "1.2.3.4"}));
}

TEST(Announcement, UsesTheKeyItIsGiven) {
    TMemoryPeerStore store(10);
    TDirectorySettings settings;
    settings.PeerKey = "OTHERKEY";
    const TDirectory directory(settings, store);
    const TPeer peer = MakePeer("n", 1, "127.0.0.2", 1976);
    EXPECT_TRUE(directory.ReadAnnouncement(Announcement(peer, "OTHERKEY"), "127.0.0.1"));
    // A key in the settings replaces the default one instead of being tried beside it, so programs
    // with different keys do not see each other.
    EXPECT_FALSE(directory.ReadAnnouncement(Announcement(peer), "127.0.0.1"));
}

// The memory store keeps each entry as its reply line. Whatever it holds, a listing must
// be the very bytes the directory wrote before: each listed item through
// DirectoryReplyItem, then a line feed, in the order of Recent.
TEST(Listing, IsTheItemsWrittenOneALineAsBefore) {
    using namespace std::chrono_literals;
    struct TRemembered {
        std::string Address;
        std::string Item;
        TDirectoryTime Seen;
    };
    const TDirectoryTime start = std::chrono::system_clock::now();
    // The longest item there can be, to catch a listing that reserves or copies too little.
    const std::string longest(DirectoryItemTextMaximum, 'F');
    // Oldest first; "1.0.0.2" comes again with another item, "1.0.0.1" has expired.
    const std::vector<TRemembered> table = {
        {"1.0.0.1", "0123456789ABCDEF", start},
        {"1.0.0.2", "FEDCBA9876543210", start + PeerLifetime - 5min},
        {"1.0.0.3", longest, start + PeerLifetime - 4min},
        {"127.0.0.1:1976", "00", start + PeerLifetime - 3min},
        {"1.0.0.2", "AAAABBBBCCCCDDDD", start + PeerLifetime - 2min},
        {"1.0.0.4", "", start + PeerLifetime - 1min},
    };
    const TDirectoryTime now = start + PeerLifetime + 1s;

    struct TCase {
        std::size_t Limit;
        std::vector<std::string> LeaveOut;
        std::vector<std::string> Items; // expected, most recent first
    };
    const TCase cases[] = {
        {50, {}, {"", "AAAABBBBCCCCDDDD", "00", longest}},
        {2, {}, {"", "AAAABBBBCCCCDDDD"}},
        {0, {}, {}},
        {50, {"1.0.0.2", "127.0.0.1:1976"}, {"", longest}},
        {1, {"1.0.0.4"}, {"AAAABBBBCCCCDDDD"}},
        {50, {"1.0.0.9"}, {"", "AAAABBBBCCCCDDDD", "00", longest}},
    };
    // Ten is more than the five addresses in the table, so entries disappear only by age, not for
    // lack of room.
    TMemoryPeerStore store(10);
    for (const TRemembered& entry : table)
        store.Remember(entry.Address, entry.Item, entry.Seen);
    for (const TCase& c : cases) {
        SCOPED_TRACE("limit " + std::to_string(c.Limit) + ", " + std::to_string(c.LeaveOut.size()) +
                     " left out");
        std::string before;
        for (const std::string& item : c.Items)
            before += DirectoryReplyItem(item) + "\n";
        // The same question is put to the store in three ways: as items, as its kept reply lines
        // and as lines built from the expected items. The last two have to match byte for byte.
        EXPECT_EQ(store.Recent(now, c.Limit, c.LeaveOut), c.Items);
        EXPECT_EQ(store.Listing(now, c.Limit, c.LeaveOut), before);
        EXPECT_EQ(ListingBody(c.Items), before);
    }
    // Written out in full, so that a change to the format shows even if both sides of the
    // comparison above change together.
    EXPECT_EQ(ListingLine("AB"), "[3AB]\n");
    // The newest entry was stored a minute before one lifetime had passed, so at two lifetimes it
    // is a minute too old and nothing is left.
    EXPECT_EQ(store.Listing(start + PeerLifetime * 2, 50, {}), "");

    // Remembering and listing in one: the new entry first, the asker left out.
    const std::optional<std::string> listed =
        store.RememberAndListing("1.0.0.5", "5555", now, 3, {"1.0.0.4"});
    ASSERT_TRUE(listed);
    // The new entry takes one of the three places, so the longest item, next in age, is cut off by
    // the limit.
    EXPECT_EQ(*listed, "[35555]\n[3AAAABBBBCCCCDDDD]\n[300]\n");
}

// A directory's reply is its store's listing, with or without an announcement.
TEST(Listing, IsTheDirectorysReply) {
    TMemoryPeerStore store(10);
    TTestClock clock;
    TDirectory directory({}, store, clock.AsClock());
    const TPeer a = MakePeer("a", 1, "1.2.3.4", 1976);
    const TPeer b = MakePeer("b", 2, "5.6.7.8", 1977);
    directory.Answer({DirectoryRequestTag, Announcement(a), "1.2.3.4"});
    const std::string answered =
        directory.Answer({DirectoryRequestTag, Announcement(b), "5.6.7.8"});
    EXPECT_EQ(answered, store.Listing(clock.Now(), 50, {"5.6.7.8"}));
    EXPECT_EQ(directory.Answer({DirectoryRequestTag, std::nullopt, "9.9.9.9"}),
              ListingBody(store.Recent(clock.Now(), 50, {})));
    // Two empty texts would also be equal, so this makes sure that there was something to compare.
    EXPECT_EQ(Addresses(ReadReply(answered)), std::vector<std::string>{"1.2.3.4"});
}

TEST(PublicAddress, KnowsTheAddressesNotReachableFromTheInternet) {
    struct TCase {
        const char* Address;
        bool Public;
    };
    const TCase cases[] = {
        {"1.2.3.4", true},
        {"8.8.8.8", true},
        {"172.15.0.1", true},
        {"172.32.0.1", true},
        {"100.63.0.1", true},
        {"223.255.255.255", true},
        {"0.1.2.3", false},
        {"10.1.2.3", false},
        {"100.64.0.1", false},
        {"127.0.0.1", false},
        {"127.9.9.9", false},
        {"169.254.1.1", false},
        {"172.16.0.1", false},
        {"172.31.255.255", false},
        {"192.168.0.1", false},
        {"192.0.2.1", false},
        {"198.18.0.1", false},
        {"198.51.100.1", false},
        {"203.0.113.1", false},
        {"224.0.0.1", false},
        {"255.255.255.255", false},
        {"1.2.3", false},
        {"1.2.3.4.5", false},
        {"a.b.c.d", false},
        {"", false},
        {"1.2.3.256", false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(IsPublicIPv4(c.Address), c.Public) << c.Address;
}

TEST(Options, ReadsTheCommandLine) {
    std::string error;
    // An empty command line is valid and gives a server that listens on all interfaces and keeps
    // its table in memory, as no Redis host is set.
    const auto defaults = ParseDirectoryOptions({}, error);
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->Server.Port, 8080);
    EXPECT_EQ(defaults->Server.Host, "0.0.0.0");
    EXPECT_EQ(defaults->Directory.Limit, 50u);
    EXPECT_FALSE(defaults->Directory.CheckSource);
    EXPECT_TRUE(defaults->Directory.PeerKey.empty());
    EXPECT_TRUE(defaults->RedisHost.empty());
    EXPECT_EQ(defaults->MaxPeers, 100000u);

    // --check-source stands alone while the other options take the next argument as their value;
    // it sits in the middle here to show that it does not swallow --redis.
    const auto given = ParseDirectoryOptions(
        {"--port", "9000", "--bind", "127.0.0.1", "--limit", "20", "--check-source", "--redis",
         "127.0.0.1:6380", "--max-peers", "77", "--threads", "5", "--key", "ABCDEFGH"},
        error);
    ASSERT_TRUE(given) << error;
    EXPECT_EQ(given->Server.Port, 9000);
    EXPECT_EQ(given->Server.Host, "127.0.0.1");
    EXPECT_EQ(given->Directory.Limit, 20u);
    EXPECT_TRUE(given->Directory.CheckSource);
    EXPECT_EQ(given->RedisHost, "127.0.0.1");
    // Host and port are given as one argument and split at the colon.
    EXPECT_EQ(given->RedisPort, 6380);
    EXPECT_EQ(given->MaxPeers, 77u);
    EXPECT_EQ(given->Server.Threads, 5u);
    EXPECT_EQ(given->Directory.PeerKey, "ABCDEFGH");
}

TEST(Options, RefusesWhatItCannotUse) {
    // These are missing values, numbers with other characters in them, numbers out of range, empty
    // texts and unknown words. Port 0 is not among them, since it asks for a free port, whereas
    // for Redis it is refused because there has to be a port to connect to.
    const std::vector<std::vector<std::string>> cases = {
        {"--port"},
        {"--port", "x"},
        {"--port", "65536"},
        {"--port", "-1"},
        {"--limit", "0"},
        {"--limit", "5x"},
        {"--redis", "host"},
        {"--redis", ":6379"},
        {"--redis", "host:0"},
        {"--max-peers", "0"},
        {"--threads", "0"},
        {"--key", ""},
        {"--verbose"},
        {"extra"},
        {"--bind", ""},
    };
    for (const auto& arguments : cases) {
        std::string error;
        // No case is empty, so the first argument is there to name the one that failed.
        EXPECT_FALSE(ParseDirectoryOptions(arguments, error)) << arguments[0];
        // A refusal without a reason would leave the administrator guessing, so the text has to be
        // filled in each time.
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
