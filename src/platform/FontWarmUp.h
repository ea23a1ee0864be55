#pragma once

#include <thread>

namespace Platform {

// Reads the system's font configuration on a thread of its own while the program builds
// its windows: the first text drawn would otherwise wait for it on the main thread.
// Joins the thread when it goes; does nothing where the font library cannot be opened.
class TFontWarmUp {
public:
    TFontWarmUp();
    ~TFontWarmUp();
    TFontWarmUp(const TFontWarmUp&) = delete;
    TFontWarmUp& operator=(const TFontWarmUp&) = delete;

private:
    std::thread FThread;
};

} // namespace Platform
