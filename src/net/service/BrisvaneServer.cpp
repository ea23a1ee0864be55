/*
 * Accepts TCP connections on one listening thread and gives each its own TServerConnection thread,
 * which calls the owner's hooks. The listening thread sleeps in poll, frees ended connections on
 * each pass, and then accepts until nothing is waiting, asking Admit about each newcomer. Limits
 * are therefore enforced on that thread alone, while the greeting deadline is kept by each
 * connection itself. A connection reports its end by waking the listening thread.
 */
#include "BrisvaneServer.h"

#include "ReceiveQueue.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

using TSteady = std::chrono::steady_clock;

// The far side's IPv4 address of an accepted descriptor; 0 when it cannot be read.
std::uint32_t PeerKeyOf(int fd) {
    // Peers whose address cannot be read all share key 0, and so share one per-address allowance.
    sockaddr_in address{};
    socklen_t size = sizeof address;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
        address.sin_family != AF_INET)
        return 0;
    return address.sin_addr.s_addr;
}

// Closes the descriptor unless something took it over.
struct TFdGuard {
    // Set to -1 to release the descriptor to a new owner.
    int Fd;
    ~TFdGuard() {
        if (Fd >= 0)
            close(Fd);
    }
};

} // namespace

TServerConnection::TServerConnection(int fd, std::uint32_t peerKey, const TServerHooks& hooks,
                                     std::chrono::milliseconds greetingTimeout)
    : FHooks(hooks), FPeerKey(peerKey), FAcceptedAt(TSteady::now()),
      FGreetBy(FAcceptedAt + greetingTimeout) {
    FSocket.Adopt(fd);
}

// The flag is set before the wake, so the woken thread finds it when it asks CloseWanted.
void TServerConnection::RequestClose() {
    if (FRecord)
        FRecord->CloseRequested = true;
    Wake();
}

// Connected comes before Serve because CloseWanted is true without a record. The Disconnected hook
// runs last, while the record still exists.
void TServerConnection::Run() {
    try {
        if (FHooks.Connected)
            FHooks.Connected(*this);
    } catch (...) {
        // Without its receive state the connection closes at once.
    }
    Serve();
    if (FRecord && FRecord->Gate)
        FRecord->Gate->DetachReader();
    if (FHooks.Disconnected)
        FHooks.Disconnected(*this);
}

bool TServerConnection::CloseWanted() {
    return !FRecord || FRecord->CloseRequested || (!FGreeted && TSteady::now() >= FGreetBy);
}

// Time the thread may sleep, -1 for no limit. Rounding up matters: with 0.4 ms left it waits 1 ms,
// whereas 0 would make it spin until the deadline. A deadline already past gives 0.
int TServerConnection::WaitLimitMs() {
    if (FGreeted)
        return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(FGreetBy - TSteady::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
}

bool TServerConnection::ReadPaused() {
    return FRecord && FRecord->Gate && FRecord->Gate->Full();
}

void TServerConnection::Received(const char* data, std::size_t size) {
    try {
        if (FHooks.Received)
            FHooks.Received(*this, data, size);
    } catch (...) {
        RequestClose();
    }
}

// Accepts connections and frees those that have ended.
class TBrisvaneServer::TListenThread : public Platform::TWorkerThread {
public:
    explicit TListenThread(TBrisvaneServer& server) : FServer(server) {}
    ~TListenThread() override {
        Terminate();
        WaitFor();
    }

protected:
    void Execute() override {
        // Out of descriptors, a waiting connection stays readable: pause accepting
        // instead of spinning.
        constexpr int BackOffMs = 100;
        bool backOff = false;
        while (!Terminated()) {
            // The wake descriptor stands first, so that a back-off can poll it alone by passing a
            // count of 1.
            pollfd fds[2] = {{WakeFd(), POLLIN, 0}, {FServer.FListener.Fd(), POLLIN, 0}};
            const int n = poll(fds, backOff ? 1 : 2, backOff ? BackOffMs : -1);
            if (n < 0 && errno != EINTR)
                break;
            if (fds[0].revents != 0)
                ClearWake();
            // Runs before accepting, so that descriptors and places of ended connections are free
            // for newcomers.
            FServer.FConnections.Reap();
            backOff = false;
            if (Terminated())
                break;
            for (;;) {
                TFdGuard accepted{FServer.FListener.Accept()};
                if (accepted.Fd < 0) {
                    backOff =
                        errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM;
                    break;
                }
                const std::uint32_t peerKey = PeerKeyOf(accepted.Fd);
                if (!FServer.Admit(peerKey))
                    continue; // refused: the guard closes it
                try {
                    // The connection's wake event and thread need resources too; without
                    // them the newcomer is closed and accepting pauses.
                    auto connection = std::make_unique<TServerConnection>(
                        accepted.Fd, peerKey, FServer.FHooks, FServer.FLimits.GreetingTimeout);
                    // Only after construction succeeded: if that throws, the guard still closes
                    // the descriptor.
                    accepted.Fd = -1; // the connection's socket has it now
                    FServer.FConnections.Start(std::move(connection));
                } catch (...) {
                    backOff = true;
                    break;
                }
            }
        }
    }

private:
    TBrisvaneServer& FServer;
};

// Ended connections count for nothing, terminated ones only as closing. With the default limits, a
// fifth open connection from one address is refused, and so is any newcomer once open and closing
// together reach 128. At 64 open, the oldest silent one is terminated and counts as closing from
// then on, which leaves 63 and room for the newcomer.
bool TBrisvaneServer::Admit(std::uint32_t peerKey) {
    std::size_t open = 0, closing = 0, fromPeer = 0;
    TServerConnection* oldestSilent = nullptr;
    // The pointer kept from this loop stays valid afterwards, since Reap runs on this same thread.
    FConnections.ForEach([&](TEndingThread& thread) {
        auto& connection = static_cast<TServerConnection&>(thread);
        if (connection.Ended())
            return;
        if (connection.Terminated()) {
            ++closing;
            return;
        }
        ++open;
        if (connection.PeerKey() == peerKey)
            ++fromPeer;
        if (!connection.Greeted() &&
            (!oldestSilent || connection.AcceptedAt() < oldestSilent->AcceptedAt()))
            oldestSilent = &connection;
    });
    if (fromPeer >= FLimits.MaxConnectionsPerAddress ||
        open + closing >= 2 * FLimits.MaxConnections)
        return false;
    if (open < FLimits.MaxConnections)
        return true;
    if (!oldestSilent)
        return false;
    // It has sent nothing we took: it goes at once, without waiting for a polite close.
    oldestSilent->Terminate();
    return true;
}

TBrisvaneServer::TBrisvaneServer(TServerHooks hooks, TServerLimits limits)
    : FHooks(std::move(hooks)), FLimits(limits), FConnections([this] {
          if (FListenThread)
              FListenThread->Wake();
      }) {}

TBrisvaneServer::~TBrisvaneServer() {
    Close();
}

// Listen comes before the thread is created, so a port that cannot be opened leaves no thread
// behind.
void TBrisvaneServer::Open(int port) {
    Close();
    FListener.Listen(port);
    FListenThread = std::make_unique<TListenThread>(*this);
    FListenThread->Start();
}

// The order matters. The listening thread ends first, so no connection can be added while StopAll
// runs. Its object is destroyed last, because connections that end during StopAll may still wake
// it through the callback given to FConnections.
void TBrisvaneServer::Close() {
    if (FListenThread) {
        FListenThread->Terminate();
        FListenThread->WaitFor();
    }
    FListener.Close();
    FConnections.StopAll();
    FListenThread.reset();
}
