/*
 * Runs one outgoing connection on its own thread: Run connects, raises OnConnected, serves until
 * the connection ends, then raises OnDisconnected. Each event goes through Synchronize, so the
 * thread stands still while the main thread handles it, and exceptions from handlers are
 * swallowed. A full receive gate pauses reading.
 */
#include "AsyncTcpClient.h"

#include "ReceiveQueue.h"

#include "platform/MainThread.h"

// The thread uses this class's members and overrides, so it must have ended before they are
// destroyed.
TAsyncTcpClient::~TAsyncTcpClient() {
    Terminate();
    WaitFor();
}

void TAsyncTcpClient::SendStream(TMemoryStream& stream) {
    SendText(stream.Data());
}

void TAsyncTcpClient::RequestDisconnect() {
    FDisconnectRequested = true;
    Wake();
}

bool TAsyncTcpClient::ReadPaused() {
    return FConnectionObject && FConnectionObject->Gate && FConnectionObject->Gate->Full();
}

void TAsyncTcpClient::Raise(const Platform::TEvent<TAsyncTcpClient*>& event) {
    try {
        Platform::TMainThread::Synchronize([&] { event(this); });
    } catch (...) {
        // A failing handler does not end the connection's thread.
    }
}

void TAsyncTcpClient::Run() {
    // The callback lets Terminate break off a pending connect; no event is raised then.
    const bool connected = FSocket.Connect(Host, Port, ConnectTimeout, WakeFd(), [this] {
        ClearWake();
        return Terminated();
    });
    if (Terminated())
        return;
    if (!connected) {
        Raise(OnConnectFailed);
        return;
    }
    FLocal = FSocket.LocalAddress();
    FPeer = FSocket.PeerAddress();
    Raise(OnConnected);
    Serve();
    if (FConnectionObject && FConnectionObject->Gate)
        FConnectionObject->Gate->DetachReader();
    Raise(OnDisconnected);
}

void TAsyncTcpClient::Received(const char* data, std::size_t size) {
    FReceiveStream.Clear();
    FReceiveStream.Write(data, size);
    try {
        Platform::TMainThread::Synchronize([&] { OnReceive(this, FReceiveStream); });
    } catch (...) {
    }
}
