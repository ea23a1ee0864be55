#pragma once

#include "BrisvaneConnectionObject.h"
#include "ConnectionThread.h"
#include "ThreadSet.h"

#include "platform/TcpSocket.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

class TServerConnection;

// What the server's owner does with an accepted connection, on that connection's thread.
struct TServerHooks {
    // Once, before anything is read: attach the receive state (SetRecord).
    std::function<void(TServerConnection&)> Connected;
    // Each chunk that arrived. An exception closes the connection.
    std::function<void(TServerConnection&, const char*, std::size_t)> Received;
    // Once, after the connection has been closed.
    std::function<void(TServerConnection&)> Disconnected;
};

// What a stranger may hold of the server. A connection has greeted once something it
// sent was taken (a message or a probe); one that has not closes after GreetingTimeout.
// Beyond MaxConnections a newcomer takes the place of the oldest connection that has not
// greeted, or is refused when all have; beyond MaxConnectionsPerAddress from its address
// it is refused at once. Connections that are closing count too, up to twice the bound,
// so that threads and descriptors stay bounded however fast strangers come and go.
struct TServerLimits {
    std::size_t MaxConnections = 64;
    std::size_t MaxConnectionsPerAddress = 4;
    std::chrono::milliseconds GreetingTimeout{5000};
};

// One accepted connection and its thread. It closes when its receive state asks for it
// (CloseRequested), when it has not greeted in time, or when the server needs its place;
// it holds reading back while the state's gate is full; without a receive state it
// closes at once.
class TServerConnection : public TConnectionThread {
public:
    // Takes fd over once constructed: it is closed with the connection.
    TServerConnection(int fd, std::uint32_t peerKey, const TServerHooks& hooks,
                      std::chrono::milliseconds greetingTimeout);
    ~TServerConnection() override {
        Terminate();
        WaitFor();
    }

    // The receive state, owned by the connection; none until the Connected hook sets it.
    TBrisvaneConnectionObject* Record() const { return FRecord.get(); }
    void SetRecord(std::unique_ptr<TBrisvaneConnectionObject> record) {
        FRecord = std::move(record);
    }
    // Any thread: the connection closes at its thread's next pass.
    void RequestClose();
    // Something the far side sent was taken: the greeting time-out no longer applies.
    void MarkGreeted() { FGreeted = true; }
    bool Greeted() const { return FGreeted.load(); }
    // The far side's IPv4 address, in network order.
    std::uint32_t PeerKey() const { return FPeerKey; }
    std::chrono::steady_clock::time_point AcceptedAt() const { return FAcceptedAt; }

    Platform::TSocketAddress LocalAddress() const { return FSocket.LocalAddress(); }
    Platform::TSocketAddress PeerAddress() const { return FSocket.PeerAddress(); }

protected:
    void Run() override;
    bool CloseWanted() override;
    int WaitLimitMs() override;
    bool ReadPaused() override;
    void Received(const char* data, std::size_t size) override;

private:
    const TServerHooks& FHooks;
    std::unique_ptr<TBrisvaneConnectionObject> FRecord;
    const std::uint32_t FPeerKey;
    const std::chrono::steady_clock::time_point FAcceptedAt;
    const std::chrono::steady_clock::time_point FGreetBy;
    std::atomic<bool> FGreeted{false};
};

// The service's TCP server: a listening thread that accepts on all local addresses and
// starts one thread per accepted connection, running the hooks. Out of descriptors or
// threads, it pauses accepting for a moment and goes on; connections that have ended
// are freed whatever happens.
class TBrisvaneServer {
public:
    explicit TBrisvaneServer(TServerHooks hooks, TServerLimits limits = {});
    ~TBrisvaneServer();
    TBrisvaneServer(const TBrisvaneServer&) = delete;
    TBrisvaneServer& operator=(const TBrisvaneServer&) = delete;

    // Closes first; throws std::system_error when the port cannot be opened.
    void Open(int port);
    // Stops accepting, closes every connection and waits for its thread (serving
    // hand-overs meanwhile on the main thread).
    void Close();
    bool Active() const { return FListener.Fd() >= 0; }
    std::size_t ConnectionCount() const { return FConnections.Count(); }

private:
    class TListenThread;

    // Listening thread: whether a connection from peerKey may be taken now, making room
    // when it can.
    bool Admit(std::uint32_t peerKey);

    TServerHooks FHooks;
    const TServerLimits FLimits;
    Platform::TTcpListener FListener;
    std::unique_ptr<TListenThread> FListenThread;
    TThreadSet FConnections;
};
