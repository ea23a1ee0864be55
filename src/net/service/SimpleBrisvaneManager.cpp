#include "SimpleBrisvaneManager.h"

#include "AsyncTcpClient.h"
#include "MessageFrame.h"
#include "ProbePage.h"
#include "Terminator.h"

#include "platform/MainThread.h"

#include <poll.h>

// Hands received messages to the owner at the delivery pace, and frees the outgoing
// clients and HTTP requests that have ended. It sleeps on its wake descriptor while
// there is nothing to do.
class TSimpleBrisvaneManager::TDeliveryThread : public Platform::TWorkerThread {
public:
    explicit TDeliveryThread(TSimpleBrisvaneManager& owner) : FOwner(owner) {}
    ~TDeliveryThread() override {
        Terminate();
        WaitFor();
    }

protected:
    void Execute() override {
        using TClock = TReceiveQueue::TClock;
        const auto pace = FOwner.FOptions.DeliveryPace;
        while (!Terminated()) {
            FOwner.FWorkers.Reap();
            TReceivePackage package;
            TClock::time_point due;
            const auto now = TClock::now();
            if (FOwner.FQueue.PopReady(now, package, due)) {
                // Paced from the handler's return, so that a main thread that ran the
                // last message late does not get the next one early. A closed notice or
                // a frame that yields no message costs no pace.
                if (FOwner.Deliver(package))
                    FOwner.FQueue.Hold(package.Info.ID, TClock::now() + pace);
                continue;
            }
            int timeout = -1;
            if (due != TClock::time_point::max())
                timeout = static_cast<int>(
                    std::chrono::ceil<std::chrono::milliseconds>(due - now).count());
            pollfd wake{WakeFd(), POLLIN, 0};
            if (poll(&wake, 1, timeout) > 0)
                ClearWake();
        }
    }

private:
    TSimpleBrisvaneManager& FOwner;
};

TSimpleBrisvaneManager::TSimpleBrisvaneManager(TServiceOptions options)
    : FOptions(options), FDelivery(std::make_unique<TDeliveryThread>(*this)),
      FWorkers([this] { FDelivery->Wake(); }),
      FServer(TServerHooks{[this](TServerConnection& c) { ServerConnected(c); },
                           [this](TServerConnection& c, const char* data, std::size_t size) {
                               ServerReceived(c, data, size);
                           },
                           [this](TServerConnection& c) { ServerDisconnected(c); }},
              FOptions.Server) {
    FDelivery->Start();
}

TSimpleBrisvaneManager::~TSimpleBrisvaneManager() {
    FClosing = true;
    if (FOptions.ArmShutdownWatchdog)
        TTerminator::Start(FOptions.ShutdownLimit);
    FDelivery->Terminate();
    FDelivery->WaitFor();
    FServer.Close();
    FWorkers.StopAll();
    FQueue.Clear();
}

void TSimpleBrisvaneManager::OpenServer(int firstPort, int extraTries) {
    for (int i = 0; i <= extraTries; ++i) {
        FServer.Close();
        if (firstPort <= 0)
            return;
        FServerPort = firstPort + i;
        try {
            FServer.Open(FServerPort);
            return;
        } catch (...) {
            // Taken or not allowed: try the next one.
        }
    }
}

void TSimpleBrisvaneManager::Send(const TConnectionInfo& info, TMemoryStream& stream) {
    const std::string hex = FEncoder.EncodeStream(stream);
    TBrisvaneConnectionObject* entry = FFactory.Find(info.ID);
    if (!entry)
        return;
    if (entry->Origin == TConnectionInfo::OriginAccepted)
        entry->BoundAs<TServerConnection>()->SendText(MakeFrame(hex, true));
    else
        entry->BoundAs<TAsyncTcpClient>()->SendText(MakeFrame(hex, false));
}

void TSimpleBrisvaneManager::HttpGet(const std::string& url) {
    auto request = std::make_unique<TThreadHttpClient>(url, FOptions.Http);
    request->OnDone = [this, url](TThreadHttpClient* client, const std::string& text) {
        TConnectionInfo info;
        info.SetLocal(client->LocalIP(), client->LocalPort());
        info.SetPeer(client->PeerIP(), client->PeerPort());
        if (!FClosing)
            OnHttpResult(this, info, url, text);
    };
    FWorkers.Start(std::move(request));
}

void TSimpleBrisvaneManager::Connect(const std::string& host, int port) {
    const int id = NextID();
    auto client = std::make_unique<TAsyncTcpClient>();
    client->Host = host;
    client->Port = port;
    client->ConnectTimeout = FOptions.ConnectTimeout;
    client->OnConnected = [this, id](TAsyncTcpClient* c) { ClientConnected(*c, id); };
    client->OnReceive = [this](TAsyncTcpClient* c, TMemoryStream& s) { ClientReceived(*c, s); };
    client->OnDisconnected = [this](TAsyncTcpClient* c) { ClientEnded(*c); };
    client->OnConnectFailed = [this, host, port](TAsyncTcpClient* c) {
        if (!FClosing)
            OnConnectFailed(this, host, port, static_cast<int>(c->ConnectFailure()));
    };
    FWorkers.Start(std::move(client));
}

void TSimpleBrisvaneManager::Disconnect(const TConnectionInfo& info) {
    DisconnectById(info.ID);
}

void TSimpleBrisvaneManager::DisconnectById(int id) {
    TBrisvaneConnectionObject* entry = FFactory.Find(id);
    if (!entry)
        return;
    if (entry->Origin == TConnectionInfo::OriginAccepted)
        entry->BoundAs<TServerConnection>()->RequestClose();
    else
        entry->BoundAs<TAsyncTcpClient>()->RequestDisconnect();
}

std::unique_ptr<TBrisvaneConnectionObject>
TSimpleBrisvaneManager::ReceiveState(const TConnectionInfo& info, TConnectionThread& reader) {
    auto record = std::make_unique<TBrisvaneConnectionObject>(false);
    record->SetInfo(info);
    record->Origin = info.Origin;
    record->Gate = std::make_shared<TReceiveGate>([&reader] { reader.Wake(); });
    return record;
}

void TSimpleBrisvaneManager::ServerConnected(TServerConnection& connection) {
    if (connection.Record())
        return;
    TConnectionInfo info;
    info.ID = NextID();
    const Platform::TSocketAddress peer = connection.PeerAddress();
    const Platform::TSocketAddress local = connection.LocalAddress();
    info.SetPeer(peer.IP, peer.Port);
    info.SetLocal(local.IP, local.Port);
    info.Origin = TConnectionInfo::OriginAccepted;
    connection.SetRecord(ReceiveState(info, connection));
    FFactory.Add(info, &connection, info.Origin, {}, false);
    RaiseConnection(info, StateOpened);
}

// One pass over what an accepted connection received: an HTTP request is answered and
// the connection closed; text without the frame marker closes it; otherwise every
// complete frame is queued, and too much text left over closes it.
void TSimpleBrisvaneManager::ServerReceived(TServerConnection& connection, const char* data,
                                            std::size_t size) {
    TBrisvaneConnectionObject& record = *connection.Record();
    record.Buffer.append(data, size);
    if (IsProbeRequest(record.Buffer)) {
        connection.MarkGreeted();
        record.CloseRequested = true;
        connection.SendText(ProbeAnswer(record.Buffer, FVersionText, ProbeTimeText()));
        return;
    }
    if (!HasFrameMarker(record.Buffer)) {
        record.CloseRequested = true;
        return;
    }
    std::vector<std::string> bodies = CutFrames(record.Buffer);
    // Greeted before the owner can see a message: whatever it does once it has seen one
    // must not find the connection still silent, and displaceable.
    if (!bodies.empty())
        connection.MarkGreeted();
    Queue(record, std::move(bodies));
    if (record.Buffer.size() > MaxUnprocessedText)
        record.CloseRequested = true;
}

void TSimpleBrisvaneManager::ServerDisconnected(TServerConnection& connection) {
    if (TBrisvaneConnectionObject* record = connection.Record()) {
        const TConnectionInfo info = record->Info;
        try {
            // On the main thread, where Send looks connections up, while this thread
            // still keeps its connection alive.
            Platform::TMainThread::Synchronize([&] { ConnectionClosed(info); });
        } catch (...) {
        }
    }
}

void TSimpleBrisvaneManager::ClientConnected(TAsyncTcpClient& client, int id) {
    TConnectionInfo info;
    info.ID = id;
    info.SetPeer(client.PeerIP(), client.PeerPort());
    info.SetLocal(client.LocalIP(), client.LocalPort());
    info.Origin = TConnectionInfo::OriginConnected;
    client.SetConnectionObject(ReceiveState(info, client));
    FFactory.Add(info, &client, info.Origin, {}, false);
    RaiseConnection(info, StateOpened);
}

// Outgoing connections have no marker rule and no HTTP answer, but the same bound on
// text that is not cut into messages.
void TSimpleBrisvaneManager::ClientReceived(TAsyncTcpClient& client, TMemoryStream& stream) {
    TBrisvaneConnectionObject* record = client.ConnectionObject();
    if (!record)
        return;
    record->Buffer.append(stream.Data());
    Queue(*record, CutFrames(record->Buffer));
    if (record->Buffer.size() > MaxUnprocessedText)
        client.RequestDisconnect();
}

void TSimpleBrisvaneManager::ClientEnded(TAsyncTcpClient& client) {
    if (TBrisvaneConnectionObject* record = client.ConnectionObject())
        ConnectionClosed(record->Info);
}

void TSimpleBrisvaneManager::Queue(TBrisvaneConnectionObject& record,
                                   std::vector<std::string> bodies) {
    for (std::string& body : bodies)
        FQueue.Push({std::move(body), record.Info, record.Gate});
    if (!bodies.empty())
        FDelivery->Wake();
}

void TSimpleBrisvaneManager::RaiseConnection(const TConnectionInfo& info, int state) {
    try {
        Platform::TMainThread::Synchronize([&] {
            if (!FClosing)
                OnConnection(this, info, state);
        });
    } catch (...) {
        // A failing handler costs its event, not the connection.
    }
}

// Main thread. The connection is gone at once (nothing more is sent to it), but its closed event
// waits behind the messages it delivered before it closed: a peer's last word (a refusal
// before it hangs up) reaches the handler while the connection still counts as open.
void TSimpleBrisvaneManager::ConnectionClosed(const TConnectionInfo& info) {
    FFactory.Remove(info.ID);
    TReceivePackage notice;
    notice.Info = info;
    notice.Closed = true;
    FQueue.Push(std::move(notice));
    FDelivery->Wake();
}

bool TSimpleBrisvaneManager::Deliver(const TReceivePackage& package) {
    try {
        if (package.Closed) {
            Platform::TMainThread::Synchronize([&] {
                if (!FClosing)
                    OnConnection(this, package.Info, StateClosed);
            });
            return false;
        }
        FWorkStream.Clear();
        // Empty, odd-length and oversized bodies decode to nothing and are dropped.
        if (!FEncoder.DecodeToStream(package.Text, FWorkStream))
            return false;
        Platform::TMainThread::Synchronize([&] {
            if (FClosing)
                return;
            FCurrentInfo = package.Info;
            OnPackage(this, FCurrentInfo, FWorkStream);
        });
        return true;
    } catch (...) {
        // One failing message does not stop the delivery of the next.
        return true;
    }
}
