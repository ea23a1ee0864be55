// The peers manager on the real datagram endpoint, talked to by scripted peers bound to
// their own 127.x addresses and by a second manager.
#include "net/datagram/DatagramFormat.h"
#include "net/play/DatagramAdapter.h"
#include "net/play/peersManager.h"
#include "platform/DayNumber.h"
#include "platform/UdpSocket.h"
#include "support/EngineTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// A peer at its own loopback address that sends texts as single datagrams and collects
// the texts it is sent (acknowledgements aside).
class TDatagramPeer {
public:
    explicit TDatagramPeer(const std::string& address) : Socket(0, address) {}

    void Send(const std::string& text, int port) {
        DatagramFormat::TBuffer buffer;
        const std::size_t length =
            DatagramFormat::BuildSingle(buffer, ++FId, text.data(), text.size());
        Socket.SendTo(buffer.data(), length, "127.0.0.1", port);
    }
    // Waits (serving the program's events) until count texts have come, or a while.
    std::vector<std::string> Texts(std::size_t count, int milliseconds = 3000) {
        WaitUntil([&] { return Read(), FTexts.size() >= count; }, milliseconds);
        return FTexts;
    }
    std::vector<std::string> TextsAfterQuiet(int milliseconds = 400) {
        WaitUntil([&] { return Read(), false; }, milliseconds);
        return FTexts;
    }
    int Port() const { return Socket.LocalPort(); }
    void Clear() { FTexts.clear(); }

    Platform::TUdpSocket Socket;

private:
    void Read() {
        std::uint8_t data[2048];
        Platform::TUdpOrigin origin;
        for (;;) {
            const ssize_t n = Socket.ReceiveFrom(data, sizeof data, origin);
            if (n < 0)
                return;
            const auto datagram = DatagramFormat::Decode(data, static_cast<std::size_t>(n));
            if (datagram && datagram->Kind == DatagramFormat::TKind::Single)
                FTexts.emplace_back(reinterpret_cast<const char*>(datagram->Content),
                                    datagram->ContentLength);
        }
    }
    std::int32_t FId = 0;
    std::vector<std::string> FTexts;
};

class PeersOverUdpTest : public ::testing::Test {
protected:
    TTempDir Dir;
    double Now = Platform::NowDayNumber();

    std::unique_ptr<TPeersManager> Make(const std::string& name, int basePort) {
        return std::make_unique<TPeersManager>(basePort, 10, Dir.File(name + ".ini"),
                                               std::make_unique<TDatagramAdapter>(),
                                               [this] { return Now; });
    }
    std::string PeerText(const std::string& address, int port) {
        TPeer peer;
        peer.Name = "n";
        peer.Address = address;
        peer.Port = port;
        peer.LastSeen = Now;
        return peer.ToText();
    }
};

} // namespace

TEST_F(PeersOverUdpTest, ScriptedPeersGetTheirAnswers) {
    auto m = Make("a", 23976);
    ASSERT_NE(m->DatagramPort(), 0);
    const int port = m->DatagramPort();
    TDatagramPeer echo("127.0.0.7");
    echo.Send("Ehello", port);
    EXPECT_EQ(echo.Texts(1), std::vector<std::string>{
                                 "echo:Ehello[127.0.0.7:" + std::to_string(echo.Port()) + "]"});

    // Twelve notes leave the last ten, which a "G" gets back, oldest first.
    // A stranger is asked back; once it has answered, it is served in full.
    TDatagramPeer notes("127.0.0.8");
    notes.Send("Q", port);
    EXPECT_EQ(notes.Texts(1), std::vector<std::string>{"Q"});
    notes.Send("R", port);
    notes.Clear();
    for (int i = 1; i <= 12; ++i)
        notes.Send("Snote " + std::to_string(i), port);
    ASSERT_TRUE(WaitUntil([&] { return m->Notes.size() == 10 && m->Notes.back() == "note 12"; }));
    notes.Send("G", port);
    const auto got = notes.Texts(10);
    ASSERT_EQ(got.size(), 10u);
    EXPECT_EQ(got.front(), "note 3");
    EXPECT_EQ(got.back(), "note 12");

    // Twelve fresh peers: a "Q" gets eleven, from the last one back.
    for (int i = 1; i <= 12; ++i)
        ASSERT_TRUE(m->AddPeer(PeerText("127.0.1." + std::to_string(i), 1976)));
    TDatagramPeer asker("127.0.0.9");
    asker.Send("Q", port);
    EXPECT_EQ(asker.Texts(1), std::vector<std::string>{"Q"});
    asker.Clear();
    asker.Send("R" + PeerText("127.0.1.1", 1976), port); // known already
    const auto records = asker.Texts(11);
    ASSERT_EQ(asker.TextsAfterQuiet().size(), 11u);
    EXPECT_EQ(ReadPeerText(records.front().substr(1)).Address, "127.0.1.12");
    EXPECT_EQ(ReadPeerText(records.back().substr(1)).Address, "127.0.1.2");

    // Garbage is dropped and the endpoint goes on answering.
    for (const char* junk : {"", "Z", "R/////", "Rgarbage", "\x01\x02"})
        asker.Send(junk, port);
    asker.Socket.SendTo("not a datagram", 14, "127.0.0.1", port);
    echo.Clear();
    echo.Send("Eagain", port);
    EXPECT_EQ(echo.Texts(1).size(), 1u);
    EXPECT_EQ(m->PeerCount(), 12);
}

TEST_F(PeersOverUdpTest, RecordsOnlyFromPeersThatWereAsked) {
    auto m = Make("a", 23976);
    const int port = m->DatagramPort();
    TDatagramPeer stranger("127.0.0.5");
    stranger.Send("R" + PeerText("127.0.2.1", 1976), port);
    stranger.TextsAfterQuiet();
    EXPECT_EQ(m->PeerCount(), 0);

    // Once asked, its answer counts.
    TDatagramPeer known("127.0.0.6");
    ASSERT_TRUE(m->AddPeer(PeerText("127.0.0.6", known.Port())));
    m->LastDirectoryRequest = Now;
    m->DiscoverStep();
    EXPECT_EQ(known.Texts(1), std::vector<std::string>{"Q"});
    known.Send("R" + PeerText("127.0.2.2", 1976), port);
    known.Send("R" + PeerText("127.0.2.2", 1977), port); // same address: no second entry
    ASSERT_TRUE(WaitUntil([&] { return m->PeerCount() == 2; }));
    known.TextsAfterQuiet();
    EXPECT_EQ(m->PeerCount(), 2);
    EXPECT_EQ(m->PeerAt(1)->Port, 1976);
}

TEST_F(PeersOverUdpTest, TwoManagersLearnFromEachOther) {
    auto a = Make("a", 23976);
    auto b = Make("b", 23976);
    ASSERT_NE(a->DatagramPort(), b->DatagramPort());
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE(b->AddPeer(PeerText("127.0.3." + std::to_string(i), 1976)));
    ASSERT_TRUE(a->AddPeer(PeerText("127.0.0.1", b->DatagramPort())));
    a->LastDirectoryRequest = Now;
    a->Tick(); // asks b
    ASSERT_TRUE(WaitUntil([&] { return a->PeerCount() == 4; }));
    EXPECT_EQ(a->PeerAt(1)->Address, "127.0.3.3");
    EXPECT_EQ(a->PeerAt(0)->QueryCount, 1);

    // Saved with a's settings and read back by its next run.
    a.reset();
    auto again = Make("a", 23976);
    ASSERT_EQ(again->SavedPeerCount(), 4);
    EXPECT_EQ(again->SavedPeerAt(3)->Address, "127.0.3.1");
}
