#include "PortMapper.h"

#include "platform/MainThread.h"

#include <algorithm>

namespace {

using Clock = std::chrono::steady_clock;

} // namespace

// What the caller and the worker share; the worker keeps it alive when Stop gave up
// waiting for it.
struct TPortMapper::TShared {
    TGatewayOptions Options;
    int TcpPort = 0;
    int UdpPort = 0;
    TPortMapTimes Times;

    std::mutex Lock;
    std::condition_variable Changed;
    bool Stopping = false;
    bool CheckRequested = false;
    bool Finished = false;

    // The worker's own.
    std::unique_ptr<TGateway> Gateway;
    TPortMapState State;
    int Lease = 0;
    Clock::time_point RenewAt;

    void Run(std::function<void(const TPortMapState&)> report);
    // One round with the router; returns when to ask it again.
    Clock::time_point Round();
    bool Map(TPortMapProblem& problem);
    void Unmap();
    // Waits until the time, a check request or Stop; false on Stop.
    bool WaitUntil(Clock::time_point when);
};

void TPortMapper::TShared::Run(std::function<void(const TPortMapState&)> report) {
    TPortMapState reported;
    for (;;) {
        const Clock::time_point next = Round();
        if (State != reported) {
            reported = State;
            report(State);
        }
        if (!WaitUntil(next))
            break;
    }
    Unmap();
    std::lock_guard lock(Lock);
    Finished = true;
    Changed.notify_all();
}

Clock::time_point TPortMapper::TShared::Round() {
    const Clock::time_point now = Clock::now();
    TPortMapProblem problem;
    if (!Gateway) {
        Gateway = FindGateway(Options, problem);
        if (!Gateway) {
            State = {};
            State.Problem = problem;
            return now + Times.Retry;
        }
    }
    const std::string address = Gateway->ExternalAddress(problem);
    if (address.empty()) {
        // The router stopped answering: look for it again later.
        Gateway.reset();
        State = {};
        State.Problem = problem;
        return now + Times.Retry;
    }
    const bool addressChanged = address != State.ExternalAddress;
    State.ExternalAddress = address;
    State.Method = Gateway->Method();
    if (!State.Mapped || addressChanged || now >= RenewAt) {
        if (!Map(problem)) {
            State.Mapped = State.UdpMapped = false;
            State.ExternalPort = 0;
            State.Problem = problem;
            return now + Times.Retry;
        }
        State.Problem = {};
    }
    return std::min(now + Times.Check, RenewAt);
}

bool TPortMapper::TShared::Map(TPortMapProblem& problem) {
    int lease = Times.LeaseSeconds;
    const int external = Gateway->Map("TCP", TcpPort, State.ExternalPort, lease, problem);
    if (external <= 0)
        return false;
    State.Mapped = true;
    State.ExternalPort = external;
    Lease = lease;
    // Datagrams use the same port number as the service, so only that port will do.
    State.UdpMapped = false;
    if (UdpPort > 0) {
        int udpLease = Times.LeaseSeconds;
        TPortMapProblem udpProblem;
        const int udp = Gateway->Map("UDP", UdpPort, external, udpLease, udpProblem);
        if (udp == external) {
            State.UdpMapped = true;
            if (udpLease > 0)
                Lease = Lease > 0 ? std::min(Lease, udpLease) : udpLease;
        } else if (udp > 0) {
            Gateway->Unmap("UDP", UdpPort, udp);
        }
    }
    // Renew halfway through the lease; a lease without end needs no renewal.
    const auto now = Clock::now();
    RenewAt = Lease > 0 ? now + std::chrono::milliseconds(Lease * 500) : Clock::time_point::max();
    return true;
}

void TPortMapper::TShared::Unmap() {
    if (!Gateway || !State.Mapped)
        return;
    Gateway->Unmap("TCP", TcpPort, State.ExternalPort);
    if (State.UdpMapped)
        Gateway->Unmap("UDP", UdpPort, State.ExternalPort);
    State.Mapped = State.UdpMapped = false;
}

bool TPortMapper::TShared::WaitUntil(Clock::time_point when) {
    std::unique_lock lock(Lock);
    if (when == Clock::time_point::max())
        Changed.wait(lock, [this] { return Stopping || CheckRequested; });
    else
        Changed.wait_until(lock, when, [this] { return Stopping || CheckRequested; });
    CheckRequested = false;
    return !Stopping;
}

TPortMapper::TPortMapper(TGatewayOptions options, int tcpPort, int udpPort, TPortMapTimes times)
    : FShared(std::make_shared<TShared>()) {
    FShared->Options = std::move(options);
    FShared->TcpPort = tcpPort;
    FShared->UdpPort = udpPort;
    FShared->Times = times;
}

TPortMapper::~TPortMapper() {
    Stop();
}

void TPortMapper::Start() {
    if (FThread.joinable())
        return;
    std::weak_ptr<bool> alive = FAlive;
    auto report = [this, alive](const TPortMapState& state) {
        Platform::TMainThread::Later(alive, [this, state] {
            FState = state;
            if (OnChange)
                OnChange(state);
        });
    };
    FThread = std::thread([shared = FShared, report] { shared->Run(report); });
}

void TPortMapper::Stop() {
    *FAlive = false;
    if (!FThread.joinable())
        return;
    std::unique_lock lock(FShared->Lock);
    FShared->Stopping = true;
    FShared->Changed.notify_all();
    // Only a forwarding in place is worth waiting for: a router that is still being looked
    // for must not hold up the program's end.
    const auto wait = FState.Mapped ? FShared->Times.StopWait : std::chrono::milliseconds(0);
    const bool finished =
        FShared->Changed.wait_for(lock, wait, [this] { return FShared->Finished; });
    lock.unlock();
    // A worker stuck with a router that stopped answering ends on its own later; it
    // holds what it uses.
    if (finished)
        FThread.join();
    else
        FThread.detach();
}

void TPortMapper::CheckNow() {
    std::lock_guard lock(FShared->Lock);
    FShared->CheckRequested = true;
    FShared->Changed.notify_all();
}
