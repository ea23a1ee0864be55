// Loading the word list against reading the same file into memory with one read, and
// the look-up of a keystroke that matches nothing (a full pass over the list).
//   bench_dict [DICT]   (default: dict.bsd in the program folder)
#include "Dictionary.h"
#include "platform/Codec.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

std::size_t PlainRead(const std::string& fileName) {
    const int fd = ::open(fileName.c_str(), O_RDONLY);
    struct stat info {};
    ::fstat(fd, &info);
    // Uninitialised, as the loader's block: the read fills it.
    const auto size = static_cast<std::size_t>(info.st_size);
    auto data = std::make_unique_for_overwrite<char[]>(size);
    const ssize_t n = ::read(fd, data.get(), size);
    ::close(fd);
    return n > 0 ? static_cast<std::size_t>(n) + static_cast<unsigned char>(data[0]) : 0;
}

template <typename F> double BestOf(int runs, F&& job) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        job();
        best = std::min(best, Milliseconds(Clock::now() - start));
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    const std::string fileName = argc > 1 ? argv[1] : KESTRUN_PROGRAM_DIR "/dict.bsd";
    if (::access(fileName.c_str(), R_OK) != 0) {
        std::fprintf(stderr, "bench_dict: %s not found (run scripts/fetch-cedict.sh and build)\n",
                     fileName.c_str());
        return 1;
    }
    const int runs = 7;
    PlainRead(fileName); // into the page cache, for both sides alike

    volatile std::size_t sink = 0;
    const double readMs = BestOf(runs, [&] { sink = sink + PlainRead(fileName); });
    int entries = 0;
    const double loadMs = BestOf(runs, [&] {
        TDictionary dictionary;
        dictionary.LoadFromFile(fileName);
        entries = dictionary.Count();
    });

    TDictionary dictionary;
    dictionary.LoadFromFile(fileName);
    // Misses whose first byte is rare, common, and a Chinese lead byte.
    double worstMissMs = 0;
    std::string worstText;
    for (const std::string text : {"zzzzqx", "sqxzzz", "aqqqqq", "\xD6\xD0\xD6\xD0\xD6\xD0\xD6"}) {
        const int calls = 50;
        int found = 0;
        const double ms = BestOf(3,
                                 [&] {
                                     for (int i = 0; i < calls; ++i)
                                         found += dictionary.Find(text);
                                 }) /
                          calls;
        if (found != 0)
            std::fprintf(stderr, "bench_dict: %s matched\n", text.c_str());
        if (ms > worstMissMs) {
            worstMissMs = ms;
            worstText = Platform::GbkToUtf8(text);
        }
    }

    std::printf("word list:        %s\n", fileName.c_str());
    std::printf("entries:          %d\n", entries);
    std::printf("plain read:       %.2f ms\n", readMs);
    std::printf("load:             %.2f ms\n", loadMs);
    std::printf("load / read:      %.2fx (target at most 8x)\n", loadMs / readMs);
    std::printf("Find, no match:   %.3f ms for \"%s\" (target under 5 ms)\n", worstMissMs,
                worstText.c_str());
    return 0;
}
