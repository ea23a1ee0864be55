// The program folder works wherever it is copied: Kestrun finds libquennel.so beside
// itself, and the loader refuses to start it when the library is missing.
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

// Output and exit status of a shell command (its standard error merged in).
std::pair<std::string, int> RunCommand(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>&1").c_str(), "r"), pclose);
    if (!pipe)
        return {"", -1};
    std::string output;
    char chunk[512];
    while (std::fgets(chunk, sizeof chunk, pipe.get()))
        output += chunk;
    const int status = pclose(pipe.release());
    return {output, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

} // namespace

TEST(ProgramFolder, KestrunLoadsQuennelFromBesideItself) {
    TTempDir temp;
    const fs::path folder = fs::path(temp.Path()) / "copied folder";
    fs::create_directories(folder);
    const fs::path programDir(KESTRUN_PROGRAM_DIR);
    fs::copy_file(programDir / "Kestrun", folder / "Kestrun");
    fs::copy_file(programDir / "libquennel.so", folder / "libquennel.so");

    const auto [ldd, lddStatus] = RunCommand("ldd '" + (folder / "Kestrun").string() + "'");
    EXPECT_EQ(lddStatus, 0);
    EXPECT_NE(ldd.find("libquennel.so => " + (folder / "libquennel.so").string()),
              std::string::npos)
        << ldd;

    fs::remove(folder / "libquennel.so");
    // Bounded, so that a program that did start (the fault under test) cannot hang the run.
    const auto [output, status] = RunCommand("timeout 20 '" + (folder / "Kestrun").string() + "'");
    EXPECT_EQ(status, 127);
    EXPECT_NE(output.find("libquennel.so"), std::string::npos) << output;
}
