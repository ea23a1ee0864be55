// A program whose shutdown hangs: the handler of its first connection destroys the
// service, whose connection thread then waits for that very handler to return. With the
// shutdown watchdog armed, the process must end with exit code 99 about ten seconds later.
//
// Prints "destroying" when the service's destruction begins.

#include "net/service/SimpleBrisvaneManager.h"

#include "platform/MainThread.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>

int main() {
    Platform::TMainThread::Init();
    TServiceOptions options;
    options.ArmShutdownWatchdog = true;
    auto* service = new TSimpleBrisvaneManager(options);
    service->OnConnection = [&](TSimpleBrisvaneManager*, const TConnectionInfo&, int state) {
        if (state != TSimpleBrisvaneManager::StateOpened)
            return;
        std::puts("destroying");
        std::fflush(stdout);
        delete service;
        std::puts("destroyed"); // never reached
        std::fflush(stdout);
    };
    service->OpenServer(30000 + getpid() % 20000, 10);

    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(service->ServerPort()));
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return 2;
    Platform::TMainThread::ServeUntil([] { return false; });
    return 3;
}
