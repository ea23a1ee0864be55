// A service that runs with few descriptors to spare: it opens its server, lowers its own
// descriptor limit so that exactly the number given is left free, prints its port and
// serves until its standard input closes. Each accepted connection takes two descriptors
// (its socket and its wake event), so an odd number runs out between the two.
//
//   service_descriptor_child <free descriptors>

#include "net/service/SimpleBrisvaneManager.h"

#include "platform/MainThread.h"

#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

int OpenDescriptors() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.')
                ++count;
        closedir(dir);
    }
    return count - 1; // the listing's own
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    Platform::TMainThread::Init();
    TServiceOptions options;
    options.DeliveryPace = std::chrono::milliseconds(0);
    // Only the descriptors limit what is taken here.
    options.Server.MaxConnections = 100000;
    options.Server.MaxConnectionsPerAddress = 100000;
    options.Server.GreetingTimeout = std::chrono::milliseconds(600000);
    TSimpleBrisvaneManager service(options);
    service.OpenServer(30000 + getpid() % 20000, 50);
    if (!service.ServerActive())
        return 3;

    std::atomic<bool> inputClosed{false};
    std::thread watcher([&] {
        char c;
        while (read(STDIN_FILENO, &c, 1) > 0) {
        }
        inputClosed = true;
        Platform::TMainThread::Wake();
    });

    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = static_cast<rlim_t>(OpenDescriptors() + std::atoi(argv[1]));
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 4;
    std::printf("%d\n", service.ServerPort());
    std::fflush(stdout);
    Platform::TMainThread::ServeUntil([&] { return inputClosed.load(); });
    watcher.join();
    return 0;
}
