#include "DirectoryServer.h"

#include "BoundedTaskQueue.h"

#include <httplib.h>

#include <chrono>

struct TDirectoryServer::TImpl {
    TDirectory& Directory;
    TServerSettings Settings;
    httplib::Server Http;
};

TDirectoryServer::TDirectoryServer(TDirectory& directory, TServerSettings settings)
    : FImpl(new TImpl{directory, std::move(settings), {}}) {
    httplib::Server& http = FImpl->Http;
    const TServerSettings& serverSettings = FImpl->Settings;
    http.new_task_queue = [threads = serverSettings.Threads, queue = serverSettings.Queue] {
        return new TBoundedTaskQueue(threads, queue);
    };
    http.set_read_timeout(serverSettings.ReadTimeoutSeconds, 0);
    http.set_write_timeout(serverSettings.ReadTimeoutSeconds, 0);
    http.set_keep_alive_timeout(serverSettings.ReadTimeoutSeconds);
    http.set_keep_alive_max_count(100);
    // A directory request has no body.
    http.set_payload_max_length(0);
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
        return FImpl->Http.bind_to_any_port(FImpl->Settings.Host);
    return FImpl->Http.bind_to_port(FImpl->Settings.Host, FImpl->Settings.Port)
               ? FImpl->Settings.Port
               : -1;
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
