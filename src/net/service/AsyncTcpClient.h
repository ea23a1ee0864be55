#pragma once

#include "BrisvaneConnectionObject.h"
#include "ConnectionThread.h"

#include "platform/Event.h"
#include "util/MemoryStream.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

// One outgoing TCP connection. Its thread connects (so that an address that does not
// answer never holds the caller), then hands every chunk of received bytes to the owner
// and tells the owner when the connection has ended.
//
// Events run on the main thread while the client's thread waits for them: OnConnected
// once the connection is made (nothing when it cannot be made), OnReceive for each chunk
// (split wherever the data arrived, the stream holding exactly the chunk with its
// position at the end), and OnDisconnected once after the connection ended, whichever
// side ended it. A handler must not destroy the client.
class TAsyncTcpClient : public TConnectionThread {
public:
    static constexpr std::chrono::milliseconds DefaultConnectTimeout{10000};

    TAsyncTcpClient() = default;
    ~TAsyncTcpClient() override;

    std::string Host; // a name or a dotted address
    int Port = 0;
    std::chrono::milliseconds ConnectTimeout = DefaultConnectTimeout;

    // Starts the thread, which connects.
    void Connect() { Start(); }

    // The ends of the connection, valid from OnConnected on.
    const std::string& LocalIP() const { return FLocal.IP; }
    int LocalPort() const { return FLocal.Port; }
    const std::string& PeerIP() const { return FPeer.IP; }
    int PeerPort() const { return FPeer.Port; }

    // The stream's whole content; nothing when the connection is not open.
    void SendStream(TMemoryStream& stream);
    // Any thread: the connection closes at the thread's next pass.
    void RequestDisconnect();
    bool DisconnectRequested() const { return FDisconnectRequested.load(); }

    // The receive state that the owner attaches; owned by the client.
    TBrisvaneConnectionObject* ConnectionObject() const { return FConnectionObject.get(); }
    void SetConnectionObject(std::unique_ptr<TBrisvaneConnectionObject> object) {
        FConnectionObject = std::move(object);
    }

    Platform::TEvent<TAsyncTcpClient*> OnConnected;
    Platform::TEvent<TAsyncTcpClient*, TMemoryStream&> OnReceive;
    Platform::TEvent<TAsyncTcpClient*> OnDisconnected;
    // The connection could not be made (ConnectFailure says why); nothing follows.
    Platform::TEvent<TAsyncTcpClient*> OnConnectFailed;
    Platform::TTcpSocket::TConnectFailure ConnectFailure() const {
        return FSocket.ConnectFailure();
    }

protected:
    void Run() override;
    bool CloseWanted() override { return FDisconnectRequested.load(); }
    bool ReadPaused() override;
    void Received(const char* data, std::size_t size) override;

private:
    void Raise(const Platform::TEvent<TAsyncTcpClient*>& event);

    Platform::TSocketAddress FLocal, FPeer;
    std::atomic<bool> FDisconnectRequested{false};
    std::unique_ptr<TBrisvaneConnectionObject> FConnectionObject;
    TMemoryStream FReceiveStream;
};
