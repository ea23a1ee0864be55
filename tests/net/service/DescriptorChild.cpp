// A service that runs with few descriptors to spare: it opens its server, lowers its own
// descriptor limit so that exactly the number given is left free, prints its port and
// serves until its standard input closes. Each accepted connection takes two descriptors
// (its socket and its wake event), so an odd number runs out between the two.
//
//   service_descriptor_child <free descriptors>

#include "net/service/SimpleBrisvaneManager.h"

#include "platform/MainThread.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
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

// One probe request to the service, read to its end, while descriptors are still free:
// every kind of object a connection uses has been made and checked once.
void WarmUp(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in far{};
    far.sin_family = AF_INET;
    far.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    far.sin_port = htons(static_cast<uint16_t>(port));
    if (connect(fd, reinterpret_cast<sockaddr*>(&far), sizeof far) == 0) {
        const char request[] = "GET / HTTP/1.1\r\n\r\n";
        if (write(fd, request, sizeof request - 1) > 0) {
            char buffer[4096];
            while (read(fd, buffer, sizeof buffer) > 0) {
            }
        }
    }
    close(fd);
}

} // namespace

// Under the undefined behaviour sanitizer: its dynamic type check reads memory through a
// pipe of its own, which this process deliberately cannot open once it is starved. The
// warm-up request below loads these suppressions (read at the first check) and fills the
// check's cache while descriptors are still free.
extern "C" const char* __ubsan_default_options() {
    return "suppressions=" UBSAN_SUPPRESSIONS;
}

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

    // The main thread serves the connection's hand-overs meanwhile.
    const int idle = OpenDescriptors();
    std::atomic<bool> warm{false};
    std::thread warmUp([&] {
        WarmUp(service.ServerPort());
        while (OpenDescriptors() > idle)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        warm = true;
        Platform::TMainThread::Wake();
    });
    Platform::TMainThread::ServeUntil([&] { return warm.load(); });
    warmUp.join();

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
