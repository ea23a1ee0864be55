#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace Platform {

struct TSocketAddress {
    std::string IP; // dotted text
    int Port = 0;
};

// One TCP connection over a non-blocking socket. Reading and closing belong to one thread
// (the connection's); writing may come from any thread. Write sends at once what the
// socket takes and keeps the rest, which the reading thread sends with FlushPending when
// poll() reports room. Writing and closing share one lock, so a writer on another thread
// never touches a descriptor that has been closed (and perhaps reused).
class TTcpSocket {
public:
    // Read results besides a positive byte count.
    static constexpr long PeerClosed = 0;
    static constexpr long NothingYet = -1;
    static constexpr long ReadFailed = -2;

    TTcpSocket() = default;
    ~TTcpSocket();
    TTcpSocket(const TTcpSocket&) = delete;
    TTcpSocket& operator=(const TTcpSocket&) = delete;

    // Connects to host (a name or a dotted address) and port. Gives up after timeout, or
    // as soon as wakeFd (when not -1) becomes readable and abandon() holds. Name look-up
    // itself cannot be interrupted; a dotted address needs none.
    bool Connect(const std::string& host, int port, std::chrono::milliseconds timeout,
                 int wakeFd = -1, const std::function<bool()>& abandon = {});
    // Why the last Connect failed.
    enum class TConnectFailure { None, Unresolved, Refused, NoAnswer, Other };
    TConnectFailure ConnectFailure() const { return FConnectFailure; }

    // Takes over a connected descriptor (an accepted one) and makes it non-blocking.
    void Adopt(int fd);

    // The descriptor to poll, -1 once closed; for the reading thread.
    int Fd() const { return FFd; }
    bool IsOpen() const { return FFd >= 0; }

    // Up to size bytes that have arrived, or PeerClosed, NothingYet, ReadFailed.
    long Read(char* buffer, std::size_t size);

    // Queues bytes behind those queued before; false (nothing queued) once the socket is
    // shut for writing or closed.
    bool Write(std::string_view bytes);
    bool HasPending();
    // Sends queued bytes while the socket takes them; false when the connection failed.
    bool FlushPending();

    // Ends the connection politely: sends what is still queued, shuts this side, reads
    // and discards input until the far side closes, then closes. A far side that
    // neither reads nor closes is given up on after linger, and so is the whole wait
    // when wakeFd becomes readable and abandon() holds.
    void CloseGracefully(std::chrono::milliseconds linger, int wakeFd = -1,
                         const std::function<bool()>& abandon = {});
    void Close();

    TSocketAddress LocalAddress() const;
    TSocketAddress PeerAddress() const;

private:
    // Sends queued bytes while the socket takes them; false on failure. FWriteLock held.
    bool SendPendingLocked();

    int FFd = -1;
    TConnectFailure FConnectFailure = TConnectFailure::None;
    std::mutex FWriteLock; // guards FPending, FShut and the descriptor's closing
    std::string FPending;
    bool FShut = false;
};

// A listening TCP socket on all local addresses.
class TTcpListener {
public:
    TTcpListener() = default;
    ~TTcpListener();
    TTcpListener(const TTcpListener&) = delete;
    TTcpListener& operator=(const TTcpListener&) = delete;

    // Throws std::system_error when the port cannot be bound or listened on.
    void Listen(int port);
    int Fd() const { return FFd; }
    int Port() const { return FPort; }
    // A waiting connection's descriptor (non-blocking, closed on exec), or -1 when none.
    int Accept();
    void Close();

private:
    int FFd = -1;
    int FPort = 0;
};

} // namespace Platform
