#pragma once

#include "platform/Event.h"

#include <cstdint>
#include <memory>
#include <string>

// Names one TCP connection of the connection service.
struct TLinkInfo {
    std::int32_t ID = 0; // 0: no such connection
    std::string PeerIP;
    std::int32_t PeerPort = 0;
    std::string LocalIP;
    std::int32_t LocalPort = 0;
    std::uint8_t Origin = 0; // 0 accepted by our server, 1 opened by Connect
};

// What the web game manager needs of the connection service: a server, outgoing
// connections, one message per frame each way, and HTTP fetches. Every event arrives on
// the main thread. The program uses the framed TCP service; tests may put a stand-in
// in its place.
class TServiceLink {
public:
    virtual ~TServiceLink() = default;

    // Opens the server on the first of firstPort .. firstPort + extraTries that works.
    virtual void OpenServer(int firstPort, int extraTries) = 0;
    virtual int ServerPort() const = 0;
    // Opens a connection; OnConnection (state 0) follows when it is made.
    virtual void Connect(const std::string& host, int port) = 0;
    virtual void Send(const TLinkInfo& info, const std::string& message) = 0;
    virtual void DisconnectById(std::int32_t id) = 0;
    virtual void HttpGet(const std::string& url) = 0;
    // Stops delivering events and waits for the service's own thread.
    virtual void Stop() = 0;

    // State 0: a connection opened; 1: it closed.
    Platform::TEvent<TServiceLink*, const TLinkInfo&, int /*State*/> OnConnection;
    Platform::TEvent<TServiceLink*, const TLinkInfo&, const std::string& /*Message*/> OnPackage;
    Platform::TEvent<TServiceLink*, const TLinkInfo&, const std::string& /*Url*/,
                     const std::string& /*Text*/>
        OnHttpResult;
};

// The framed TCP connection service behind this interface.
std::unique_ptr<TServiceLink> MakeConnectionService();
