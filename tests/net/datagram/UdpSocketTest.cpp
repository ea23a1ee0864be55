/*
 * Exercises UDP sockets with real datagrams over loopback. Port 0 lets the system pick a free
 * port, so senders ask the receiver for LocalPort. Each delivery test sends, waits up to a second
 * for readability, then receives into a buffer and a TUdpOrigin. Construction errors are expected
 * to throw, while failed sends return false.
 */
#include "platform/UdpSocket.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using Platform::TUdpOrigin;
using Platform::TUdpSocket;

TEST(UdpSocket, DatagramsTravelWholeWithTheirOrigin) {
    TUdpSocket a(0, "127.0.0.1");
    TUdpSocket b(0, "127.0.0.2");
    ASSERT_GT(a.LocalPort(), 0);
    // The explicit length keeps the embedded NUL; without it the string would end at "one", 3
    // bytes instead of 7.
    const std::string text("one\0two", 7);
    ASSERT_TRUE(a.SendTo(text.data(), text.size(), "127.0.0.2", b.LocalPort()));
    ASSERT_TRUE(b.WaitReadable(1000));
    char buffer[64];
    TUdpOrigin origin;
    const ssize_t n = b.ReceiveFrom(buffer, sizeof buffer, origin);
    ASSERT_EQ(n, 7);
    EXPECT_EQ(std::string(buffer, 7), text);
    EXPECT_EQ(origin.PeerAddress, "127.0.0.1");
    EXPECT_EQ(origin.PeerPort, a.LocalPort());
    EXPECT_EQ(origin.LocalAddress, "127.0.0.2");
    EXPECT_EQ(b.ReceiveFrom(buffer, sizeof buffer, origin), -1) << "nothing more waits";
    EXPECT_FALSE(b.WaitReadable(0));
}

TEST(UdpSocket, AllAddressesReportTheAddressADatagramWasSentTo) {
    TUdpSocket any(0);
    TUdpSocket peer(0, "127.0.0.1");
    EXPECT_EQ(any.BoundAddress(), "0.0.0.0");
    ASSERT_TRUE(peer.SendTo("x", 1, "127.0.0.3", any.LocalPort()));
    ASSERT_TRUE(any.WaitReadable(1000));
    char buffer[8];
    TUdpOrigin origin;
    ASSERT_EQ(any.ReceiveFrom(buffer, sizeof buffer, origin), 1);
    EXPECT_EQ(origin.LocalAddress, "127.0.0.3");
}

TEST(UdpSocket, ADatagramLargerThanTheBufferIsDroppedNotCut) {
    TUdpSocket a(0, "127.0.0.1");
    TUdpSocket b(0, "127.0.0.1");
    const std::vector<char> big(100, 'b');
    ASSERT_TRUE(a.SendTo(big.data(), big.size(), "127.0.0.1", b.LocalPort()));
    ASSERT_TRUE(a.SendTo("small", 5, "127.0.0.1", b.LocalPort()));
    ASSERT_TRUE(b.WaitReadable(1000));
    char buffer[50];
    TUdpOrigin origin;
    // The 100-byte datagram exceeds the 50-byte buffer, so it is consumed and reported as -1. The
    // next call yields the 5 bytes of "small", so -1 doesn't prove the queue is empty.
    EXPECT_EQ(b.ReceiveFrom(buffer, sizeof buffer, origin), -1);
    EXPECT_EQ(b.ReceiveFrom(buffer, sizeof buffer, origin), 5);
}

TEST(UdpSocket, APortInUseAndBadAddressesRaise) {
    TUdpSocket holder(0);
    EXPECT_THROW(TUdpSocket(holder.LocalPort()), std::runtime_error);
    // A holder on all addresses also blocks the same port on one specific address.
    EXPECT_THROW(TUdpSocket(holder.LocalPort(), "127.0.0.1"), std::runtime_error);
    EXPECT_THROW(TUdpSocket(0, "localhost"), std::runtime_error);
    // Cut to 16 bits, 70000 would become the valid port 4464, so the range must be checked before
    // narrowing.
    EXPECT_THROW(TUdpSocket(70000), std::runtime_error);
    EXPECT_THROW(TUdpSocket(-1), std::runtime_error);
}

TEST(UdpSocket, SendingToABadDestinationFailsQuietly) {
    TUdpSocket a(0, "127.0.0.1");
    const struct {
        std::string Host;
        int Port;
    } cases[] = {{"", 1976},
                 {"not an address", 1976},
                 {"127.0.0.1", -1},
                 {"127.0.0.1", 65536},
                 {"::1", 1976}};
    for (const auto& c : cases)
        EXPECT_FALSE(a.SendTo("x", 1, c.Host, c.Port)) << c.Host << " " << c.Port;
}
