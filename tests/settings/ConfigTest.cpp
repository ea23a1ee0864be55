/*
 * Checks how TConfig maps its named getters and setters onto keys in the [Public] section of an
 * ini file. The tests work on k.ini in a temporary folder: they either write its text by hand
 * first, as a user might, or save through one TConfig and read through a second on the same path,
 * which shows that a value reached the file. Engines and servers are numbered from 1, peers from
 * 0.
 */
#include "settings/Config.h"

#include "support/TempDir.h"
#include "util/uHexEncode.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

// Slots run from 1 to 9. A read outside them answers Index -1 and an empty file name.
TEST(Config, EnginesCountFromOneToNine) {
    TTempDir dir;
    TConfig c(dir.File("k.ini"));
    c.SetEngin(1, {1, "/x/gnugo", "GNU Go"});
    const TGoEnginConfig e = c.GetEngin(1);
    EXPECT_EQ(e.Index, 1);
    EXPECT_EQ(e.EnginFile, "/x/gnugo");
    EXPECT_EQ(e.Description, "GNU Go");
    EXPECT_EQ(c.GetEngin(0).Index, -1);
    EXPECT_EQ(c.GetEngin(10).Index, -1);
    EXPECT_EQ(c.GetEngin(10).EnginFile, "");

    // GetEngin answers -1 for these slots whatever is stored, so only the raw text can show that
    // the writes were dropped.
    c.SetEngin(10, {10, "/nowhere", "nothing"});
    c.SetEngin(0, {0, "/nowhere", "nothing"});
    std::ifstream in(dir.File("k.ini"));
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text.find("nowhere"), std::string::npos);
}

// A hand-edited count never makes the list longer than its nine entries.
TEST(Config, TheEngineCountIsBoundedToTheList) {
    TTempDir dir;
    const struct {
        const char* Stored;
        int Count;
    } cases[] = {{"3", 3}, {"9", 9}, {"10", 9}, {"100000", 9}, {"-4", 0}, {"", 0}, {"x", 0}};
    for (const auto& c : cases) {
        // The temporary stream truncates the file and closes at the end of the statement, so
        // TConfig reads exactly this round's count: 100000 comes back as 9, -4 as 0.
        std::ofstream(dir.File("k.ini")) << "[Public]\nEnginsCount=" << c.Stored << "\n";
        EXPECT_EQ(TConfig(dir.File("k.ini")).GetEnginsCount(), c.Count) << c.Stored;
    }
}

// Neither constructing a TConfig nor an out of range read may create the file.
TEST(Config, GettingAnEngineOutOfRangeDoesNotTouchTheFile) {
    TTempDir dir;
    TConfig c(dir.File("k.ini"));
    c.GetEngin(0);
    c.GetEngin(10);
    EXPECT_FALSE(std::filesystem::exists(dir.File("k.ini")));
}

TEST(Config, PeersCountFromZeroAndServersFromOne) {
    TTempDir dir;
    std::ofstream(dir.File("k.ini")) << "[Public]\nHttpServerCount=2\nHttpServerRUL1=616263\n"
                                        "HttpServerRUL2=78\n";
    TConfig c(dir.File("k.ini"));
    EXPECT_EQ(c.GetHttpServerCount(), 2);
    // The URL comes back as stored, in hex; decoding is the caller's step: 61 62 63 is abc.
    EXPECT_EQ(c.GetHttpServerURL(1), "616263");
    EXPECT_EQ(THexEncoder().Decode(c.GetHttpServerURL(1)), "abc");
    c.SetPeerHistoryCount(2);
    c.SetPeerHistory(0, "first");
    c.SetPeerHistory(1, "second");
    TConfig d(dir.File("k.ini"));
    EXPECT_EQ(d.ReadString("PRhiSto0"), "first");
    EXPECT_EQ(d.ReadString("PRhiSto1"), "second");
    EXPECT_EQ(d.GetPeerHistoryCount(), 2);
}

// A whole list in one rewrite: the same keys as written one by one, lines of a longer
// list saved before left as they are, and values kept to one line.
TEST(Config, APeerListIsSavedInOneRewrite) {
    TTempDir dir;
    TConfig c(dir.File("k.ini"));
    c.SetPeerHistoryList({"a", "b", "c"});
    c.SetPeerHistoryList({"first", "two\nlines"});
    TConfig d(dir.File("k.ini"));
    EXPECT_EQ(d.GetPeerHistoryCount(), 2);
    EXPECT_EQ(d.GetPeerHistory(0), "first");
    // A raw line break would end the ini line and make "lines" a line of its own.
    EXPECT_EQ(d.GetPeerHistory(1).find('\n'), std::string::npos);
    EXPECT_EQ(d.GetPeerHistory(2), "c");
    // The count has to be written for an empty list too, or the 2 saved before would still stand.
    c.SetPeerHistoryList({});
    EXPECT_EQ(TConfig(dir.File("k.ini")).GetPeerHistoryCount(), 0);
}

// Values go in through the setters and are read back by literal key, so a renamed key fails here
// instead of losing what users have saved. The run count is kept under rntms, and true is stored
// as 1.
TEST(Config, EveryNamedKey) {
    TTempDir dir;
    TConfig c(dir.File("k.ini"));
    c.SetEnginsCount(3);
    c.SetInstallation("ABC");
    c.SetLanguage(4);
    c.SetUserRank(7);
    c.SetUserName("me");
    c.SetWebGameState(1);
    c.SetShowStoneOrder(true);
    c.SetRunCount(12);
    TConfig d(dir.File("k.ini"));
    EXPECT_EQ(d.ReadInteger("EnginsCount"), 3);
    EXPECT_EQ(d.ReadString("Installation"), "ABC");
    EXPECT_EQ(d.ReadInteger("Language"), 4);
    EXPECT_EQ(d.ReadInteger("UserRank"), 7);
    EXPECT_EQ(d.ReadString("UserName"), "me");
    EXPECT_EQ(d.ReadInteger("WebGameState"), 1);
    EXPECT_EQ(d.ReadString("ShowStoneOrder"), "1");
    EXPECT_EQ(d.ReadInteger("rntms"), 12);
}

TEST(Config, HandEditedBooleanTwoReadsTrue) {
    TTempDir dir;
    std::ofstream(dir.File("k.ini")) << "[Public]\nShowStoneOrder=2\n";
    EXPECT_TRUE(TConfig(dir.File("k.ini")).GetShowStoneOrder());
}

TEST(Config, PeerKeyDefaultsToTheDirectoriesKey) {
    TTempDir dir;
    TConfig c(dir.File("k.ini"));
    EXPECT_EQ(c.GetPeerKey(), "Q2MWRT59607XPV3A");
    c.SetPeerKey("ABCDEFGH12345678");
    EXPECT_EQ(TConfig(dir.File("k.ini")).GetPeerKey(), "ABCDEFGH12345678");
    c.SetPeerKey("");
    EXPECT_EQ(c.GetPeerKey(), "Q2MWRT59607XPV3A");
}
