// The kestrun-directory program from the program folder, as an administrator runs it.
#include "DirectoryTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <poll.h>

namespace {

const std::string Program = std::string(KESTRUN_PROGRAM_DIR) + "/kestrun-directory";

// The program running with the given arguments; its standard output is read line by line.
class TProgram {
public:
    explicit TProgram(std::vector<std::string> arguments) {
        int out[2];
        if (pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        arguments.insert(arguments.begin(), Program);
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        if (posix_spawn(&FPid, Program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            FPid = 0;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        FOut = out[0];
    }
    ~TProgram() {
        if (FPid > 0) {
            kill(FPid, SIGKILL);
            waitpid(FPid, nullptr, 0);
        }
        if (FOut >= 0)
            close(FOut);
    }

    // The first line it writes, within 10 seconds.
    std::string FirstLine() {
        std::string line;
        char c;
        pollfd watch{FOut, POLLIN, 0};
        while (poll(&watch, 1, 10000) > 0 && read(FOut, &c, 1) == 1 && c != '\n')
            line += c;
        return line;
    }

    // Its exit code after the signal, or -1.
    int EndWith(int signal) {
        if (FPid <= 0)
            return -1;
        if (signal)
            kill(FPid, signal);
        int status = 0;
        waitpid(FPid, &status, 0);
        FPid = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t FPid = 0;
    int FOut = -1;
};

// The port of "kestrun-directory: listening on HOST:PORT (STORE)".
int PortOf(const std::string& listening) {
    const std::size_t colon = listening.rfind(':', listening.find(" ("));
    return colon == std::string::npos ? -1 : std::atoi(listening.c_str() + colon + 1);
}

std::vector<TPeer> Ask(int port, const std::string& path) {
    httplib::Client client("127.0.0.1", port);
    const auto result = client.Get(path.c_str());
    return result && result->status == 200 ? ReadReply(result->body) : std::vector<TPeer>{};
}

TEST(DirectoryProgram, ServesFromMemoryAndEndsOnTerminate) {
    TProgram program({"--port", "0", "--bind", "127.0.0.1", "--limit", "1"});
    const std::string listening = program.FirstLine();
    ASSERT_TRUE(listening.find("(memory)") != std::string::npos) << listening;
    const int port = PortOf(listening);

    Ask(port, DirectoryPath(Announcement(MakePeer("a", 1, "127.0.0.2", 1976))));
    Ask(port, DirectoryPath(Announcement(MakePeer("b", 1, "127.0.0.3", 1976))));
    EXPECT_EQ(Addresses(Ask(port, DirectoryPath())), std::vector<std::string>{"127.0.0.3"});
    EXPECT_EQ(program.EndWith(SIGTERM), 0);
}

TEST(DirectoryProgram, TwoProgramsShareOneRedis) {
    TRedisServer redis;
    ASSERT_TRUE(redis.Ready());
    const std::string at = "127.0.0.1:" + std::to_string(redis.Port());
    TProgram first({"--port", "0", "--bind", "127.0.0.1", "--redis", at});
    TProgram second({"--port", "0", "--bind", "127.0.0.1", "--redis", at});
    const std::string firstListening = first.FirstLine();
    ASSERT_TRUE(firstListening.find("(redis " + at + ")") != std::string::npos) << firstListening;
    const int firstPort = PortOf(firstListening);
    const int secondPort = PortOf(second.FirstLine());

    Ask(firstPort, DirectoryPath(Announcement(MakePeer("a", 1, "127.0.0.2", 1976))));
    EXPECT_EQ(Addresses(Ask(secondPort,
                            DirectoryPath(Announcement(MakePeer("b", 1, "127.0.0.3", 1976))))),
              std::vector<std::string>{"127.0.0.2"});
    EXPECT_EQ(first.EndWith(SIGINT), 0);
    EXPECT_EQ(second.EndWith(SIGTERM), 0);
}

TEST(DirectoryProgram, EndsWithAReasonWhenItCannotStart) {
    struct TCase {
        const char* What;
        std::vector<std::string> Arguments;
        int ExitCode;
    };
    const TCase cases[] = {
        {"unknown option", {"--colour", "red"}, 2},
        {"no Redis there",
         {"--port", "0", "--bind", "127.0.0.1", "--redis",
          "127.0.0.1:" + std::to_string(FreeLoopbackPort())},
         1},
        {"not a local address", {"--port", "0", "--bind", "127.0.0.300"}, 1},
        {"help", {"--help"}, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TProgram program(c.Arguments);
        EXPECT_EQ(program.EndWith(0), c.ExitCode);
    }
}

} // namespace
