#pragma once

#include "DatagramFormat.h"
#include "VantorCRC32.h"

#include "platform/Event.h"
#include "platform/NetAddress.h"
#include "platform/UdpSocket.h"
#include "platform/WorkerThread.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// One message with its addresses and content.
class TDataPackage {
public:
    virtual ~TDataPackage() = default;

    // Copies the four addresses and ports and the whole content of source.
    virtual void Assign(const TDataPackage& source);

    std::int32_t LocalPort = 0; // bulk receipt only
    std::int32_t PeerPort = 0;  // sender of an incoming message, destination of an outgoing one
    std::string PeerAddress;    // dotted IPv4
    std::string LocalAddress;   // bulk receipt only
    bool IsSingle = false;      // travels or travelled as one Single datagram
    std::vector<std::uint8_t> Content;
};

// A message the endpoint holds while it is in flight. For an incoming bulk message the
// content is sized by its announcement, and the bytes before Received are exactly what
// the sender sent; Complete holds only once all of them are there and their CRC-32 is
// the announced one.
class TActiveDataPackage : public TDataPackage {
public:
    // Endpoint clock: a window request is repeated after this long without progress...
    static constexpr std::uint32_t RepeatAfter = 3000;
    // ...and the message dropped after more datagrams than this without progress,
    static constexpr std::int32_t MaxAttempts = 5;
    // or once it is older than this.
    static constexpr std::uint32_t MaxAge = 300000;

    explicit TActiveDataPackage(std::uint32_t created = 0) : Created(created) {}

    // The inherited copy, then ContentCrc := the CRC-32 of the copied content.
    void Assign(const TDataPackage& source) override;

    // Files one block of bulk content: length bytes that belong at content offset.
    // In order it is written and counted; a repeated block is ignored; a gap moves the
    // window back to the first missing byte and makes the request due at once.
    void AcceptBlock(const std::uint8_t* bytes, std::int32_t offset, std::size_t length);

    // Each window request spends a credit that the sender earned: one for an
    // announcement, one for each block that brought new content (at most
    // MaxRequestCredit are kept). So what a stranger's datagram draws is at most one
    // request, about its own size; a message without credit is dropped when its next
    // request would fall due.
    static constexpr std::int32_t MaxRequestCredit = MaxAttempts + 1;
    bool IsDue(std::uint32_t clock) const {
        return clock - LastSent > RepeatAfter && RequestCredit > 0;
    }
    bool IsExpired(std::uint32_t clock) const {
        return Attempts > MaxAttempts || clock - Created > MaxAge ||
               (RequestCredit <= 0 && clock - LastSent > RepeatAfter);
    }
    // An announcement arrived: the windows start again, one request due at once.
    void Announced() {
        WindowStart = 0;
        BlockSize = DatagramFormat::WindowBlockSize;
        BlockCount = DatagramFormat::WindowBlockCount;
        LastSent = 0;
        RequestCredit = std::max(RequestCredit, 1);
    }
    void EarnRequest() { RequestCredit = std::min(RequestCredit + 1, MaxRequestCredit); }

    TVantorCRC Crc;
    bool Complete = false;
    std::int32_t Id = 0;
    std::uint32_t ContentCrc = 0;
    std::int32_t WindowStart = 0;
    std::uint16_t BlockSize = DatagramFormat::WindowBlockSize;
    std::uint16_t BlockCount = DatagramFormat::WindowBlockCount;
    std::int32_t Attempts = 0;  // datagrams sent for it since the last progress
    std::int32_t Received = 0;  // content bytes received in order from offset 0
    std::uint32_t LastSent = 0; // 0: the next transmission is due at once
    std::uint32_t Created = 0;
    std::int32_t RequestCredit = 0; // window requests its sender has earned
    bool ContentChecked = false;    // the whole content's CRC-32 was computed once
};

// The datagram endpoint: a worker thread with one UDP socket. It sends each text of 1
// to 512 bytes as one Single datagram, one per pass and in the order queued; it takes
// Single messages and reassembles bulk messages from peers, answers each complete one
// with a Done and hands it to the main thread (OnReceiveText / OnReceivePackage), one
// per pass, waiting until the handler has returned.
//
// Timing runs on an endpoint clock of milliseconds that is not wall time: it starts at
// 3000 and grows by 10 for every 10 ms the thread spends waiting with nothing to do.
// A pass that delivers nothing waits 10 ms on the socket and its wake descriptor
// before the next; a datagram that brings work and the first text queued into an
// empty queue end the wait at once, so nothing waits out a time-out, while queued
// texts still leave at most one per pass. With nothing held or queued the thread
// waits until something comes and then counts the time it waited, so an idle
// endpoint does not wake at all. HandleDatagram from another thread is for an endpoint
// driven by its caller: it does not wake the thread.
//
// Contract: the owner sets the events, then SetPort and SetActive. A handler may call
// Send, but must not destroy the endpoint (the thread waits for the handler).
// With TDriving::ByCaller no thread runs: the caller reads the socket (ReadPending),
// runs the passes and moves the clock, so that checks of timing need no waiting.
class TSmartUDP : public Platform::TWorkerThread {
public:
    enum class TDriving { OwnThread, ByCaller };

    static constexpr std::uint32_t StartClock = 3000;
    static constexpr std::uint32_t IdleStep = 10;
    // An announcement sizes the content buffer at once, so its size is bounded.
    static constexpr std::int32_t MaxAnnouncedSize = 1 << 20;
    // Bounds on what peers can make us hold. Overall: messages and bytes. Bulk messages,
    // which may be held for minutes, get only part of both, so that Single texts always
    // find room. Per peer address (any port): bulk messages, Single texts and the bytes
    // of both, so that one address cannot take the budget from everyone else. A Single
    // is held only until the next passes deliver it, so these bound a burst, not a
    // lifetime.
    static constexpr std::size_t MaxIncoming = 512;
    static constexpr std::size_t MaxIncomingBulk = 192;
    static constexpr std::size_t MaxBulkPerAddress = 16;
    static constexpr std::size_t MaxSinglesPerAddress = 64;
    static constexpr std::int64_t MaxIncomingBytes = 16 << 20;
    static constexpr std::int64_t MaxBulkBytes = 12 << 20;
    static constexpr std::int64_t MaxBytesPerAddress = 2 << 20;
    // Window requests sent in one pass; the rest wait for the next passes.
    static constexpr int MaxRequestsPerPass = 16;
    // Bounds on what waits to be sent: messages and content bytes overall, messages per
    // destination address, and low-priority messages (replies to strangers), which are
    // the first to go when an ordinary message needs room and leave only after every
    // ordinary one.
    static constexpr std::size_t MaxOutgoing = 1024;
    static constexpr std::int64_t MaxOutgoingBytes = 256 << 10;
    static constexpr std::size_t MaxOutgoingPerAddress = 64;
    static constexpr std::size_t MaxOutgoingLow = 128;

    enum class TPriority { Normal, Low };

    explicit TSmartUDP(TDriving driving = TDriving::OwnThread);
    // Ends the thread; queued and half-received messages are freed unsent and
    // undelivered. Serves pending hand-overs meanwhile when called on the main thread.
    ~TSmartUDP() override;

    // A complete bulk message; the package is freed when the handler returns.
    Platform::TEvent<TSmartUDP*, const TActiveDataPackage&> OnReceivePackage;
    // A complete Single message: its exact bytes and its sender.
    Platform::TEvent<TSmartUDP*, const std::string& /*Text*/, const std::string& /*PeerAddress*/,
                     int /*PeerPort*/>
        OnReceiveText;

    // A new port closes the socket; SetActive(true) opens it again.
    void SetPort(int port);
    // True (re)binds the port on all local addresses (0: a free port) and throws
    // std::runtime_error when it cannot be bound; false closes the socket. Either way
    // the old socket is closed when this returns.
    void SetActive(bool active);
    // The bound port, 0 while inactive.
    int BoundPort() const;

    // Queues text for one Single datagram to host (dotted IPv4) and port. Returns the
    // message identifier (1, 2, 3, ... for the endpoint's life), or -1 when text is
    // empty or longer than 512 bytes, or when the queue has no room for it (see the
    // bounds above). A message is sent once and not repeated; one that cannot be sent
    // is lost. Low-priority messages leave after all ordinary ones.
    std::int32_t Send(const std::string& text, const std::string& host, int port,
                      TPriority priority = TPriority::Normal);

    // Takes one datagram as if it had arrived on the socket from fromAddress:fromPort
    // (sent to localAddress). The socket reader's entry; any thread. True when the next
    // pass has something to do because of it (deliver, or ask for a window at once).
    bool HandleDatagram(const std::uint8_t* data, std::size_t length,
                        const std::string& fromAddress, int fromPort,
                        const std::string& localAddress = std::string());

    // The two halves of a pass. ProcessIncoming delivers or drops at most one message
    // (1) or only sends due window requests (0); ProcessOutgoing sends at most one
    // queued message and returns 0.
    int ProcessIncoming();
    int ProcessOutgoing();

    // ByCaller: reads what is waiting on the socket, waiting up to timeoutMs for the
    // first datagram; returns how many datagrams were read.
    int ReadPending(int timeoutMs);

    std::uint32_t Clock() const { return FClock.load(std::memory_order_relaxed); }
    void SetClock(std::uint32_t clock) { FClock.store(clock, std::memory_order_relaxed); }
    void AdvanceClock(std::uint32_t step) { SetClock(Clock() + step); }

    std::size_t IncomingCount() const;
    std::size_t OutgoingCount() const;

protected:
    void Execute() override;

private:
    // A bulk message is filed under its sender and its identifier.
    struct TPackageKey {
        Platform::TNetAddress Address;
        int Port = 0;
        std::int32_t Id = 0;
        auto operator<=>(const TPackageKey&) const = default;
    };
    struct TIncoming {
        std::optional<TPackageKey> Key; // none for Single messages
        std::unique_ptr<TActiveDataPackage> Package;
    };
    using TIncomingList = std::list<TIncoming>;

    std::shared_ptr<Platform::TUdpSocket> CurrentSocket() const;
    int CurrentPort() const;
    void CloseSocket();
    void WaitForWork();
    // The endpoint thread's: adds the whole 10 ms steps of the time waited to the clock
    // and keeps the rest for the next wait.
    void CountIdleTime(std::chrono::steady_clock::duration waited);
    // Reads up to limit waiting datagrams; true when one of them made work for a pass.
    bool ReadFrom(Platform::TUdpSocket& socket, int limit, int& count);
    void Transmit(TActiveDataPackage& package, const std::uint8_t* datagram, std::size_t length);
    void Deliver(const TActiveDataPackage& package);

    // What one peer address holds.
    struct TAddressShare {
        std::size_t Bulk = 0;
        std::size_t Singles = 0;
        std::int64_t Bytes = 0;
    };
    using TOutgoingQueue = std::deque<std::unique_ptr<TActiveDataPackage>>;

    // Under FIncomingLock.
    bool RoomFor(const std::string& address, bool bulk, std::int64_t size) const;
    void AddIncoming(std::optional<TPackageKey> key, std::unique_ptr<TActiveDataPackage> package);
    std::unique_ptr<TActiveDataPackage> TakeIncoming(TIncomingList::iterator entry);
    // Under FOutgoingLock.
    bool MakeRoomToSend(const std::string& host, std::size_t size, TPriority priority);
    void CountOutgoing(const TActiveDataPackage& package, int sign);

    const TDriving FDriving;
    std::atomic<std::uint32_t> FClock{StartClock};
    std::int32_t FLastId = 0; // under FOutgoingLock

    mutable std::mutex FSocketLock; // guards the two below; never held while waiting
    std::shared_ptr<Platform::TUdpSocket> FSocket;
    int FPort = 0;

    // Never held together.
    mutable std::mutex FIncomingLock;
    mutable std::mutex FOutgoingLock;

    TIncomingList FIncoming;                                       // oldest first
    std::map<TPackageKey, TIncomingList::iterator> FIncomingByKey; // bulk only
    std::unordered_map<std::string, TAddressShare> FShares;
    std::size_t FIncomingBulk = 0;
    std::int64_t FIncomingBytes = 0;
    std::int64_t FBulkBytes = 0;
    TOutgoingQueue FOutgoing;    // in submission order
    TOutgoingQueue FOutgoingLow; // in submission order, after FOutgoing
    std::unordered_map<std::string, std::size_t> FOutgoingPerAddress;
    std::int64_t FOutgoingBytes = 0;

    std::vector<std::uint8_t> FReceiveBuffer;         // the reading thread's
    std::chrono::steady_clock::duration FIdleCarry{}; // waited, not yet on the clock
};
