// kestrun-directory: the peer directory server.
#include "DirectoryOptions.h"
#include "MemoryPeerStore.h"
#include "RedisPeerStore.h"
#include "RefusalLog.h"

#include <csignal>
#include <iostream>
#include <memory>
#include <pthread.h>
#include <thread>

int main(int argc, char** argv) {
    std::string error;
    const std::optional<TDirectoryOptions> options =
        ParseDirectoryOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::cerr << "kestrun-directory: " << error << "\n" << DirectoryUsage();
        return 2;
    }
    if (options->Help) {
        std::cout << DirectoryUsage();
        return 0;
    }

    // The signals that end the server are taken by one thread of their own, before any
    // other thread exists to inherit them unblocked.
    sigset_t endSignals;
    sigemptyset(&endSignals);
    sigaddset(&endSignals, SIGINT);
    sigaddset(&endSignals, SIGTERM);
    // Threads started later inherit this mask. Were the signals left unblocked in one of them,
    // their default action could end the process before sigwait hands them to the waiter.
    pthread_sigmask(SIG_BLOCK, &endSignals, nullptr);
    // Writing to a connection the other end has closed then fails with an error instead of ending
    // the process.
    std::signal(SIGPIPE, SIG_IGN);

    std::unique_ptr<TPeerStore> store;
    std::string storeName = "memory";
    if (!options->RedisHost.empty()) {
        auto redis = std::make_unique<TRedisPeerStore>(options->RedisHost, options->RedisPort,
                                                       options->MaxPeers);
        // Asked before the port is bound, so a start without a reachable Redis ends with status 1
        // and never listens.
        if (!redis->Check(error)) {
            std::cerr << "kestrun-directory: Redis at " << options->RedisHost << ":"
                      << options->RedisPort << " does not answer: " << error << "\n";
            return 1;
        }
        store = std::move(redis);
        storeName = "redis " + options->RedisHost + ":" + std::to_string(options->RedisPort);
    } else {
        store = std::make_unique<TMemoryPeerStore>(options->MaxPeers);
    }

    TRefusalLog refusals;
    // The directory uses the store and the log, and the server uses the directory, so they are
    // declared in this order and destroyed in reverse.
    TDirectory directory(options->Directory, *store);
    directory.SetRefusalLog(&refusals);
    TDirectoryServer server(directory, options->Server, &refusals);
    const int port = server.Bind();
    // This return comes before the waiter starts: destroying a std::thread that is still joinable
    // would terminate the process.
    if (port < 0) {
        std::cerr << "kestrun-directory: cannot listen on " << options->Server.Host << ":"
                  << options->Server.Port << "\n";
        return 1;
    }
    std::cerr << "kestrun-directory: listening on " << options->Server.Host << ":" << port << " ("
              << storeName << (options->Directory.CheckSource ? ", checking sources" : "") << ")"
              << std::endl;

    std::thread waiter([&] {
        int signal = 0;
        sigwait(&endSignals, &signal);
        // Runs on an ordinary thread, not in a signal handler, so Stop may take locks or allocate.
        server.Stop();
    });
    server.Run();
    // Run also ends when listening fails; wake the waiter so that it can be joined.
    pthread_kill(waiter.native_handle(), SIGTERM);
    // SIGTERM is blocked in the waiter too, so the signal sent above only wakes sigwait; Stop is
    // then called even if Run has already returned.
    waiter.join();
    return 0;
}
