/*
 * Drives TSettings through real INI files in temporary folders, checking both what the object
 * reads back and the text on disk. A test usually seeds the file with an ofstream or through
 * TSettings itself, reads or writes by key, and then compares the result with ReadFile or with a
 * second object on the same path. Apart from the test of the default file name, each test makes
 * its own TTempDir, so no state passes between them. Two tests may fork, and their children report
 * through exit codes, because a check that failed in a child would not reach the parent.
 */
#include "settings/uSettingsBase.h"

#include "support/TempDir.h"

#include <QDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Copies the stream buffer whole, so line ends stay as they are on disk. A file that cannot be
// opened gives an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(Settings, MissingFileReadsAsDefaults) {
    TTempDir dir;
    TSettings s(dir.File("none.ini"));
    EXPECT_EQ(s.ReadString("UserName"), "");
    EXPECT_EQ(s.ReadInteger("EnginsCount"), 0);
    EXPECT_FALSE(s.ReadBool("ShowStoneOrder"));
    EXPECT_EQ(s.Section(), "Public");
}

TEST(Settings, WritesReachTheFileAtOnceInSectionPublic) {
    TTempDir dir;
    TSettings s(dir.File("k.ini"));
    s.WriteString("UserName", "棋手");
    s.WriteInteger("EnginsCount", 3);
    s.WriteBool("ShowStoneOrder", true);
    const std::string text = ReadFile(dir.File("k.ini"));
    EXPECT_NE(text.find("[Public]"), std::string::npos);
    EXPECT_NE(text.find("UserName=棋手"), std::string::npos);
    EXPECT_NE(text.find("EnginsCount=3"), std::string::npos);
    EXPECT_NE(text.find("ShowStoneOrder=1"), std::string::npos);
    TSettings later(dir.File("k.ini"));
    EXPECT_EQ(later.ReadString("username"), "棋手");
}

TEST(Settings, TwoObjectsAliveTogetherSeeEachOthersWrites) {
    TTempDir dir;
    // Both objects are open before either write. A copy of the file kept from construction would
    // lose A=1 when b writes, or hide B=2 from a.
    TSettings a(dir.File("k.ini")), b(dir.File("k.ini"));
    a.WriteInteger("A", 1);
    b.WriteInteger("B", 2);
    EXPECT_EQ(a.ReadInteger("B"), 2);
    EXPECT_EQ(b.ReadInteger("A"), 1);
}

TEST(Settings, KeysIgnoreCase) {
    TTempDir dir;
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // TSettings opens it. The section name is in lower case too and must still match Public.
    std::ofstream(dir.File("k.ini")) << "[public]\nenginscount=4\n";
    TSettings s(dir.File("k.ini"));
    EXPECT_EQ(s.ReadInteger("EnginsCount"), 4);
    s.WriteInteger("ENGINSCOUNT", 5);
    EXPECT_EQ(s.ReadInteger("EnginsCount"), 5);
}

TEST(Settings, IntegerAndBooleanForms) {
    TTempDir dir;
    // Blanks around a number are ignored, but trailing letters spoil all of it: 12abc gives 0, not
    // 12. Both $ and 0x mark hexadecimal, so $1F is 16 + 15 = 31. Huge lies beyond 32 bits and
    // gives 0, neither clamped nor wrapped.
    std::ofstream(dir.File("k.ini")) << "[Public]\nText=abc\nNeg=-5\nSpaced= 12 \nHalf=12abc\n"
                                        "Hex=$1F\nTwo=2\nZero=0\nEmpty=\nHuge=99999999999\n"
                                        "AllOnes=$FFFFFFFF\nLowest=0x80000000\nHex33=$100000000\n"
                                        "Hex36=0xFFFFFFFFF\n";
    TSettings s(dir.File("k.ini"));
    struct {
        const char* Key;
        int Value;
    } cases[] = {{"Text", 0},
                 {"Neg", -5},
                 {"Spaced", 12},
                 {"Half", 0},
                 {"Hex", 31},
                 {"Two", 2},
                 {"Zero", 0},
                 {"Empty", 0},
                 {"Huge", 0},
                 {"Missing", 0},
                 // Hexadecimal is a 32-bit pattern; beyond 32 bits it is not a number.
                 {"AllOnes", -1},
                 {"Lowest", INT32_MIN},
                 {"Hex33", 0},
                 {"Hex36", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(s.ReadInteger(c.Key), c.Value) << c.Key;
    // A true value need not be exactly 1: 2 counts as true, while text that is no number counts as
    // false, like its integer form 0.
    EXPECT_TRUE(s.ReadBool("Two"));
    EXPECT_FALSE(s.ReadBool("Text"));
}

TEST(Settings, GarbageLinesAreSkippedAndKeptHarmless) {
    TTempDir dir;
    // UserName stands in two sections, so "me" comes back only if [Other] is kept apart and the
    // real [Public] header is still recognised after the unclosed one.
    std::ofstream(dir.File("k.ini")) << "garbage line\n=novalue\n[Other]\nUserName=other\n"
                                        "[Public\n[Public]\n\x01\x02 junk\nUserName=me\n"
                                        "no equals here\n";
    TSettings s(dir.File("k.ini"));
    EXPECT_EQ(s.ReadString("UserName"), "me");
    s.WriteInteger("rntms", 11);
    EXPECT_EQ(s.ReadString("UserName"), "me");
    EXPECT_NE(ReadFile(dir.File("k.ini")).find("UserName=other"), std::string::npos);
}

TEST(Settings, LineBreaksInValuesDoNotSplitTheFile) {
    TTempDir dir;
    TSettings s(dir.File("k.ini"));
    // Written unchanged, this value would put a line of its own into the file that reads as
    // EnginsCount=9. The checks leave open what replaces the break.
    s.WriteString("UserName", "a\r\nEnginsCount=9");
    EXPECT_EQ(s.ReadInteger("EnginsCount"), 0);
    const std::string value = s.ReadString("UserName");
    EXPECT_EQ(value.find_first_of("\r\n"), std::string::npos) << value;
    EXPECT_EQ(ReadFile(dir.File("k.ini")).find('\r'), std::string::npos);
}

TEST(Settings, ANewKeyGoesAfterItsSectionsLastEntryAndTheRestKeepsItsPlace) {
    TTempDir dir;
    const std::string before = "; written by hand\n[Other]\nA=1\n[Public]\nUserName=me\n"
                               "stray line\nEnginsCount=2\n[Last]\nB=2\n";
    std::ofstream(dir.File("k.ini")) << before;
    TSettings s(dir.File("k.ini"));
    s.WriteInteger("rntms", 11);
    // Comparing the whole text, not single keys, also catches a comment, stray line or section
    // that was lost or moved.
    EXPECT_EQ(ReadFile(dir.File("k.ini")),
              "; written by hand\n[Other]\nA=1\n[Public]\nUserName=me\nstray line\n"
              "EnginsCount=2\nrntms=11\n[Last]\nB=2\n");
    s.WriteInteger("EnginsCount", 3); // an existing key changes in its place
    EXPECT_EQ(ReadFile(dir.File("k.ini")),
              "; written by hand\n[Other]\nA=1\n[Public]\nUserName=me\nstray line\n"
              "EnginsCount=3\nrntms=11\n[Last]\nB=2\n");
}

// Writes into a read-only folder; as root, in a child process that gave up root, since
// root may write anywhere.
TEST(Settings, AWriteIntoAReadOnlyFolderRaisesAClearError) {
    TTempDir dir;
    // 0555 takes away writing but lets other users enter the folder, which the child needs once it
    // is no longer root.
    chmod(dir.Path().c_str(), 0555);
    // Gives a bool instead of making a gtest check, so that the child can turn it into its exit
    // code. A write that raises nothing counts as false.
    const auto tryWrite = [&]() -> bool {
        TSettings s(dir.File("k.ini"));
        try {
            s.WriteInteger("rntms", 1);
        } catch (const std::runtime_error& e) {
            return std::string(e.what()).find("k.ini") != std::string::npos;
        }
        return false;
    };
    if (geteuid() != 0) {
        EXPECT_TRUE(tryWrite());
    } else {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The group must change first, since after setuid the process no longer has the right
            // to do it. Exit code 2 tells this failure from 1, a write without the expected error.
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(2);
            // Leaving through _exit keeps the child from running on through the test and removing
            // the folder that the parent still uses.
            _exit(tryWrite() ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    chmod(dir.Path().c_str(), 0755);
}

TEST(Settings, AWriteIntoAMissingFolderRaisesAClearError) {
    TTempDir dir;
    TSettings s(dir.File("no/such/folder/k.ini"));
    try {
        s.WriteInteger("rntms", 1);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("Cannot write the settings file"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("k.ini"), std::string::npos);
    }
}

TEST(Settings, DefaultFileIsBesideTheProgram) {
    EXPECT_TRUE(TSettings::DefaultFileName().ends_with("/settings_tests.ini"));
    TSettings s;
    EXPECT_EQ(s.FileName(), TSettings::DefaultFileName());
}

TEST(Settings, AByteOrderMarkDoesNotHideTheSection) {
    TTempDir dir;
    // Taken as part of the line, the three bytes of the mark would keep the header from starting
    // with a bracket. The line ends are CRLF, so ABC must also come back without its CR.
    std::ofstream(dir.File("k.ini")) << "\xEF\xBB\xBF[Public]\r\nInstallation=ABC\r\n";
    TSettings s(dir.File("k.ini"));
    EXPECT_EQ(s.ReadString("Installation"), "ABC");
    s.WriteInteger("rntms", 11);
    EXPECT_EQ(s.ReadString("Installation"), "ABC");
    EXPECT_EQ(s.ReadInteger("rntms"), 11);
    // One section, not a second one added after the hidden first.
    const std::string text = ReadFile(dir.File("k.ini"));
    EXPECT_EQ(text.find("[Public]"), text.rfind("[Public]"));
}

TEST(Settings, ARewriteKeepsTheFilesPermissions) {
    TTempDir dir;
    const std::string file = dir.File("k.ini");
    std::ofstream(file) << "[Public]\nUserName=me\n";
    // A new file made with 0666 under the common umask 022 would get 0644, which is none of these
    // modes, so a rewrite cannot pass by luck there.
    for (mode_t mode : {0600, 0640, 0664}) {
        ASSERT_EQ(chmod(file.c_str(), mode), 0);
        // The mode doubles as the value, so the text changes in each round: 0600 is stored as 384.
        TSettings(file).WriteInteger("rntms", static_cast<int>(mode));
        struct stat info {};
        ASSERT_EQ(stat(file.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, mode) << std::oct << mode;
    }
}

// Two programs writing the same file at the same time: every key of both arrives, and
// no temporary file is left behind.
TEST(Settings, ConcurrentWritersLoseNoKeys) {
    TTempDir dir;
    const std::string file = dir.File("k.ini");
    constexpr int Keys = 150;
    std::vector<pid_t> children;
    for (const char* prefix : {"A", "B"}) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                TSettings s(file);
                for (int i = 0; i < Keys; ++i)
                    s.WriteInteger(prefix + std::to_string(i), i);
            } catch (...) {
                // An exception that left the child would carry on in its copy of the test program.
                _exit(1);
            }
            _exit(0);
        }
        children.push_back(child);
    }
    // Waiting starts only after both forks; inside the loop above it would make the writers run
    // one after the other.
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    TSettings s(file);
    // Values are compared as strings because ReadInteger gives 0 for a missing key, which would
    // pass for A0 and B0.
    int missing = 0;
    for (const char* prefix : {"A", "B"})
        for (int i = 0; i < Keys; ++i)
            missing += s.ReadString(prefix + std::to_string(i)) != std::to_string(i);
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(QDir(QString::fromStdString(dir.Path())).entryList(QDir::Files).size(), 1);
}
