/*
 * Checks the text form in which a peer travels and the bracketed items a directory reply carries
 * it in. A peer is written as five fields separated by "/", with the name as hexadecimal GBK, and
 * is read back leniently: a field that can't be used falls back to a default instead of failing
 * the read. Directory items go the other way round: the body is searched for them first, then each
 * is deciphered and read as a peer text. The last test feeds that search large or malformed bodies
 * to hold it to its limits.
 */
#include "net/play/directoryReply.h"
#include "net/play/peerInfo.h"

#include "platform/DayNumber.h"
#include "util/MyDES.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(PeerText, WritesTheFiveFields) {
    TPeer peer;
    peer.Name = "abc";
    peer.Rank = 5;
    peer.Address = "10.2.3.4";
    peer.Port = 1976;
    peer.LastSeen = 46006.5;
    // 46006.5 has an exact binary form, so both the written text and the time read back can be
    // compared exactly.
    EXPECT_EQ(peer.ToText(), "616263/5/10.2.3.4/1976/46006.5");

    TPeer read;
    read.FromText(peer.ToText());
    EXPECT_EQ(read.Name, "abc");
    EXPECT_EQ(read.Rank, 5);
    EXPECT_EQ(read.Address, "10.2.3.4");
    EXPECT_EQ(read.Port, 1976);
    EXPECT_EQ(read.LastSeen, 46006.5);
    // The query count is not among the five fields, so a peer read from text starts at 0.
    EXPECT_EQ(read.QueryCount, 0);
}

TEST(PeerText, NameBytesAndTimeSurviveTheRoundTrip) {
    TPeer peer;
    // The hexadecimal form keeps the "/" in the name from splitting the text: it travels as 2F,
    // and the whole name as C6E52F7A.
    peer.Name = "\xE6\xA3\x8B/z"; // a Chinese character and the separator
    peer.Rank = -3;
    peer.Address = "127.0.0.9";
    peer.Port = 65535;
    // The current time has an arbitrary fraction, so it is compared with a tolerance. Five digits
    // before the point leave ten after it, a rounding error of at most 5e-11 day, or about 4
    // microseconds.
    peer.LastSeen = Platform::NowDayNumber();

    const TPeer read = ReadPeerText(peer.ToText());
    EXPECT_EQ(read.Name, peer.Name);
    EXPECT_EQ(read.Rank, -3);
    EXPECT_EQ(read.Port, 65535);
    // Fifteen significant digits keep a day number to well under a millisecond.
    EXPECT_NEAR(read.LastSeen, peer.LastSeen, 1e-8);
}

TEST(PeerText, NamesTravelAsGbk) {
    TPeer peer;
    peer.Name = "\xE6\xA3\x8B\xE6\x89\x8B"; // two Chinese characters in UTF-8
    peer.Address = "127.0.0.1";
    // Each character takes two bytes in GBK and so four hexadecimal digits. The comparison stops
    // before the fifth field, which holds the time the peer was constructed.
    EXPECT_TRUE(peer.ToText().starts_with("C6E5CAD6/0/127.0.0.1/0/")) << peer.ToText();
}

TEST(PeerText, FreshPeerIsSeenNow) {
    const double before = Platform::NowDayNumber();
    TPeer peer;
    // Both bounds are inclusive, since two readings of the clock may return the same value.
    EXPECT_GE(peer.LastSeen, before);
    EXPECT_LE(peer.LastSeen, Platform::NowDayNumber());
    EXPECT_TRUE(peer.Name.empty());
    EXPECT_TRUE(peer.Address.empty());
    EXPECT_EQ(peer.Rank, 0);
    EXPECT_EQ(peer.Port, 0);
}

TEST(PeerText, ForgivingReading) {
    // This stands in for a time that is absent, unreadable, too large (1e400) or not finite. It
    // differs from the times in the table, so a fallback can't be mistaken for a value that was
    // read.
    const double now = 40000.25;
    struct {
        const char* Text;
        // A std::string, because the "ZZ" row expects a name of one zero byte, which a C string
        // would end at.
        std::string Name;
        int Rank;
        const char* Address;
        int Port;
        double LastSeen;
    } cases[] = {
        // Three fields, an odd name, a rank that is no number.
        {"616/x/10.0.0.1", "", 0, "10.0.0.1", 0, now},
        {"", "", 0, "", 0, now},
        {"////", "", 0, "", 0, now},
        {"41/7", "A", 7, "", 0, now},
        {"41/ 7/1.2.3.4/12 /5", "A", 0, "1.2.3.4", 0, 5},
        {"41/+7/1.2.3.4/-1/5.5", "A", 7, "1.2.3.4", -1, 5.5},
        {"ZZ/1/a/2/3", std::string(1, '\0'), 1, "a", 2, 3}, // other characters read as 0
        {"C6E5/1/a/2/3", "\xE6\xA3\x8B", 1, "a", 2, 3},     // GBK on the wire
        {"FF/1/a/2/3", "?", 1, "a", 2, 3},                  // no GBK character
        {"41/99999999999/h/4294967296/1e400", "A", 0, "h", 0, now},
        {"41/1/h/2/nan", "A", 1, "h", 2, now},
        {"41/1/h/2/inf", "A", 1, "h", 2, now},
        {"41/1/h/2/3/extra/fields", "A", 1, "h", 2, 3},
        {"41/0x10/h/$20/3", "A", 0, "h", 0, 3},
        {"no separators", "", 0, "", 0, now},
    };
    for (const auto& c : cases) {
        TPeer peer;
        peer.FromText(c.Text, now);
        EXPECT_EQ(peer.Name, c.Name) << c.Text;
        EXPECT_EQ(peer.Rank, c.Rank) << c.Text;
        EXPECT_EQ(peer.Address, c.Address) << c.Text;
        EXPECT_EQ(peer.Port, c.Port) << c.Text;
        EXPECT_EQ(peer.LastSeen, c.LastSeen) << c.Text;
    }
}

TEST(PeerText, ReadingWithoutAGivenTimeTakesNow) {
    const double before = Platform::NowDayNumber();
    // Four fields leave the time out, and no fallback is passed, so it must come from the clock.
    const TPeer peer = ReadPeerText("41/1/1.2.3.4/5");
    EXPECT_GE(peer.LastSeen, before);
    EXPECT_LE(peer.LastSeen, Platform::NowDayNumber());
}

// Leading zeros are refused: a resolver reads such a part as octal.
TEST(PeerText, DottedAddresses) {
    // An address needs exactly four decimal parts from 0 to 255 with nothing before, between or
    // after them. A lone "0" is a valid part, while "000" is not.
    struct {
        const char* Address;
        bool Dotted;
    } cases[] = {
        {"127.0.0.1", true},  {"0.0.0.0", true},     {"255.255.255.255", true},
        {"10.2.3.4", true},   {"256.1.1.1", false},  {"1.2.3", false},
        {"1.2.3.4.5", false}, {"1..3.4", false},     {".1.2.3", false},
        {"1.2.3.", false},    {"localhost", false},  {"", false},
        {"1.2.3.4 ", false},  {"1.2.3.0004", false}, {"a.b.c.d", false},
        {"-1.2.3.4", false},  {"1.2.3.4/", false},   {"example.com", false},
        {"010.0.0.1", false}, {"1.2.3.000", false},  {"1.02.3.4", false},
        {"10.0.0.0", true},   {"100.200.0.9", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsDottedIPv4(c.Address), c.Dotted) << c.Address;
}

TEST(DirectoryReply, FindsTheItems) {
    const std::string sixteen = "0123456789ABCDEF";
    struct {
        // A std::string, so that the row with 16 zero bytes keeps its full length. Those bytes
        // count as blanks.
        std::string Body;
        std::vector<std::string> Items;
    } cases[] = {
        {"", {}},
        {"no items here", {}},
        // 15 characters between the brackets are too few; 16 are enough.
        {"[3" + sixteen.substr(0, 14) + "]", {}},
        {"[3" + sixteen.substr(0, 15) + "]", {sixteen.substr(0, 15)}},
        {"text [ 3" + sixteen + " \r\n] more", {sixteen}},
        {"[\t3" + sixteen + "][3" + sixteen + "X]", {sixteen, sixteen + "X"}},
        {"[4" + sixteen + "]", {}},
        {"[  " + sixteen + sixteen + "]", {}},
        {"[                   ]", {}},
        {"[3" + sixteen, {}}, // never closed
        {"]3" + sixteen + "[", {}},
        // An unclosed "[" before an item swallows it into one bad item; the item's own
        // "[" is still looked at.
        {"[3xx[3" + sixteen + "]", {"xx[3" + sixteen, sixteen}},
        {"[[[[[[[[[[[[[[[[[[", {}},
        // Only blanks after the "3": an empty item, which deciphers to nothing.
        {std::string("[3") + std::string(16, '\0') + "]", {""}},
    };
    // The order counts too: items are expected in the order of their opening brackets, without the
    // "3" and the blanks around them.
    for (const auto& c : cases)
        EXPECT_EQ(DirectoryReplyItems(c.Body), c.Items) << c.Body;
}

TEST(DirectoryReply, ItemsRoundTripThroughTheCipher) {
    TVantorDES cipher("Q2MWRT59607XPV3A");
    TPeer peer;
    peer.Name = "Rowan";
    peer.Rank = 12;
    peer.Address = "127.0.0.5";
    peer.Port = 1980;
    peer.LastSeen = 46006.75;

    // The "ZZ" item has too few characters between its brackets to count, so one item is expected
    // from two.
    const std::string body =
        "<html>peers: " + DirectoryReplyItem(cipher.EncipherText(peer.ToText())) + "\n" +
        DirectoryReplyItem("ZZ") + "</html>";
    const auto items = DirectoryReplyItems(body);
    ASSERT_EQ(items.size(), 1u);
    const TPeer read = ReadPeerText(cipher.DecipherText(items[0]));
    // Comparing the texts covers all five fields at once.
    EXPECT_EQ(read.ToText(), peer.ToText());
}

// A directory lists peer texts of up to 511 bytes; longer items are skipped unread, a
// reply yields at most 200 items, and hostile bodies are read in one pass.
TEST(DirectoryReply, HostileBodiesAreBounded) {
    TVantorDES cipher("Q2MWRT59607XPV3A");
    const std::string longest = cipher.EncipherText(std::string(511, 'x'));
    // The rows below rely on this text sitting exactly at the limit.
    ASSERT_EQ(longest.size(), DirectoryItemTextMaximum);
    const std::string good = cipher.EncipherText("41/1/127.0.0.9/1976/46000");
    std::string manyGood;
    for (int i = 0; i < 250; ++i)
        manyGood += DirectoryReplyItem(good);
    // Every "[3" opens an item that runs to the one closing bracket. The last eight hold at most
    // 15 characters and are too short, which leaves 292, still more than the 200 allowed.
    std::string repeated;
    for (int i = 0; i < 300; ++i)
        repeated += "[3";
    // The 1 is the "3" itself: blanks, "3" and longest text together fill the allowed span
    // exactly, and the next row exceeds it by one blank.
    const std::string blanks(DirectoryItemSpanMaximum - DirectoryItemTextMaximum - 1, ' ');
    // This makes 524288 openings with no closing bracket; searching to the end of the body from
    // each one would take time quadratic in its length.
    std::string mebibyteOpen;
    while (mebibyteOpen.size() < 1048576)
        mebibyteOpen += "[3";
    // No opening is followed by a "3", so the closing bracket completes no item.
    std::string openingsThenClose(1048576, '[');
    openingsThenClose += "]";
    std::string blankItems;
    while (blankItems.size() < 1048576)
        blankItems += "[" + std::string(1000, ' ') + "]";

    struct {
        const char* Name;
        std::string Body;
        std::size_t Items;
        // Empty where the first item is not compared, either because none is expected or because
        // only the number matters.
        std::string First;
    } cases[] = {
        {"longest listed text", DirectoryReplyItem(longest), 1, longest},
        {"longest with blanks", "[" + blanks + "3" + longest + "]", 1, longest},
        {"one blank too many", "[" + blanks + " 3" + longest + "]", 0, ""},
        {"longer than listed", DirectoryReplyItem(longest + "0123456789ABCDEF"), 0, ""},
        {"long before good", DirectoryReplyItem(std::string(5000, 'A')) + DirectoryReplyItem(good),
         1, good},
        {"250 good items", manyGood, DirectoryReplyItemsMaximum, good},
        {"nested openings", repeated + "]", DirectoryReplyItemsMaximum, ""},
        {"a mebibyte never closed", mebibyteOpen, 0, ""},
        {"a mebibyte of openings", openingsThenClose, 0, ""},
        {"a mebibyte of blank items", blankItems, 0, ""},
    };
    for (const auto& c : cases) {
        const auto items = DirectoryReplyItems(c.Body);
        // Failures print the row's name, since a body can be over a mebibyte long.
        EXPECT_EQ(items.size(), c.Items) << c.Name;
        // EXPECT_EQ lets the test go on after a wrong count, so an empty list must be ruled out
        // before items[0] is read.
        if (!c.First.empty() && !items.empty()) {
            EXPECT_EQ(items[0], c.First) << c.Name;
        }
    }
}
