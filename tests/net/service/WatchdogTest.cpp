/*
 * Starts a helper program with its standard output on a pipe, waits until it announces its
 * destruction, and times how long it then takes to exit. The test passes only if the process ends
 * by itself with status 99, no sooner than 9.5 and before 15 seconds, having printed nothing more.
 */
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

extern char** environ;

namespace {

using namespace std::chrono_literals;

TEST(ShutdownWatchdog, HungShutdownEndsTheProcessWithCode99AboutTenSecondsLater) {
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char program[] = WATCHDOG_CHILD;
    char* argv[] = {program, nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program, &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent holds this write end, the reads after the child's exit would block instead
    // of reaching end of file.
    close(out[1]);

    std::string said;
    char c;
    // Reading single bytes stops right at the newline, so the clock below starts close to the
    // announcement.
    while (said.find("destroying\n") == std::string::npos && read(out[0], &c, 1) == 1)
        said += c;
    const auto destroyed = std::chrono::steady_clock::now();
    ASSERT_EQ(said, "destroying\n");
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    const auto took = std::chrono::steady_clock::now() - destroyed;
    while (read(out[0], &c, 1) == 1)
        said += c;
    close(out[0]);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 99);
    EXPECT_GE(took, 9500ms);
    EXPECT_LT(took, 15s);
    EXPECT_EQ(said, "destroying\n"); // the destruction never finished
}

} // namespace
