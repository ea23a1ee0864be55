#include "Terminator.h"

#include <unistd.h>

#include <thread>

void TTerminator::Start(std::chrono::milliseconds limit) {
    // Detached: a process that ends in time takes the watchdog with it.
    std::thread([limit] {
        std::this_thread::sleep_for(limit);
        _exit(ExitCode);
    }).detach();
}
