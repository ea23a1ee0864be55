/*
 * Hands lines to one listener shared by the whole program; setting another replaces it, and an
 * empty function silences tracing.
 */
#include "Trace.h"

namespace {

std::function<void(const std::string&)>& Listener() {
    static std::function<void(const std::string&)> listener;
    return listener;
}

} // namespace

void Trace(const std::string& line) {
    if (Listener())
        Listener()(line);
}

void SetTraceListener(std::function<void(const std::string&)> listener) {
    Listener() = std::move(listener);
}
