#include "DirectoryServer.h"

#include "BoundedTaskQueue.h"
#include "net/play/reachability.h"

#include <httplib.h>

#include <chrono>

#include <sys/socket.h>

namespace {

// The library listens with a backlog of 5, too short for many clients connecting at once:
// the rest would wait for their connection attempt to be repeated a second later.
constexpr int ListenBacklog = 1024;

} // namespace

struct TDirectoryServer::TImpl {
    TDirectory& Directory;
    TServerSettings Settings;
    httplib::Server Http;
    TReachabilityProbe Probe;
    int ListeningSocket = -1;

    int Listening(int port) {
        if (port > 0 && ListeningSocket >= 0)
            ::listen(ListeningSocket, ListenBacklog);
        return port;
    }
};

TDirectoryServer::TDirectoryServer(TDirectory& directory, TServerSettings settings)
    : FImpl(new TImpl{directory, std::move(settings), {}, {}}) {
    httplib::Server& http = FImpl->Http;
    const TServerSettings& serverSettings = FImpl->Settings;
    http.new_task_queue = [threads = serverSettings.Threads, queue = serverSettings.Queue] {
        return new TBoundedTaskQueue(threads, queue);
    };
    // Answers are written in pieces; without this each would wait for the peer's delayed
    // acknowledgement of the one before.
    http.set_tcp_nodelay(true);
    http.set_socket_options([impl = FImpl.get()](socket_t socket) {
        const int on = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
        impl->ListeningSocket = socket;
    });
    http.set_read_timeout(serverSettings.ReadTimeoutSeconds, 0);
    http.set_write_timeout(serverSettings.ReadTimeoutSeconds, 0);
    http.set_keep_alive_timeout(serverSettings.ReadTimeoutSeconds);
    http.set_keep_alive_max_count(100);
    // A directory request has no body.
    http.set_payload_max_length(0);
    // The reachability question has its path of its own; every other path is the
    // directory.
    http.Get(ReachabilityPath, [impl = FImpl.get()](const httplib::Request& request,
                                                    httplib::Response& response) {
        const std::string port = request.has_param("port") ? request.get_param_value("port") : "";
        response.set_content(impl->Probe.Answer(PlainSourceAddress(request.remote_addr), port),
                             "text/plain");
    });
    http.Get(".*",
             [impl = FImpl.get()](const httplib::Request& request, httplib::Response& response) {
                 TDirectoryRequest asked;
                 if (request.has_param(RequestTagName))
                     asked.Tag = request.get_param_value(RequestTagName);
                 if (request.has_param(PeerInfoName))
                     asked.PeerInfo = request.get_param_value(PeerInfoName);
                 asked.Source = request.remote_addr;
                 response.set_content(impl->Directory.Answer(asked), "text/plain");
             });
}

TDirectoryServer::~TDirectoryServer() {
    Stop();
}

int TDirectoryServer::Bind() {
    if (FImpl->Settings.Port == 0)
        return FImpl->Listening(FImpl->Http.bind_to_any_port(FImpl->Settings.Host));
    return FImpl->Listening(FImpl->Http.bind_to_port(FImpl->Settings.Host, FImpl->Settings.Port)
                                ? FImpl->Settings.Port
                                : -1);
}

void TDirectoryServer::Run() {
    FImpl->Http.listen_after_bind();
}

void TDirectoryServer::Start() {
    FThread = std::thread([this] { Run(); });
    // Stop has no effect on a server that does not run yet.
    while (!FImpl->Http.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void TDirectoryServer::Stop() {
    FImpl->Http.stop();
    if (FThread.joinable())
        FThread.join();
}
