#pragma once

#include <chrono>

// The shutdown watchdog: once started, it ends the whole process with exit code 99 when
// the process has not ended by itself within the limit. Nothing stops it, so it guards a
// shutdown that hangs (a connection thread that never ends, say) and nothing else.
class TTerminator {
public:
    static constexpr std::chrono::milliseconds DefaultLimit{10000};
    static constexpr int ExitCode = 99;

    static void Start(std::chrono::milliseconds limit = DefaultLimit);
};
