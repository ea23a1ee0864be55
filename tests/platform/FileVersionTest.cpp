/*
 * Reads the version stored in program files: the running test program must give the four numbers
 * it was built with, and other files must answer false.
 */
#include "platform/FileVersion.h"
#include "platform/ProgramPath.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace Platform;

TEST(FileVersion, ThisProgramCarriesTheProjectVersion) {
    TFileVersion v;
    ASSERT_TRUE(ReadFileVersion(ProgramFilePath(), v));
    EXPECT_EQ(v.Major, unsigned(KESTRUN_VERSION_MAJOR));
    EXPECT_EQ(v.Minor, unsigned(KESTRUN_VERSION_MINOR));
    EXPECT_EQ(v.Release, unsigned(KESTRUN_VERSION_RELEASE));
    EXPECT_EQ(v.Build, unsigned(KESTRUN_VERSION_BUILD));
}

TEST(FileVersion, FilesWithoutVersionAnswerFalse) {
    TTempDir dir;
    std::ofstream(dir.File("text")) << "not a program";
    // Splitting the literal keeps the E out of the hex escape. The file starts like an ELF program
    // but ends before a complete header.
    std::ofstream(dir.File("elf")) << "\x7F"
                                      "ELF\x02\x01 truncated";
    TFileVersion v;
    EXPECT_FALSE(ReadFileVersion(dir.File("text"), v));
    EXPECT_FALSE(ReadFileVersion(dir.File("elf"), v));
    EXPECT_FALSE(ReadFileVersion(dir.File("missing"), v));
    EXPECT_FALSE(ReadFileVersion("/bin/sh", v));
}
