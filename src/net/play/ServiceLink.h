#pragma once

#include "net/service/ConnectionInfo.h"
#include "platform/Event.h"

#include <cstdint>
#include <memory>
#include <string>

// Names one TCP connection of the connection service.
using TLinkInfo = TConnectionInfo;

// What the web game manager needs of the connection service: a server, outgoing
// connections, one message per frame each way, and HTTP fetches. Every event arrives on
// the main thread. The program uses the framed TCP service; tests may put a stand-in
// in its place.
class TServiceLink {
public:
    // OnConnection's State.
    static constexpr int ConnectionOpened = 0;
    static constexpr int ConnectionClosed = 1;

    virtual ~TServiceLink() = default;

    // Opens the server on the first of firstPort .. firstPort + extraTries that works.
    virtual void OpenServer(int firstPort, int extraTries) = 0;
    virtual int ServerPort() const = 0;
    // Opens a connection; OnConnection (ConnectionOpened) follows when it is made.
    virtual void Connect(const std::string& host, int port) = 0;
    virtual void Send(const TLinkInfo& info, const std::string& message) = 0;
    virtual void DisconnectById(std::int32_t id) = 0;
    // The connection is still open now, though its closed event may not have come yet.
    virtual bool IsOpen(std::int32_t /*id*/) const { return true; }
    virtual void HttpGet(const std::string& url) = 0;
    // Stops delivering events and waits for the service's own thread.
    virtual void Stop() = 0;

    // Why a connection could not be made (OnConnectFailed).
    enum TConnectFailure {
        ConnectOther = 0,
        ConnectUnresolved = 1,
        ConnectRefused = 2,
        ConnectNoAnswer = 3
    };
    Platform::TEvent<TServiceLink*, const std::string& /*Host*/, int /*Port*/, int /*Why*/>
        OnConnectFailed;
    // State: ConnectionOpened or ConnectionClosed.
    Platform::TEvent<TServiceLink*, const TLinkInfo&, int /*State*/> OnConnection;
    Platform::TEvent<TServiceLink*, const TLinkInfo&, const std::string& /*Message*/> OnPackage;
    Platform::TEvent<TServiceLink*, const TLinkInfo&, const std::string& /*Url*/,
                     const std::string& /*Text*/>
        OnHttpResult;
};

// The framed TCP connection service behind this interface.
std::unique_ptr<TServiceLink> MakeConnectionService();
