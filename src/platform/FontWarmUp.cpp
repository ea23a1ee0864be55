#include "FontWarmUp.h"

#include <dlfcn.h>

namespace Platform {

namespace {

// The library Qt draws text through on Linux; its set-up is safe from any thread and is
// shared with the first caller after it, Qt's font database.
void ReadFontConfiguration() {
    void* library = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return;
    using TInit = int (*)();
    if (auto init = reinterpret_cast<TInit>(dlsym(library, "FcInit")))
        init();
    // Left open: the configuration read lives in the library, which Qt loads as well.
}

} // namespace

TFontWarmUp::TFontWarmUp() : FThread(ReadFontConfiguration) {}

TFontWarmUp::~TFontWarmUp() {
    if (FThread.joinable())
        FThread.join();
}

} // namespace Platform
