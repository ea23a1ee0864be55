/*
 * Wakes a thread that polls an eventfd: Signal makes the descriptor readable, and it stays so
 * until Clear.
 */
#include "WakeEvent.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>

namespace Platform {

TWakeEvent::TWakeEvent() : FFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (FFd < 0)
        throw std::runtime_error("cannot create an event descriptor");
}

TWakeEvent::~TWakeEvent() {
    close(FFd);
}

void TWakeEvent::Signal() {
    const std::uint64_t one = 1;
    [[maybe_unused]] auto n = write(FFd, &one, sizeof one);
}

// One read resets the counter to zero, so several signals are cleared together.
void TWakeEvent::Clear() {
    std::uint64_t value;
    [[maybe_unused]] auto n = read(FFd, &value, sizeof value);
}

} // namespace Platform
