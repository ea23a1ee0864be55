// The version reader on any file the about box or the dictionary may be pointed at:
// a file that is not a sound ELF file gives no version, never a read outside it.
#include "FuzzInput.h"

#include "platform/FileVersion.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

namespace {

int File = -1;
std::string FileName;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    File = memfd_create("fuzz-file-version", 0);
    if (File < 0)
        std::abort();
    FileName = "/proc/self/fd/" + std::to_string(File);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (ftruncate(File, 0) != 0 || pwrite(File, data, size, 0) != static_cast<ssize_t>(size))
        std::abort();
    Platform::TFileVersion version;
    Platform::ReadFileVersion(FileName, version);
    return 0;
}
