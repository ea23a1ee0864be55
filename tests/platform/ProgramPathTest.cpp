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
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_TRUE(before.ends_with("/platform_tests"));
    EXPECT_EQ(ProgramFolder() + "platform_tests", before);
    EXPECT_EQ(ProgramPathWithExtension(".ini"), before + ".ini");
}

TEST(ProgramPath, ExtensionIsAddedOrReplaced) {
    EXPECT_EQ(PathWithExtension("/opt/k/Kestrun", ".lan"), "/opt/k/Kestrun.lan");
    EXPECT_EQ(PathWithExtension("/opt/k/Kestrun.exe", ".ini"), "/opt/k/Kestrun.ini");
    EXPECT_EQ(PathWithExtension("/opt/k.d/Kestrun", ".ini"), "/opt/k.d/Kestrun.ini");
    EXPECT_EQ(PathWithExtension("/opt/.hidden", ".ini"), "/opt/.hidden.ini");
}
