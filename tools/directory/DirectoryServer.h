#pragma once

#include "Directory.h"
#include "ReachabilityProbe.h"

#include <cstddef>
#include <memory>
#include <string>
#include <thread>

struct TServerSettings {
    std::string Host = "0.0.0.0";
    int Port = 8080;            // 0: any free port
    std::size_t Threads = 64;   // connections served at once
    std::size_t Queue = 256;    // accepted connections waiting for a thread
    int ReadTimeoutSeconds = 5; // also how long an idle kept-alive connection stays
};

// The directory over HTTP: a GET to the reachability path is answered by probing the
// asker's port; a GET to any other path is handed to the directory, whose answer is the
// reply body (text/plain, status 200). Requests over the HTTP library's limits
// (an over-long request line or header) are refused by the library itself. When every
// thread is busy and the queue is full, new connections wait in the system's backlog.
class TDirectoryServer {
public:
    TDirectoryServer(TDirectory& directory, TServerSettings settings);
    ~TDirectoryServer();
    TDirectoryServer(const TDirectoryServer&) = delete;
    TDirectoryServer& operator=(const TDirectoryServer&) = delete;

    // Binds the listening socket; the port bound, or -1 when it cannot be bound.
    int Bind();
    // Serves until Stop. Bind first.
    void Run();
    // Run on a thread of its own.
    void Start();
    // Ends Run and, when started here, waits for the thread; safe to call from any thread.
    void Stop();

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
    std::thread FThread;
};
