#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace Platform {

// Where a datagram came from, and the local address it was sent to.
struct TUdpOrigin {
    std::string PeerAddress; // dotted IPv4
    int PeerPort = 0;
    std::string LocalAddress; // dotted IPv4; the bound address when the system does not say
};

// One bound IPv4 UDP socket over POSIX, non-blocking. Reading and waiting are left to
// the owner (poll on Fd()), so that a worker can wait on it together with its wake
// descriptor. Sending and receiving may happen on different threads.
class TUdpSocket {
public:
    // Binds to port on the given local address ("0.0.0.0": all local addresses; port 0:
    // a free port). Throws std::runtime_error when the socket cannot be made or bound,
    // for instance because another socket holds the port.
    explicit TUdpSocket(int port, const std::string& address = "0.0.0.0");
    ~TUdpSocket();
    TUdpSocket(const TUdpSocket&) = delete;
    TUdpSocket& operator=(const TUdpSocket&) = delete;

    int Fd() const { return FFd; }
    // The bound port (the one the system chose when 0 was asked for).
    int LocalPort() const { return FLocalPort; }
    const std::string& BoundAddress() const { return FBoundAddress; }

    // Sends one datagram. False when host is not a dotted IPv4 address, port is out of
    // range or the system refused it; nothing is retried.
    bool SendTo(const void* data, std::size_t size, const std::string& host, int port);

    // Reads one waiting datagram without blocking: its size, or -1 when none is
    // waiting or reading failed. A datagram larger than capacity is read and dropped
    // (-1), never returned cut short.
    ssize_t ReceiveFrom(void* buffer, std::size_t capacity, TUdpOrigin& origin);

    // Waits up to timeoutMs for a datagram; true when one is waiting.
    bool WaitReadable(int timeoutMs) const;

private:
    int FFd = -1;
    int FLocalPort = 0;
    std::string FBoundAddress;
};

} // namespace Platform
