#pragma once

// Helpers for the connection service tests: raw loopback peers, a canned HTTP server,
// an event recorder, and counts of this process's threads and descriptors.

#include "net/service/MessageFrame.h"
#include "net/service/SimpleBrisvaneManager.h"

#include "platform/MainThread.h"
#include "platform/WakeEvent.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Waits on the main thread, serving hand-overs and Qt events, until done() holds.
inline bool WaitUntil(const std::function<bool()>& done, int milliseconds = 5000) {
    return Platform::TMainThread::ProcessUntil(done, std::chrono::milliseconds(milliseconds));
}

inline int CountEntries(const char* folder) {
    int count = 0;
    if (DIR* dir = opendir(folder)) {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.')
                ++count;
        closedir(dir);
    }
    return count;
}
// The listing's own descriptor counts too, the same in every call.
inline int OpenDescriptors() {
    return CountEntries("/proc/self/fd");
}
inline int RunningThreads() {
    return CountEntries("/proc/self/task");
}

// A listening socket on 127.0.0.1 (port 0: any free one); -1 when the port is taken. It
// may take a port that old connections still occupy, as the service's server may.
inline int ListenOn(int port, int backlog = 16) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, backlog) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// The first of span ports that were all free a moment ago. Drawn below the range the
// system takes outgoing ports from, so that no test's connection lands on them meanwhile.
inline int FreePortRange(int span = 11) {
    static unsigned seed = static_cast<unsigned>(getpid());
    for (int attempt = 0; attempt < 100; ++attempt) {
        seed = seed * 1103515245u + 12345u;
        const int base = 20000 + static_cast<int>((seed >> 8) % 12000);
        bool free = true;
        for (int p = base; p < base + span && free; ++p) {
            const int fd = ListenOn(p);
            free = fd >= 0;
            if (fd >= 0)
                close(fd);
        }
        if (free)
            return base;
    }
    return 20000;
}

inline int PortOf(int fd) {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    return ntohs(address.sin_port);
}

// One end of a loopback connection driven by the test itself: blocking writes, reads that
// never block (so that the main thread keeps serving the service meanwhile).
class TRawPeer {
public:
    explicit TRawPeer(int port) {
        FFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        FConnected = connect(FFd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    // Takes over an accepted descriptor (-1: none).
    static TRawPeer Adopt(int fd) { return TRawPeer(fd, fd >= 0); }
    TRawPeer(TRawPeer&& other) noexcept
        : FFd(other.FFd), FConnected(other.FConnected), FReceived(std::move(other.FReceived)),
          FClosed(other.FClosed) {
        other.FFd = -1;
    }
    TRawPeer& operator=(TRawPeer&& other) noexcept {
        if (this != &other) {
            Close();
            FFd = std::exchange(other.FFd, -1);
            FConnected = other.FConnected;
            FReceived = std::move(other.FReceived);
            FClosed = other.FClosed;
        }
        return *this;
    }
    ~TRawPeer() { Close(); }

    bool Connected() const { return FConnected; }
    int Fd() const { return FFd; }
    int LocalPort() const { return PortOf(FFd); }

    bool Send(const std::string& bytes) {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = send(FFd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }
    // Reads what has arrived; notes the far side's close.
    const std::string& Poll() {
        char buffer[65536];
        for (;;) {
            const ssize_t n = recv(FFd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0) {
                FReceived.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                FClosed = true;
            break;
        }
        return FReceived;
    }
    bool Closed() {
        Poll();
        return FClosed;
    }
    const std::string& Received() const { return FReceived; }
    void Close() {
        if (FFd >= 0)
            close(FFd);
        FFd = -1;
    }

private:
    TRawPeer(int fd, bool connected) : FFd(fd), FConnected(connected) {}

    int FFd = -1;
    bool FConnected = false;
    std::string FReceived;
    bool FClosed = false;
};

// Waits (serving the main thread) for a connection on listener and answers the test's
// end of it; an unconnected peer when none came.
inline TRawPeer AcceptOn(int listener) {
    int fd = -1;
    WaitUntil([&] { return (fd = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK)) >= 0; });
    return TRawPeer::Adopt(fd);
}

// Everything a service raised, in order, with the thread it was raised on.
struct TServiceEvents {
    struct TConnectionEvent {
        TConnectionInfo Info;
        int State;
    };
    struct TMessage {
        TConnectionInfo Info;
        std::string Bytes;
    };
    struct THttpResult {
        TConnectionInfo Info;
        std::string Url, Text;
    };
    std::vector<TConnectionEvent> Connections;
    std::vector<TMessage> Messages;
    std::vector<THttpResult> HttpResults;
    bool AllOnMainThread = true;
    bool StreamsAtTheirEnd = true;

    void Attach(TSimpleBrisvaneManager& service) {
        service.OnConnection = [this](TSimpleBrisvaneManager*, const TConnectionInfo& info,
                                      int state) {
            Note();
            Connections.push_back({info, state});
        };
        service.OnPackage = [this](TSimpleBrisvaneManager*, const TConnectionInfo& info,
                                   TMemoryStream& stream) {
            Note();
            StreamsAtTheirEnd = StreamsAtTheirEnd && stream.Position() == stream.Size();
            Messages.push_back({info, stream.Data()});
        };
        service.OnHttpResult = [this](TSimpleBrisvaneManager*, const TConnectionInfo& info,
                                      const std::string& url, const std::string& text) {
            Note();
            HttpResults.push_back({info, url, text});
        };
    }
    int Count(int state) const {
        int n = 0;
        for (const auto& c : Connections)
            n += c.State == state;
        return n;
    }
    int Count(int state, int id) const {
        int n = 0;
        for (const auto& c : Connections)
            n += c.State == state && c.Info.ID == id;
        return n;
    }
    // The info of the last connection opened, ID 0 if none.
    TConnectionInfo LastOpened() const {
        for (auto it = Connections.rbegin(); it != Connections.rend(); ++it)
            if (it->State == TSimpleBrisvaneManager::StateOpened)
                return it->Info;
        return {};
    }
    std::vector<std::string> MessagesOf(int id) const {
        std::vector<std::string> bytes;
        for (const auto& m : Messages)
            if (m.Info.ID == id)
                bytes.push_back(m.Bytes);
        return bytes;
    }

private:
    void Note() { AllOnMainThread = AllOnMainThread && Platform::TMainThread::IsMainThread(); }
};

// The frame a peer writes for these message bytes.
inline std::string FrameOf(const std::string& bytes, bool lineWrite = false) {
    THexEncoder encoder;
    return std::string(FrameMarker) + "{" + encoder.Encode(bytes) + "}\r\n" +
           (lineWrite ? "\r\n" : "");
}

// A tiny HTTP server on 127.0.0.1 for the client tests: it answers each request with a
// canned response and closes, or, when Silent, takes the connection and never answers.
class TCannedHttpServer {
public:
    explicit TCannedHttpServer(std::string response, bool silent = false)
        : FResponse(std::move(response)), FSilent(silent) {
        FListen = ListenOn(0);
        FThread = std::thread([this] { Serve(); });
    }
    ~TCannedHttpServer() {
        FStop = true;
        FWake.Signal();
        FThread.join();
        for (int fd : FHeld)
            close(fd);
        close(FListen);
    }
    int Port() const { return PortOf(FListen); }
    std::string Url(const std::string& path = "/") const {
        return "http://127.0.0.1:" + std::to_string(Port()) + path;
    }
    int Requests() const { return FRequests.load(); }

    static std::string Response(int status, const std::string& reason, const std::string& body) {
        return "HTTP/1.1 " + std::to_string(status) + " " + reason +
               "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\nConnection: close\r\n\r\n" + body;
    }

private:
    void Serve() {
        while (!FStop) {
            pollfd fds[2] = {{FListen, POLLIN, 0}, {FWake.Fd(), POLLIN, 0}};
            poll(fds, 2, -1);
            if (FStop)
                break;
            const int fd = accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            ++FRequests;
            if (FSilent) {
                FHeld.push_back(fd);
                continue;
            }
            std::string request;
            char buffer[4096];
            while (request.find("\r\n\r\n") == std::string::npos) {
                pollfd in{fd, POLLIN, 0};
                if (poll(&in, 1, 2000) <= 0)
                    break;
                const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                request.append(buffer, static_cast<std::size_t>(n));
            }
            std::size_t sent = 0;
            while (sent < FResponse.size()) {
                const ssize_t n =
                    send(fd, FResponse.data() + sent, FResponse.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += static_cast<std::size_t>(n);
            }
            shutdown(fd, SHUT_WR);
            close(fd);
        }
    }

    std::string FResponse;
    bool FSilent;
    int FListen = -1;
    std::vector<int> FHeld;
    std::atomic<bool> FStop{false};
    std::atomic<int> FRequests{0};
    Platform::TWakeEvent FWake;
    std::thread FThread;
};
