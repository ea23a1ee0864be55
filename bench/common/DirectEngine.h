#pragma once

// A GTP engine driven the plainest way, for the benchmarks' side without the engine link:
// one process on two pipes, a command written and its answer read, nothing in between.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

class TDirectEngine {
public:
    // Runs program with the arguments given (the program's own name first).
    explicit TDirectEngine(std::vector<std::string> args) {
        int input[2], output[2];
        if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0)
            std::exit(1);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        posix_spawn_file_actions_adddup2(&actions, output[1], 1);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&FPid, args[0].c_str(), &actions, nullptr, argv.data(), environ) != 0)
            std::exit(1);
        posix_spawn_file_actions_destroy(&actions);
        close(input[0]);
        close(output[1]);
        FIn = input[1];
        FOut = output[0];
    }
    ~TDirectEngine() {
        Ask("quit");
        close(FIn);
        close(FOut);
        waitpid(FPid, nullptr, 0);
    }
    TDirectEngine(const TDirectEngine&) = delete;
    TDirectEngine& operator=(const TDirectEngine&) = delete;

    // The answer without its blank line.
    std::string Ask(const std::string& command) {
        const std::string line = command + "\n";
        if (write(FIn, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
            std::exit(1);
        std::string answer;
        char buffer[4096];
        while (answer.find("\n\n") == std::string::npos) {
            const ssize_t n = read(FOut, buffer, sizeof buffer);
            if (n <= 0)
                std::exit(1);
            answer.append(buffer, static_cast<std::size_t>(n));
        }
        return answer.substr(0, answer.find("\n\n"));
    }

private:
    pid_t FPid = 0;
    int FIn = -1;
    int FOut = -1;
};
