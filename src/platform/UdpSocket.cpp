/*
 * Sends and receives IPv4 datagrams on one non-blocking socket and finds out which local address
 * each received one was sent to. The constructor checks the port and address, makes and binds the
 * socket, then reads back what the system settled on. ReceiveFrom takes the destination from the
 * packet information that comes with a datagram, and falls back on the bound address. No field
 * changes between construction and destruction.
 */
#include "UdpSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace Platform {
namespace {

std::string DottedAddress(const in_addr& address) {
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

std::runtime_error SocketError(const std::string& what, int error) {
    return std::runtime_error(what + ": " + std::strerror(error));
}

} // namespace

TUdpSocket::TUdpSocket(int port, const std::string& address) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    // Tested before the cast to 16 bits, which would turn 65537 into port 1.
    if (port < 0 || port > 65535)
        throw std::runtime_error("UDP port " + std::to_string(port) + " is out of range");
    local.sin_port = htons(static_cast<uint16_t>(port));
    if (inet_pton(AF_INET, address.c_str(), &local.sin_addr) != 1)
        throw std::runtime_error("not an IPv4 address: " + address);

    FFd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (FFd < 0)
        throw SocketError("cannot create a UDP socket", errno);
    // The destination address of each datagram, for the local address of its origin.
    const int on = 1;
    // Asked for before bind(), so that even the first datagram carries it. A refusal is no error:
    // ReceiveFrom then reports the bound address.
    setsockopt(FFd, IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
    // No SO_REUSEADDR: a port held by another socket must fail here, so that the owner
    // can try the next one.
    if (bind(FFd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        // The destructor does not run when a constructor throws, so the descriptor is closed here,
        // after saving errno, which close() may change.
        const int error = errno;
        close(FFd);
        FFd = -1;
        throw SocketError("cannot bind UDP port " + std::to_string(port), error);
    }
    sockaddr_in bound{};
    socklen_t size = sizeof bound;
    getsockname(FFd, reinterpret_cast<sockaddr*>(&bound), &size);
    FLocalPort = ntohs(bound.sin_port);
    FBoundAddress = DottedAddress(bound.sin_addr);
}

TUdpSocket::~TUdpSocket() {
    if (FFd >= 0)
        close(FFd);
}

bool TUdpSocket::SendTo(const void* data, std::size_t size, const std::string& host, int port) {
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    if (port < 0 || port > 65535 || inet_pton(AF_INET, host.c_str(), &peer.sin_addr) != 1)
        return false;
    peer.sin_port = htons(static_cast<uint16_t>(port));
    ssize_t n;
    do {
        n = sendto(FFd, data, size, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&peer),
                   sizeof peer);
    } while (n < 0 && errno == EINTR);
    // A full send buffer also ends here as false, since the socket does not block. An empty
    // datagram gives 0 == 0 and counts as sent.
    return n == static_cast<ssize_t>(size);
}

ssize_t TUdpSocket::ReceiveFrom(void* buffer, std::size_t capacity, TUdpOrigin& origin) {
    sockaddr_in peer{};
    iovec data{buffer, capacity};
    // Control messages are read in place through cmsghdr pointers, so the buffer needs that type's
    // alignment.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))];
    msghdr message{};
    message.msg_name = &peer;
    message.msg_namelen = sizeof peer;
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t n;
    do {
        n = recvmsg(FFd, &message, MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    // Returns before origin is touched, so the caller's values stay as they were. A result of 0 is
    // no failure but an empty datagram.
    if (n < 0 || (message.msg_flags & MSG_TRUNC) != 0)
        return -1;
    origin.PeerAddress = DottedAddress(peer.sin_addr);
    origin.PeerPort = ntohs(peer.sin_port);
    origin.LocalAddress = FBoundAddress;
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
            in_pktinfo info;
            // Copied out because CMSG_DATA need not be aligned for in_pktinfo.
            std::memcpy(&info, CMSG_DATA(c), sizeof info);
            origin.LocalAddress = DottedAddress(info.ipi_addr);
        }
    }
    return n;
}

// A negative timeoutMs waits without limit. After an interruption the full time starts again, so
// the wait can last longer than asked.
bool TUdpSocket::WaitReadable(int timeoutMs) const {
    pollfd fd{FFd, POLLIN, 0};
    int n;
    do {
        n = poll(&fd, 1, timeoutMs);
    } while (n < 0 && errno == EINTR);
    return n > 0 && (fd.revents & POLLIN) != 0;
}

} // namespace Platform
