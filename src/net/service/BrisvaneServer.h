#pragma once

#include "BrisvaneConnectionObject.h"
#include "ConnectionThread.h"
#include "ThreadSet.h"

#include "platform/TcpSocket.h"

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

// One accepted connection and its thread. It closes when its receive state asks for it
// (CloseRequested), and it holds reading back while the state's gate is full; without a
// receive state it closes at once.
class TServerConnection : public TConnectionThread {
public:
    TServerConnection(int fd, const TServerHooks& hooks) : FHooks(hooks) { FSocket.Adopt(fd); }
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

    Platform::TSocketAddress LocalAddress() const { return FSocket.LocalAddress(); }
    Platform::TSocketAddress PeerAddress() const { return FSocket.PeerAddress(); }

protected:
    void Run() override;
    bool CloseWanted() override;
    bool ReadPaused() override;
    void Received(const char* data, std::size_t size) override;

private:
    const TServerHooks& FHooks;
    std::unique_ptr<TBrisvaneConnectionObject> FRecord;
};

// The service's TCP server: a listening thread that accepts on all local addresses and
// starts one thread per accepted connection, running the hooks.
class TBrisvaneServer {
public:
    explicit TBrisvaneServer(TServerHooks hooks);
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

    TServerHooks FHooks;
    Platform::TTcpListener FListener;
    std::unique_ptr<TListenThread> FListenThread;
    TThreadSet FConnections;
};
