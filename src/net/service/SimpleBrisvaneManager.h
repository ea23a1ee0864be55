#pragma once

#include "BrisvaneConnectionFactory.h"
#include "BrisvaneServer.h"
#include "ConnectionInfo.h"
#include "HttpClient.h"
#include "ReceiveQueue.h"
#include "ThreadSet.h"

#include "platform/Event.h"
#include "util/MemoryStream.h"
#include "util/uHexEncode.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

class TAsyncTcpClient;

struct TServiceOptions {
    // At most one received message of a connection is handed to the owner per this time;
    // each connection is paced on its own, and a frame that yields no message costs none.
    std::chrono::milliseconds DeliveryPace{200};
    // What strangers may hold of the server: connections overall and per address, and
    // how long one may stay without greeting.
    TServerLimits Server;
    // How long an outgoing connection may take to be made.
    std::chrono::milliseconds ConnectTimeout{10000};
    THttpLimits Http;
    // Destroying the service starts the shutdown watchdog, which ends the process with
    // exit code 99 unless it has ended ShutdownLimit later. The program turns this on;
    // a process that makes and drops services as it goes (a test) leaves it off.
    bool ArmShutdownWatchdog = false;
    std::chrono::milliseconds ShutdownLimit{10000};
};

// The program's TCP message service. It runs a TCP server that other copies of the
// program connect to, opens connections to them, and carries opaque binary messages over
// both kinds in the framed stream of MessageFrame.h; on the same port it answers plain
// HTTP GET requests (ProbePage.h). It also fetches web addresses for its owner.
//
// Every connection, accepted or opened, has an ID from 1 on. Received messages are
// handed to the owner one at a time, each connection's in its order and no faster than
// one per DeliveryPace; between connections ready at once, the earlier arrival first, so
// that one busy connection never holds back another's messages.
//
// Contract: the owner sets the events before OpenServer and calls every operation on the
// main thread. Every event runs on the main thread while the thread that raised it waits.
// A handler must not destroy the service. Destroying the service raises no events: the
// owner is going away with it.
class TSimpleBrisvaneManager {
public:
    static constexpr int StateOpened = 0;
    static constexpr int StateClosed = 1;
    // Text received on a connection and not cut into messages; more closes the connection.
    static constexpr std::size_t MaxUnprocessedText = 10240;

    explicit TSimpleBrisvaneManager(TServiceOptions options = {});
    virtual ~TSimpleBrisvaneManager();
    TSimpleBrisvaneManager(const TSimpleBrisvaneManager&) = delete;
    TSimpleBrisvaneManager& operator=(const TSimpleBrisvaneManager&) = delete;

    // Opens the server on the first of firstPort .. firstPort + extraTries that can be
    // opened; with none, the server stays closed and ServerPort answers the last tried.
    // A firstPort of 0 or less leaves the server closed.
    virtual void OpenServer(int firstPort, int extraTries);
    // The stream's whole content as one message on the connection info.ID names;
    // nothing when there is no such connection.
    virtual void Send(const TConnectionInfo& info, TMemoryStream& stream);
    // Fetches url; the trimmed answer comes as OnHttpResult, a failure as nothing.
    virtual void HttpGet(const std::string& url);
    // Opens a connection in the background: OnConnection(info, StateOpened) when it is
    // made, nothing when it cannot be made within ConnectTimeout.
    virtual void Connect(const std::string& host, int port);
    virtual void Disconnect(const TConnectionInfo& info);
    // Closes the connection with that ID, of either origin; OnConnection(info,
    // StateClosed) follows once it has closed. Nothing for an unknown ID.
    virtual void DisconnectById(int id);

    int ServerPort() const { return FServerPort; }
    bool ServerActive() const { return FServer.Active(); }
    const std::string& VersionText() const { return FVersionText; }
    // The info of the message being delivered.
    const TConnectionInfo& CurrentInfo() const { return FCurrentInfo; }
    // Received messages that wait for delivery.
    std::size_t QueuedCount() const { return FQueue.Count(); }
    // Open connections of both origins.
    int ConnectionCount() { return FFactory.Count(); }
    // The connection is open now (its closed event may still be on its way).
    bool IsOpen(int id) { return FFactory.Find(id) != nullptr; }

    // (Sender, Info, State): StateOpened or StateClosed.
    Platform::TEvent<TSimpleBrisvaneManager*, const TConnectionInfo&, int> OnConnection;
    // A connection asked for by Connect could not be made: host and port as given, and
    // why (TTcpSocket::TConnectFailure as a number).
    Platform::TEvent<TSimpleBrisvaneManager*, const std::string& /*Host*/, int /*Port*/,
                     int /*Why*/>
        OnConnectFailed;
    // (Sender, Info, Url, Text): Info has ID 0 and the ends of the HTTP connection.
    Platform::TEvent<TSimpleBrisvaneManager*, const TConnectionInfo&, const std::string&,
                     const std::string&>
        OnHttpResult;
    // (Sender, Info, Stream): one message; the stream holds its bytes, position at the end.
    Platform::TEvent<TSimpleBrisvaneManager*, const TConnectionInfo&, TMemoryStream&> OnPackage;

private:
    class TDeliveryThread;

    int NextID() { return ++FIdCounter; }

    // Accepted connections, on their own threads.
    void ServerConnected(TServerConnection& connection);
    void ServerReceived(TServerConnection& connection, const char* data, std::size_t size);
    void ServerDisconnected(TServerConnection& connection);
    // Outgoing connections, on the main thread.
    void ClientConnected(TAsyncTcpClient& client, int id);
    void ClientReceived(TAsyncTcpClient& client, TMemoryStream& stream);
    void ClientEnded(TAsyncTcpClient& client);

    // A connection's receive state; its gate wakes reader when it opens again.
    static std::unique_ptr<TBrisvaneConnectionObject> ReceiveState(const TConnectionInfo& info,
                                                                   TConnectionThread& reader);
    // Queues the message bodies cut from record's text for delivery.
    void Queue(TBrisvaneConnectionObject& record, std::vector<std::string> bodies);
    void RaiseConnection(const TConnectionInfo& info, int state);
    // Main thread: tells the owner, then forgets the connection.
    void ConnectionClosed(const TConnectionInfo& info);
    // Delivery thread; true when a message was handed to the owner.
    bool Deliver(const TReceivePackage& package);

    const TServiceOptions FOptions;
    const std::string FVersionText = "3.0";
    std::atomic<bool> FClosing{false};
    std::atomic<int> FIdCounter{0};
    THexEncoder FEncoder;
    TBrisvaneConnectionFactory FFactory;
    TReceiveQueue FQueue;
    TMemoryStream FWorkStream;
    TConnectionInfo FCurrentInfo;
    int FServerPort = 0;
    std::unique_ptr<TDeliveryThread> FDelivery;
    TThreadSet FWorkers; // outgoing clients and HTTP requests
    TBrisvaneServer FServer;
};
