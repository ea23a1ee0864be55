#pragma once

#include "platform/Event.h"

#include <memory>
#include <string>

// What the peers manager needs of a datagram endpoint: bind a port, send a short text,
// hear texts (on the main thread). The program uses the checksummed endpoint; tests
// may put a recorder in its place.
class TDatagramLink {
public:
    virtual ~TDatagramLink() = default;

    // Binds the port on all local addresses; false when it cannot be bound.
    virtual bool Bind(int port) = 0;
    // Queues one text of 1..512 bytes for host (dotted IPv4) and port; -1 if refused.
    virtual int Send(const std::string& text, const std::string& host, int port) = 0;

    Platform::TEvent<TDatagramLink*, const std::string& /*Text*/, const std::string& /*Address*/,
                     int /*Port*/>
        OnReceiveText;
};

// The checksummed datagram endpoint behind this interface.
std::unique_ptr<TDatagramLink> MakeDatagramEndpoint();
