#pragma once

#include "platform/MainThread.h"
#include "support/TempDir.h"

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

// Waits on the main thread, serving hand-overs and Qt events, until done() holds.
inline bool WaitUntil(const std::function<bool()>& done, int milliseconds = 5000) {
    return Platform::TMainThread::ProcessUntil(done, std::chrono::milliseconds(milliseconds));
}

// GNU Go draws its moves from a clock-seeded generator; the adapter seeds it from
// KESTRUN_GNUGO_SEED, so that a test plays the same game on every run.
inline void UseRepeatableGnuGo() {
    setenv("KESTRUN_GNUGO_SEED", "7", 1);
}

// Writes a script for the fake engine (see FakeEngine.cpp) and returns its path.
inline std::string WriteScript(const TTempDir& dir, const std::vector<std::string>& actions,
                               const std::string& name = "script.txt") {
    const std::string path = dir.File(name);
    std::ofstream out(path);
    for (const std::string& a : actions)
        out << a << '\n';
    return path;
}

// The command lines the fake engine has read so far.
inline std::vector<std::string> ReadLog(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The fake engine reads its script and log from the environment when the player starts
// it; set for one test only.
struct TFakeEnvironment {
    TFakeEnvironment(const std::string& script, const std::string& log) {
        setenv("KESTRUN_FAKE_SCRIPT", script.c_str(), 1);
        setenv("KESTRUN_FAKE_LOG", log.c_str(), 1);
    }
    ~TFakeEnvironment() {
        unsetenv("KESTRUN_FAKE_SCRIPT");
        unsetenv("KESTRUN_FAKE_LOG");
    }
};

inline std::vector<std::string> FakeArguments(const std::string& script, const std::string& log) {
    return {"--mode", "gtp", "--script", script, "--log", log};
}

// The parent of a process, 0 when it cannot be read (also when the process ends while
// it is read: the read then fails, and the stream throws).
inline pid_t ParentOf(pid_t pid) {
    std::string text;
    try {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        text.assign(std::istreambuf_iterator<char>(stat), {});
    } catch (...) {
        return 0;
    }
    const auto close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream rest(text.substr(close + 2));
    char state;
    pid_t parent = 0;
    rest >> state >> parent;
    return parent;
}

inline std::vector<pid_t> ChildrenOf(pid_t parent) {
    std::vector<pid_t> children;
    DIR* proc = opendir("/proc");
    while (dirent* entry = readdir(proc)) {
        const pid_t pid = std::atoi(entry->d_name);
        if (pid > 0 && ParentOf(pid) == parent)
            children.push_back(pid);
    }
    closedir(proc);
    return children;
}

// Every process that descends from this one: the engines, what they started, and
// children that ended but were never reaped.
inline int CountDescendants() {
    std::vector<pid_t> family{getpid()};
    for (std::size_t i = 0; i < family.size(); ++i)
        for (pid_t child : ChildrenOf(family[i]))
            family.push_back(child);
    return static_cast<int>(family.size()) - 1;
}
