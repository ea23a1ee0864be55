/*
 * Runs an endpoint against plain UDP sockets on loopback and checks what it sends, delivers, holds
 * and drops. In the DrivenEndpoint tests the test does the work of the endpoint's thread: Arrive
 * sends datagrams and has them read in, Pass runs the incoming and outgoing steps, and an idle
 * Pass moves the clock, so minutes of endpoint time cost no real waiting. Tests of the bounds call
 * HandleDatagram directly with invented source addresses. In the SmartUdp tests the endpoint runs
 * its own thread, and the test has to serve the main thread's queue, through ProcessUntil or
 * ServePending, for deliveries to happen.
 */
#include "net/datagram/SmartUdp.h"

#include "platform/MainThread.h"
#include "platform/UdpSocket.h"

#include "DatagramTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <stdexcept>
#include <thread>

using namespace DatagramFormat;

namespace {

// A plain UDP socket on a loopback address, acting as the endpoint's peer.
class TPeer {
public:
    explicit TPeer(const std::string& address = "127.0.0.1") : FSocket(0, address) {}

    int Port() const { return FSocket.LocalPort(); }
    const std::string& Address() const { return FSocket.BoundAddress(); }

    void SendTo(int port, const TBytes& datagram) {
        // A failed ASSERT leaves only this function, not the test that called it, and it needs the
        // void return type.
        ASSERT_TRUE(FSocket.SendTo(datagram.data(), datagram.size(), "127.0.0.1", port));
    }
    // The next datagram for the peer, if one comes within timeoutMs.
    std::optional<TBytes> Receive(int timeoutMs = 1000) {
        if (!FSocket.WaitReadable(timeoutMs))
            return std::nullopt;
        // Larger than any UDP payload, so a datagram is not cut and its size can be compared
        // exactly.
        TBytes buffer(65536);
        Platform::TUdpOrigin origin;
        const ssize_t n = FSocket.ReceiveFrom(buffer.data(), buffer.size(), origin);
        if (n < 0)
            return std::nullopt;
        buffer.resize(static_cast<std::size_t>(n));
        return buffer;
    }
    // Everything that has arrived; loopback delivers within the sending call.
    std::vector<TBytes> Arrived() {
        // The collection ends after 5 ms without a datagram, so an empty result costs that wait.
        // Calling it also empties the socket, which some tests use to discard what they do not
        // look at.
        std::vector<TBytes> all;
        while (auto d = Receive(5))
            all.push_back(*d);
        return all;
    }

private:
    Platform::TUdpSocket FSocket;
};

struct TReceivedText {
    std::string Text;
    std::string PeerAddress;
    int PeerPort;
};

// Holds copies of the package's fields, so that checks made after the callback do not depend on
// how long the package itself lives.
struct TReceivedPackage {
    std::int32_t Id;
    TBytes Content;
    std::string PeerAddress;
    int PeerPort;
    std::string LocalAddress;
    int LocalPort;
};

// What an endpoint delivered.
struct TDeliveries {
    std::vector<TReceivedText> Texts;
    std::vector<TReceivedPackage> Packages;
    bool AllOnMainThread = true;

    // The handlers capture this, so the object must stay where it is while they can still be
    // called. Assigning a handler afterwards replaces the one set here, and its records with it.
    void Attach(TSmartUDP& endpoint) {
        endpoint.OnReceiveText = [this](TSmartUDP*, const std::string& text,
                                        const std::string& address, int port) {
            // Once false, the flag stays false, so one delivery on another thread is still visible
            // when the test ends.
            AllOnMainThread = AllOnMainThread && Platform::TMainThread::IsMainThread();
            Texts.push_back({text, address, port});
        };
        endpoint.OnReceivePackage = [this](TSmartUDP*, const TActiveDataPackage& package) {
            AllOnMainThread = AllOnMainThread && Platform::TMainThread::IsMainThread();
            Packages.push_back({package.Id, package.Content, package.PeerAddress, package.PeerPort,
                                package.LocalAddress, package.LocalPort});
        };
    }
    std::size_t Count() const { return Texts.size() + Packages.size(); }
};

// Gives nothing both when no datagram came and when the one that came does not decode, so a test
// that asserts the result checks both at once.
std::optional<TDatagram> Decoded(const std::optional<TBytes>& datagram) {
    if (!datagram)
        return std::nullopt;
    // Decode points into the bytes, which must outlive the result: keep a copy.
    static thread_local TBytes kept;
    // The next call on the same thread overwrites these bytes, so Content of an earlier result
    // must be read before it. One buffer per thread lets a test decode on the main thread and on a
    // sender thread without sharing.
    kept = *datagram;
    return Decode(kept.data(), kept.size());
}

// An endpoint driven by the test: it reads the socket, runs the passes and moves the
// clock only when told to.
class DrivenEndpoint : public ::testing::Test {
protected:
    // Deliveries is declared after Endpoint, so it can be attached only in the body, where both
    // exist. The handlers are set before the socket opens, and the port is read afterwards because
    // an unbound endpoint reports 0.
    DrivenEndpoint() : Endpoint(TSmartUDP::TDriving::ByCaller) {
        Deliveries.Attach(Endpoint);
        Endpoint.SetActive(true);
        Port = Endpoint.BoundPort();
    }

    // One pass of the endpoint thread: an idle one moves the clock by 10.
    int Pass() {
        // The sum counts deliveries: a pass that delivers a message gives 1, while one that merely
        // sends a queued text or a request still gives 0. So the clock stands still during
        // deliveries and moves during sending.
        const int result = Endpoint.ProcessIncoming() + Endpoint.ProcessOutgoing();
        if (result == 0)
            Endpoint.AdvanceClock(TSmartUDP::IdleStep);
        return result;
    }
    // The peer's datagrams reach the endpoint.
    void Arrive(TPeer& peer, const std::vector<TBytes>& datagrams) {
        // Sends everything first and then reads until as many datagrams have been read as were
        // sent. Malformed ones count as read too, though nothing is kept of them. No pass runs
        // here, so a message is held but not yet delivered when this returns.
        for (const TBytes& d : datagrams)
            peer.SendTo(Port, d);
        int read = 0;
        while (read < static_cast<int>(datagrams.size())) {
            // One call may read several datagrams, hence the sum. It waits up to a second, and a
            // result of 0 means that a datagram got lost.
            const int n = Endpoint.ReadPending(1000);
            ASSERT_GT(n, 0) << "the endpoint got " << read << " of " << datagrams.size();
            read += n;
        }
    }
    // Runs passes until the peer gets a datagram; the clock of each try is kept.
    std::optional<TDatagram> PassUntilReply(TPeer& peer, int maxPasses = 2000) {
        for (int i = 0; i < maxPasses; ++i) {
            // Noted before the pass, because an idle pass moves the clock after its work: the
            // value is the clock at which the reply was sent. If all 2000 default passes are idle
            // they cover 20000 of clock, far more than the 3000 between requests.
            LastPassClock = Endpoint.Clock();
            Pass();
            if (auto d = peer.Receive(0))
                return Decoded(d);
        }
        return std::nullopt;
    }

    TSmartUDP Endpoint;
    TDeliveries Deliveries;
    TPeer Peer;
    int Port = 0;
    std::uint32_t LastPassClock = 0;
};

} // namespace

TEST_F(DrivenEndpoint, SendNumbersFromOneAndTakesOneTo512Bytes) {
    const std::string longest(512, 'x');
    // The return value is the id that the datagram will carry, or -1 for a text that was refused.
    // The refusals for 513 bytes and for an empty text sit between numbers 2 and 3 to show that
    // they leave no hole.
    EXPECT_EQ(Endpoint.Send("first", "127.0.0.1", Peer.Port()), 1);
    EXPECT_EQ(Endpoint.Send(longest, "127.0.0.1", Peer.Port()), 2);
    EXPECT_EQ(Endpoint.Send(std::string(513, 'x'), "127.0.0.1", Peer.Port()), -1);
    EXPECT_EQ(Endpoint.Send("", "127.0.0.1", Peer.Port()), -1);
    EXPECT_EQ(Endpoint.OutgoingCount(), 2u);
    EXPECT_EQ(Endpoint.Send("third", "127.0.0.1", Peer.Port()), 3) << "refusals take no number";

    Pass();
    const auto first = Decoded(Peer.Receive());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Id, 1);
    Pass();
    const auto datagram = Peer.Receive();
    ASSERT_TRUE(datagram);
    // 528 is the 16 fixed bytes plus the longest content, so 512 bytes still travel in a single
    // datagram.
    EXPECT_EQ(datagram->size(), 528u);
    const auto second = Decoded(datagram);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->Kind, TKind::Single);
    EXPECT_EQ(second->Id, 2);
    EXPECT_EQ(std::string(second->Content, second->Content + second->ContentLength), longest);
    Pass();
    EXPECT_EQ(Decoded(Peer.Receive())->Id, 3);
    Pass();
    EXPECT_TRUE(Peer.Arrived().empty()) << "the refused texts were never sent";
}

TEST_F(DrivenEndpoint, QueuedTextsLeaveOnePerPassInQueueOrder) {
    // The second text has a zero in the middle and is given its length of 3, so a copy that
    // stopped at the zero would be noticed.
    const std::string texts[] = {"one", std::string("t\0o", 3), "three"};
    for (const std::string& t : texts)
        Endpoint.Send(t, "127.0.0.1", Peer.Port());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Pass(), 0) << "sending alone keeps the pass idle";
        const std::vector<TBytes> arrived = Peer.Arrived();
        ASSERT_EQ(arrived.size(), 1u) << "pass " << i;
        const auto d = Decode(arrived[0].data(), arrived[0].size());
        ASSERT_TRUE(d);
        EXPECT_EQ(d->Id, i + 1);
        EXPECT_EQ(std::string(d->Content, d->Content + d->ContentLength), texts[i]);
    }
    EXPECT_EQ(Endpoint.OutgoingCount(), 0u);
}

TEST_F(DrivenEndpoint, ASingleIsDeliveredOnceAndAnsweredByATenByteDoneCarryingZero) {
    const std::string text("hello\0peer", 10);
    Arrive(Peer, {SingleDatagram(42, text)});
    EXPECT_EQ(Endpoint.IncomingCount(), 1u);
    // The result is 1 because a text was delivered; the Done goes out in the same pass, which is
    // why the replies can be collected right after it.
    EXPECT_EQ(Pass(), 1);
    ASSERT_EQ(Deliveries.Texts.size(), 1u);
    EXPECT_EQ(Deliveries.Texts[0].Text, text);
    EXPECT_EQ(Deliveries.Texts[0].PeerAddress, "127.0.0.1");
    EXPECT_EQ(Deliveries.Texts[0].PeerPort, Peer.Port());
    EXPECT_TRUE(Deliveries.AllOnMainThread);
    const std::vector<TBytes> replies = Peer.Arrived();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].size(), 10u);
    const auto done = Decode(replies[0].data(), replies[0].size());
    ASSERT_TRUE(done);
    EXPECT_EQ(done->Kind, TKind::Done);
    // The Done for a Single carries 0, not the Single's id of 42. The Done for an announced
    // message carries that message's own id, so the two must not be unified.
    EXPECT_EQ(done->Id, 0);
    // A second pass finds nothing: the message is let go once delivered and is not served again.
    EXPECT_EQ(Pass(), 0);
    EXPECT_EQ(Deliveries.Texts.size(), 1u);
    EXPECT_EQ(Endpoint.IncomingCount(), 0u);
}

TEST_F(DrivenEndpoint, TheSameSingleTwiceIsDeliveredTwiceInArrivalOrder) {
    TPeer other("127.0.0.2");
    // Each datagram is read in before the next is sent, which fixes the order of arrival across
    // two sockets. Singles are not compared with earlier ones: equal id, text and sender still
    // make a new message with a Done of its own.
    Arrive(Peer, {SingleDatagram(1, "again")});
    Arrive(other, {SingleDatagram(1, "between")});
    Arrive(Peer, {SingleDatagram(1, "again")});
    EXPECT_EQ(Pass(), 1);
    EXPECT_EQ(Pass(), 1);
    EXPECT_EQ(Pass(), 1);
    EXPECT_EQ(Pass(), 0);
    ASSERT_EQ(Deliveries.Texts.size(), 3u);
    EXPECT_EQ(Deliveries.Texts[0].Text, "again");
    EXPECT_EQ(Deliveries.Texts[1].Text, "between");
    EXPECT_EQ(Deliveries.Texts[1].PeerAddress, "127.0.0.2");
    EXPECT_EQ(Deliveries.Texts[2].Text, "again");
    EXPECT_EQ(Peer.Arrived().size(), 2u) << "two Done datagrams";
    EXPECT_EQ(other.Arrived().size(), 1u);
}

TEST_F(DrivenEndpoint, ReceivedContentOf0And512AndMoreBytesIsDeliveredExactly) {
    // This endpoint sends 1 to 512 bytes, but takes any length that fits the datagram.
    const std::size_t lengths[] = {0, 1, 512, 513, 4000};
    for (std::size_t length : lengths) {
        // The length also serves as the seed, so the contents differ from round to round and a
        // text left over from an earlier round would not pass.
        const TBytes content = Pattern(length, static_cast<unsigned>(length));
        // BuildSingle refuses more than 512 bytes, so the longer ones are put together by hand: an
        // empty Single of 16 bytes, the content appended, then the length written low byte first.
        // For 4000, which is 0x0FA0, that is 0xA0 and 0x0F. Sealing comes last, since it covers
        // all of this.
        TBytes datagram = SingleDatagram(1, "");
        datagram.insert(datagram.end(), content.begin(), content.end());
        datagram[14] = static_cast<std::uint8_t>(length);
        datagram[15] = static_cast<std::uint8_t>(length >> 8);
        Arrive(Peer, {Resealed(datagram)});
        EXPECT_EQ(Pass(), 1) << length;
        ASSERT_FALSE(Deliveries.Texts.empty());
        EXPECT_EQ(ToBytes(Deliveries.Texts.back().Text), content) << length;
    }
    EXPECT_EQ(Deliveries.Texts.size(), std::size(lengths));
}

TEST_F(DrivenEndpoint, ReservedBytesOfASingleAreIgnored) {
    TBytes datagram = SingleDatagram(3, "reserved");
    for (std::size_t i = 10; i < 14; ++i)
        datagram[i] = 0xFF;
    // Without the new seal the datagram would be refused for its checksum, and the test would say
    // nothing about the reserved bytes.
    Arrive(Peer, {Resealed(datagram)});
    Pass();
    ASSERT_EQ(Deliveries.Texts.size(), 1u);
    EXPECT_EQ(Deliveries.Texts[0].Text, "reserved");
}

TEST_F(DrivenEndpoint, ASingleWithAFlippedBitRaisesNothingAndSendsNothing) {
    const TBytes good = SingleDatagram(3, "flipped");
    // The bits fall into bytes 0, 1, 2, 5, 7, 12 and 16: the first byte, the kind, both ends of
    // the checksum, the id, the reserved bytes and the content. Reserved bytes are ignored in
    // meaning but still covered by the checksum.
    for (std::size_t bit : {0u, 9u, 20u, 47u, 60u, 100u, 135u}) {
        TBytes bad = good;
        bad[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
        Arrive(Peer, {bad});
        EXPECT_EQ(Pass(), 0) << bit;
    }
    EXPECT_EQ(Deliveries.Count(), 0u);
    EXPECT_EQ(Endpoint.IncomingCount(), 0u);
    EXPECT_TRUE(Peer.Arrived().empty());
}

// What a lone announcement draws is one window request, as large as itself: its
// sender has proved nothing, and the address may be forged. Each repeated
// announcement earns one more.
TEST_F(DrivenEndpoint, AnAnnounceWithoutBlocksDrawsOneWindowRequestThenIsDropped) {
    Arrive(Peer, {AnnounceDatagram(1000, 77, 0)});
    ASSERT_EQ(Endpoint.Clock(), TSmartUDP::StartClock);
    // ProcessIncoming is called alone so that the clock cannot move: the announcement is held, but
    // its request is not yet due.
    EXPECT_EQ(Endpoint.ProcessIncoming(), 0);
    EXPECT_TRUE(Peer.Arrived().empty()) << "not due before the clock has passed 3000";

    const auto request = PassUntilReply(Peer);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->Kind, TKind::WindowRequest);
    EXPECT_EQ(request->Id, 77);
    EXPECT_EQ(request->Offset, 0);
    EXPECT_EQ(request->BlockSize, 512);
    EXPECT_EQ(request->BlockCount, 16);
    // The clock moves in tens and has to be past 3000, not at it, so the first request leaves at
    // 3010.
    EXPECT_EQ(LastPassClock, 3010u);
    const TBytes announce = AnnounceDatagram(1000, 77, 0);
    for (int repeat = 0; repeat < 3; ++repeat) {
        Arrive(Peer, {announce});
        // A limit of one pass proves that the request was due at once and did not wait for the
        // clock.
        const auto again = PassUntilReply(Peer, 1);
        ASSERT_TRUE(again) << "a repeated announcement is answered at once";
        EXPECT_EQ(again->Kind, TKind::WindowRequest);
    }
    const std::uint32_t lastRequest = LastPassClock;
    while (Endpoint.IncomingCount() > 0)
        Pass();
    EXPECT_TRUE(Peer.Arrived().empty()) << "no second request without a new announcement";
    // The message goes once more than RepeatAfter has passed since the last request. The allowance
    // of 20 covers the steps of ten between the request, the check and the reading here.
    EXPECT_GT(Endpoint.Clock() - lastRequest, TActiveDataPackage::RepeatAfter);
    EXPECT_LE(Endpoint.Clock() - lastRequest, TActiveDataPackage::RepeatAfter + 20);
    // With nothing held these passes are idle and cover another 10000 of clock, in which a request
    // still pending would have shown.
    for (int i = 0; i < 1000; ++i)
        Pass();
    EXPECT_TRUE(Peer.Arrived().empty());
    EXPECT_EQ(Deliveries.Count(), 0u);
}

// A sender that has sent content is asked again every 3000 ms of endpoint clock while
// it is silent, six times in all; on the pass after the sixth the message is dropped.
TEST_F(DrivenEndpoint, ASilentSenderIsAskedSixTimesThenTheMessageIsDropped) {
    const TBytes content = Pattern(20000);
    Arrive(Peer, {AnnounceDatagram(20000, 78, TVantorCRC().CrcOfBytes(content))});
    ASSERT_TRUE(PassUntilReply(Peer));
    std::vector<TBytes> window;
    // Sixteen blocks of 512 make up the whole first window of 8192 bytes. Having sent content is
    // what sets this sender apart from one that merely announced, and it is why the requests below
    // start at 8192.
    for (std::size_t offset = 0; offset < 8192; offset += 512)
        window.push_back(
            BlockDatagram(78, static_cast<std::int32_t>(offset),
                          TBytes(content.begin() + static_cast<std::ptrdiff_t>(offset),
                                 content.begin() + static_cast<std::ptrdiff_t>(offset + 512))));
    Arrive(Peer, window);
    std::vector<std::uint32_t> sentAt;
    for (int i = 0; i < 6; ++i) {
        const auto request = PassUntilReply(Peer);
        ASSERT_TRUE(request) << "request " << i + 1;
        EXPECT_EQ(request->Kind, TKind::WindowRequest);
        EXPECT_EQ(request->Offset, 8192);
        // The clock is that of the pass that sent the request, not of the moment the peer read it,
        // so the distances between entries are exact.
        sentAt.push_back(LastPassClock);
    }
    // Starts at 1 because the rule concerns the distance between two requests; when the first one
    // came is not checked here.
    for (std::size_t i = 1; i < sentAt.size(); ++i)
        EXPECT_EQ(sentAt[i] - sentAt[i - 1], 3010u) << "more than 3000 after the one before";
    EXPECT_EQ(Endpoint.IncomingCount(), 1u);
    // Runs until the message is gone, and would also stop at a pass that delivered something,
    // which the count of deliveries below would then report.
    while (Pass() == 0 && Endpoint.IncomingCount() > 0) {
    }
    EXPECT_EQ(Endpoint.IncomingCount(), 0u) << "dropped after the sixth";
    EXPECT_TRUE(Peer.Arrived().empty());
    EXPECT_EQ(Deliveries.Count(), 0u);
}

TEST_F(DrivenEndpoint, ABulkMessageIsAskedForReassembledConfirmedAndDeliveredOnce) {
    // 1300 splits into 512 + 512 + 276, so the last block is a short one. The negative id must
    // come back unchanged in the request, the package and the Done.
    const TBytes content = Pattern(1300);
    const std::uint32_t crc = TVantorCRC().CrcOfBytes(content);
    Arrive(Peer, {AnnounceDatagram(1300, -5, crc)});
    const auto request = PassUntilReply(Peer);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->Id, -5);
    Arrive(Peer, {BlockDatagram(-5, 0, TBytes(content.begin(), content.begin() + 512)),
                  BlockDatagram(-5, 512, TBytes(content.begin() + 512, content.begin() + 1024)),
                  BlockDatagram(-5, 1024, TBytes(content.begin() + 1024, content.end()))});
    // The last missing block completes the message, and the very next pass delivers it and
    // confirms it, without a further request.
    EXPECT_EQ(Pass(), 1);
    ASSERT_EQ(Deliveries.Packages.size(), 1u);
    const TReceivedPackage& got = Deliveries.Packages[0];
    EXPECT_EQ(got.Id, -5);
    EXPECT_EQ(got.Content, content);
    EXPECT_EQ(got.PeerAddress, "127.0.0.1");
    EXPECT_EQ(got.PeerPort, Peer.Port());
    EXPECT_EQ(got.LocalAddress, "127.0.0.1");
    EXPECT_EQ(got.LocalPort, Port);
    EXPECT_TRUE(Deliveries.Texts.empty());

    const std::vector<TBytes> replies = Peer.Arrived();
    ASSERT_EQ(replies.size(), 1u);
    const auto done = Decode(replies[0].data(), replies[0].size());
    ASSERT_TRUE(done);
    EXPECT_EQ(done->Kind, TKind::Done);
    EXPECT_EQ(done->Id, -5);
    EXPECT_EQ(Endpoint.IncomingCount(), 0u);
    // 700 idle passes are 7000 of clock, more than two repeat periods, so a message that was kept
    // by mistake would be asked for or delivered again.
    for (int i = 0; i < 700; ++i)
        Pass();
    EXPECT_EQ(Deliveries.Packages.size(), 1u);
    EXPECT_TRUE(Peer.Arrived().empty());
}

TEST_F(DrivenEndpoint, AGapIsAskedAgainFromTheFirstMissingByteOnTheNextPass) {
    const TBytes content = Pattern(2000);
    auto block = [&](std::size_t offset, std::size_t length) {
        return BlockDatagram(
            1, static_cast<std::int32_t>(offset),
            TBytes(content.begin() + static_cast<std::ptrdiff_t>(offset),
                   content.begin() + static_cast<std::ptrdiff_t>(offset + length)));
    };
    Arrive(Peer, {AnnounceDatagram(2000, 1, TVantorCRC().CrcOfBytes(content))});
    ASSERT_TRUE(PassUntilReply(Peer));
    // The block at 512 is left out, so bytes 512 to 1023 are missing although later ones have
    // come.
    Arrive(Peer, {block(0, 512), block(1024, 512)});
    const std::uint32_t clock = Endpoint.Clock();
    EXPECT_EQ(Pass(), 0);
    const auto request = Decoded(Peer.Receive(0));
    ASSERT_TRUE(request) << "due at once, without waiting 3000";
    // Exactly one idle step separates the two readings, so the request left in the first pass
    // after the gap was seen.
    EXPECT_EQ(Endpoint.Clock() - clock, 10u);
    EXPECT_EQ(request->Kind, TKind::WindowRequest);
    EXPECT_EQ(request->Offset, 512);

    // The peer answers as the request says, from 512 on, so the block at 1024 goes out a second
    // time. 1536 + 464 makes 2000, which completes the message in time for the next pass.
    Arrive(Peer, {block(512, 512), block(1024, 512), block(1536, 464)});
    EXPECT_EQ(Pass(), 1);
    ASSERT_EQ(Deliveries.Packages.size(), 1u);
    EXPECT_EQ(Deliveries.Packages[0].Content, content);
}

TEST_F(DrivenEndpoint, ARepeatedBlockIsWrittenOnce) {
    const TBytes content = Pattern(1024);
    Arrive(Peer, {AnnounceDatagram(1024, 2, TVantorCRC().CrcOfBytes(content))});
    // The second copy of block 0 is sealed correctly but differs in every byte, so writing it over
    // the first would spoil the content. Blocks are taken as soon as the announcement is held; no
    // request has to be sent before them.
    Arrive(Peer, {BlockDatagram(2, 0, TBytes(content.begin(), content.begin() + 512)),
                  BlockDatagram(2, 0, Pattern(512, 99)),
                  BlockDatagram(2, 512, TBytes(content.begin() + 512, content.end()))});
    Pass();
    ASSERT_EQ(Deliveries.Packages.size(), 1u);
    EXPECT_EQ(Deliveries.Packages[0].Content, content);
}

TEST_F(DrivenEndpoint, ARepeatedAnnounceAsksFromTheStartAndKeepsWhatArrived) {
    const TBytes content = Pattern(1024);
    const TBytes announce = AnnounceDatagram(1024, 3, TVantorCRC().CrcOfBytes(content));
    Arrive(Peer, {announce, BlockDatagram(3, 0, TBytes(content.begin(), content.begin() + 512))});
    ASSERT_TRUE(PassUntilReply(Peer));
    Arrive(Peer, {announce});
    EXPECT_EQ(Pass(), 0);
    const auto request = Decoded(Peer.Receive(0));
    ASSERT_TRUE(request);
    // The request goes back to 0 although the first 512 bytes have arrived: a repeated
    // announcement is answered as if the sender knew nothing of them.
    EXPECT_EQ(request->Offset, 0);
    // Sending the second half alone is enough to complete the message, which proves that the first
    // half was kept when the announcement was repeated.
    Arrive(Peer, {BlockDatagram(3, 512, TBytes(content.begin() + 512, content.end()))});
    EXPECT_EQ(Pass(), 1);
    ASSERT_EQ(Deliveries.Packages.size(), 1u);
    EXPECT_EQ(Deliveries.Packages[0].Content, content);
    EXPECT_EQ(Endpoint.IncomingCount(), 0u);
}

TEST_F(DrivenEndpoint, AContentWithTheWrongCrcIsNeverDelivered) {
    const TBytes content = Pattern(600);
    // Every byte arrives, but the announced checksum is off by one, so the message is complete in
    // length and still not acceptable.
    Arrive(Peer, {AnnounceDatagram(600, 4, TVantorCRC().CrcOfBytes(content) + 1),
                  BlockDatagram(4, 0, TBytes(content.begin(), content.begin() + 512)),
                  BlockDatagram(4, 512, TBytes(content.begin() + 512, content.end()))});
    int passes = 0;
    // The cap on passes ends the test if the message should never expire.
    while (Endpoint.IncomingCount() > 0 && passes < 100000) {
        Pass();
        ++passes;
    }
    EXPECT_EQ(Endpoint.IncomingCount(), 0u) << "it expires";
    EXPECT_EQ(Deliveries.Count(), 0u);
    // A Done among the replies would tell the sender that its message had been taken, so nothing
    // but requests may be found.
    for (const TBytes& reply : Peer.Arrived())
        EXPECT_EQ(Decode(reply.data(), reply.size())->Kind, TKind::WindowRequest);
}

TEST_F(DrivenEndpoint, AMessageOlderThanFiveMinutesOfEndpointClockIsDropped) {
    // The content takes 1954 blocks, and the sender is given 1000 of clock for each. Five minutes
    // are therefore over after about 300 blocks, long before the content is complete.
    const TBytes content = Pattern(1000000);
    Arrive(Peer, {AnnounceDatagram(1000000, 6, TVantorCRC().CrcOfBytes(content))});
    // A slow sender that always makes progress before the request is repeated.
    std::size_t offset = 0;
    while (Endpoint.IncomingCount() > 0 && offset < content.size()) {
        // 100 idle passes are 1000 of clock, well within the 3000 after which a silent sender is
        // asked again. The message must then end by its age, not for lack of progress.
        for (int i = 0; i < 100; ++i)
            Pass();
        const std::size_t length = std::min<std::size_t>(512, content.size() - offset);
        Arrive(Peer, {BlockDatagram(
                         6, static_cast<std::int32_t>(offset),
                         TBytes(content.begin() + static_cast<std::ptrdiff_t>(offset),
                                content.begin() + static_cast<std::ptrdiff_t>(offset + length)))});
        offset += length;
    }
    EXPECT_EQ(Endpoint.IncomingCount(), 0u);
    EXPECT_LT(offset, content.size());
    EXPECT_GE(Endpoint.Clock() - TSmartUDP::StartClock, TActiveDataPackage::MaxAge);
    // The count is looked at once per block, so the drop may be noticed up to 1000 of clock late.
    EXPECT_LE(Endpoint.Clock() - TSmartUDP::StartClock, TActiveDataPackage::MaxAge + 1000);
    EXPECT_EQ(Deliveries.Count(), 0u);
}

TEST_F(DrivenEndpoint, WindowRequestsAndDonesFromAPeerChangeNothing) {
    const TBytes content = Pattern(1000);
    Arrive(Peer, {AnnounceDatagram(1000, 8, TVantorCRC().CrcOfBytes(content))});
    ASSERT_TRUE(PassUntilReply(Peer));
    Endpoint.Send("queued", "127.0.0.1", Peer.Port());
    // The ids are chosen to match: 1 is the queued text's number and 8 is the announced message.
    // Taking a Done as a confirmation would remove one of them, and taking a WindowRequest as a
    // command would send something.
    Arrive(Peer, {WindowRequestDatagram(1, 0), DoneDatagram(1), DoneDatagram(8),
                  WindowRequestDatagram(8, 0), DoneDatagram(0)});
    EXPECT_EQ(Endpoint.IncomingCount(), 1u);
    EXPECT_EQ(Endpoint.OutgoingCount(), 1u);
    EXPECT_EQ(Endpoint.ProcessIncoming(), 0);
    EXPECT_TRUE(Peer.Arrived().empty());
    EXPECT_EQ(Deliveries.Count(), 0u);
    // Gives 0 although a text leaves, in keeping with the rule that sending does not count as
    // work. The text still carries number 1.
    EXPECT_EQ(Endpoint.ProcessOutgoing(), 0);
    const auto sent = Decoded(Peer.Receive());
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->Id, 1);
}

TEST_F(DrivenEndpoint, BadDatagramsAreDroppedAndTheNextGoodOneIsServed) {
    // The two groups are refused at different points: these already fail to decode, while the ones
    // added below decode well and are turned down by the endpoint for their size or for lack of an
    // announcement.
    std::vector<TMalformed> cases = MalformedDatagrams();
    // Well formed, but nothing to take.
    const std::vector<TMalformed> unwanted = {
        {"Announce over 1 MiB", AnnounceDatagram(TSmartUDP::MaxAnnouncedSize + 1, 1, 0)},
        {"Announce of 2 GiB", AnnounceDatagram(0x7FFFFFFF, 2, 0)},
        {"Announce of a negative size", AnnounceDatagram(-1, 3, 0)},
        {"Block of no announced message", BlockDatagram(12345, 0, {1, 2})},
    };
    cases.insert(cases.end(), unwanted.begin(), unwanted.end());
    for (const auto& c : cases) {
        Arrive(Peer, {c.Datagram});
        EXPECT_EQ(Endpoint.IncomingCount(), 0u) << c.Name;
        // 400 idle passes are 4000 of clock, enough for a request to fall due if an announcement
        // had been kept after all.
        for (int i = 0; i < 400; ++i)
            EXPECT_EQ(Pass(), 0) << c.Name;
        EXPECT_TRUE(Peer.Arrived().empty()) << c.Name;
        EXPECT_EQ(Deliveries.Count(), 0u) << c.Name;

        // The same good text follows every bad datagram, so a case that left the endpoint in a bad
        // state is reported under its own name. The one reply is the Done.
        Arrive(Peer, {SingleDatagram(1, "still here")});
        EXPECT_EQ(Pass(), 1) << c.Name;
        ASSERT_EQ(Deliveries.Texts.size(), 1u) << c.Name;
        EXPECT_EQ(Deliveries.Texts[0].Text, "still here");
        EXPECT_EQ(Peer.Arrived().size(), 1u) << c.Name;
        // Emptied so that the next case again expects a count of zero before its good text
        // arrives.
        Deliveries.Texts.clear();
    }
}

TEST_F(DrivenEndpoint, AnAnnounceOfExactly1MiBIsTaken) {
    // The limit itself is allowed; one byte more is among the refused cases of the test before.
    Arrive(Peer, {AnnounceDatagram(TSmartUDP::MaxAnnouncedSize, 1, 0)});
    EXPECT_EQ(Endpoint.IncomingCount(), 1u);
}

TEST_F(DrivenEndpoint, AFloodOfAnnouncesFromOneAddressIsBounded) {
    std::vector<TBytes> flood;
    // Different ids make different messages; the same id from the same peer would count as a
    // repetition and take no further place.
    for (int id = 1; id <= 200; ++id)
        flood.push_back(AnnounceDatagram(1000, id, 0));
    Arrive(Peer, flood);
    EXPECT_EQ(Endpoint.IncomingCount(), TSmartUDP::MaxBulkPerAddress);

    TPeer samePlaceOtherPort;
    Arrive(samePlaceOtherPort, {AnnounceDatagram(1000, 1, 0)});
    EXPECT_EQ(Endpoint.IncomingCount(), TSmartUDP::MaxBulkPerAddress)
        << "the bound is per address, whatever the port";

    TPeer other("127.0.0.2");
    Arrive(other, {AnnounceDatagram(1000, 1, 0), SingleDatagram(1, "from elsewhere")});
    // The two more are the other address's announcement and its Single, so a full share at one
    // address takes no room from another.
    EXPECT_EQ(Endpoint.IncomingCount(), TSmartUDP::MaxBulkPerAddress + 2);
    // The text is delivered in the first pass although the flooded announcements were held before
    // it.
    EXPECT_EQ(Pass(), 1);
    ASSERT_EQ(Deliveries.Texts.size(), 1u);
    EXPECT_EQ(Deliveries.Texts[0].Text, "from elsewhere");

    // The flooded messages expire like any other; then the address is heard again.
    while (Endpoint.IncomingCount() > 0)
        Pass();
    // The bound counts what is held now, so places come back when messages expire. The id has not
    // been used before, so this is a new message.
    Arrive(Peer, {AnnounceDatagram(1000, 500, 0)});
    EXPECT_EQ(Endpoint.IncomingCount(), 1u);
}

TEST_F(DrivenEndpoint, ABusyPeersTextsAreAllDeliveredWhileItsAnnouncesAreBounded) {
    // Texts that pile up while the main thread is busy are held until delivered.
    std::vector<TBytes> texts;
    for (int i = 0; i < 3 * static_cast<int>(TSmartUDP::MaxBulkPerAddress); ++i)
        texts.push_back(SingleDatagram(i, "text " + std::to_string(i)));
    std::vector<TBytes> announces;
    for (int id = 1; id <= 20; ++id)
        announces.push_back(AnnounceDatagram(1000, id, 0));
    // The announcements come first, so the share for bulk messages is already full when the texts
    // arrive. Texts must not be counted against that share.
    Arrive(Peer, announces);
    Arrive(Peer, texts);
    EXPECT_EQ(Endpoint.IncomingCount(), TSmartUDP::MaxBulkPerAddress + texts.size());
    // Passes that deliver do not move the clock, so all the texts go out before any announcement
    // grows older. The loop ends with the first pass that has no text left.
    while (Pass() == 1) {
    }
    ASSERT_EQ(Deliveries.Texts.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(Deliveries.Texts[i].Text, "text " + std::to_string(i));
}

TEST_F(DrivenEndpoint, HeldMessagesAreBoundedOverallInNumberAndBytes) {
    // Many addresses, fed straight to the datagram handler.
    const auto feed = [](TSmartUDP& endpoint, const TBytes& datagram, const std::string& from) {
        return endpoint.HandleDatagram(datagram.data(), datagram.size(), from, 1976);
    };
    // 400 announcements come from forty addresses, ten from each, so that the overall bound is
    // reached and not the one per address.
    for (int host = 1; host <= 40; ++host)
        for (int id = 0; id < 10; ++id)
            feed(Endpoint, AnnounceDatagram(10, id, 0), "127.0.1." + std::to_string(host));
    EXPECT_EQ(Endpoint.IncomingCount(), TSmartUDP::MaxIncomingBulk) << "bulk takes its part";
    // A false result here means refused: the address is new, but the room for bulk messages is
    // used up.
    EXPECT_FALSE(feed(Endpoint, AnnounceDatagram(10, 1, 0), "127.0.2.1"));
    // Texts still find room, up to the overall bound.
    int texts = 0;
    for (int host = 1; host <= 40; ++host)
        for (int i = 0; i < 10; ++i)
            texts += feed(Endpoint, SingleDatagram(1, "text"), "127.0.3." + std::to_string(host));
    EXPECT_EQ(texts, static_cast<int>(TSmartUDP::MaxIncoming - TSmartUDP::MaxIncomingBulk));
    EXPECT_EQ(Endpoint.IncomingCount(), TSmartUDP::MaxIncoming);
    EXPECT_FALSE(feed(Endpoint, SingleDatagram(1, "no room"), "127.0.4.1"));

    // Bytes: bulk messages of 1 MiB, two per address, until the bulk part is used.
    TSmartUDP fresh(TSmartUDP::TDriving::ByCaller);
    const int perMessage = TSmartUDP::MaxAnnouncedSize;
    const int fit = static_cast<int>(TSmartUDP::MaxBulkBytes / perMessage);
    // Dividing i by 2 gives two messages to each address, which keeps every one of them below its
    // own share while the total grows.
    for (int i = 0; i < fit; ++i)
        EXPECT_TRUE(
            feed(fresh, AnnounceDatagram(perMessage, i, 0), "127.0.5." + std::to_string(i / 2)));
    EXPECT_EQ(fresh.IncomingCount(), static_cast<std::size_t>(fit));
    // Even ten bytes are refused, though not one block has arrived: an announcement takes up its
    // full announced size from the moment it is accepted.
    EXPECT_FALSE(feed(fresh, AnnounceDatagram(10, 1, 0), "127.0.6.1")) << "no bulk bytes left";
    // The rest of the bytes are kept for texts: large ones, from many addresses.
    TBytes large = SingleDatagram(1, "");
    large.resize(16 + 60000, 'x');
    // 60000 is 0xEA60, so the two bytes are 0x60 and 0xEA. The builder would refuse such a length,
    // so the header of an empty Single is reused.
    large[14] = static_cast<std::uint8_t>(60000 & 0xFF);
    large[15] = static_cast<std::uint8_t>(60000 >> 8);
    large = Resealed(large);
    int taken = 0;
    // Every text comes from an address of its own, so the overall bound on bytes stops them. The
    // division rounds down: a text that fits only in part is refused.
    for (int i = 0; i < 200; ++i)
        taken += feed(fresh, large, "127.0.7." + std::to_string(i));
    EXPECT_EQ(taken,
              static_cast<int>((TSmartUDP::MaxIncomingBytes - TSmartUDP::MaxBulkBytes) / 60000));
}

// One address holds at most its share of the bytes: sixteen announcements of 1 MiB
// from it, kept alive, leave room for everyone else's messages.
TEST_F(DrivenEndpoint, OneAddressHoldsOnlyItsShareOfTheBytes) {
    const auto feed = [&](const TBytes& datagram, const std::string& from) {
        return Endpoint.HandleDatagram(datagram.data(), datagram.size(), from, 1976);
    };
    const int size = TSmartUDP::MaxAnnouncedSize;
    int taken = 0;
    // Far more is announced than one address may hold. The number accepted is the address's share
    // divided by the size of a message, rounded down.
    for (int id = 1; id <= 16; ++id)
        taken += feed(AnnounceDatagram(size, id, 0), "127.0.8.1");
    EXPECT_EQ(taken, static_cast<int>(TSmartUDP::MaxBytesPerAddress / size));
    // Its texts count against its share too...
    TBytes large = SingleDatagram(1, "");
    large.resize(16 + 1000, 'x');
    large[14] = static_cast<std::uint8_t>(1000 & 0xFF);
    large[15] = static_cast<std::uint8_t>(1000 >> 8);
    large = Resealed(large);
    // The announced bytes already fill the share, so a text of 1000 bytes from the same address
    // finds no room, even though no content has arrived yet.
    EXPECT_FALSE(feed(large, "127.0.8.1"));
    // ...while other addresses are served: bulk and texts alike.
    for (int host = 2; host <= 6; ++host) {
        // Each further address gets in both a full-size announcement and a text, which would fail
        // if the first address's use were charged to all.
        EXPECT_TRUE(feed(AnnounceDatagram(size, 1, 0), "127.0.8." + std::to_string(host)));
        EXPECT_TRUE(feed(SingleDatagram(1, "hello"), "127.0.8." + std::to_string(host)));
    }
    // A busy address's texts are bounded in number, too.
    int texts = 0;
    // This address holds no bulk messages and the texts are one byte long, so it is their number
    // that reaches a bound, not their bytes.
    for (int i = 0; i < 100; ++i)
        texts += feed(SingleDatagram(i, "t"), "127.0.9.1");
    EXPECT_EQ(texts, static_cast<int>(TSmartUDP::MaxSinglesPerAddress));
    EXPECT_TRUE(feed(SingleDatagram(1, "t"), "127.0.9.2"));
}

// The bound on what is held is an allowance for now, not a budget for life: far more
// than it, one text after another, and then bulk messages, all arrive.
TEST_F(DrivenEndpoint, TheAllowanceServesALongLife) {
    const std::string text(512, 'l');
    const TBytes datagram = SingleDatagram(1, text);
    int delivered = 0;
    // Replaces the fixture's handler: it compares and counts, so the 40000 texts are not kept in
    // Deliveries.
    Endpoint.OnReceiveText = [&](TSmartUDP*, const std::string& got, const std::string&, int) {
        delivered += got == text;
    };
    const int count = 40000; // 20 MB in all, more than every bound
    // Stops the build if the bound is ever raised so far that the texts no longer exceed it, since
    // the test would then prove nothing.
    static_assert(static_cast<std::int64_t>(count) * 512 > TSmartUDP::MaxIncomingBytes);
    for (int i = 0; i < count; ++i) {
        ASSERT_TRUE(
            Endpoint.HandleDatagram(datagram.data(), datagram.size(), "127.0.0.1", Peer.Port()))
            << "text " << i;
        // Each text is delivered before the next one arrives, so at most one is held. If delivery
        // did not give its bytes back, a later HandleDatagram would refuse.
        ASSERT_EQ(Endpoint.ProcessIncoming(), 1) << "text " << i;
    }
    EXPECT_EQ(delivered, count);
    // Then bulk messages, the most one address may hold, and then again.
    const TBytes content = Pattern(TSmartUDP::MaxAnnouncedSize);
    const std::uint32_t crc = TVantorCRC().CrcOfBytes(content);
    // The first round fills the address's share completely, so the second can be accepted only if
    // delivery gave all of it back. Multiplying the round by 10 keeps the ids of the two rounds
    // apart while a round has at most ten messages.
    for (int round = 0; round < 2; ++round) {
        const int messages = static_cast<int>(TSmartUDP::MaxBytesPerAddress / content.size());
        for (int id = 0; id < messages; ++id) {
            const TBytes announce =
                AnnounceDatagram(static_cast<std::int32_t>(content.size()), round * 10 + id, crc);
            ASSERT_TRUE(Endpoint.HandleDatagram(announce.data(), announce.size(), "127.0.0.1",
                                                Peer.Port()));
            // The content of 1 MiB is a multiple of 512, so the last block is full and needs no
            // shorter length.
            for (std::size_t offset = 0; offset < content.size(); offset += 512) {
                const TBytes block = BlockDatagram(
                    round * 10 + id, static_cast<std::int32_t>(offset),
                    TBytes(content.begin() + static_cast<std::ptrdiff_t>(offset),
                           content.begin() + static_cast<std::ptrdiff_t>(offset + 512)));
                Endpoint.HandleDatagram(block.data(), block.size(), "127.0.0.1", Peer.Port());
            }
        }
        for (int id = 0; id < messages; ++id)
            ASSERT_EQ(Endpoint.ProcessIncoming(), 1);
    }
    EXPECT_EQ(Deliveries.Packages.size(), 2 * TSmartUDP::MaxBytesPerAddress / content.size());
    EXPECT_EQ(Endpoint.IncomingCount(), 0u);
}

// What waits to be sent is bounded per destination and overall; replies to strangers
// are the first to go and leave after every ordinary text.
TEST_F(DrivenEndpoint, TheOutgoingQueueIsBoundedAndStrangersWaitAndGoFirst) {
    using TPriority = TSmartUDP::TPriority;
    const int perAddress = static_cast<int>(TSmartUDP::MaxOutgoingPerAddress);
    for (int i = 0; i < perAddress; ++i)
        ASSERT_GT(Endpoint.Send("x", "127.0.0.1", Peer.Port()), 0);
    EXPECT_EQ(Endpoint.Send("x", "127.0.0.1", Peer.Port()), -1) << "one destination is full";
    EXPECT_GT(Endpoint.Send("x", "127.0.0.2", Peer.Port()), 0) << "another is not";
    while (Endpoint.OutgoingCount() > 0)
        Pass();
    // Empties the peer's socket, so that the check of the sending order at the end does not read
    // one of these texts first.
    Peer.Arrived();

    // Low priority: bounded on its own, and dropped to make room for ordinary texts.
    int low = 0;
    // 1000 texts over 250 destinations are four for each, so the bound for low priority is reached
    // and not the one per destination.
    for (int i = 0; i < 1000; ++i)
        low += Endpoint.Send("s", "127.0.10." + std::to_string(i % 250), 9, TPriority::Low) > 0;
    EXPECT_EQ(low, static_cast<int>(TSmartUDP::MaxOutgoingLow));
    int ordinary = 0;
    for (int i = 0; i < 2000; ++i)
        ordinary += Endpoint.Send("o", "127.0.11." + std::to_string(i % 250), 9) > 0;
    // The full number of ordinary texts gets in although the low ones were queued first, so each
    // of those had to give up its place.
    EXPECT_EQ(ordinary, static_cast<int>(TSmartUDP::MaxOutgoing)) << "all lows made room";
    EXPECT_EQ(Endpoint.OutgoingCount(), TSmartUDP::MaxOutgoing);
    // The other way round does not work: a low text cannot push out an ordinary one and is
    // refused.
    EXPECT_EQ(Endpoint.Send("s", "127.0.12.1", 9, TPriority::Low), -1);

    // Bytes: texts of 512 bytes fill the queue before its count does.
    TSmartUDP bytes(TSmartUDP::TDriving::ByCaller);
    const std::string longest(512, 'b');
    int fit = 0;
    for (int i = 0; i < 2000; ++i)
        fit += bytes.Send(longest, "127.0.13." + std::to_string(i % 250), 9) > 0;
    EXPECT_EQ(fit, static_cast<int>(TSmartUDP::MaxOutgoingBytes / 512));

    // Order: ordinary texts first, then the replies to strangers, each in queue order.
    TSmartUDP order(TSmartUDP::TDriving::ByCaller);
    order.SetActive(true);
    // The two priorities are queued alternately, so neither plain queue order nor a mere grouping
    // that reversed one of them would give the expected list.
    order.Send("stranger 1", "127.0.0.1", Peer.Port(), TPriority::Low);
    order.Send("peer 1", "127.0.0.1", Peer.Port());
    order.Send("stranger 2", "127.0.0.1", Peer.Port(), TPriority::Low);
    order.Send("peer 2", "127.0.0.1", Peer.Port());
    std::vector<std::string> sent;
    while (order.OutgoingCount() > 0) {
        order.ProcessOutgoing();
        // Each datagram is read before the next one is sent, so the list shows the order of
        // sending.
        const auto d = Decoded(Peer.Receive());
        ASSERT_TRUE(d);
        sent.emplace_back(d->Content, d->Content + d->ContentLength);
    }
    EXPECT_EQ(sent, (std::vector<std::string>{"peer 1", "peer 2", "stranger 1", "stranger 2"}));
}

TEST_F(DrivenEndpoint, DestructionFreesQueuedMessagesUnsent) {
    TPeer listener;
    {
        TSmartUDP endpoint(TSmartUDP::TDriving::ByCaller);
        endpoint.SetActive(true);
        TDeliveries deliveries;
        deliveries.Attach(endpoint);
        // No pass runs on this endpoint, so the five texts are still waiting when it is destroyed.
        for (int i = 0; i < 5; ++i)
            endpoint.Send("never sent", "127.0.0.1", listener.Port());
        const TBytes single = SingleDatagram(1, "never delivered");
        listener.SendTo(endpoint.BoundPort(), single);
        // Reads the Single in without processing it, so that destruction meets a held incoming
        // message as well as queued outgoing ones.
        ASSERT_GT(endpoint.ReadPending(1000), 0);
        EXPECT_EQ(endpoint.IncomingCount(), 1u);
        EXPECT_EQ(endpoint.OutgoingCount(), 5u);
    }
    // Neither the texts nor a Done for the unserved Single may arrive: destroying the endpoint
    // does not flush its queues.
    EXPECT_TRUE(listener.Arrived().empty());
}

TEST_F(DrivenEndpoint, APortInUseRaisesAndTheNextFreePortServes) {
    TSmartUDP second(TSmartUDP::TDriving::ByCaller);
    // The fixture's endpoint holds this port, so binding it a second time has to fail.
    second.SetPort(Port);
    EXPECT_THROW(second.SetActive(true), std::runtime_error);
    // The failed attempt leaves the endpoint unbound but usable: the loop below goes on with the
    // same object.
    EXPECT_EQ(second.BoundPort(), 0);
    int bound = 0;
    // Tries up to 49 ports above the taken one and stays within the valid range. A port held by
    // another program throws and is passed over.
    for (int port = Port + 1; port < Port + 50 && port < 65536 && bound == 0; ++port) {
        second.SetPort(port);
        try {
            second.SetActive(true);
            bound = second.BoundPort();
        } catch (const std::runtime_error&) {
        }
    }
    ASSERT_NE(bound, 0);
    TDeliveries deliveries;
    deliveries.Attach(second);
    Peer.SendTo(bound, SingleDatagram(1, "on the next port"));
    ASSERT_GT(second.ReadPending(1000), 0);
    EXPECT_EQ(second.ProcessIncoming(), 1);
    ASSERT_EQ(deliveries.Texts.size(), 1u);
    EXPECT_EQ(deliveries.Texts[0].Text, "on the next port");

    second.SetActive(false);
    EXPECT_EQ(second.BoundPort(), 0);
    // Binding the port with a plain socket shows that it was given back; the temporary socket is
    // gone again after the statement.
    EXPECT_NO_THROW(Platform::TUdpSocket{bound}) << "a closed port is free again";
}

TEST_F(DrivenEndpoint, ADatagramSaysWhetherItMadeWorkForTheNextPass) {
    // The thread ends its idle wait early only for these.
    const TBytes content = Pattern(9000);
    auto block = [&](std::int32_t id, std::size_t offset, std::size_t length) {
        return BlockDatagram(
            id, static_cast<std::int32_t>(offset),
            TBytes(content.begin() + static_cast<std::ptrdiff_t>(offset),
                   content.begin() + static_cast<std::ptrdiff_t>(offset + length)));
    };
    const std::uint32_t crc = TVantorCRC().CrcOfBytes(content);
    // The steps build on one another and must keep their order: a block counts as inside the
    // window, after a gap or repeated only because of the datagrams before it.
    const struct {
        const char* Name;
        TBytes Datagram;
        bool Work;
    } steps[] = {
        {"a Single", SingleDatagram(1, "x"), true},
        {"an Announce", AnnounceDatagram(9000, 1, crc), true},
        {"the same Announce again", AnnounceDatagram(9000, 1, crc), true},
        {"a block inside the window", block(1, 0, 512), false},
        {"a block after a gap", block(1, 1024, 512), true},
        {"a repeated block", block(1, 0, 512), false},
        {"a WindowRequest", WindowRequestDatagram(1, 0), false},
        {"a Done", DoneDatagram(1), false},
        {"a bad datagram", TBytes{0x63, 0x31, 0, 0, 0, 0}, false},
        {"an Announce over 1 MiB", AnnounceDatagram(TSmartUDP::MaxAnnouncedSize + 1, 2, 0), false},
    };
    // The result tells whether the next pass has something to do, not whether the datagram was
    // accepted: a block inside the window is taken and still gives false.
    for (const auto& s : steps)
        EXPECT_EQ(Endpoint.HandleDatagram(s.Datagram.data(), s.Datagram.size(), "127.0.0.1", 5000),
                  s.Work)
            << s.Name;
    // The gap moved the window to start at 512: it is received at 512 + 16 * 512.
    for (std::size_t offset = 512; offset < 8192; offset += 512) {
        const TBytes inWindow = block(1, offset, 512);
        EXPECT_FALSE(Endpoint.HandleDatagram(inWindow.data(), inWindow.size(), "127.0.0.1", 5000));
    }
    // 8192 + 512 is 8704, which is the end of the window that began at 512. The fifteen blocks
    // before it did not reach that end, so they made no work.
    const TBytes windowEnd = block(1, 8192, 512);
    EXPECT_TRUE(Endpoint.HandleDatagram(windowEnd.data(), windowEnd.size(), "127.0.0.1", 5000))
        << "the window is received: the next one is asked for at once";
    // 8704 + 296 is 9000, the announced size. The message is complete, and the next pass can
    // deliver it.
    const TBytes last = block(1, 8704, 296);
    EXPECT_TRUE(Endpoint.HandleDatagram(last.data(), last.size(), "127.0.0.1", 5000)) << "complete";
}

// The endpoint with its own thread, as the program runs it.

TEST(SmartUdp, TwoEndpointsExchangeTextsBothWaysOnTheMainThread) {
    TSmartUDP a, b;
    a.SetActive(true);
    b.SetActive(true);
    TDeliveries toA, toB;
    toA.Attach(a);
    toB.Attach(b);
    // Every text b gets is answered; texts go out one per pass, so both queues drain.
    b.OnReceiveText = [&](TSmartUDP* sender, const std::string& text, const std::string& address,
                          int port) {
        // This handler replaces the one Attach has set, so it has to do the recording and the
        // thread check itself.
        toB.AllOnMainThread = toB.AllOnMainThread && Platform::TMainThread::IsMainThread();
        toB.Texts.push_back({text, address, port});
        EXPECT_EQ(sender, &b);
        // Sending from within a delivery is allowed, and the address and port given to the handler
        // are enough to answer.
        EXPECT_GT(b.Send("re: " + text, address, port), 0);
    };
    for (const char* text : {"one", "two", "three"})
        EXPECT_GT(a.Send(text, "127.0.0.1", b.BoundPort()), 0);
    // Waits for the third answer, not for the third question: when it is there, b must have
    // received all three texts. Deliveries run while this call serves the main thread.
    ASSERT_TRUE(Platform::TMainThread::ProcessUntil([&] { return toA.Texts.size() == 3; },
                                                    std::chrono::seconds(5)));
    ASSERT_EQ(toB.Texts.size(), 3u);
    EXPECT_EQ(toB.Texts[0].Text, "one");
    EXPECT_EQ(toB.Texts[2].Text, "three");
    EXPECT_EQ(toB.Texts[0].PeerPort, a.BoundPort());
    EXPECT_EQ(toA.Texts[0].Text, "re: one");
    EXPECT_EQ(toA.Texts[1].Text, "re: two");
    EXPECT_EQ(toA.Texts[2].Text, "re: three");
    EXPECT_EQ(toA.Texts[0].PeerAddress, "127.0.0.1");
    EXPECT_EQ(toA.Texts[0].PeerPort, b.BoundPort());
    EXPECT_TRUE(toA.AllOnMainThread);
    EXPECT_TRUE(toB.AllOnMainThread);
}

TEST(SmartUdp, AThreadedEndpointAnswersAPlainPeer) {
    TSmartUDP endpoint;
    endpoint.SetActive(true);
    TDeliveries deliveries;
    deliveries.Attach(endpoint);
    TPeer peer;
    peer.SendTo(endpoint.BoundPort(), SingleDatagram(9, "ping"));
    // The text is delivered from inside this wait, so without it the peer's datagram would be read
    // in but not reach the handler.
    ASSERT_TRUE(Platform::TMainThread::ProcessUntil([&] { return deliveries.Count() == 1; },
                                                    std::chrono::seconds(5)));
    EXPECT_EQ(deliveries.Texts[0].Text, "ping");
    const auto done = Decoded(peer.Receive());
    ASSERT_TRUE(done);
    EXPECT_EQ(done->Kind, TKind::Done);
    EXPECT_EQ(done->Id, 0);
}

// A flood over the real socket: thousands of datagrams of every kind, good, unwanted and
// malformed, faster than the main thread takes the deliveries. The endpoint never holds
// more than its bounds, delivers only what was sound, and serves the next good datagram
// once the flood is over.
TEST(SmartUdp, AThreadedEndpointStaysBoundedUnderAFloodAndServesTheNextGoodDatagram) {
    TSmartUDP endpoint;
    endpoint.SetActive(true);
    TDeliveries deliveries;
    deliveries.Attach(endpoint);
    TPeer peer;
    const std::vector<TMalformed> malformed = MalformedDatagrams();
    const TBytes huge(60000, 0x63); // junk as large as a datagram gets
    // Each kind gets 800 datagrams. Announcements and blocks follow one another so that the blocks
    // meet messages that may really be held.
    for (int i = 0; i < 4000; ++i) {
        switch (i % 5) {
        case 0:
            peer.SendTo(endpoint.BoundPort(), SingleDatagram(i, "flood"));
            break;
        case 1:
            peer.SendTo(endpoint.BoundPort(), AnnounceDatagram(100000, i, 0));
            break;
        case 2:
            // i - 1 is the id of the announcement sent just before. One block of 512 out of 100000
            // bytes cannot complete it, so no package may be delivered.
            peer.SendTo(endpoint.BoundPort(), BlockDatagram(i - 1, 0, Pattern(512)));
            break;
        case 3:
            // Dividing by 5 gives the number of the round, so successive rounds walk through the
            // whole table of malformed datagrams.
            peer.SendTo(endpoint.BoundPort(), malformed[i / 5 % malformed.size()].Datagram);
            break;
        default:
            // Eight of the 800 are the huge junk, at i = 4, 504 and so on up to 3504.
            peer.SendTo(endpoint.BoundPort(), i % 500 == 4 ? huge : WindowRequestDatagram(i, 0));
            break;
        }
        EXPECT_LE(endpoint.IncomingCount(), TSmartUDP::MaxIncoming);
        // The main thread takes deliveries only after every twentieth datagram, so texts pile up
        // in between and the bounds are put to use.
        if (i % 20 == 0)
            Platform::TMainThread::ServePending();
    }
    // The socket's buffer may still be full and drop it, so the peer tries again, as a
    // peer would.
    const auto served = [&] {
        // Looks at the last text only, because texts of the flood may still be delivered ahead of
        // it.
        return !deliveries.Texts.empty() && deliveries.Texts.back().Text == "after the flood";
    };
    // Fifty tries of 200 ms limit the wait to about ten seconds. More than one of these texts may
    // get through, so the check below allows repetitions.
    for (int attempt = 0; attempt < 50 && !served(); ++attempt) {
        peer.SendTo(endpoint.BoundPort(), SingleDatagram(1, "after the flood"));
        Platform::TMainThread::ProcessUntil(served, std::chrono::milliseconds(200));
    }
    ASSERT_TRUE(served());
    for (const TReceivedText& text : deliveries.Texts)
        ASSERT_TRUE(text.Text == "flood" || text.Text == "after the flood") << text.Text;
    EXPECT_TRUE(deliveries.Packages.empty());
    // What is left are announced messages of the one peer address, within its bound.
    EXPECT_LE(endpoint.IncomingCount(), TSmartUDP::MaxBulkPerAddress);
    EXPECT_TRUE(deliveries.AllOnMainThread);
}

TEST(SmartUdp, AThreadedEndpointTakesABulkMessageFromAPeerThatAnswersItsRequests) {
    TSmartUDP endpoint;
    endpoint.SetActive(true);
    TDeliveries deliveries;
    deliveries.Attach(endpoint);
    // The windows start at 0, 8192 and 16384, and the last one has 3616 bytes left.
    const TBytes content = Pattern(20000); // three windows
    TPeer peer;
    // The peer is a plain socket on a thread of its own: it answers each window request
    // with the blocks of that window. (A gap is asked for again at once only when no
    // later block follows it before the next pass; the driven tests cover that.)
    std::atomic<bool> done{false};
    std::atomic<int> requests{0};
    std::thread sender([&] {
        peer.SendTo(endpoint.BoundPort(),
                    AnnounceDatagram(20000, 31, TVantorCRC().CrcOfBytes(content)));
        while (!done) {
            // The short wait lets the loop look at done again every 100 ms, so the thread can be
            // ended even if no reply comes.
            const auto reply = Decoded(peer.Receive(100));
            if (!reply)
                continue;
            if (reply->Kind == TKind::Done) {
                EXPECT_EQ(reply->Id, 31);
                done = true;
                break;
            }
            // A failed ASSERT here ends the sender's function only; the main thread goes on and
            // runs into its own time limits.
            ASSERT_EQ(reply->Kind, TKind::WindowRequest);
            ++requests;
            const std::size_t start = static_cast<std::size_t>(reply->Offset);
            for (std::size_t i = 0; i < reply->BlockCount; ++i) {
                const std::size_t offset = start + i * reply->BlockSize;
                // The request always names sixteen blocks, but the last window holds eight: the
                // one at 19968 has 32 bytes, and the next would start beyond the content.
                if (offset >= content.size())
                    break;
                const std::size_t length =
                    std::min<std::size_t>(reply->BlockSize, content.size() - offset);
                peer.SendTo(
                    endpoint.BoundPort(),
                    BlockDatagram(
                        31, static_cast<std::int32_t>(offset),
                        TBytes(content.begin() + static_cast<std::ptrdiff_t>(offset),
                               content.begin() + static_cast<std::ptrdiff_t>(offset + length))));
            }
        }
    });
    // The outcome is kept and asserted after the join. A failing ASSERT at this point would leave
    // the test with the thread still joinable, and destroying such a std::thread ends the whole
    // program.
    const bool delivered = Platform::TMainThread::ProcessUntil(
        [&] { return deliveries.Packages.size() == 1; }, std::chrono::seconds(5));
    const bool confirmed =
        Platform::TMainThread::ProcessUntil([&] { return done.load(); }, std::chrono::seconds(5));
    // Stops the sender also when no Done has come, so that the join below returns.
    done = true;
    sender.join();
    ASSERT_TRUE(delivered);
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(deliveries.Packages[0].Content, content);
    EXPECT_EQ(deliveries.Packages[0].Id, 31);
    EXPECT_TRUE(deliveries.AllOnMainThread);
    // One request for each window means that no window was asked for twice on the way.
    EXPECT_EQ(requests.load(), 3) << "three windows";
    EXPECT_EQ(endpoint.IncomingCount(), 0u);
}

TEST(SmartUdp, TheClockCountsTheTimeTheThreadWaited) {
    TSmartUDP endpoint;
    endpoint.SetActive(true);
    TPeer peer;
    // Nothing held: the thread sleeps until a datagram comes, then counts the time.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    peer.SendTo(endpoint.BoundPort(), AnnounceDatagram(100, 1, 0));
    const auto request = Decoded(peer.Receive(5000));
    ASSERT_TRUE(request);
    EXPECT_EQ(request->Kind, TKind::WindowRequest);
    // The 100 ms slept before the announcement must have been added to the clock. Ten less is
    // accepted, which is one step of the clock.
    EXPECT_GE(endpoint.Clock(), TSmartUDP::StartClock + 90);

    // Something held: the clock moves in steps of 10 while the thread waits.
    const std::uint32_t before = endpoint.Clock();
    EXPECT_TRUE(Platform::TMainThread::ProcessUntil([&] { return endpoint.Clock() >= before + 50; },
                                                    std::chrono::seconds(5)));
    EXPECT_EQ(endpoint.Clock() % 10, 0u);
}

TEST(SmartUdp, AClosedOrMovedSocketFreesItsPortAtOnceAlthoughTheThreadWaitsOnIt) {
    TSmartUDP endpoint;
    // Repeated twenty times because closing meets a thread that may be waiting on that very
    // socket, and a port released late would show in some rounds only.
    for (int round = 0; round < 20; ++round) {
        endpoint.SetPort(0);
        endpoint.SetActive(true);
        const int port = endpoint.BoundPort();
        ASSERT_NE(port, 0);
        endpoint.SetPort(port); // closes the socket on the free port the system chose
        // Binding the same number again succeeds only if the socket closed by SetPort has already
        // let go of it.
        endpoint.SetActive(true);
        EXPECT_EQ(endpoint.BoundPort(), port);
        // Calling it on an active endpoint must also release the old socket first, or the port
        // would be found in use by the endpoint itself.
        endpoint.SetActive(true); // binds the same port again
        EXPECT_EQ(endpoint.BoundPort(), port);
        endpoint.SetActive(false);
        EXPECT_NO_THROW(Platform::TUdpSocket{port}) << round;
    }
    endpoint.SetActive(true);
    const int first = endpoint.BoundPort();
    endpoint.SetPort(0);
    EXPECT_EQ(endpoint.BoundPort(), 0) << "a new port closes the socket";
    // The port that was in use until the change of port can be bound by another socket straight
    // away.
    EXPECT_NO_THROW(Platform::TUdpSocket{first});
}

TEST(SmartUdp, DestroyingARunningEndpointWithQueuedTextsEndsAtOnce) {
    TPeer listener;
    // A steady clock is used because changes of the system time would distort the measured
    // duration.
    const auto start = std::chrono::steady_clock::now();
    {
        TSmartUDP endpoint;
        endpoint.SetActive(true);
        // Texts leave one per pass, so the queue is still long when the endpoint is destroyed a
        // moment later.
        for (int i = 0; i < 200; ++i)
            endpoint.Send("queued", "127.0.0.1", listener.Port());
    }
    // The time covers the destructor too: it has to end the running thread without first working
    // through the queue.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_LT(listener.Arrived().size(), 200u) << "one per pass: most never left";
}
