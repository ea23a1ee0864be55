#pragma once

#include <functional>
#include <string>

// The trace hook of network play: lines such as "ProtocolSend: 4" pass through here and
// are dropped unless someone (a test, a debugging session) has set a listener.
void Trace(const std::string& line);
void SetTraceListener(std::function<void(const std::string&)> listener);
