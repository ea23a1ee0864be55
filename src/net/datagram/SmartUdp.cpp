#include "SmartUdp.h"

#include "platform/MainThread.h"

#include <poll.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>
#include <thread>

namespace {

using namespace DatagramFormat;

// The idle wait of one pass; arriving datagrams, the first queued text and Terminate()
// end it early.
constexpr int IdleWaitMs = 10;
// Datagrams read per wake-up before the next pass, so that a flood cannot starve
// delivery; the rest wait in the socket's buffer.
constexpr int MaxReadsPerWake = 64;
// Larger than any UDP datagram, so that none is read cut short.
constexpr std::size_t ReceiveBufferSize = 65536;

} // namespace

void TDataPackage::Assign(const TDataPackage& source) {
    LocalPort = source.LocalPort;
    LocalAddress = source.LocalAddress;
    PeerPort = source.PeerPort;
    PeerAddress = source.PeerAddress;
    Content = source.Content;
}

void TActiveDataPackage::Assign(const TDataPackage& source) {
    TDataPackage::Assign(source);
    ContentCrc = Crc.CrcOfBytes(Content);
}

void TActiveDataPackage::AcceptBlock(const std::uint8_t* bytes, std::int32_t offset,
                                     std::size_t length) {
    if (offset == Received) {
        if (static_cast<std::int64_t>(offset) + static_cast<std::int64_t>(length) >
            static_cast<std::int64_t>(Content.size()))
            return;
        if (length > 0)
            std::memcpy(Content.data() + offset, bytes, length);
        Received += static_cast<std::int32_t>(length);
        if (static_cast<std::size_t>(Received) == Content.size()) {
            // A content whose CRC-32 differs stays incomplete until it expires. It is
            // checked once: what comes after it cannot change the bytes.
            if (!ContentChecked) {
                ContentChecked = true;
                Complete = Crc.CrcOfBytes(Content) == ContentCrc;
            }
        } else if (static_cast<std::int64_t>(Received) >=
                   static_cast<std::int64_t>(WindowStart) +
                       static_cast<std::int64_t>(BlockSize) * BlockCount) {
            WindowStart = Received;
            LastSent = 0;
        }
        Attempts = 0;
    } else if (offset > Received) {
        // A gap: ask again from the first missing byte, unless the window starts there.
        if (Received != WindowStart) {
            WindowStart = Received;
            LastSent = 0;
        }
    }
    // offset < Received: a repeated block, already written.
}

TSmartUDP::TSmartUDP(TDriving driving) : FDriving(driving), FReceiveBuffer(ReceiveBufferSize) {
    if (FDriving == TDriving::OwnThread)
        Start();
}

TSmartUDP::~TSmartUDP() {
    Terminate();
    WaitFor();
    CloseSocket();
}

void TSmartUDP::SetPort(int port) {
    {
        std::lock_guard guard(FSocketLock);
        if (port == FPort)
            return;
        FPort = port;
    }
    CloseSocket();
}

void TSmartUDP::SetActive(bool active) {
    CloseSocket();
    if (active) {
        auto socket = std::make_shared<Platform::TUdpSocket>(CurrentPort());
        std::lock_guard guard(FSocketLock);
        FSocket = std::move(socket);
    }
    Wake(); // the thread waits on the new socket from its next pass
}

// The thread may be waiting on the socket; it lets go when woken. The socket is closed
// before this returns, so that its port is free again at once.
void TSmartUDP::CloseSocket() {
    std::shared_ptr<Platform::TUdpSocket> old;
    {
        std::lock_guard guard(FSocketLock);
        old.swap(FSocket);
    }
    if (!old)
        return;
    Wake();
    while (old.use_count() > 1)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
}

int TSmartUDP::CurrentPort() const {
    std::lock_guard guard(FSocketLock);
    return FPort;
}

int TSmartUDP::BoundPort() const {
    std::lock_guard guard(FSocketLock);
    return FSocket ? FSocket->LocalPort() : 0;
}

std::shared_ptr<Platform::TUdpSocket> TSmartUDP::CurrentSocket() const {
    std::lock_guard guard(FSocketLock);
    return FSocket;
}

std::int32_t TSmartUDP::Send(const std::string& text, const std::string& host, int port,
                             TPriority priority) {
    if (text.empty() || text.size() > MaxContent)
        return -1;
    std::int32_t id = -1;
    bool wasEmpty = false;
    {
        std::lock_guard guard(FOutgoingLock);
        try {
            if (!MakeRoomToSend(host, text.size(), priority))
                return -1;
            auto package = std::make_unique<TActiveDataPackage>(Clock());
            // Numbers start again at 1 rather than run into -1, which means "not queued".
            FLastId = FLastId == std::numeric_limits<std::int32_t>::max() ? 1 : FLastId + 1;
            package->Id = FLastId;
            package->IsSingle = true;
            package->PeerAddress = host;
            package->PeerPort = port;
            package->Content.assign(text.begin(), text.end());
            wasEmpty = FOutgoing.empty() && FOutgoingLow.empty();
            CountOutgoing(*package, +1);
            (priority == TPriority::Low ? FOutgoingLow : FOutgoing).push_back(std::move(package));
            id = FLastId;
        } catch (...) {
        }
    }
    // Only the head of an empty queue needs a wake-up: the rest leave one per pass.
    if (wasEmpty)
        Wake();
    return id;
}

// Room for one more message of size bytes to host: within the bounds, or made by
// dropping the newest low-priority message when an ordinary one needs it.
bool TSmartUDP::MakeRoomToSend(const std::string& host, std::size_t size, TPriority priority) {
    if (const auto count = FOutgoingPerAddress.find(host);
        count != FOutgoingPerAddress.end() && count->second >= MaxOutgoingPerAddress)
        return false;
    if (priority == TPriority::Low && FOutgoingLow.size() >= MaxOutgoingLow)
        return false;
    const auto fits = [&] {
        return FOutgoing.size() + FOutgoingLow.size() < MaxOutgoing &&
               FOutgoingBytes + static_cast<std::int64_t>(size) <= MaxOutgoingBytes;
    };
    while (!fits()) {
        if (priority == TPriority::Low || FOutgoingLow.empty())
            return false;
        CountOutgoing(*FOutgoingLow.back(), -1);
        FOutgoingLow.pop_back();
    }
    return true;
}

void TSmartUDP::CountOutgoing(const TActiveDataPackage& package, int sign) {
    FOutgoingBytes += sign * static_cast<std::int64_t>(package.Content.size());
    std::size_t& count = FOutgoingPerAddress[package.PeerAddress];
    count += static_cast<std::size_t>(static_cast<std::ptrdiff_t>(sign));
    if (count == 0)
        FOutgoingPerAddress.erase(package.PeerAddress);
}

void TSmartUDP::Transmit(TActiveDataPackage& package, const std::uint8_t* datagram,
                         std::size_t length) {
    ++package.Attempts;
    package.LastSent = Clock();
    if (auto socket = CurrentSocket())
        socket->SendTo(datagram, length, package.PeerAddress, package.PeerPort);
}

int TSmartUDP::ProcessOutgoing() {
    std::lock_guard guard(FOutgoingLock);
    TOutgoingQueue& queue = FOutgoing.empty() ? FOutgoingLow : FOutgoing;
    if (queue.empty())
        return 0;
    std::unique_ptr<TActiveDataPackage> package = std::move(queue.front());
    queue.pop_front();
    CountOutgoing(*package, -1);
    TBuffer datagram;
    const std::size_t length =
        BuildSingle(datagram, package->Id, package->Content.data(), package->Content.size());
    if (length > 0)
        Transmit(*package, datagram.data(), length);
    return 0;
}

int TSmartUDP::ProcessIncoming() {
    std::unique_ptr<TActiveDataPackage> delivering;
    {
        std::lock_guard guard(FIncomingLock);
        const std::uint32_t clock = Clock();
        int requests = 0;
        for (auto entry = FIncoming.begin(); entry != FIncoming.end(); ++entry) {
            TActiveDataPackage& package = *entry->Package;
            TBuffer datagram;
            if (package.Complete) {
                delivering = TakeIncoming(entry);
                Transmit(*delivering, datagram.data(), BuildDone(datagram, delivering->Id));
                break;
            }
            if (package.IsExpired(clock)) {
                TakeIncoming(entry);
                return 1;
            }
            if (requests < MaxRequestsPerPass && package.IsDue(clock)) {
                ++requests;
                --package.RequestCredit;
                Transmit(package, datagram.data(),
                         BuildWindowRequest(datagram, package.Id, package.WindowStart,
                                            package.BlockSize, package.BlockCount));
            }
        }
    }
    if (!delivering)
        return 0;
    Deliver(*delivering);
    return 1;
}

void TSmartUDP::Deliver(const TActiveDataPackage& package) {
    if (Terminated())
        return; // the owner is destroying the endpoint
    try {
        Platform::TMainThread::Synchronize([&] {
            if (package.IsSingle) {
                const std::string text(package.Content.begin(), package.Content.end());
                OnReceiveText(this, text, package.PeerAddress, package.PeerPort);
            } else {
                OnReceivePackage(this, package);
            }
        });
    } catch (...) {
        // A failing handler costs its message, not the endpoint.
    }
}

bool TSmartUDP::HandleDatagram(const std::uint8_t* data, std::size_t length,
                               const std::string& fromAddress, int fromPort,
                               const std::string& localAddress) {
    const std::optional<TDatagram> datagram = Decode(data, length);
    if (!datagram)
        return false;
    const TDatagram& d = *datagram;
    switch (d.Kind) {
    case TKind::Single: {
        std::lock_guard guard(FIncomingLock);
        if (!RoomFor(fromAddress, false, static_cast<std::int64_t>(d.ContentLength)))
            return false;
        // The sender's identifier is not kept: the Done that answers carries 0.
        auto package = std::make_unique<TActiveDataPackage>(Clock());
        package->IsSingle = true;
        package->Complete = true;
        package->Content.assign(d.Content, d.Content + d.ContentLength);
        package->PeerAddress = fromAddress;
        package->PeerPort = fromPort;
        AddIncoming(std::nullopt, std::move(package));
        return true;
    }
    case TKind::Announce: {
        if (d.Size < 0 || d.Size > MaxAnnouncedSize)
            return false;
        const int localPort = BoundPort();
        const auto sender = Platform::TNetAddress::Parse(fromAddress);
        if (!sender)
            return false;
        const TPackageKey key{*sender, fromPort, d.Id};
        std::lock_guard guard(FIncomingLock);
        TActiveDataPackage* package;
        if (auto found = FIncomingByKey.find(key); found != FIncomingByKey.end()) {
            package = found->second->Package.get();
        } else {
            if (!RoomFor(fromAddress, true, d.Size))
                return false;
            auto created = std::make_unique<TActiveDataPackage>(Clock());
            created->Content.resize(static_cast<std::size_t>(d.Size));
            created->Id = d.Id;
            created->ContentCrc = d.ContentCrc;
            created->LocalAddress = localAddress;
            created->LocalPort = localPort;
            created->PeerAddress = fromAddress;
            created->PeerPort = fromPort;
            package = created.get();
            AddIncoming(key, std::move(created));
        }
        // A repeated announcement starts the windows again but keeps what has arrived.
        package->Announced();
        return true;
    }
    case TKind::Block: {
        const auto sender = Platform::TNetAddress::Parse(fromAddress);
        if (!sender)
            return false;
        std::lock_guard guard(FIncomingLock);
        auto found = FIncomingByKey.find(TPackageKey{*sender, fromPort, d.Id});
        if (found == FIncomingByKey.end())
            return false;
        TActiveDataPackage& package = *found->second->Package;
        package.LastSent = Clock();
        const std::int32_t before = package.Received;
        package.AcceptBlock(d.Content, d.Offset, d.ContentLength);
        if (package.Received > before)
            package.EarnRequest();
        return package.Complete || package.LastSent == 0;
    }
    case TKind::WindowRequest:
    case TKind::Done:
        // They answer bulk messages, which this endpoint never sends; a Single leaves
        // the queue when it is sent. Nothing to do.
        return false;
    }
    return false;
}

bool TSmartUDP::RoomFor(const std::string& address, bool bulk, std::int64_t size) const {
    if (FIncoming.size() >= MaxIncoming || FIncomingBytes + size > MaxIncomingBytes)
        return false;
    if (bulk && (FIncomingBulk >= MaxIncomingBulk || FBulkBytes + size > MaxBulkBytes))
        return false;
    const auto found = FShares.find(address);
    if (found == FShares.end())
        return size <= MaxBytesPerAddress;
    const TAddressShare& share = found->second;
    if (bulk ? share.Bulk >= MaxBulkPerAddress : share.Singles >= MaxSinglesPerAddress)
        return false;
    return share.Bytes + size <= MaxBytesPerAddress;
}

void TSmartUDP::AddIncoming(std::optional<TPackageKey> key,
                            std::unique_ptr<TActiveDataPackage> package) {
    FIncoming.push_back({key, std::move(package)});
    const TIncoming& added = FIncoming.back();
    const auto size = static_cast<std::int64_t>(added.Package->Content.size());
    // Counted before the key is filed: should filing fail, the message is still
    // counted, expires and is taken out like any other.
    FIncomingBytes += size;
    TAddressShare& share = FShares[added.Package->PeerAddress];
    share.Bytes += size;
    if (!added.Key) {
        ++share.Singles;
    } else {
        ++share.Bulk;
        ++FIncomingBulk;
        FBulkBytes += size;
        FIncomingByKey.emplace(*added.Key, std::prev(FIncoming.end()));
    }
}

std::unique_ptr<TActiveDataPackage> TSmartUDP::TakeIncoming(TIncomingList::iterator entry) {
    std::unique_ptr<TActiveDataPackage> package = std::move(entry->Package);
    const auto size = static_cast<std::int64_t>(package->Content.size());
    if (auto found = FShares.find(package->PeerAddress); found != FShares.end()) {
        TAddressShare& share = found->second;
        share.Bytes -= size;
        --(entry->Key ? share.Bulk : share.Singles);
        if (share.Bulk == 0 && share.Singles == 0)
            FShares.erase(found);
    }
    if (entry->Key) {
        FIncomingByKey.erase(*entry->Key);
        --FIncomingBulk;
        FBulkBytes -= size;
    }
    FIncomingBytes -= size;
    FIncoming.erase(entry);
    return package;
}

std::size_t TSmartUDP::IncomingCount() const {
    std::lock_guard guard(FIncomingLock);
    return FIncoming.size();
}

std::size_t TSmartUDP::OutgoingCount() const {
    std::lock_guard guard(FOutgoingLock);
    return FOutgoing.size() + FOutgoingLow.size();
}

bool TSmartUDP::ReadFrom(Platform::TUdpSocket& socket, int limit, int& count) {
    bool work = false;
    Platform::TUdpOrigin origin;
    for (count = 0; count < limit; ++count) {
        const ssize_t n = socket.ReceiveFrom(FReceiveBuffer.data(), FReceiveBuffer.size(), origin);
        if (n < 0)
            break;
        try {
            work = HandleDatagram(FReceiveBuffer.data(), static_cast<std::size_t>(n),
                                  origin.PeerAddress, origin.PeerPort, origin.LocalAddress) ||
                   work;
        } catch (...) {
            // Out of memory for one datagram: drop it and go on.
        }
    }
    return work;
}

int TSmartUDP::ReadPending(int timeoutMs) {
    auto socket = CurrentSocket();
    int count = 0;
    if (socket && socket->WaitReadable(timeoutMs))
        ReadFrom(*socket, MaxReadsPerWake, count);
    return count;
}

// Waits out the pass's 10 ms unless there is work sooner: a datagram that brings some,
// a text queued into an empty queue, a new socket, Terminate(). With nothing held and
// nothing queued no clock-driven work can fall due, so the wait lasts until something
// arrives. Either way the time waited is counted on the endpoint clock as it passes.
void TSmartUDP::WaitForWork() {
    using TSteady = std::chrono::steady_clock;
    const bool paced = IncomingCount() > 0 || OutgoingCount() > 0;
    TSteady::time_point mark = TSteady::now();
    const TSteady::time_point deadline = mark + std::chrono::milliseconds(IdleWaitMs);
    auto socket = CurrentSocket();
    for (;;) {
        int timeout = -1;
        if (paced) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - mark);
            if (left.count() <= 0)
                return;
            timeout = static_cast<int>(left.count());
        }
        pollfd fds[2] = {{WakeFd(), POLLIN, 0}, {socket ? socket->Fd() : -1, POLLIN, 0}};
        const int ready = poll(fds, socket ? 2 : 1, timeout);
        // Before any datagram is handled, so that it is stamped with the time it came.
        const TSteady::time_point now = TSteady::now();
        CountIdleTime(now - mark);
        mark = now;
        if (ready == 0)
            return;
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[0].revents != 0) {
            ClearWake();
            return;
        }
        if (socket && fds[1].revents != 0) {
            int count = 0;
            if (ReadFrom(*socket, MaxReadsPerWake, count) || count == 0)
                return; // work, or an error on the socket that must not make us spin
        }
    }
}

void TSmartUDP::CountIdleTime(std::chrono::steady_clock::duration waited) {
    constexpr auto step = std::chrono::milliseconds(IdleStep);
    FIdleCarry += waited;
    if (FIdleCarry < step)
        return;
    const auto steps = FIdleCarry / step;
    AdvanceClock(static_cast<std::uint32_t>(steps) * IdleStep);
    FIdleCarry -= steps * step;
}

void TSmartUDP::Execute() {
    while (!Terminated()) {
        int result = 0;
        try {
            result = ProcessIncoming() + ProcessOutgoing();
        } catch (...) {
            // The pass is lost, the endpoint goes on (after a wait, so that a fault that
            // repeats cannot make it spin).
        }
        if (result == 0) {
            WaitForWork();
        } else if (auto socket = CurrentSocket()) {
            // Delivered or dropped: the next pass at once, but what has come meanwhile
            // is read first, so that a busy stretch does not leave the socket's buffer
            // to overflow and drop what a peer sends.
            int count = 0;
            try {
                ReadFrom(*socket, MaxReadsPerWake, count);
            } catch (...) {
            }
        }
    }
}
