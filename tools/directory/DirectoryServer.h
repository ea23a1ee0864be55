#pragma once

#include "Directory.h"
#include "HttpQuery.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>

class TRefusalLog;

struct TServerSettings {
    std::string Host = "0.0.0.0";
    int Port = 8080;                    // 0: any free port
    std::size_t Threads = 4;            // threads serving all connections
    int RequestSeconds = 5;             // from the end of the last answer (or the connection's
                                        // opening) to the end of the next request's header
    std::size_t MaxPerSource = 32;      // open connections from one address; 0: no limit
    std::size_t MaxConnections = 20000; // open connections in all
};

// One HTTP request as a handler sees it.
struct THttpRequest {
    THttpTarget Target;
    std::string Source; // the address the connection came from
};

struct THttpAnswer {
    int Status = 200;
    std::string Body;
};

using THttpHandler = std::function<THttpAnswer(const THttpRequest&)>;

// The directory over HTTP. Every connection is served without a thread of its own, so
// clients that send slowly or not at all only cost their socket:
//
//   | rule                     | when broken                                          |
//   |--------------------------|------------------------------------------------------|
//   | whole header within      | the connection is closed ("slow request"); an idle   |
//   | RequestSeconds           | kept-alive connection closes silently                |
//   | header at most 8 KiB     | "414 URI Too Long", then closed ("request too large")|
//   | no body                  | closed ("request with a body")                       |
//   | GET or HEAD              | "405 Method Not Allowed"                             |
//   | MaxPerSource, and        | closed as soon as accepted ("too many connections    |
//   | MaxConnections           | from one address" / "too many connections")          |
//
// Each GET goes to the handler routed for its path, or else to the directory, whose
// answer is the reply body (text/plain, status 200). A slow route's handler runs on
// threads of its own, so that its waiting holds up no other connection. The directory's
// server routes the reachability question (net/play/reachability.h) that way: it probes
// the asker's port. Refusals are noted in the log.
class TDirectoryServer {
public:
    static constexpr std::size_t MaxHeaderBytes = 8192;
    // Threads for the handlers of slow routes, as many as reachability probes may run at
    // once.
    static constexpr std::size_t SlowThreads = 32;

    TDirectoryServer(TDirectory& directory, TServerSettings settings, TRefusalLog* log = nullptr);
    // A server whose every path goes to the given handler.
    TDirectoryServer(THttpHandler fallback, TServerSettings settings, TRefusalLog* log = nullptr);
    ~TDirectoryServer();
    TDirectoryServer(const TDirectoryServer&) = delete;
    TDirectoryServer& operator=(const TDirectoryServer&) = delete;

    // Requests for exactly this path go to handler; set before Bind.
    void Route(const std::string& path, THttpHandler handler);
    // As Route, for a handler that may wait (on the network, say): it runs apart from the
    // threads that serve the connections.
    void RouteSlow(const std::string& path, THttpHandler handler);

    // Binds the listening socket; the port bound, or -1 when it cannot be bound.
    int Bind();
    // Serves until Stop. Bind first.
    void Run();
    // Run on a thread of its own.
    void Start();
    // Ends Run and, when started here, waits for the thread; safe to call from any thread.
    void Stop();

    // Connections open now.
    std::size_t ConnectionCount() const;

    // The workings, shared with the connections; only DirectoryServer.cpp knows them.
    struct TImpl;

private:
    std::unique_ptr<TImpl> FImpl;
    std::thread FThread;
};
