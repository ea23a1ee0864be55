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
    // The same for a reply to an address we have not exchanged with: it may wait behind
    // every other text and is the first dropped when the queue is full.
    virtual int SendToStranger(const std::string& text, const std::string& host, int port) {
        return Send(text, host, port);
    }

    Platform::TEvent<TDatagramLink*, const std::string& /*Text*/, const std::string& /*Address*/,
                     int /*Port*/>
        OnReceiveText;
};

// The checksummed datagram endpoint behind this interface.
std::unique_ptr<TDatagramLink> MakeDatagramEndpoint();
