/*
 * Checks how the program finds its own file and builds the names of files beside it. The path must
 * come from the executable, so moving to another working directory may not change it.
 */
#include "platform/ProgramPath.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace Platform;

TEST(ProgramPath, FoundFromTheExecutableNotTheWorkingDirectory) {
    const std::string before = ProgramFilePath();
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir("/"), 0);
    EXPECT_EQ(ProgramFilePath(), before);
    // The old directory is restored so that later tests in this process don't run from the root.
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_TRUE(before.ends_with("/platform_tests"));
    // The folder ends with a slash, so a file name can be appended directly.
    EXPECT_EQ(ProgramFolder() + "platform_tests", before);
    EXPECT_EQ(ProgramPathWithExtension(".ini"), before + ".ini");
}

// Dots in a version number, a folder or a hidden name are not taken as the start of an extension.
TEST(ProgramPath, ExtensionIsAppendedToTheWholeName) {
    const struct {
        const char* Path;
        const char* Extension;
        const char* Expected;
    } cases[] = {
        {"/opt/k/Kestrun", ".lan", "/opt/k/Kestrun.lan"},
        {"/opt/k/Kestrun-1.0", ".ini", "/opt/k/Kestrun-1.0.ini"},
        {"/opt/k/Kestrun.bin", ".ini", "/opt/k/Kestrun.bin.ini"},
        {"/opt/k.d/Kestrun", ".ini", "/opt/k.d/Kestrun.ini"},
        {"/opt/.hidden", ".ini", "/opt/.hidden.ini"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PathWithExtension(c.Path, c.Extension), c.Expected) << c.Path;
}

// Linux adds " (deleted)" to the executable's link once its file is replaced. Only a mark at the
// very end is cut.
TEST(ProgramPath, AReplacedProgramFileKeepsItsName) {
    const struct {
        const char* Link;
        const char* Expected;
    } cases[] = {
        {"/opt/k/Kestrun (deleted)", "/opt/k/Kestrun"},
        {"/opt/k/Kestrun", "/opt/k/Kestrun"},
        {"/opt/my (deleted) go/Kestrun", "/opt/my (deleted) go/Kestrun"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithoutDeletedMark(c.Link), c.Expected) << c.Link;
}
