// Compiled into each program file (see kestrun_embed_version in the build): the four
// version numbers in a section of their own, where ReadFileVersion finds them.
#include <cstdint>

namespace {

struct TFileVersionRecord {
    std::uint32_t Magic, Major, Minor, Release, Build;
};

[[gnu::used, gnu::section(".kestrun_version")]] const TFileVersionRecord VersionRecord = {
    0x4B565231, KESTRUN_VERSION_MAJOR, KESTRUN_VERSION_MINOR, KESTRUN_VERSION_RELEASE,
    KESTRUN_VERSION_BUILD};

} // namespace
