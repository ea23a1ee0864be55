/*
 * Checks the connection table, which keeps its entries in the order added, looks them up by ID and
 * destroys a bound object only if it was added as owned. InfoOf builds the infos the tests store
 * and compare, and TPlayer counts its live instances so that a deletion inside the factory shows
 * in a plain int. The record type and the info's address texts are also tested on their own.
 */
#include "net/service/BrisvaneConnectionFactory.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Counts how many of its kind are alive, to see who destroys what.
struct TPlayer {
    // The counter belongs to the test and must outlive every player, since the destructor still
    // writes to it.
    explicit TPlayer(int& alive) : Alive(alive) { ++Alive; }
    ~TPlayer() { --Alive; }
    int& Alive;
};

// The local end is fixed, so two calls with the same arguments give infos that compare equal.
TConnectionInfo InfoOf(int id, const std::string& peer = "127.0.0.1", int port = 2000) {
    TConnectionInfo info;
    info.ID = id;
    info.SetPeer(peer, port);
    info.SetLocal("127.0.0.1", 1976);
    return info;
}

TEST(ConnectionInfo, AddressTextsAreCutTo63Characters) {
    TConnectionInfo info;
    // One text well over the limit and one exactly at it: 100 characters become 63, and 63 stay as
    // they are.
    info.SetPeer(std::string(100, '1'), 5);
    info.SetLocal(std::string(63, '2'), 6);
    EXPECT_EQ(info.PeerIP, std::string(63, '1'));
    EXPECT_EQ(info.LocalIP, std::string(63, '2'));
    EXPECT_EQ(info.PeerPort, 5);
    EXPECT_EQ(info.LocalPort, 6);
}

TEST(ConnectionFactory, LooksEntriesUpByIdFirstAddedWins) {
    TBrisvaneConnectionFactory factory;
    int a = 0, b = 0, c = 0;
    EXPECT_EQ(factory.Add(InfoOf(7, "10.0.0.1"), &a, 1, "left over", false), 1);
    EXPECT_EQ(factory.AddPlayer(InfoOf(3), &b, false), 1);
    // A second entry with ID 7 is accepted, making the order 7, 3, 7. The result is 1 for each
    // add, so it is neither an index nor the new count.
    EXPECT_EQ(factory.AddPlayer(InfoOf(7, "10.0.0.2"), &c, false), 1);
    EXPECT_EQ(factory.Count(), 3);
    EXPECT_EQ(factory.IndexOf(7), 0);
    EXPECT_EQ(factory.IndexOf(3), 1);
    EXPECT_EQ(factory.IndexOf(99), -1);
    EXPECT_EQ(factory.GetObjectAs<int>(7), &a);
    EXPECT_EQ(factory.GetObject(99), nullptr);
    ASSERT_NE(factory.Find(7), nullptr);
    EXPECT_EQ(factory.Find(7)->Origin, 1);
    EXPECT_EQ(factory.Find(7)->Buffer, "left over");
    EXPECT_EQ(factory.Find(3)->Origin, 0);
    TConnectionInfo info;
    factory.GetInfo(7, info);
    EXPECT_EQ(info.PeerIP, "10.0.0.1");

    EXPECT_EQ(factory.Remove(7), 1); // the first of the two
    // With the first 7 gone the order is 3, 7, and the entry it had hidden is now found.
    EXPECT_EQ(factory.GetObjectAs<int>(7), &c);
    EXPECT_EQ(factory.Items(0), factory.Find(3)); // order kept
    EXPECT_EQ(factory.Items(-1), nullptr);
    EXPECT_EQ(factory.Items(factory.Count()), nullptr);
}

TEST(ConnectionFactory, UnknownIdsGiveNothingAndChangeNothing) {
    TBrisvaneConnectionFactory factory;
    int a = 0;
    factory.AddPlayer(InfoOf(1), &a, false);
    // Filled beforehand, so the checks below show that an unknown ID resets the info and doesn't
    // leave the old values in it.
    TConnectionInfo info = InfoOf(42);
    factory.GetInfo(5, info);
    EXPECT_EQ(info, TConnectionInfo{});
    EXPECT_EQ(info.ID, 0);
    EXPECT_EQ(info.PeerIP, "");
    EXPECT_EQ(info.PeerPort, 0);
    EXPECT_EQ(factory.Remove(5), 0);
    EXPECT_EQ(factory.Count(), 1);
    EXPECT_EQ(factory.Find(5), nullptr);
}

TEST(ConnectionFactory, OwnedObjectsDieWithTheirEntryOthersLiveOn) {
    int alive = 0;
    // Lives on the stack and counts as 1, so with the two owned players the count reaches 3. A
    // factory that deleted it would free memory it was never given.
    TPlayer kept(alive);
    {
        TBrisvaneConnectionFactory factory;
        factory.AddPlayer(InfoOf(1), new TPlayer(alive), true);
        factory.AddPlayer(InfoOf(2), new TPlayer(alive), true);
        factory.AddPlayer(InfoOf(3), &kept, false);
        EXPECT_EQ(alive, 3);
        EXPECT_EQ(factory.Remove(1), 1);
        EXPECT_EQ(alive, 2);
        EXPECT_EQ(factory.Remove(3), 1);
        EXPECT_EQ(alive, 2); // not owned: still there
    }
    EXPECT_EQ(alive, 1); // the factory's end took the owned one left
}

TEST(ConnectionObject, StartsEmptyAndCopiesWholeInfo) {
    TBrisvaneConnectionObject record(false);
    EXPECT_EQ(record.BoundObject, nullptr);
    EXPECT_TRUE(record.Buffer.empty());
    EXPECT_FALSE(record.CloseRequested);
    record.SetInfo(InfoOf(9, "192.0.2.1", 4321));
    EXPECT_EQ(record.Info, InfoOf(9, "192.0.2.1", 4321));
}

} // namespace
