/*
 * Checks how InitializeFirstStart fills a new settings file and how CountRun advances the run
 * counter, both through TConfig on an INI file in a temporary folder. InitializeFirstStart returns
 * true after writing the first settings, and returns false without touching them when the file
 * already holds an installation. CountRun returns the number of the present run and stores the one
 * for the next, so the tests read GetRunCount after it.
 */
#include "settings/StartUp.h"

#include "settings/Config.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>

namespace {

// std::tm counts years from 1900 and months from 0, so April 2008 becomes 108 and 3. With tm_isdst
// at -1, mktime itself finds out whether summer time applies, and the hour stays as given.
std::chrono::system_clock::time_point LocalTime(int y, int mo, int d, int h, int mi, int s) {
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    t.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&t));
}

} // namespace

TEST(StartUp, FirstStartWritesEverything) {
    TTempDir dir;
    TConfig c(dir.File("Kestrun.ini"));
    EXPECT_TRUE(InitializeFirstStart(c, "/opt/kestrun/", LocalTime(2008, 4, 1, 9, 30, 5)));
    // Counting begins at 10; this call also stores 11, which the last check reads through the
    // second object.
    EXPECT_EQ(CountRun(c), 10);

    TConfig d(dir.File("Kestrun.ini"));
    const std::string id = d.GetInstallation();
    ASSERT_EQ(id.size(), 32u);
    for (char ch : id)
        EXPECT_TRUE((ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'F')) << id;
    EXPECT_EQ(d.GetEnginsCount(), 3);
    EXPECT_EQ(d.GetEngin(1).EnginFile, "/opt/kestrun/gnugo/gnugo30");
    EXPECT_EQ(d.GetEngin(1).Description, "GNU Go 3.0");
    EXPECT_EQ(d.GetEngin(2).EnginFile, "/opt/kestrun/gnugo/gnugo32");
    EXPECT_EQ(d.GetEngin(2).Description, "GNU Go 3.2");
    EXPECT_EQ(d.GetEngin(3).EnginFile, "/opt/kestrun/gnugo/gnugo34");
    EXPECT_EQ(d.GetEngin(3).Description, "GNU Go 3.4");
    // The name is "user" and the local start time, with each part padded to two digits: month 4
    // gives 04, second 5 gives 05.
    EXPECT_EQ(d.GetUserName(), "user20080401093005");
    EXPECT_EQ(d.GetUserRank(), 1);
    EXPECT_EQ(d.ReadString("ShowStoneOrder"), "1");
    EXPECT_EQ(d.GetRunCount(), 11);
}

TEST(StartUp, LaterStartsLeaveTheSettingsAlone) {
    TTempDir dir;
    TConfig c(dir.File("Kestrun.ini"));
    InitializeFirstStart(c, "/a/", std::chrono::system_clock::now());
    const std::string id = c.GetInstallation();
    c.SetUserName("changed");
    // The other folder makes a repeated set-up visible, as the engine path would then begin with
    // /b/.
    EXPECT_FALSE(InitializeFirstStart(c, "/b/", std::chrono::system_clock::now()));
    EXPECT_EQ(c.GetInstallation(), id);
    EXPECT_EQ(c.GetUserName(), "changed");
    EXPECT_EQ(c.GetEngin(1).EnginFile, "/a/gnugo/gnugo30");
}

TEST(StartUp, RunCounter) {
    TTempDir dir;
    // A stored count that is empty, negative, zero or no number starts again at 10. At the top,
    // 2147483647 is returned and stored unchanged, since adding 1 would overflow an int.
    struct {
        const char* Stored;
        int Counted;
        int Written;
    } cases[] = {{"", 10, 11},
                 {"-5", 10, 11},
                 {"0", 10, 11},
                 {"11", 11, 12},
                 {"junk", 10, 11},
                 {"2147483646", 2147483646, 2147483647},
                 {"2147483647", 2147483647, 2147483647}};
    for (const auto& c : cases) {
        std::ofstream(dir.File("k.ini")) << "[Public]\nrntms=" << c.Stored << "\n";
        TConfig config(dir.File("k.ini"));
        EXPECT_EQ(CountRun(config), c.Counted) << c.Stored;
        EXPECT_EQ(config.GetRunCount(), c.Written) << c.Stored;
    }
}

// A settings file saved by an editor that starts it with a byte-order mark is no new
// installation.
TEST(StartUp, AByteOrderMarkDoesNotRedoTheFirstStart) {
    TTempDir dir;
    // If the mark hid [Public], Installation would read as empty, and the start would replace the
    // name and identifier and count from 10 instead of 40.
    std::ofstream(dir.File("k.ini"))
        << "\xEF\xBB\xBF[Public]\r\nInstallation=0123456789ABCDEF0123456789ABCDEF\r\n"
           "UserName=me\r\nrntms=40\r\n";
    TConfig config(dir.File("k.ini"));
    EXPECT_FALSE(InitializeFirstStart(config, "/opt/kestrun/", std::chrono::system_clock::now()));
    EXPECT_EQ(CountRun(config), 40);
    EXPECT_EQ(config.GetUserName(), "me");
    EXPECT_EQ(config.GetInstallation(), "0123456789ABCDEF0123456789ABCDEF");
}
