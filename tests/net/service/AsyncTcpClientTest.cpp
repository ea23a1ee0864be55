/*
 * Drives TAsyncTcpClient over loopback against a plain socket held by the test. The fixture
 * connects the client to a listener and accepts the far end, while a TClientRun hooks the client's
 * events and counts them, so a test acts on one end and checks the other. Events arrive some time
 * after the call that causes them, so results are awaited with WaitUntil. The failing connect is
 * tested without the fixture, which needs a connect that succeeds.
 */
#include "ServiceTestSupport.h"

#include "net/service/AsyncTcpClient.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Attach captures this in the client's handlers, so a run has to stay where it was when attached.
struct TClientRun {
    int Connected = 0, Disconnected = 0;
    std::string Received;
    int Chunks = 0;
    bool OnMainThread = true;
    void Attach(TAsyncTcpClient& client) {
        client.OnConnected = [this](TAsyncTcpClient*) {
            Note();
            ++Connected;
        };
        client.OnReceive = [this](TAsyncTcpClient*, TMemoryStream& stream) {
            Note();
            // The stream is handed over positioned at its end, so the handler takes Data() whole;
            // reading on from the position would give nothing.
            EXPECT_EQ(stream.Position(), stream.Size());
            Received += stream.Data();
            ++Chunks;
        };
        client.OnDisconnected = [this](TAsyncTcpClient*) {
            Note();
            ++Disconnected;
        };
    }
    // Once false it stays false, so a single event on another thread is still seen at the end of
    // the test.
    void Note() { OnMainThread = OnMainThread && Platform::TMainThread::IsMainThread(); }
};

// A client connected to a listener of the test's, and the test's end of it.
class ConnectedClient : public ::testing::Test {
protected:
    // Waiting for OnConnected here lets each test start with that event already counted.
    void SetUp() override {
        run.Attach(client);
        client.Host = "127.0.0.1";
        client.Port = PortOf(listener);
        client.Connect();
        far = AcceptOn(listener);
        ASSERT_TRUE(far.Connected());
        ASSERT_TRUE(WaitUntil([&] { return run.Connected == 1; }));
    }
    void TearDown() override { close(listener); }

    int listener = ListenOn(0);
    TAsyncTcpClient client;
    TClientRun run;
    // Holds no connection until SetUp puts the accepted one here.
    TRawPeer far = TRawPeer::Adopt(-1);
};

TEST_F(ConnectedClient, HandsOverChunksAndReportsTheFarSidesCloseOnce) {
    EXPECT_EQ(client.PeerIP(), "127.0.0.1");
    EXPECT_EQ(client.PeerPort(), PortOf(listener));
    EXPECT_EQ(client.LocalIP(), "127.0.0.1");
    EXPECT_GT(client.LocalPort(), 0);

    const std::string big(100000, 'b'); // more than one chunk
    far.Send("first");
    far.Send(big);
    // TCP keeps no send boundaries, so the wait is for the total, 5 + 100000 = 100005 bytes, and
    // not for a number of chunks.
    ASSERT_TRUE(WaitUntil([&] { return run.Received.size() == 5 + big.size(); }));
    EXPECT_EQ(run.Received, "first" + big);
    EXPECT_GE(run.Chunks, 2);

    client.SendText("to the far side");
    TMemoryStream stream;
    stream.Write("and a stream", 12);
    client.SendStream(stream);
    EXPECT_TRUE(WaitUntil([&] { return far.Poll() == "to the far sideand a stream"; }));

    far.Close();
    ASSERT_TRUE(WaitUntil([&] { return client.Ended(); }));
    // Read without a wait of its own: the event must have been raised by the time Ended() turns
    // true.
    EXPECT_EQ(run.Disconnected, 1);
    EXPECT_TRUE(run.OnMainThread);
    client.SendText("after the end"); // does nothing
}

TEST_F(ConnectedClient, DisconnectRequestClosesAndReportsOnce) {
    client.SendText("bye");
    client.RequestDisconnect();
    EXPECT_TRUE(WaitUntil([&] { return far.Closed(); }));
    EXPECT_EQ(far.Received(), "bye"); // what was queued goes out before the close
    ASSERT_TRUE(WaitUntil([&] { return client.Ended(); }));
    EXPECT_EQ(run.Disconnected, 1);
}

TEST(AsyncTcpClient, FailedConnectRaisesNothing) {
    // Binding a port and closing it again gives a number nobody listens on, so the connect is
    // refused.
    const int closed = ListenOn(0);
    const int port = PortOf(closed);
    close(closed);
    TAsyncTcpClient client;
    TClientRun run;
    run.Attach(client);
    client.Host = "127.0.0.1";
    client.Port = port;
    client.Connect();
    ASSERT_TRUE(WaitUntil([&] { return client.Ended(); }));
    EXPECT_EQ(run.Connected + run.Disconnected + run.Chunks, 0);
}

} // namespace
