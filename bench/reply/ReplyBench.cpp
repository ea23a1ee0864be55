// Reading a directory reply of 1 MiB: for each body, the time the peers manager takes
// to read it (items found, deciphered and added) next to one plain count of the "[" in
// the same bytes (the least any reader must do), and how much the resident memory grew
// while it read.
// Last, for contrast, the reading that copies from every "[" to the next "]" on a body
// of only 16 KiB, which costs time and memory quadratic in the body's size.
//
//   reply_bench [repeats]

#include "net/play/directoryReply.h"
#include "net/play/peersManager.h"

#include "util/MyDES.h"
#include "util/Tools.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;
constexpr std::size_t Mebibyte = 1048576;

class TSilentLink : public TDatagramLink {
public:
    bool Bind(int) override { return true; }
    int Send(const std::string&, const std::string&, int) override { return -1; }
};

long ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The best of repeats runs of work; prepare runs before each, untimed.
template <typename P, typename F> double Milliseconds(int repeats, P&& prepare, F&& work) {
    double best = 1e30;
    for (int i = 0; i < repeats; ++i) {
        prepare();
        const auto start = TClock::now();
        work();
        best = std::min(best,
                        std::chrono::duration<double, std::milli>(TClock::now() - start).count());
    }
    return best;
}

std::string Repeat(const std::string& piece, std::size_t size) {
    std::string body;
    while (body.size() < size)
        body += piece;
    return body;
}

// Every "[" copies the text up to the next "]".
std::size_t CopyingItems(const std::string& body) {
    std::vector<std::string> kept;
    for (int a = PosFrom("[", body, 1); a > 0; a = PosFrom("[", body, a + 1)) {
        const int b = PosFrom("]", body, a);
        if (b - a <= 16)
            continue;
        kept.push_back(body.substr(a, b - a - 1));
    }
    return kept.size();
}

} // namespace

int main(int argc, char** argv) {
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const auto dir =
        std::filesystem::temp_directory_path() / ("reply_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string ini = (dir / "bench.ini").string();

    TVantorDES cipher("Q2MWRT59607XPV3A");
    std::string listed;
    for (int i = 0; i < 200; ++i)
        listed +=
            DirectoryReplyItem(cipher.EncipherText("41/1/127.9." + std::to_string(i / 250) + "." +
                                                   std::to_string(i % 250 + 1) + "/1976/46000.5")) +
            "\n";
    std::string nestedClosed = Repeat("[3", Mebibyte);
    nestedClosed.back() = ']';
    struct {
        const char* Name;
        std::string Body;
    } bodies[] = {
        {"[3[3[3... never closed", Repeat("[3", Mebibyte)},
        {"[3[3[3... closed at the end", nestedClosed},
        {"[[[[... closed at the end", std::string(Mebibyte - 1, '[') + "]"},
        {"items of 1000 blanks", Repeat("[" + std::string(1000, ' ') + "]", Mebibyte)},
        {"items of 2000 hex digits", Repeat("[3" + std::string(2000, 'A') + "]", Mebibyte)},
        {"200 peers, then filler", listed + std::string(Mebibyte - listed.size(), 'x')},
    };

    std::printf("body (1 MiB)                       scan ms   read ms   ratio  items  peers  "
                "RSS +KiB\n");
    bool fast = true;
    for (const auto& b : bodies) {
        volatile std::size_t brackets = 0;
        const double scan = Milliseconds(
            repeats, [] {},
            [&] {
                brackets = static_cast<std::size_t>(std::count(b.Body.begin(), b.Body.end(), '['));
            });
        const long before = ResidentKiB();
        long grown = 0;
        const std::size_t items = DirectoryReplyItems(b.Body).size();
        int peers = 0;
        std::unique_ptr<TPeersManager> manager;
        const double read = Milliseconds(
            repeats,
            [&] {
                manager.reset();
                manager =
                    std::make_unique<TPeersManager>(1976, 1, ini, std::make_unique<TSilentLink>());
            },
            [&] {
                manager->ParseDirectoryReply(b.Body);
                peers = manager->PeerCount();
                grown = std::max(grown, ResidentKiB() - before);
            });
        manager.reset();
        fast = fast && read < 50;
        std::printf("%-32s %9.2f %9.2f %7.1f %6zu %6d %9ld\n", b.Name, scan, read, read / scan,
                    items, peers, grown);
    }

    const std::string small = Repeat("[3", 16384 - 1) + "]";
    const long before = ResidentKiB();
    std::size_t copied = 0;
    const double copying = Milliseconds(
        1, [] {}, [&] { copied = CopyingItems(small); });
    std::size_t found = 0;
    const double linear = Milliseconds(
        repeats, [] {}, [&] { found = DirectoryReplyItems(small).size(); });
    std::printf("\n16 KiB [3[3[3...]: copying every item %.1f ms (%zu items, RSS +%ld KiB), "
                "this reader %.3f ms (%zu items)\n",
                copying, copied, ResidentKiB() - before, linear, found);
    std::printf("every 1 MiB body read in under 50 ms: %s\n", fast ? "yes" : "NO");
    std::filesystem::remove_all(dir);
    return fast ? 0 : 1;
}
