#pragma once

// The kestrun-directory program from the program folder, run as an administrator runs it.

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

inline const std::string DirectoryProgramFile =
    std::string(KESTRUN_PROGRAM_DIR) + "/kestrun-directory";

// The program running with the given arguments; its log (standard error) is read line by
// line.
class TDirectoryProgram {
public:
    explicit TDirectoryProgram(std::vector<std::string> arguments) {
        int out[2];
        if (pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        arguments.insert(arguments.begin(), DirectoryProgramFile);
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        if (posix_spawn(&FPid, DirectoryProgramFile.c_str(), &actions, nullptr, argv.data(),
                        environ) != 0)
            FPid = 0;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        FOut = out[0];
    }
    ~TDirectoryProgram() {
        if (FPid > 0) {
            kill(FPid, SIGKILL);
            waitpid(FPid, nullptr, 0);
        }
        if (FOut >= 0)
            close(FOut);
    }
    TDirectoryProgram(const TDirectoryProgram&) = delete;
    TDirectoryProgram& operator=(const TDirectoryProgram&) = delete;

    // The first line it writes, within 10 seconds.
    std::string FirstLine() { return NextLine(); }

    // The next line it writes, within 10 seconds.
    std::string NextLine() {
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
        // A program that does not end in time is killed and counts as failed, so a test
        // never hangs on it.
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (waitpid(FPid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(FPid, SIGKILL);
                waitpid(FPid, &status, 0);
                FPid = 0;
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        FPid = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t FPid = 0;
    int FOut = -1;
};

// The port of "kestrun-directory: listening on HOST:PORT (STORE)", or -1.
inline int ListeningPort(const std::string& listening) {
    const std::size_t colon = listening.rfind(':', listening.find(" ("));
    return colon == std::string::npos ? -1 : std::atoi(listening.c_str() + colon + 1);
}
