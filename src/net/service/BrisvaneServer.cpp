#include "BrisvaneServer.h"

#include "ReceiveQueue.h"

#include <poll.h>

#include <cerrno>

void TServerConnection::RequestClose() {
    if (FRecord)
        FRecord->CloseRequested = true;
    Wake();
}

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
    return !FRecord || FRecord->CloseRequested;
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
            pollfd fds[2] = {{WakeFd(), POLLIN, 0}, {FServer.FListener.Fd(), POLLIN, 0}};
            const int n = poll(fds, backOff ? 1 : 2, backOff ? BackOffMs : -1);
            if (n < 0 && errno != EINTR)
                break;
            if (fds[0].revents != 0)
                ClearWake();
            FServer.FConnections.Reap();
            backOff = false;
            if (Terminated())
                break;
            for (;;) {
                const int fd = FServer.FListener.Accept();
                if (fd < 0) {
                    backOff =
                        errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM;
                    break;
                }
                FServer.FConnections.Start(std::make_unique<TServerConnection>(fd, FServer.FHooks));
            }
        }
    }

private:
    TBrisvaneServer& FServer;
};

TBrisvaneServer::TBrisvaneServer(TServerHooks hooks)
    : FHooks(std::move(hooks)), FConnections([this] {
          if (FListenThread)
              FListenThread->Wake();
      }) {}

TBrisvaneServer::~TBrisvaneServer() {
    Close();
}

void TBrisvaneServer::Open(int port) {
    Close();
    FListener.Listen(port);
    FListenThread = std::make_unique<TListenThread>(*this);
    FListenThread->Start();
}

void TBrisvaneServer::Close() {
    if (FListenThread) {
        FListenThread->Terminate();
        FListenThread->WaitFor();
    }
    FListener.Close();
    FConnections.StopAll();
    FListenThread.reset();
}
