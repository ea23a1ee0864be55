/*
 * Drives the connection service through real loopback sockets: choosing the port, receiving,
 * sending, connecting, closing and shutting down. A raw peer or a second service plays the far
 * side, while TServiceEvents records what the service reports. Delivery happens on the main
 * thread, so the tests wait through WaitUntil, which lets the service work until a condition
 * holds. Connections are told apart by the ID in their TConnectionInfo, and a test first waits for
 * the opened event to learn it. Closing is checked from both sides, by the peer's socket and by
 * the reported event.
 */
#include "ServiceTestSupport.h"

#include "net/service/MessageFrame.h"
#include "net/service/SimpleBrisvaneManager.h"

#include <gtest/gtest.h>

#include <sys/ioctl.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using TClock = std::chrono::steady_clock;

const std::string M(FrameMarker);

// A pace of zero delivers messages without a pause between them. Tests about pace or timeouts
// start from these options and change the one they need.
TServiceOptions FastOptions() {
    TServiceOptions options;
    options.DeliveryPace = 0ms;
    options.ConnectTimeout = 2000ms;
    return options;
}

// A service with its server open on a free port, its events recorded.
struct TOpenService {
    // The recorder is attached before the port opens; the other way round, an early connection
    // could go unrecorded.
    explicit TOpenService(TServiceOptions options = FastOptions()) : Service(options) {
        Events.Attach(Service);
        Service.OpenServer(FreePortRange(), 10);
    }
    int Port() const { return Service.ServerPort(); }
    // Waits until a connection has been accepted from peer, and answers its info.
    TConnectionInfo AcceptedFrom(const TRawPeer& peer) {
        // The peer's local port is what the service sees as the peer port, which is how an event
        // is matched to this socket.
        const int port = peer.LocalPort();
        TConnectionInfo found;
        WaitUntil([&] {
            for (const auto& c : Events.Connections)
                if (c.State == TSimpleBrisvaneManager::StateOpened && c.Info.PeerPort == port)
                    found = c.Info;
            // ID 0 means not found. It is also what the caller gets when the wait runs out, so
            // callers that depend on the connection check for it.
            return found.ID != 0;
        });
        return found;
    }
    // Waits for the first close event and then counts. A second report that comes later would
    // escape this check, which is why several tests count again after further waiting.
    bool ClosedOnce(int id) {
        return WaitUntil(
                   [&] { return Events.Count(TSimpleBrisvaneManager::StateClosed, id) > 0; }) &&
               Events.Count(TSimpleBrisvaneManager::StateClosed, id) == 1;
    }

    // Must stay declared before Service: members are destroyed in reverse order, so the recorder
    // outlives the service that reports to it.
    TServiceEvents Events;
    TSimpleBrisvaneManager Service;
};

TMemoryStream StreamOf(const std::string& bytes) {
    TMemoryStream stream;
    stream.Write(bytes.data(), bytes.size());
    return stream;
}

std::string Hex(const std::string& bytes) {
    return THexEncoder().Encode(bytes);
}

// ---------------------------------------------------------------------------------------
// The server's port

TEST(ServiceServer, TakenPortIsSkippedAndServerPortAnswersTheOneThatOpened) {
    // The program's own first port when it is free here, and a free range in any case.
    std::vector<int> bases{FreePortRange()};
    // A trial listen shows whether the port is free. It is closed again at once because the loop
    // below takes the port itself.
    if (const int probe = ListenOn(1976); probe >= 0) {
        close(probe);
        bases.insert(bases.begin(), 1976);
    }
    for (const int base : bases) {
        // Occupying the first port forces the service on to the next one, so base + 1 is the only
        // right answer.
        const int holder = ListenOn(base);
        ASSERT_GE(holder, 0) << base;
        TSimpleBrisvaneManager service(FastOptions());
        TServiceEvents events;
        events.Attach(service);
        service.OpenServer(base, 10);
        EXPECT_EQ(service.ServerPort(), base + 1);
        EXPECT_TRUE(service.ServerActive());
        // Connecting proves that the reported port is the one being listened on, beyond the number
        // being right.
        TRawPeer peer(base + 1);
        EXPECT_TRUE(peer.Connected());
        EXPECT_TRUE(
            WaitUntil([&] { return events.Count(TSimpleBrisvaneManager::StateOpened) == 1; }));
        close(holder);
    }
}

TEST(ServiceServer, WithNoFreePortTheServerStaysClosedAtTheLastPortTried) {
    const int base = FreePortRange();
    std::vector<int> holders;
    // The second argument of OpenServer counts the further ports after the first. With 2 it tries
    // base, base + 1 and base + 2, so three holders are needed to leave none free.
    for (int p = base; p <= base + 2; ++p) {
        holders.push_back(ListenOn(p));
        ASSERT_GE(holders.back(), 0) << p;
    }
    TSimpleBrisvaneManager service(FastOptions());
    service.OpenServer(base, 2);
    EXPECT_EQ(service.ServerPort(), base + 2);
    EXPECT_FALSE(service.ServerActive());

    TSimpleBrisvaneManager unopened(FastOptions());
    // Port 0 must leave the server closed; it is not taken as a request for a port picked by the
    // system.
    unopened.OpenServer(0, 10);
    EXPECT_FALSE(unopened.ServerActive());
    for (int fd : holders)
        close(fd);
}

// ---------------------------------------------------------------------------------------
// What an accepted connection receives

struct TChunk {
    std::string Text;
    // The count is a running total for the connection, not per chunk: three chunks with one frame
    // each have 1, 2 and 3. A 0 holds from the start and so adds no wait before the next chunk.
    int DeliveredAfter; // messages delivered once this chunk has been taken in
};

struct TInputCase {
    const char* Name;
    std::vector<TChunk> Chunks;
    std::vector<std::string> Delivered;
    // True when the input must end the connection. False also covers bodies that are dropped
    // without a message, after which the connection goes on.
    bool Closes;
};

std::vector<TInputCase> InputCases() {
    const std::string hello = FrameOf("hello");
    const std::string big(5102, 'x'); // its frame passes the text bound only with its end
    // 5102 bytes give 10204 hex digits, and the marker, the brace and the leading x fill up the
    // rest to exactly the bound. The closing brace in the next chunk goes past it but also
    // completes the frame, so the message must be delivered and the connection kept.
    const std::string nearBound = "x" + M + "{" + Hex(big); // 10240 characters
    // Some numbers in the table: {414} has three digits and cannot be split into bytes, so it is
    // dropped. In {4G} the G counts as 0, which gives 4 * 16 + 0 = 0x40. The text without a frame
    // is 10241 characters long, marker and brace included, one past the bound. 2 * 1048577 digits
    // stand for 1048577 bytes, one more than a mebibyte.
    return {
        // A chunk must hold the whole marker (see FirstHalfOfTheMarkerCloses).
        {"FrameSplitRightAfterItsMarker",
         {{hello.substr(0, M.size()), 0}, {hello.substr(M.size()), 1}},
         {"hello"},
         false},
        {"FrameSplitInItsBody",
         {{hello.substr(0, 40), 0}, {hello.substr(40), 1}},
         {"hello"},
         false},
        {"TwoFramesInOneChunk", {{FrameOf("one") + FrameOf("two"), 2}}, {"one", "two"}, false},
        {"BothLineEndForms",
         {{FrameOf("line", true), 1},
          {FrameOf("plain", false), 2},
          {FrameOf("line again", true), 3}},
         {"line", "plain", "line again"},
         false},
        {"FrameCompletedPastTheTextBound", {{nearBound, 0}, {"}\r\n", 1}}, {big}, false},
        {"OddLengthBodyIsDropped", {{M + "{414}\r\n", 0}}, {}, false},
        {"EmptyBodyIsDropped", {{M + "{}\r\n", 0}}, {}, false},
        {"NonHexDigitsCountAsZero", {{M + "{4G}\r\n", 1}}, {std::string(1, '\x40')}, false},
        {"ChunkWithoutMarkerCloses", {{"hello there\r\n", 0}}, {}, true},
        {"FirstHalfOfTheMarkerCloses", {{M.substr(0, 13), 0}}, {}, true},
        {"BinaryGarbageCloses", {{std::string("\x00\xff\x13{}\x7f", 6), 0}}, {}, true},
        {"TextAfterAFrameWithoutMarkerCloses",
         {{FrameOf("first"), 1}, {"garbage", 1}},
         {"first"},
         true},
        {"MoreThan10240CharactersWithoutAFrameClose",
         {{M + "{" + std::string(10241 - M.size() - 1, 'A'), 0}},
         {},
         true},
        {"BodyOverOneMebibyteCloses",
         {{M + "{" + std::string(2 * 1048577, 'A') + "}\r\n", 0}},
         {},
         true},
        {"HttpRequestWithoutVersionCloses", {{"GET /\r\n\r\n", 0}}, {}, true},
    };
}

class AcceptedInput : public ::testing::TestWithParam<TInputCase> {};

TEST_P(AcceptedInput, IsDeliveredOrClosesAndTheServiceServesOn) {
    const TInputCase& c = GetParam();
    TOpenService open;
    TRawPeer peer(open.Port());
    // The ID is fetched before anything is sent, because some inputs close the connection right
    // away and its messages and close are looked up by that ID.
    const TConnectionInfo info = open.AcceptedFrom(peer);
    ASSERT_NE(info.ID, 0);
    for (const TChunk& chunk : c.Chunks) {
        peer.Send(chunk.Text); // may fail once the service has closed: that is the point
        ASSERT_TRUE(WaitUntil([&] {
            return static_cast<int>(open.Events.MessagesOf(info.ID).size()) >= chunk.DeliveredAfter;
        }));
    }
    if (c.Closes) {
        EXPECT_TRUE(open.ClosedOnce(info.ID));
        EXPECT_TRUE(WaitUntil([&] { return peer.Closed(); }));
        EXPECT_EQ(peer.Received(), ""); // closed without a word
    } else {
        // This frame follows the tested input on the same connection. Once it has arrived as the
        // last message, all text before it has been handled, so a dropped body is known to be
        // missing and not just late.
        peer.Send(FrameOf("still open"));
        ASSERT_TRUE(WaitUntil([&] {
            return !open.Events.MessagesOf(info.ID).empty() &&
                   open.Events.MessagesOf(info.ID).back() == "still open";
        }));
        std::vector<std::string> expected = c.Delivered;
        expected.push_back("still open");
        EXPECT_EQ(open.Events.MessagesOf(info.ID), expected);
        EXPECT_EQ(open.Events.Count(TSimpleBrisvaneManager::StateClosed), 0);
    }
    if (c.Closes) {
        EXPECT_EQ(open.Events.MessagesOf(info.ID), c.Delivered);
    }

    TRawPeer other(open.Port());
    const TConnectionInfo otherInfo = open.AcceptedFrom(other);
    other.Send(FrameOf("next"));
    EXPECT_TRUE(WaitUntil([&] { return open.Events.MessagesOf(otherInfo.ID).size() == 1; }));
    EXPECT_TRUE(open.Events.AllOnMainThread);
}

// The case names become part of the test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, AcceptedInput, ::testing::ValuesIn(InputCases()),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(ServiceMessages, EachConnectionsMessagesArriveInOrderNoneLost) {
    TOpenService open;
    constexpr int Peers = 4, Messages = 40;
    std::vector<std::unique_ptr<TRawPeer>> peers;
    std::vector<TConnectionInfo> infos;
    for (int p = 0; p < Peers; ++p) {
        peers.push_back(std::make_unique<TRawPeer>(open.Port()));
        infos.push_back(open.AcceptedFrom(*peers.back()));
    }
    // Interleaved, in chunks that group and split frames in every way.
    std::vector<std::string> streams(Peers);
    for (int i = 0; i < Messages; ++i)
        for (int p = 0; p < Peers; ++p)
            streams[p] +=
                FrameOf("peer " + std::to_string(p) + " message " + std::to_string(i), i % 2 == 0);
    // Each round sends the next 97 characters of each stream. The loop runs to the length of the
    // first stream, which is enough because all are equally long: the peer number has one digit
    // throughout. With more than ten peers the ends of the longer streams would not be sent.
    for (std::size_t at = 0; at < streams[0].size(); at += 97)
        for (int p = 0; p < Peers; ++p)
            if (at < streams[p].size())
                peers[p]->Send(streams[p].substr(at, 97));
    ASSERT_TRUE(
        WaitUntil([&] { return open.Events.Messages.size() >= std::size_t{Peers * Messages}; }));
    for (int p = 0; p < Peers; ++p) {
        std::vector<std::string> expected;
        for (int i = 0; i < Messages; ++i)
            expected.push_back("peer " + std::to_string(p) + " message " + std::to_string(i));
        // Compared connection by connection, since nothing fixes the order of messages between
        // different peers.
        EXPECT_EQ(open.Events.MessagesOf(infos[p].ID), expected);
    }
    // The wait above ends at 160 or more; this check rules out a message delivered twice.
    EXPECT_EQ(open.Events.Messages.size(), std::size_t{Peers * Messages});
}

TEST(ServiceMessages, DeliveryKeepsThePace) {
    TServiceOptions options = FastOptions();
    options.DeliveryPace = 50ms;
    TOpenService open(options);
    TRawPeer peer(open.Port());
    const TConnectionInfo info = open.AcceptedFrom(peer);
    std::vector<TClock::time_point> times;
    // Set before the frames are sent, so that the first delivery is timed too.
    open.Service.OnPackage = [&](TSimpleBrisvaneManager*, const TConnectionInfo&, TMemoryStream&) {
        times.push_back(TClock::now());
    };
    peer.Send(FrameOf("1") + FrameOf("2") + FrameOf("3") + FrameOf("4"));
    ASSERT_TRUE(WaitUntil([&] { return times.size() == 4; }));
    // Four frames that arrive together give three gaps. 45 ms against a pace of 50 leaves a little
    // room for the precision of timers.
    for (std::size_t i = 1; i < times.size(); ++i)
        EXPECT_GE(times[i] - times[i - 1], 45ms) << i;
    // After the handler has returned, CurrentInfo still names the connection whose message was
    // delivered last.
    EXPECT_EQ(open.Service.CurrentInfo().ID, info.ID);
}

// A peer that sends far faster than messages are delivered is held back by the bound on
// undelivered messages, and nothing is lost.
TEST(ServiceMessages, FastPeerIsHeldBackByTheQueueBoundAndLosesNothing) {
    TServiceOptions options = FastOptions();
    options.DeliveryPace = 1ms;
    TOpenService open(options);
    TRawPeer peer(open.Port());
    const TConnectionInfo info = open.AcceptedFrom(peer);
    constexpr int Count = 400;
    // With its number in front each message is 2501 to 2503 bytes, which makes 5002 to 5006 hex
    // digits in its frame.
    const std::string filler(2500, 'f');
    std::size_t mostQueued = 0;
    std::vector<std::string> received;
    open.Service.OnPackage = [&](TSimpleBrisvaneManager* s, const TConnectionInfo&,
                                 TMemoryStream& stream) {
        // The queue is sampled at each delivery, when the handler runs, and the highest value is
        // kept for the bounds below.
        mostQueued = std::max(mostQueued, s->QueuedCount());
        received.push_back(stream.Data());
    };
    // Sending needs its own thread. Once the service stops reading, Send can block, and the main
    // thread must go on delivering for reading to start again.
    std::thread sender([&] {
        for (int i = 0; i < Count; ++i)
            peer.Send(FrameOf(std::to_string(i) + filler));
    });
    const bool all = WaitUntil([&] { return received.size() == Count; }, 20000);
    // Joined before the assertion: a failing ASSERT_TRUE returns from the test, and destroying a
    // thread that is still joinable ends the whole process.
    sender.join();
    ASSERT_TRUE(all) << received.size();
    for (int i = 0; i < Count; ++i)
        ASSERT_EQ(received[i], std::to_string(i) + filler);
    // The bound plus what one read may bring in (16 KiB holds three of these frames).
    EXPECT_LE(mostQueued, std::size_t{TReceiveGate::MaxUndelivered + 4});
    // Without a lower limit the test would also pass if the sender were slow and the queue never
    // came near its bound.
    EXPECT_GE(mostQueued, std::size_t{TReceiveGate::MaxUndelivered / 2}); // reading was ahead
    EXPECT_EQ(open.Events.Count(TSimpleBrisvaneManager::StateClosed, info.ID), 0);
}

// ---------------------------------------------------------------------------------------
// Sending, both origins

TEST(ServiceSend, AcceptedConnectionsGetLineWrittenFramesOutgoingOnesPlainFrames) {
    TOpenService open;
    TRawPeer accepted(open.Port());
    const TConnectionInfo acceptedInfo = open.AcceptedFrom(accepted);
    EXPECT_EQ(acceptedInfo.Origin, TConnectionInfo::OriginAccepted);
    EXPECT_EQ(acceptedInfo.PeerIP, "127.0.0.1");
    EXPECT_EQ(acceptedInfo.LocalIP, "127.0.0.1");
    EXPECT_EQ(acceptedInfo.LocalPort, open.Port());

    // Port 0 lets the system choose a free one, and PortOf then reads which it was.
    const int listener = ListenOn(0);
    open.Service.Connect("127.0.0.1", PortOf(listener));
    TRawPeer outgoing = AcceptOn(listener);
    ASSERT_TRUE(outgoing.Connected());
    ASSERT_TRUE(
        WaitUntil([&] { return open.Events.Count(TSimpleBrisvaneManager::StateOpened) == 2; }));
    // The accepted connection was opened first, so with two opened events the latest belongs to
    // the outgoing one.
    const TConnectionInfo outgoingInfo = open.Events.LastOpened();
    EXPECT_EQ(outgoingInfo.Origin, TConnectionInfo::OriginConnected);
    EXPECT_EQ(outgoingInfo.PeerIP, "127.0.0.1");
    EXPECT_EQ(outgoingInfo.PeerPort, PortOf(listener));
    EXPECT_EQ(outgoingInfo.LocalIP, "127.0.0.1");
    // Both origins draw on the same set of IDs, as Send and Disconnect are given no other choice
    // of list.
    EXPECT_NE(outgoingInfo.ID, acceptedInfo.ID);

    // The length is given because the text starts with a zero byte: 2 bytes, 11 characters and a
    // final byte make 14.
    const std::string message("\x00\x01game record\xff", 14);
    TMemoryStream stream = StreamOf(message);
    open.Service.Send(acceptedInfo, stream);
    // The stream is passed on as the first Send left it, without being rewound, and must still go
    // out whole.
    open.Service.Send(outgoingInfo, stream);
    TConnectionInfo unknown = acceptedInfo;
    // Addresses and ports still belong to a live connection, but the ID does not. If Send went by
    // anything other than the ID, the exact comparisons below would find an extra frame.
    unknown.ID = 999;
    open.Service.Send(unknown, stream); // nothing, nowhere
    EXPECT_TRUE(WaitUntil([&] { return accepted.Poll() == FrameOf(message, true); }));
    EXPECT_TRUE(WaitUntil([&] { return outgoing.Poll() == FrameOf(message, false); }));

    // The outgoing side receives both forms alike, split anywhere.
    const std::string both = FrameOf("a", true) + FrameOf("b", false);
    outgoing.Send(both.substr(0, 30));
    outgoing.Send(both.substr(30));
    EXPECT_TRUE(WaitUntil([&] { return open.Events.MessagesOf(outgoingInfo.ID).size() == 2; }));
    EXPECT_EQ(open.Events.MessagesOf(outgoingInfo.ID), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(open.Events.Messages.back().Info, outgoingInfo);
    close(listener);
}

TEST(ServiceSend, TwoServicesTalkBothWays) {
    TOpenService a, b;
    a.Service.Connect("127.0.0.1", b.Port());
    ASSERT_TRUE(WaitUntil([&] {
        return a.Events.Count(TSimpleBrisvaneManager::StateOpened) == 1 &&
               b.Events.Count(TSimpleBrisvaneManager::StateOpened) == 1;
    }));
    // Each service has its own description of the one connection, with the ports mirrored: the
    // local port at one end is the peer port at the other.
    const TConnectionInfo atA = a.Events.LastOpened();
    const TConnectionInfo atB = b.Events.LastOpened();
    EXPECT_EQ(atA.Origin, 1);
    EXPECT_EQ(atB.Origin, 0);
    EXPECT_EQ(atA.PeerPort, b.Port());
    EXPECT_EQ(atA.LocalPort, atB.PeerPort);
    EXPECT_EQ(atB.LocalPort, b.Port());
    EXPECT_EQ(a.Service.ConnectionCount(), 1);

    TMemoryStream question = StreamOf(std::string(2576, 'q'));
    a.Service.Send(atA, question);
    ASSERT_TRUE(WaitUntil([&] { return b.Events.Messages.size() == 1; }));
    EXPECT_EQ(b.Events.Messages[0].Bytes, std::string(2576, 'q'));
    EXPECT_EQ(b.Events.Messages[0].Info, atB);
    TMemoryStream answer = StreamOf(std::string(2576, 'a'));
    // The answer goes to the info that came with the message, which must be enough to reach the
    // sender.
    b.Service.Send(b.Events.Messages[0].Info, answer);
    ASSERT_TRUE(WaitUntil([&] { return a.Events.Messages.size() == 1; }));
    EXPECT_EQ(a.Events.Messages[0].Bytes, std::string(2576, 'a'));
    EXPECT_EQ(a.Events.Messages[0].Info, atA);
    EXPECT_TRUE(a.Events.AllOnMainThread && b.Events.AllOnMainThread);
    EXPECT_TRUE(a.Events.StreamsAtTheirEnd && b.Events.StreamsAtTheirEnd);
}

// ---------------------------------------------------------------------------------------
// Connecting

TEST(ServiceConnect, ReturnsAtOnceAndAFailedAttemptRaisesNothing) {
    // A listener whose queue is full drops further connection requests unanswered, as an
    // address that does not answer would.
    const int full = ListenOn(0, 0);
    std::vector<int> fillers;
    // Three attempts are more than a listener with a backlog of 0 can hold. They do not block, so
    // the ones left unanswered cost no time, and they stay open to keep the queue full until the
    // end.
    for (int i = 0; i < 3; ++i) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(PortOf(full)));
        connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        fillers.push_back(fd);
    }
    // Listening and closing again yields a port number where nobody listens, so a connection to it
    // is refused.
    const int refusing = ListenOn(0);
    const int refusedPort = PortOf(refusing);
    close(refusing);

    TServiceOptions options = FastOptions();
    options.ConnectTimeout = 500ms;
    TOpenService open(options);
    // Counted with the service already running, so its own threads are part of the figure and an
    // extra one belongs to a connection attempt.
    const int threads = RunningThreads();
    struct TCase {
        const char* Name;
        std::string Host;
        int Port;
    } cases[] = {{"Unanswered", "127.0.0.1", PortOf(full)},
                 {"Refused", "127.0.0.1", refusedPort},
                 {"NoSuchPort", "127.0.0.1", 0},
                 {"NotAnAddress", "", 1}};
    for (const TCase& c : cases) {
        const auto start = TClock::now();
        open.Service.Connect(c.Host, c.Port);
        // 200 ms is well under the connect timeout of 500 ms, so a Connect that waited for the
        // unanswered address would fail here.
        EXPECT_LT(TClock::now() - start, 200ms) << c.Name;
        // The attempt is over when its thread has gone.
        EXPECT_TRUE(WaitUntil([&] { return RunningThreads() == threads; })) << c.Name;
        EXPECT_LT(TClock::now() - start, 3s) << c.Name;
    }
    // A failed attempt must report neither an opening nor a closing, since no connection ever
    // existed.
    EXPECT_TRUE(open.Events.Connections.empty());
    EXPECT_EQ(open.Service.ConnectionCount(), 0);
    for (int fd : fillers)
        close(fd);
    close(full);
}

// ---------------------------------------------------------------------------------------
// Closing

struct TEnds {
    TOpenService Open;
    // Opened for both origins, though used for the outgoing one alone; the destructor closes it in
    // either case.
    int Listener = ListenOn(0);
    std::unique_ptr<TRawPeer> Far; // the test's end of the connection
    TConnectionInfo Info;          // the service's name for it

    // For an accepted connection the test connects to the service, otherwise the service connects
    // to the test's listener. A constructor cannot use the ASSERT macros, so each test starts by
    // checking that Info has an ID.
    explicit TEnds(std::uint8_t origin) {
        if (origin == TConnectionInfo::OriginAccepted) {
            Far = std::make_unique<TRawPeer>(Open.Port());
            Info = Open.AcceptedFrom(*Far);
        } else {
            Open.Service.Connect("127.0.0.1", PortOf(Listener));
            Far = std::make_unique<TRawPeer>(AcceptOn(Listener));
            WaitUntil([&] { return Open.Events.Count(TSimpleBrisvaneManager::StateOpened) == 1; });
            Info = Open.Events.LastOpened();
        }
    }
    ~TEnds() { close(Listener); }
};

// The parameter is the origin. Each test runs for an accepted and for an outgoing connection, and
// the rules for closing must hold for both.
class ServiceClose : public ::testing::TestWithParam<std::uint8_t> {};

TEST_P(ServiceClose, DisconnectByIdClosesTheConnectionAndReportsItOnce) {
    TEnds ends(GetParam());
    ASSERT_NE(ends.Info.ID, 0);
    ASSERT_EQ(ends.Info.Origin, GetParam());
    ends.Open.Service.DisconnectById(ends.Info.ID + 100); // unknown: nothing
    ends.Open.Service.DisconnectById(ends.Info.ID);
    EXPECT_TRUE(WaitUntil([&] { return ends.Far->Closed(); }));
    EXPECT_TRUE(ends.Open.ClosedOnce(ends.Info.ID));
    EXPECT_TRUE(WaitUntil([&] { return ends.Open.Service.ConnectionCount() == 0; }));
    // Closed is closed: sending and closing again do nothing.
    TMemoryStream stream = StreamOf("late");
    // The connection count has already dropped to zero, so this info names a connection that the
    // service no longer holds.
    ends.Open.Service.Send(ends.Info, stream);
    ends.Open.Service.Disconnect(ends.Info);
    EXPECT_EQ(ends.Open.Events.Count(TSimpleBrisvaneManager::StateClosed, ends.Info.ID), 1);
    EXPECT_EQ(ends.Open.Events.Connections.back().Info, ends.Info);
}

TEST_P(ServiceClose, FarSideClosingIsReportedOnce) {
    TEnds ends(GetParam());
    ASSERT_NE(ends.Info.ID, 0);
    // The frame is followed directly by the close, so the service may meet both in quick
    // succession.
    ends.Far->Send(FrameOf("last words"));
    ends.Far->Close();
    EXPECT_TRUE(ends.Open.ClosedOnce(ends.Info.ID));
    // What arrived before the close is still delivered.
    EXPECT_TRUE(WaitUntil([&] { return ends.Open.Events.MessagesOf(ends.Info.ID).size() == 1; }));
    EXPECT_TRUE(WaitUntil([&] { return ends.Open.Service.ConnectionCount() == 0; }));
    EXPECT_EQ(ends.Open.Events.Count(TSimpleBrisvaneManager::StateClosed, ends.Info.ID), 1);
    EXPECT_TRUE(ends.Open.Events.AllOnMainThread);
}

// An outgoing connection has the same bound on text that is not cut into messages.
TEST_P(ServiceClose, MoreThan10240CharactersWithoutAFrameClose) {
    TEnds ends(GetParam());
    ASSERT_NE(ends.Info.ID, 0);
    // With the brace this makes 10241 characters, one more than the bound.
    ends.Far->Send(M + "{" + std::string(10240 - M.size(), 'A'));
    EXPECT_TRUE(ends.Open.ClosedOnce(ends.Info.ID));
    EXPECT_TRUE(WaitUntil([&] { return ends.Far->Closed(); }));
    EXPECT_TRUE(ends.Open.Events.Messages.empty());
}

// The far side goes away in the middle of a frame, with an orderly close or a reset: what
// came whole is delivered, the half frame is not, the close is reported once, and the
// service takes the next connection.
TEST_P(ServiceClose, APeerThatVanishesMidFrameLeavesOnlyItsWholeMessages) {
    for (const bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset" : "closed");
        TEnds ends(GetParam());
        ASSERT_NE(ends.Info.ID, 0);
        const std::string half = FrameOf("never whole");
        ASSERT_TRUE(ends.Far->Send(FrameOf("whole") + half.substr(0, half.size() / 2)));
        // The whole message has to arrive before the far side goes. A reset may throw away data
        // that the receiver has not read yet, and the message could then be lost through no doing
        // of the service.
        ASSERT_TRUE(
            WaitUntil([&] { return ends.Open.Events.MessagesOf(ends.Info.ID).size() == 1; }));
        if (reset) {
            // Lingering switched on with a time of zero makes close drop the connection at once.
            const linger abort{1, 0}; // closing now sends a reset, not an orderly end
            ASSERT_EQ(setsockopt(ends.Far->Fd(), SOL_SOCKET, SO_LINGER, &abort, sizeof abort), 0);
        }
        ends.Far->Close();
        EXPECT_TRUE(ends.Open.ClosedOnce(ends.Info.ID));
        EXPECT_TRUE(WaitUntil([&] { return ends.Open.Service.ConnectionCount() == 0; }));
        EXPECT_EQ(ends.Open.Events.MessagesOf(ends.Info.ID), std::vector<std::string>{"whole"});

        // This one is an accepted connection in both runs, as the service keeps its server open
        // beside its outgoing connections.
        TRawPeer next(ends.Open.Port());
        const TConnectionInfo nextInfo = ends.Open.AcceptedFrom(next);
        ASSERT_NE(nextInfo.ID, 0);
        ASSERT_TRUE(next.Send(FrameOf("next")));
        EXPECT_TRUE(
            WaitUntil([&] { return ends.Open.Events.MessagesOf(nextInfo.ID).size() == 1; }));
        // Counted once more after the later connection's traffic, which gives a second report time
        // to show up.
        EXPECT_EQ(ends.Open.Events.Count(TSimpleBrisvaneManager::StateClosed, ends.Info.ID), 1);
        EXPECT_TRUE(ends.Open.Events.AllOnMainThread);
    }
}

// Our side once sent more than the socket buffers hold to a peer that was not reading;
// the peer then reads it all and closes in good order. The close is reported once and
// the connection's thread ends.
TEST_P(ServiceClose, AnOrderlyCloseAfterAFullSendBufferIsReportedOnce) {
    TEnds ends(GetParam());
    ASSERT_NE(ends.Info.ID, 0);
    // Taken while the connection is open, so its thread is included. At the end the number must
    // fall below this, not merely return to it.
    const int threads = RunningThreads();
    const std::string chunk(60000, 'z');
    // 60000 bytes become 120000 hex digits, and 150 times that is 18000000.
    const int count = 150; // 18 MB of frames: more than both sides' buffers hold
    std::size_t expected = 0;
    for (int i = 0; i < count; ++i) {
        TMemoryStream stream = StreamOf(chunk);
        // Send must return without waiting for the peer. The far side is read further down on this
        // same thread, so a Send that blocked would never be released.
        ends.Open.Service.Send(ends.Info, stream);
        // The line ends differ by origin, so the frame is measured in the form this connection
        // sends.
        expected += FrameOf(chunk, GetParam() == TConnectionInfo::OriginAccepted).size();
    }
    // The far side's queue holds only part of it: our side kept the rest.
    int queued = 0;
    // FIONREAD tells how many bytes are waiting without taking them, so the far side still counts
    // as not reading.
    ASSERT_TRUE(
        WaitUntil([&] { return ioctl(ends.Far->Fd(), FIONREAD, &queued) == 0 && queued > 0; }));
    ASSERT_LT(static_cast<std::size_t>(queued), expected);
    // Each look drains what has arrived, which makes room for the service to send more of the
    // rest.
    ASSERT_TRUE(WaitUntil([&] { return ends.Far->Poll().size() >= expected; }, 20000));
    EXPECT_EQ(ends.Far->Received().size(), expected);
    ends.Far->Close();
    EXPECT_TRUE(ends.Open.ClosedOnce(ends.Info.ID));
    EXPECT_TRUE(WaitUntil([&] { return ends.Open.Service.ConnectionCount() == 0; }));
    EXPECT_TRUE(WaitUntil([&] { return RunningThreads() < threads; }));
    EXPECT_EQ(ends.Open.Events.Count(TSimpleBrisvaneManager::StateClosed, ends.Info.ID), 1);
}

INSTANTIATE_TEST_SUITE_P(Origins, ServiceClose,
                         ::testing::Values(TConnectionInfo::OriginAccepted,
                                           TConnectionInfo::OriginConnected),
                         [](const auto& info) {
                             return std::string(info.param == 0 ? "Accepted" : "Outgoing");
                         });

// ---------------------------------------------------------------------------------------
// Nothing outlives the service

void WorkOut(bool withHttp) {
    // Declared before the services and so destroyed after them; a request cannot lose its server
    // while a service is still there.
    TCannedHttpServer http(TCannedHttpServer::Response(200, "OK", "peers"));
    TOpenService a, b;
    a.Service.Connect("127.0.0.1", b.Port());
    TRawPeer raw(a.Port());
    TRawPeer probe(a.Port());
    probe.Send("GET / HTTP/1.1\r\n\r\n");
    if (withHttp)
        a.Service.HttpGet(http.Url());
    // Service a opens three connections: its own to b, the raw peer and the probe. The probe must
    // also have been answered and closed, so that what remains open is known.
    ASSERT_TRUE(WaitUntil([&] {
        return a.Events.Count(TSimpleBrisvaneManager::StateOpened) == 3 &&
               b.Events.Count(TSimpleBrisvaneManager::StateOpened) == 1 &&
               a.Events.HttpResults.size() == (withHttp ? 1u : 0u) && probe.Closed();
    }));
    raw.Send(FrameOf("x"));
    TMemoryStream stream = StreamOf("y");
    // The outgoing connection is found by its origin, as the order of the three opened events is
    // not fixed.
    for (const auto& c : a.Events.Connections)
        if (c.Info.Origin == TConnectionInfo::OriginConnected)
            a.Service.Send(c.Info, stream);
    ASSERT_TRUE(
        WaitUntil([&] { return a.Events.Messages.size() == 1 && b.Events.Messages.size() == 1; }));
    // Destroyed with open connections of both kinds, and one still connecting.
    const int unanswered = ListenOn(0, 0);
    // A backlog of 0 still holds one connection on Linux, so it takes a second attempt to have one
    // left unanswered when the services are destroyed.
    a.Service.Connect("127.0.0.1", PortOf(unanswered));
    a.Service.Connect("127.0.0.1", PortOf(unanswered));
    close(unanswered);
}

TEST(ServiceLifetime, NoThreadOrDescriptorOutlivesTheService) {
    WorkOut(true); // the first run sets up what lives for the whole process (libcurl, Qt)
    // Measured after the first run and compared after an identical second one, so anything a run
    // leaves behind shows as a difference.
    const int threads = RunningThreads();
    const int descriptors = OpenDescriptors();
    WorkOut(true);
    EXPECT_EQ(RunningThreads(), threads);
    EXPECT_EQ(OpenDescriptors(), descriptors);
    // Ended connections and requests are freed while the service lives, too.
    {
        TOpenService open;
        const int before = RunningThreads();
        for (int i = 0; i < 5; ++i) {
            // The peer lives for one turn of the loop and closes as it ends, which makes five
            // connections one after another.
            TRawPeer peer(open.Port());
            open.AcceptedFrom(peer);
        }
        EXPECT_TRUE(
            WaitUntil([&] { return open.Events.Count(TSimpleBrisvaneManager::StateClosed) == 5; }));
        // The server is still open here, so returning to the earlier count means that the threads
        // of ended connections go without waiting for the service to be destroyed.
        EXPECT_TRUE(WaitUntil([&] { return RunningThreads() == before; }));
    }
}

} // namespace
