/*
 * Runs TCP connections and a listener on non-blocking sockets, with poll() doing the waiting.
 * Connect and CloseGracefully each fix one deadline at the start and pass it to every WaitFor,
 * which also watches the caller's wake descriptor. Outgoing bytes all go through FPending: Write
 * appends to it, and SendPendingLocked drains it for both Write and FlushPending. Accept returns a
 * bare descriptor that Adopt can take over. FFd changes only under FWriteLock, while the reading
 * thread, the one that changes it, reads it without the lock.
 */
#include "TcpSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace Platform {
namespace {

using TClock = std::chrono::steady_clock;

// Never negative, because poll() takes a negative timeout as waiting without end. Fractions are
// cut off: with 0.9 ms left this gives 0, and the deadline counts as passed.
int MillisecondsLeft(TClock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits until fd shows events or the deadline passes. False when the deadline passed, or
// when wakeFd became readable and abandon() holds (abandon consumes the wake).
bool WaitFor(int fd, short events, TClock::time_point deadline, int wakeFd,
             const std::function<bool()>& abandon) {
    for (;;) {
        // Worked out anew on each pass, so interruptions and ignored wakes do not lengthen the
        // wait.
        const int left = MillisecondsLeft(deadline);
        if (left == 0)
            return false;
        pollfd fds[2] = {{fd, events, 0}, {wakeFd, POLLIN, 0}};
        const int n = poll(fds, wakeFd >= 0 ? 2 : 1, left);
        if (n < 0 && errno != EINTR)
            return false;
        if (n <= 0)
            continue;
        // Looked at before fd, so giving up wins when both are ready. Without an abandon function
        // any wake ends the wait. When abandon() returns false it must still have consumed the
        // wake, or poll() would return at once over and over.
        if (wakeFd >= 0 && fds[1].revents != 0 && (!abandon || abandon()))
            return false;
        // POLLERR and POLLHUP count as well; the caller learns of the error from its next call on
        // fd.
        if (fds[0].revents != 0)
            return true;
    }
}

// An address of another family gives an empty IP and port 0.
TSocketAddress AddressOf(const sockaddr_storage& address) {
    TSocketAddress result;
    char text[INET6_ADDRSTRLEN] = "";
    if (address.ss_family == AF_INET) {
        const auto& a = reinterpret_cast<const sockaddr_in&>(address);
        inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
        result.Port = ntohs(a.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& a = reinterpret_cast<const sockaddr_in6&>(address);
        inet_ntop(AF_INET6, &a.sin6_addr, text, sizeof text);
        result.Port = ntohs(a.sin6_port);
    }
    result.IP = text;
    return result;
}

// Game messages are small and answered at once: send them without waiting to gather more.
void SendAtOnce(int fd) {
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

} // namespace

void TTcpSocket::Adopt(int fd) {
    Close();
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    SendAtOnce(fd);
    std::lock_guard guard(FWriteLock);
    FFd = fd;
    // Close() left this true, and Write would refuse everything.
    FShut = false;
}

// Queued bytes are dropped here; CloseGracefully is the call that tries to deliver them first.
TTcpSocket::~TTcpSocket() {
    Close();
}

// Tries the addresses found for host in turn until one connects. They share one deadline: with a
// timeout of 5 s, a first address that stays silent for 5 s leaves no time for a second. FFd is
// set only on success, so writers never see a half-made connection.
bool TTcpSocket::Connect(const std::string& host, int port, std::chrono::milliseconds timeout,
                         int wakeFd, const std::function<bool()>& abandon) {
    Close();
    FConnectFailure = TConnectFailure::None;
    const auto deadline = TClock::now() + timeout;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    // The range is tested first, so a bad port starts no look-up; it is reported as Unresolved
    // too.
    if (port <= 0 || port > 65535 ||
        getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) {
        FConnectFailure = TConnectFailure::Unresolved;
        return false;
    }
    int connected = -1;
    TConnectFailure failure = TConnectFailure::Other;
    for (addrinfo* a = found; a && connected < 0; a = a->ai_next) {
        const int fd = socket(a->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            continue;
        bool ok = connect(fd, a->ai_addr, a->ai_addrlen) == 0;
        int error = ok ? 0 : errno;
        if (!ok && error == EINPROGRESS) {
            if (WaitFor(fd, POLLOUT, deadline, wakeFd, abandon)) {
                // Being writable only means that the attempt is over. SO_ERROR holds its outcome:
                // 0 when connected, otherwise the error, such as ECONNREFUSED.
                socklen_t size = sizeof error;
                if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
                    error = EIO;
                ok = error == 0;
            } else {
                error = ETIMEDOUT;
            }
        }
        // Overwritten by each failing address, so the last one decides: refused first and timed
        // out second gives NoAnswer.
        if (!ok)
            failure = error == ECONNREFUSED ? TConnectFailure::Refused
                      : error == ETIMEDOUT || error == EHOSTUNREACH || error == ENETUNREACH
                          ? TConnectFailure::NoAnswer
                          : TConnectFailure::Other;
        if (ok)
            connected = fd;
        else
            close(fd);
        if (MillisecondsLeft(deadline) == 0)
            break;
    }
    freeaddrinfo(found);
    if (connected < 0) {
        FConnectFailure = failure;
        return false;
    }
    SendAtOnce(connected);
    std::lock_guard guard(FWriteLock);
    FFd = connected;
    FShut = false;
    FPending.clear();
    return true;
}

// size must be positive: recv() returns 0 for an empty buffer, which would look like PeerClosed.
long TTcpSocket::Read(char* buffer, std::size_t size) {
    if (FFd < 0)
        return ReadFailed;
    for (;;) {
        const ssize_t n = recv(FFd, buffer, size, 0);
        if (n >= 0)
            return static_cast<long>(n);
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? NothingYet : ReadFailed;
    }
}

bool TTcpSocket::Write(std::string_view bytes) {
    std::lock_guard guard(FWriteLock);
    if (FFd < 0 || FShut)
        return false;
    // Appended even when the socket has room, so these bytes cannot overtake queued ones. The lock
    // keeps the writes of two threads from mixing.
    FPending.append(bytes);
    // What the socket does not take now, the reading thread sends later; a failure it
    // notices too.
    SendPendingLocked();
    return true;
}

bool TTcpSocket::HasPending() {
    std::lock_guard guard(FWriteLock);
    return !FPending.empty();
}

bool TTcpSocket::FlushPending() {
    std::lock_guard guard(FWriteLock);
    return SendPendingLocked();
}

// True also when the socket is merely full. With 10000 bytes queued and 4000 taken, 6000 stay in
// FPending, the next send() reports EAGAIN, and the result is true. MSG_NOSIGNAL turns writing to
// a closed connection into an error instead of a SIGPIPE that would end the process.
bool TTcpSocket::SendPendingLocked() {
    while (FFd >= 0 && !FPending.empty()) {
        const ssize_t n = send(FFd, FPending.data(), FPending.size(), MSG_NOSIGNAL);
        if (n > 0)
            FPending.erase(0, static_cast<std::size_t>(n));
        else if (n < 0 && errno == EINTR)
            continue;
        else
            return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
    return FFd >= 0;
}

void TTcpSocket::CloseGracefully(std::chrono::milliseconds linger, int wakeFd,
                                 const std::function<bool()>& abandon) {
    if (FFd < 0)
        return;
    const auto deadline = TClock::now() + linger;
    // The second HasPending avoids waiting for room when the flush has just emptied the queue; a
    // failed flush ends the loop.
    while (HasPending() && FlushPending() && HasPending() &&
           WaitFor(FFd, POLLOUT, deadline, wakeFd, abandon)) {
    }
    {
        std::lock_guard guard(FWriteLock);
        // Set under the same lock as the shutdown, so no Write can queue bytes that would never
        // leave. What is still queued by now is given up.
        FShut = true;
        FPending.clear();
        shutdown(FFd, SHUT_WR);
    }
    // Closing with unread input would reset the connection and could destroy what we
    // sent last before the far side has read it.
    char discard[4096];
    for (;;) {
        const long n = Read(discard, sizeof discard);
        if (n > 0)
            continue;
        if (n != NothingYet || !WaitFor(FFd, POLLIN, deadline, wakeFd, abandon))
            break;
    }
    Close();
}

// May be called repeatedly. The lock lets a Write in progress finish before the descriptor goes.
void TTcpSocket::Close() {
    std::lock_guard guard(FWriteLock);
    if (FFd >= 0)
        close(FFd);
    FFd = -1;
    FShut = true;
    FPending.clear();
}

TSocketAddress TTcpSocket::LocalAddress() const {
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    if (FFd < 0 || getsockname(FFd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return {};
    return AddressOf(address);
}

// Asked of the system on each call, so the result is empty once the connection is gone.
TSocketAddress TTcpSocket::PeerAddress() const {
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    if (FFd < 0 || getpeername(FFd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return {};
    return AddressOf(address);
}

TTcpListener::~TTcpListener() {
    Close();
}

// The old socket is closed first, so a listener whose Listen throws is left closed.
void TTcpListener::Listen(int port) {
    Close();
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::system_error(errno, std::generic_category(), "socket");
    // Lets a restarted program take its port back while old connections linger in
    // TIME_WAIT; a port that another socket listens on still cannot be bound.
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<uint16_t>(port));
    // The range test must come before bind(): the cast above turns 65537 into port 1. Port 0 is
    // refused as well.
    if (port <= 0 || port > 65535 ||
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, SOMAXCONN) != 0) {
        // Saved before close() can change errno. A port out of range reached no system call, so
        // errno would say nothing about it.
        const int error = port <= 0 || port > 65535 ? EINVAL : errno;
        close(fd);
        throw std::system_error(error, std::generic_category(),
                                "cannot listen on port " + std::to_string(port));
    }
    FFd = fd;
    FPort = port;
}

// The caller owns the descriptor and must close it or hand it to Adopt. Failures other than an
// interruption also give -1.
int TTcpListener::Accept() {
    if (FFd < 0)
        return -1;
    for (;;) {
        const int fd = accept4(FFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0 || errno != EINTR)
            return fd;
    }
}

void TTcpListener::Close() {
    if (FFd >= 0)
        close(FFd);
    FFd = -1;
    FPort = 0;
}

} // namespace Platform
