#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Names one TCP connection of the connection service: its number and both ends. A plain
// value, copied whole wherever it travels.
struct TConnectionInfo {
    static constexpr std::size_t MaxAddressLength = 63;
    static constexpr std::uint8_t OriginAccepted = 0;  // accepted by the service's server
    static constexpr std::uint8_t OriginConnected = 1; // opened by the service's Connect

    int ID = 0; // given from 1 on; 0 names no connection
    std::string PeerIP;
    int PeerPort = 0;
    std::string LocalIP;
    int LocalPort = 0;
    std::uint8_t Origin = OriginAccepted;

    // Address texts longer than MaxAddressLength are cut.
    void SetPeer(const std::string& ip, int port) {
        PeerIP = ip.substr(0, MaxAddressLength);
        PeerPort = port;
    }
    void SetLocal(const std::string& ip, int port) {
        LocalIP = ip.substr(0, MaxAddressLength);
        LocalPort = port;
    }

    bool operator==(const TConnectionInfo&) const = default;
};
