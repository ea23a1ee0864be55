#pragma once

#include "DatagramLink.h"
#include "net/datagram/SmartUdp.h"

// The checksummed datagram endpoint as the peers manager's datagram link.
class TDatagramAdapter : public TDatagramLink {
public:
    TDatagramAdapter();

    bool Bind(int port) override;
    int Send(const std::string& text, const std::string& host, int port) override;
    int SendToStranger(const std::string& text, const std::string& host, int port) override;

    TSmartUDP& Endpoint() { return FEndpoint; }

private:
    TSmartUDP FEndpoint;
};
