/*
 * Joins the link interface to the connection service it owns: calls go down to FService, and its
 * events are raised again with this adapter as the sender. Messages are strings on the link side
 * and memory streams on the service side. Stop destroys FService, after which the forwarding
 * methods in this file do nothing.
 */
#include "ServiceAdapter.h"

#include "util/MemoryStream.h"

// The service's connection states pass through unchanged.
static_assert(TServiceLink::ConnectionOpened == TSimpleBrisvaneManager::StateOpened);
// The state is forwarded as a plain int, so a renumbering on either side has to stop the build.
static_assert(TServiceLink::ConnectionClosed == TSimpleBrisvaneManager::StateClosed);

TServiceAdapter::TServiceAdapter(TServiceOptions options)
    : FService(std::make_unique<TSimpleBrisvaneManager>(options)) {
    FService->OnConnection = [this](TSimpleBrisvaneManager*, const TConnectionInfo& info,
                                    int state) { OnConnection(this, info, state); };
    FService->OnPackage = [this](TSimpleBrisvaneManager*, const TConnectionInfo& info,
                                 TMemoryStream& stream) { OnPackage(this, info, stream.Data()); };
    FService->OnConnectFailed = [this](TSimpleBrisvaneManager*, const std::string& host, int port,
                                       int why) {
        using F = Platform::TTcpSocket::TConnectFailure;
        // The number is turned back into the socket's enumeration and matched by name, so the two
        // enumerations need not share their numbering. A value that matches none of the three
        // names becomes ConnectOther.
        const auto failure = static_cast<F>(why);
        OnConnectFailed(this, host, port,
                        failure == F::Unresolved ? ConnectUnresolved
                        : failure == F::Refused  ? ConnectRefused
                        : failure == F::NoAnswer ? ConnectNoAnswer
                                                 : ConnectOther);
    };
    FService->OnHttpResult = [this](TSimpleBrisvaneManager*, const TConnectionInfo& info,
                                    const std::string& url, const std::string& text) {
        OnHttpResult(this, info, url, text);
    };
}

void TServiceAdapter::OpenServer(int firstPort, int extraTries) {
    if (FService)
        FService->OpenServer(firstPort, extraTries);
}

void TServiceAdapter::Connect(const std::string& host, int port) {
    if (FService)
        FService->Connect(host, port);
}

void TServiceAdapter::Send(const TLinkInfo& info, const std::string& message) {
    if (!FService)
        return;
    TMemoryStream stream;
    // Written with an explicit length, so zero bytes inside the message are kept.
    stream.Write(message.data(), message.size());
    FService->Send(info, stream);
}

void TServiceAdapter::DisconnectById(std::int32_t id) {
    if (FService)
        FService->DisconnectById(id);
}

void TServiceAdapter::HttpGet(const std::string& url) {
    if (FService)
        FService->HttpGet(url);
}

std::unique_ptr<TServiceLink> MakeConnectionService() {
    TServiceOptions options;
    // Code that constructs the adapter directly passes its own options and does not get this
    // setting from here.
    options.ArmShutdownWatchdog = true; // the program's own service
    return std::make_unique<TServiceAdapter>(options);
}
