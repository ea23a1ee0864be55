/*
 * Loads libcurl at run time and hands out one shared table of its functions. CurlLibrary runs Open
 * once, through a static local; Open loads the library, fills the table with Bind and runs
 * libcurl's global set-up, in that order. Either outcome is kept, so a failed load is not tried
 * again.
 */
#include "CurlLibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <mutex>

namespace {

// The name the linker would have recorded: the same library the headers describe.
constexpr const char* LibraryName = "libcurl.so.4";

// The pointer type comes from the variable being filled. dlsym returns an untyped address, so
// nothing checks that the declared signature matches libcurl's.
template <typename TFunction> bool Bind(void* library, const char* name, TFunction& function) {
    function = reinterpret_cast<TFunction>(dlsym(library, name));
    return function != nullptr;
}

const TCurlLibrary* Open() {
    static TCurlLibrary curl{};
    // RTLD_NOW resolves the library's undefined functions here, so a broken dependency fails this
    // call and not a later request.
    void* library = dlopen(LibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "Kestrun: %s\n", dlerror());
        return nullptr;
    }
    CURLcode (*globalInit)(long) = nullptr;
    // The chain stops at the first missing name and leaves later pointers null, so the table is
    // handed out only when the whole chain succeeded.
    const bool bound = Bind(library, "curl_global_init", globalInit) &&
                       Bind(library, "curl_easy_init", curl.EasyInit) &&
                       Bind(library, "curl_easy_cleanup", curl.EasyCleanup) &&
                       Bind(library, "curl_easy_setopt", curl.EasySetopt) &&
                       Bind(library, "curl_easy_getinfo", curl.EasyGetinfo) &&
                       Bind(library, "curl_multi_init", curl.MultiInit) &&
                       Bind(library, "curl_multi_cleanup", curl.MultiCleanup) &&
                       Bind(library, "curl_multi_add_handle", curl.MultiAddHandle) &&
                       Bind(library, "curl_multi_remove_handle", curl.MultiRemoveHandle) &&
                       Bind(library, "curl_multi_perform", curl.MultiPerform) &&
                       Bind(library, "curl_multi_poll", curl.MultiPoll) &&
                       Bind(library, "curl_multi_info_read", curl.MultiInfoRead);
    if (!bound || globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        std::fprintf(stderr, "Kestrun: %s lacks a function this program uses\n", LibraryName);
        return nullptr;
    }
    // Kept open for the life of the program: its global state is set up now.
    return &curl;
}

} // namespace

const TCurlLibrary* CurlLibrary() {
    static const TCurlLibrary* library = Open();
    return library;
}
