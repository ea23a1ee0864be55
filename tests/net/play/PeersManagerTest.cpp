#include "net/play/peersManager.h"
#include "net/play/directoryReply.h"

#include "settings/Config.h"
#include "support/TempDir.h"
#include "util/uHexEncode.h"

#include <gtest/gtest.h>

#include <functional>

#include <set>

namespace {

struct TSent {
    std::string Text, Host;
    int Port;
    bool ToStranger = false;
};

// Stands in for the datagram endpoint: records what is sent, refuses chosen ports.
class TRecordingLink : public TDatagramLink {
public:
    explicit TRecordingLink(std::vector<TSent>& sent, std::set<int> busy = {})
        : FSent(sent), FBusy(std::move(busy)) {}
    bool Bind(int port) override {
        Tried.push_back(port);
        return !FBusy.count(port);
    }
    int Send(const std::string& text, const std::string& host, int port) override {
        if (text.empty() || text.size() > 512)
            return -1;
        FSent.push_back({text, host, port});
        return static_cast<int>(FSent.size());
    }
    int SendToStranger(const std::string& text, const std::string& host, int port) override {
        const int id = Send(text, host, port);
        if (id > 0)
            FSent.back().ToStranger = true;
        return id;
    }
    std::vector<int> Tried;

private:
    std::vector<TSent>& FSent;
    std::set<int> FBusy;
};

constexpr double Minute = 1.0 / 1440;
constexpr double Second = 1.0 / 86400;

class PeersManagerTest : public ::testing::Test {
protected:
    TTempDir Dir;
    std::string Ini = Dir.File("k.ini");
    double Now = 46000.5;
    std::vector<TSent> Sent;
    std::vector<std::string> Requests;
    TRecordingLink* Link = nullptr;

    std::unique_ptr<TPeersManager> Make(std::set<int> busy = {}) {
        auto link = std::make_unique<TRecordingLink>(Sent, std::move(busy));
        Link = link.get();
        auto manager =
            std::make_unique<TPeersManager>(1976, 10, Ini, std::move(link), [this] { return Now; });
        manager->OnRequestUrl = [this](TPeersManager*, const std::string& url) {
            Requests.push_back(url);
        };
        return manager;
    }

    // A peer text as a peer would send it.
    std::string PeerText(const std::string& name, const std::string& address, int port,
                         double seen) {
        TPeer peer;
        peer.Name = name;
        peer.Rank = 3;
        peer.Address = address;
        peer.Port = port;
        peer.LastSeen = seen;
        return peer.ToText();
    }

    // Peers at 127.0.1.1, 127.0.1.2, ... learned by asking.
    void AddPeers(TPeersManager& m, int count, double seen) {
        for (int i = 1; i <= count; ++i) {
            const std::string address = "127.0.1." + std::to_string(i);
            ASSERT_TRUE(m.AddPeer(PeerText("p" + std::to_string(i), address, 2000 + i, seen)));
        }
    }

    // The address asks, is asked back and answers: it is no stranger from now on. A
    // second passes, so that the exchange costs nothing of the address's rate.
    void Befriend(TPeersManager& m, const std::string& address, int port) {
        const std::size_t before = Sent.size();
        m.HandleMessage("Q", address, port);
        ASSERT_EQ(Sent.size(), before + 1);
        ASSERT_EQ(Sent.back().Text, "Q");
        m.HandleMessage("R", address, port);
        Sent.resize(before);
        Now += Second;
    }

    void WriteServers(const std::vector<std::string>& urls) {
        TConfig config(Ini);
        config.WriteInteger("HttpServerCount", static_cast<int>(urls.size()));
        THexEncoder hex;
        for (std::size_t i = 0; i < urls.size(); ++i)
            config.WriteString("HttpServerRUL" + std::to_string(i + 1), hex.Encode(urls[i]));
    }
};

} // namespace

TEST_F(PeersManagerTest, ConstructionBindsTheFirstFreePortAndSendsNothing) {
    TConfig(Ini).SetUserName("Ann");
    TConfig(Ini).SetUserRank(7);
    auto m = Make({1976, 1977});
    EXPECT_EQ(Link->Tried, (std::vector<int>{1976, 1977, 1978}));
    EXPECT_EQ(m->DatagramPort(), 1978);
    EXPECT_EQ(m->UserName, "Ann");
    EXPECT_EQ(m->UserRank, 7);
    EXPECT_EQ(m->PeerCount(), 0);
    EXPECT_EQ(m->PeerAt(0), nullptr);
    EXPECT_EQ(m->PeerAt(-1), nullptr);
    EXPECT_TRUE(Sent.empty());
    EXPECT_TRUE(Requests.empty());

    std::set<int> all;
    for (int p = 1976; p < 1986; ++p)
        all.insert(p);
    Sent.clear();
    auto none = Make(all);
    EXPECT_EQ(Link->Tried.size(), 10u);
    EXPECT_EQ(none->DatagramPort(), 0);
}

TEST_F(PeersManagerTest, QueriesAreAnsweredWithUpToElevenFreshPeersFromTheLast) {
    struct {
        const char* OwnAddress;
        int Peers;
        int Stale; // of the last peers, this many are older than 20 minutes
        int Replies;
        bool OwnFirst;
    } cases[] = {
        {"", 12, 0, 11, false},         {"192.168.1.4", 12, 0, 11, false},
        {"127.0.0.2", 12, 0, 12, true}, // 127.0.0.2 counts as public
        {"", 3, 0, 3, false},           {"", 12, 5, 7, false},
        {"", 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.OwnAddress << "/" << c.Peers << "/" << c.Stale);
        Sent.clear();
        auto m = Make();
        m->SetOwnPort(1976);
        Requests.clear();
        m->SetOwnAddress(c.OwnAddress);
        AddPeers(*m, c.Peers - c.Stale, Now - 19 * Minute);
        for (int i = c.Peers - c.Stale + 1; i <= c.Peers; ++i)
            m->AddPeer(
                PeerText("old", "127.0.1." + std::to_string(i), 2000 + i, Now - 21 * Minute));
        Befriend(*m, "127.0.0.9", 5000);
        m->HandleMessage("Q", "127.0.0.9", 5000);
        ASSERT_EQ(Sent.size(), static_cast<std::size_t>(c.Replies));
        std::size_t first = 0;
        if (c.OwnFirst) {
            const TPeer own = ReadPeerText(Sent[0].Text.substr(1));
            EXPECT_EQ(own.Address, c.OwnAddress);
            EXPECT_EQ(own.Port, 1976);
            first = 1;
        }
        for (std::size_t i = first; i < Sent.size(); ++i) {
            EXPECT_EQ(Sent[i].Text[0], 'R');
            EXPECT_FALSE(Sent[i].ToStranger);
            EXPECT_EQ(Sent[i].Host, "127.0.0.9");
            EXPECT_EQ(Sent[i].Port, 5000);
            // From the last fresh peer backwards.
            const int expected = c.Peers - c.Stale - static_cast<int>(i - first);
            EXPECT_EQ(ReadPeerText(Sent[i].Text.substr(1)).Address,
                      "127.0.1." + std::to_string(expected));
        }
    }
}

TEST_F(PeersManagerTest, PeerRecordsAreOnlyTakenFromPeersWeAsked) {
    auto m = Make();
    const std::string text = PeerText("Bo", "127.0.2.1", 1976, Now);
    m->HandleMessage("R" + text, "127.0.0.5", 1976);
    EXPECT_EQ(m->PeerCount(), 0); // nobody asked 127.0.0.5

    m->AddPeer(PeerText("Cy", "127.0.0.5", 1976, Now));
    m->LastDirectoryRequest = Now; // the directory was asked lately
    m->DiscoverStep();             // so its one peer is asked
    ASSERT_EQ(Sent.size(), 1u);
    EXPECT_EQ(Sent[0].Text, "Q");
    EXPECT_EQ(Sent[0].Host, "127.0.0.5");

    struct {
        std::string Body;
        bool Added;
    } cases[] = {
        {text, true},
        {PeerText("Bo", "127.0.2.1", 1980, Now), false}, // same address, other port
        {PeerText("Dee", "localhost", 1976, Now), false},
        {PeerText("Eve", "", 1976, Now), false},
        {PeerText("Fay", "127.0.2.2", 0, Now), false},
        {PeerText("Fay", "127.0.2.2", 70000, Now), false},
        {"garbage", false},
        {"", false},
        {"4142/x/127.0.2.3/1976/y/z", true}, // odd fields read forgivingly
        {std::string(600, '/'), false},
    };
    for (const auto& c : cases) {
        const int before = m->PeerCount();
        m->HandleMessage("R" + c.Body, "127.0.0.5", 1976);
        EXPECT_EQ(m->PeerCount(), before + (c.Added ? 1 : 0)) << c.Body;
    }
    EXPECT_EQ(m->PeerAt(1)->Name, "Bo");
    EXPECT_EQ(m->PeerAt(1)->Port, 1976);
    EXPECT_EQ(m->PeerAt(2)->Name, "AB");
    EXPECT_EQ(m->PeerAt(2)->Rank, 0);

    // Five minutes later the question is forgotten.
    Now += 5 * Minute + Second;
    m->HandleMessage("R" + PeerText("Gil", "127.0.2.9", 1976, Now), "127.0.0.5", 1976);
    EXPECT_EQ(m->PeerCount(), 3);
}

TEST_F(PeersManagerTest, EchoNotesAndOtherKinds) {
    auto m = Make();
    m->HandleMessage("Ehello", "127.0.0.7", 5000);
    ASSERT_EQ(Sent.size(), 1u);
    EXPECT_EQ(Sent[0].Text, "echo:Ehello[127.0.0.7:5000]");
    EXPECT_EQ(Sent[0].Host, "127.0.0.7");
    EXPECT_EQ(Sent[0].Port, 5000);
    EXPECT_TRUE(Sent[0].ToStranger);
    Befriend(*m, "127.0.0.9", 5002);

    Sent.clear();
    for (int i = 1; i <= 12; ++i)
        m->HandleMessage("Snote " + std::to_string(i), "127.0.0.8", 5001);
    ASSERT_EQ(m->Notes.size(), 10u);
    EXPECT_EQ(m->Notes.front(), "note 3");
    m->HandleMessage("G", "127.0.0.9", 5002);
    ASSERT_EQ(Sent.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(Sent[i].Text, "note " + std::to_string(i + 3));
        EXPECT_EQ(Sent[i].Host, "127.0.0.9");
        EXPECT_FALSE(Sent[i].ToStranger);
    }

    Sent.clear();
    for (const char* text : {"", "X", "q", "r", "\x01", "Zzz"})
        m->HandleMessage(text, "127.0.0.7", 5000);
    m->HandleMessage(std::string(1, '\0') + "Q", "127.0.0.7", 5000);
    EXPECT_TRUE(Sent.empty());
    EXPECT_EQ(m->PeerCount(), 0);

    // An echo longer than a datagram holds is refused by the endpoint; nothing breaks.
    m->HandleMessage("E" + std::string(500, 'e'), "127.0.0.7", 5000);
    EXPECT_TRUE(Sent.empty());
    // Empty notes are kept, but there is nothing to send for them.
    m->HandleMessage("S", "127.0.0.7", 5000);
    EXPECT_EQ(m->Notes.back(), "");
}

// A datagram's sender can be forged: an address that has not answered our "Q" gets no
// more than about the size of what it sent, whatever it asks.
TEST_F(PeersManagerTest, AStrangersDatagramDrawsAboutItsOwnSize) {
    auto m = Make();
    m->SetOwnPort(1976);
    m->SetOwnAddress("127.0.0.2"); // public: our own record is sent too
    AddPeers(*m, 12, Now);
    for (int i = 0; i < 12; ++i)
        m->HandleMessage("S" + std::string(TPeersManager::MaxNoteLength, 'n'), "127.0.0.8", 1);
    m->HandleMessage("S" + std::string(TPeersManager::MaxNoteLength + 1, 'x'), "127.0.0.8", 1);
    ASSERT_EQ(m->Notes.size(), TPeersManager::MaxNotes);
    EXPECT_EQ(m->Notes.back(), std::string(TPeersManager::MaxNoteLength, 'n'))
        << "a longer note is not kept";

    const std::size_t header = 16; // of every datagram
    const struct {
        const char* Name;
        std::string Text;
        std::size_t Replies;
    } cases[] = {
        {"query", "Q", 1},
        {"notes", "G", 0},
        {"notes, asked with a long datagram", "G" + std::string(3 * (header + 64), 'g'), 3},
        {"echo", "E", 1},
        {"long echo", "E" + std::string(400, 'e'), 1},
    };
    int host = 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Sent.clear();
        m->HandleMessage(c.Text, "127.0.0." + std::to_string(++host), 5000);
        ASSERT_EQ(Sent.size(), c.Replies);
        std::size_t bytes = 0;
        for (const TSent& sent : Sent) {
            bytes += header + sent.Text.size();
            EXPECT_TRUE(sent.ToStranger);
        }
        // An echo adds its "echo:" and the sender's address and port.
        EXPECT_LE(bytes, header + c.Text.size() + std::string("echo:[127.0.0.255:65535]").size());
    }
    EXPECT_EQ(Sent.front().Text.substr(0, 6), "echo:E");

    // The stranger asked back answers with its records: then its question is answered,
    // and so is the next.
    Sent.clear();
    m->HandleMessage("Q", "127.0.0.9", 5000);
    ASSERT_EQ(Sent.size(), 1u);
    EXPECT_EQ(Sent[0].Text, "Q");
    m->HandleMessage("Q", "127.0.0.9", 5000);
    EXPECT_EQ(Sent.size(), 1u) << "asked back once while our question is fresh";
    Sent.clear();
    m->HandleMessage("R" + PeerText("Ida", "127.0.5.1", 1976, Now), "127.0.0.9", 5001);
    EXPECT_EQ(m->PeerAt(m->PeerCount() - 1)->Name, "Ida");
    ASSERT_EQ(Sent.size(), 12u) << "our own record and 11 peers";
    for (const TSent& sent : Sent) {
        EXPECT_EQ(sent.Text[0], 'R');
        EXPECT_EQ(sent.Port, 5000) << "to where the question came from";
        EXPECT_FALSE(sent.ToStranger);
    }
    Now += Second;
    Sent.clear();
    m->HandleMessage("Q", "127.0.0.9", 5000);
    EXPECT_EQ(Sent.size(), 12u);
    // An "R" without our question proves nothing.
    m->HandleMessage("R" + PeerText("Jo", "127.0.5.2", 1976, Now), "127.0.0.10", 5000);
    Sent.clear();
    m->HandleMessage("Q", "127.0.0.10", 5000);
    ASSERT_EQ(Sent.size(), 1u);
    EXPECT_EQ(Sent[0].Text, "Q");
    // Half an hour after the last answer an address is a stranger again.
    Now += TPeersManager::ExchangeMemory + Second;
    Sent.clear();
    m->HandleMessage("Eagain", "127.0.0.9", 5000);
    ASSERT_EQ(Sent.size(), 1u);
    EXPECT_TRUE(Sent[0].ToStranger);
}

// Strangers asked back wait for their answer in a bounded list: a flood from ever new
// addresses finds it full, and old entries make room again.
TEST_F(PeersManagerTest, StrangersAskedBackAreBounded) {
    auto m = Make();
    const auto address = [](std::size_t i) {
        return "127.1." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
    };
    for (std::size_t i = 0; i < TPeersManager::MaxAskedBack; ++i)
        m->HandleMessage("Q", address(i), 5000);
    EXPECT_EQ(Sent.size(), TPeersManager::MaxAskedBack);
    Sent.clear();
    Now += Second;
    m->HandleMessage("Q", address(TPeersManager::MaxAskedBack), 5000);
    EXPECT_TRUE(Sent.empty()) << "all still waiting";
    Now += TPeersManager::QueryMemory;
    m->HandleMessage("Q", address(TPeersManager::MaxAskedBack + 1), 5000);
    EXPECT_EQ(Sent.size(), 1u) << "the old ones made room";
    // One asked back long ago answers now: too late, it is a stranger still.
    Sent.clear();
    m->HandleMessage("R", address(0), 5000);
    m->HandleMessage("Q", address(0), 5000);
    ASSERT_EQ(Sent.size(), 1u);
    EXPECT_EQ(Sent[0].Text, "Q");
}

TEST_F(PeersManagerTest, NoAddressGetsMoreThanItsShareOfRepliesPerSecond) {
    auto m = Make();
    AddPeers(*m, 12, Now);
    for (int i = 1; i <= 12; ++i)
        m->HandleMessage("Snote", "127.0.0.8", 5001);
    Befriend(*m, "127.0.0.9", 5000);
    // One query and one request for notes at once get every reply.
    m->HandleMessage("Q", "127.0.0.9", 5000);
    m->HandleMessage("G", "127.0.0.9", 5000);
    EXPECT_EQ(Sent.size(), 21u);
    // More within the same second are cut at the limit...
    for (int i = 0; i < 5; ++i)
        m->HandleMessage("Q", "127.0.0.9", 5000);
    EXPECT_EQ(Sent.size(),
              static_cast<std::size_t>(TPeersManager::MaxDatagramsPerAddressPerSecond));
    // ...while another address is served as usual...
    m->HandleMessage("Eping", "127.0.0.10", 5000);
    EXPECT_EQ(Sent.back().Host, "127.0.0.10");
    // ...and a second later the first one is too.
    Now += Second;
    Sent.clear();
    m->HandleMessage("Q", "127.0.0.9", 5000);
    EXPECT_EQ(Sent.size(), 11u);
}

TEST_F(PeersManagerTest, DirectoryRequests) {
    WriteServers({"http://127.0.0.1:8080/peers"});
    TConfig(Ini).SetUserName("Ann");
    auto m = Make();
    m->SetOwnPort(1980);

    // A private address: the bare server address.
    m->SetOwnAddress("192.168.0.3");
    EXPECT_TRUE(Requests.empty());
    m->Tick();
    ASSERT_EQ(Requests.size(), 1u);
    EXPECT_EQ(Requests[0], "http://127.0.0.1:8080/peers");
    EXPECT_EQ(m->DirectoryRequestCount, 1);
    EXPECT_EQ(m->LastDirectoryRequest, Now);

    // Within ten minutes no second request; without peers nobody is asked either.
    Now += 9 * Minute;
    m->Tick();
    EXPECT_EQ(Requests.size(), 1u);
    EXPECT_TRUE(Sent.empty());

    // A public address is announced at once, enciphered with the peer key.
    m->SetOwnAddress("127.0.0.3");
    ASSERT_EQ(Requests.size(), 2u);
    const std::string prefix = "http://127.0.0.1:8080/peers?peerinfo=3";
    ASSERT_TRUE(Requests[1].starts_with(prefix));
    TVantorDES cipher("Q2MWRT59607XPV3A");
    const TPeer own = ReadPeerText(cipher.DecipherText(Requests[1].substr(prefix.size())));
    EXPECT_EQ(own.Name, "Ann");
    EXPECT_EQ(own.Address, "127.0.0.3");
    EXPECT_EQ(own.Port, 1980);
    EXPECT_EQ(own.LastSeen, Now);
    m->SetOwnAddress("127.0.0.3"); // unchanged: no request
    EXPECT_EQ(Requests.size(), 2u);

    // The regular requests stop at five.
    for (int i = 0; i < 10; ++i) {
        Now += 11 * Minute;
        m->Tick();
    }
    EXPECT_EQ(m->DirectoryRequestCount, 5);
    EXPECT_EQ(Requests.size(), 5u);
    // The own address still makes one.
    m->SetOwnAddress("127.0.0.4");
    EXPECT_EQ(Requests.size(), 6u);
}

// While the router forwards a port, its external address and port are the own ones in
// announcements and answers; the local address learned from a directory changes nothing
// then; once the forwarding ends, the local address counts again.
TEST_F(PeersManagerTest, AForwardedAddressIsTheOneAnnounced) {
    WriteServers({"http://127.0.0.1:8080/peers"});
    auto m = Make();
    m->SetOwnPort(1980);
    TVantorDES cipher("Q2MWRT59607XPV3A");
    const std::string prefix = "http://127.0.0.1:8080/peers?peerinfo=3";
    auto announced = [&](std::size_t i) {
        EXPECT_TRUE(Requests.at(i).starts_with(prefix)) << Requests.at(i);
        return ReadPeerText(cipher.DecipherText(Requests.at(i).substr(prefix.size())));
    };
    struct TStep {
        const char* What;
        std::function<void()> Act;
        std::string Address; // what the peer text carries
        int Port;
        std::size_t Requests; // directory requests made so far
    };
    const TStep steps[] = {
        {"a private local address", [&] { m->SetOwnAddress("192.168.1.10"); }, "192.168.1.10", 1980,
         0},
        {"the router forwards", [&] { m->SetForwardedAddress("127.0.0.5", 40000); }, "127.0.0.5",
         40000, 1},
        {"the same forwarding again", [&] { m->SetForwardedAddress("127.0.0.5", 40000); },
         "127.0.0.5", 40000, 1},
        {"a directory reports a local address", [&] { m->SetOwnAddress("192.168.1.11"); },
         "127.0.0.5", 40000, 1},
        {"the router's address changes", [&] { m->SetForwardedAddress("127.0.0.6", 40000); },
         "127.0.0.6", 40000, 2},
        {"the forwarding ends", [&] { m->SetForwardedAddress("", 40000); }, "192.168.1.11", 1980,
         2},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.What);
        step.Act();
        EXPECT_EQ(m->AnnouncedAddress(), step.Address);
        EXPECT_EQ(m->AnnouncedPort(), step.Port);
        const TPeer own = ReadPeerText(m->OwnPeerText());
        EXPECT_EQ(own.Address, step.Address);
        EXPECT_EQ(own.Port, step.Port);
        EXPECT_EQ(Requests.size(), step.Requests);
    }
    EXPECT_EQ(announced(0).Address, "127.0.0.5");
    EXPECT_EQ(announced(0).Port, 40000);
    EXPECT_EQ(announced(1).Address, "127.0.0.6");

    // A peer's query is answered with the forwarded address while there is one.
    m->SetForwardedAddress("127.0.0.5", 40000);
    Befriend(*m, "127.0.2.1", 1976);
    Sent.clear();
    m->HandleMessage("Q", "127.0.2.1", 1976);
    ASSERT_FALSE(Sent.empty());
    ASSERT_EQ(Sent[0].Text[0], 'R');
    const TPeer answered = ReadPeerText(Sent[0].Text.substr(1));
    EXPECT_EQ(answered.Address, "127.0.0.5");
    EXPECT_EQ(answered.Port, 40000);
}

TEST_F(PeersManagerTest, WithoutServersNoRequestIsMade) {
    auto m = Make();
    m->Tick();
    m->SetOwnAddress("127.0.0.3");
    EXPECT_TRUE(Requests.empty());
    EXPECT_EQ(m->DirectoryRequestCount, 0);
}

TEST_F(PeersManagerTest, DirectoryRepliesBringPeers) {
    WriteServers({"http://127.0.0.1:8080/"});
    auto m = Make();
    TVantorDES cipher("Q2MWRT59607XPV3A");
    std::string body = "peers:\n";
    for (int i = 1; i <= 3; ++i)
        body += DirectoryReplyItem(cipher.EncipherText(
                    PeerText("d" + std::to_string(i), "127.0.3." + std::to_string(i), 1976, Now))) +
                "\n";
    body += "[3" + std::string(14, 'A') + "]"; // 15 characters: ignored
    body += "[3" + std::string(15, 'A') + "]"; // 16: deciphered, but nothing usable
    body += DirectoryReplyItem("NOTHEX");
    m->ParseDirectoryReply(body);
    ASSERT_EQ(m->PeerCount(), 3);
    EXPECT_EQ(m->PeerAt(0)->Name, "d1");
    EXPECT_EQ(m->PeerAt(2)->Address, "127.0.3.3");
    // Fewer than ten peers: one more step at once, here the first directory request.
    EXPECT_EQ(Requests.size(), 1u);

    // A directory that uses another key gives nothing here.
    TConfig(Ini).SetPeerKey("OTHERKEY12345678");
    auto other = Make();
    other->ParseDirectoryReply(body);
    EXPECT_EQ(other->PeerCount(), 0);
}

TEST_F(PeersManagerTest, TheLeastAskedPeerIsAskedNext) {
    auto m = Make();
    AddPeers(*m, 4, Now);
    m->PeerAt(0)->QueryCount = 3;
    m->PeerAt(1)->QueryCount = 1;
    m->PeerAt(2)->QueryCount = 1;
    m->PeerAt(3)->QueryCount = 101;
    m->DirectoryRequestCount = TPeersManager::RegularDirectoryRequests;
    m->DiscoverStep(); // no more directory requests: a peer is asked
    ASSERT_EQ(Sent.size(), 1u);
    EXPECT_EQ(Sent[0].Text, "Q");
    EXPECT_EQ(Sent[0].Host, "127.0.1.3"); // on a tie the later one
    EXPECT_EQ(Sent[0].Port, 2003);
    EXPECT_EQ(m->PeerAt(2)->QueryCount, 2);
    m->DiscoverStep();
    EXPECT_EQ(Sent[1].Host, "127.0.1.2");

    for (int i = 0; i < 3; ++i)
        m->PeerAt(i)->QueryCount = 101;
    Sent.clear();
    m->DiscoverStep();
    EXPECT_TRUE(Sent.empty());
}

TEST_F(PeersManagerTest, ManyPeersArePrunedAndNotAsked) {
    auto m = Make();
    for (int i = 0; i < 300; ++i) {
        const bool old = i % 3 == 0;
        m->AddPeer(PeerText(
            "p", "127.0." + std::to_string(10 + i / 250) + "." + std::to_string(i % 250 + 1), 1976,
            Now - (old ? 31 : 29) * Minute));
    }
    ASSERT_EQ(m->PeerCount(), 300);
    m->Tick();
    EXPECT_TRUE(Sent.empty());
    EXPECT_EQ(m->PeerCount(), 200);

    // Below 128 nothing is pruned, whatever its age.
    auto few = Make();
    for (int i = 1; i <= 100; ++i)
        few->AddPeer(PeerText("p", "127.0.4." + std::to_string(i), 1976, Now - 60 * Minute));
    few->Tick();
    EXPECT_EQ(few->PeerCount(), 100);
    few->Prune();
    EXPECT_EQ(few->PeerCount(), 0);
}

TEST_F(PeersManagerTest, PeersAreSavedAndTheNextRunSweepsTheirNeighbourhoods) {
    {
        auto m = Make();
        for (int i = 1; i <= 51; ++i)
            m->AddPeer(PeerText("s" + std::to_string(i),
                                "127.0." + std::to_string(i % 3) + "." + std::to_string(i),
                                2000 + i % 3, Now));
    }
    TConfig config(Ini);
    EXPECT_EQ(config.GetPeerHistoryCount(), 51);
    EXPECT_EQ(ReadPeerText(config.GetPeerHistory(0)).Name, "s1");

    auto next = Make();
    ASSERT_EQ(next->SavedPeerCount(), 51);
    EXPECT_EQ(next->PeerCount(), 0);
    EXPECT_EQ(next->SavedPeerAt(50)->Address, "127.0.0.51");
    EXPECT_EQ(next->SavedPeerAt(50)->LastSeen, Now);

    // One range per step, each range once within the hour.
    std::set<std::string> swept;
    for (int step = 0; step < 3; ++step) {
        Sent.clear();
        Now += 2 * Minute;
        next->Tick();
        ASSERT_EQ(Sent.size(), 220u) << step;
        const std::string prefix = Sent[0].Host.substr(0, Sent[0].Host.rfind('.') + 1);
        EXPECT_TRUE(prefix == "127.0.0." || prefix == "127.0.1." || prefix == "127.0.2.") << prefix;
        EXPECT_TRUE(swept.insert(prefix).second) << prefix << " swept twice";
        for (int n = 1; n <= 220; ++n) {
            const TSent& s = Sent[static_cast<std::size_t>(n - 1)];
            ASSERT_EQ(s.Text, "Q");
            ASSERT_EQ(s.Host, prefix + std::to_string(n));
            ASSERT_EQ(s.Port, 2000 + (prefix[6] - '0'));
        }
    }
    EXPECT_TRUE(Requests.empty());
    // Every range swept within the hour: the step does what it does without a sweep.
    Sent.clear();
    Now += 2 * Minute;
    next->Tick();
    EXPECT_TRUE(Sent.empty());
    // An hour after a range was swept it may be swept again.
    Now += 60 * Minute;
    next->Tick();
    EXPECT_EQ(Sent.size(), 220u);

    // Nobody answered; the next run saves the empty list and keeps the old keys.
    next.reset();
    EXPECT_EQ(TConfig(Ini).GetPeerHistoryCount(), 0);
    EXPECT_FALSE(TConfig(Ini).GetPeerHistory(50).empty());
}

TEST_F(PeersManagerTest, TheSweepCanBeTurnedOff) {
    {
        TConfig config(Ini);
        config.SetPeerSweep(false);
        config.SetPeerHistoryCount(60);
        for (int i = 0; i < 60; ++i)
            config.SetPeerHistory(i, "41/1/127.0." + std::to_string(i) + ".1/1976/1");
    }
    WriteServers({"http://127.0.0.1:8080/"});
    auto m = Make();
    ASSERT_EQ(m->SavedPeerCount(), 60);
    for (int i = 0; i < 5; ++i) {
        Now += 11 * Minute;
        m->Tick();
    }
    EXPECT_TRUE(Sent.empty()) << "no range was swept";
    EXPECT_EQ(Requests.size(), 5u) << "the directory is asked instead";

    TConfig(Ini).SetPeerSweep(true);
    auto on = Make();
    on->Tick();
    EXPECT_EQ(Sent.size(), 220u);
}

TEST_F(PeersManagerTest, SavedPeersWithStrangeAddressesAreNotSwept) {
    {
        TConfig config(Ini);
        config.SetPeerHistoryCount(60);
        for (int i = 0; i < 60; ++i)
            config.SetPeerHistory(i, i == 0 ? "41/1/127.0.0.1/1976/1" : "41/1/peer.example/1976/1");
    }
    auto m = Make();
    ASSERT_EQ(m->SavedPeerCount(), 60);
    m->Tick();
    // A whole range, but for our own endpoint (127.0.0.1 at our own port).
    EXPECT_EQ(Sent.size(), 219u);
    for (const TSent& s : Sent)
        ASSERT_TRUE(s.Host.starts_with("127.0.0.") && s.Host != "127.0.0.1") << s.Host;
}

TEST_F(PeersManagerTest, AnnouncesItselfWhereTheDirectoryReachesIt) {
    struct TCase {
        const char* What;
        const char* Local;     // the own address on the connection to the directory
        const char* Directory; // the directory's address
        bool Announced;
        bool Public = false;
    };
    const TCase cases[] = {
        {"both on this machine", "127.0.0.1", "127.0.0.1", true},
        {"both on private networks", "192.168.1.5", "192.168.1.1", true},
        {"private, directory in another private range", "192.168.1.5", "10.0.0.1", true},
        {"private behind a public directory", "192.168.1.5", "8.8.8.8", false},
        {"public (as the peer exchange counts it)", "127.0.0.3", "127.0.0.1", true, true},
        {"the directory's address unknown", "127.0.0.1", "", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        WriteServers({"http://directory.test:8080/peers", "http://other.test/"});
        Requests.clear();
        auto m = Make();
        m->SetOwnPort(1980);
        m->DirectoryAnswered(std::string("http://directory.test:8080/peers?") + RequestTagName +
                                 "=" + DirectoryRequestTag,
                             c.Local, c.Directory);
        ASSERT_EQ(Requests.size(), c.Announced ? 1u : 0u);
        if (!c.Announced)
            continue;
        // With the address the directory reaches; a public one goes to any directory, a
        // local one to the directory that answered.
        const std::size_t info = Requests[0].find("?peerinfo=3");
        ASSERT_NE(info, std::string::npos) << Requests[0];
        if (!c.Public) {
            EXPECT_EQ(Requests[0].substr(0, info), "http://directory.test:8080/peers");
        }
        const TPeer own = ReadPeerText(m->Cipher().DecipherText(Requests[0].substr(info + 11)));
        EXPECT_EQ(own.Address, c.Local);
        EXPECT_EQ(own.Port, 1980);
        // Once: the answer to the announcement changes nothing.
        m->DirectoryAnswered(Requests[0], c.Local, c.Directory);
        EXPECT_EQ(Requests.size(), 1u);
    }
}

TEST_F(PeersManagerTest, ProgramsOnThisMachineAreToldApartByPortAndAskedBack) {
    auto m = Make();
    m->SetOwnPort(1976);
    m->DirectoryAnswered("http://127.0.0.1/", "127.0.0.1", "127.0.0.1");
    // Ourselves is never listed; others at 127.0.0.1 are, one per port.
    EXPECT_FALSE(m->AddPeer(PeerText("me", "127.0.0.1", 1976, Now)));
    EXPECT_TRUE(m->AddPeer(PeerText("a", "127.0.0.1", 1977, Now)));
    EXPECT_FALSE(m->AddPeer(PeerText("a", "127.0.0.1", 1977, Now)));
    EXPECT_TRUE(m->AddPeer(PeerText("b", "127.0.0.1", 1978, Now)));
    EXPECT_TRUE(m->AddPeer(PeerText("c", "127.0.0.9", 1976, Now)));
    EXPECT_FALSE(m->AddPeer(PeerText("c", "127.0.0.9", 1977, Now)));
    EXPECT_EQ(m->PeerCount(), 3);

    struct TCase {
        int From;
        bool AskedBack;
    };
    for (const TCase c : {TCase{1977, false}, TCase{1990, true}}) {
        SCOPED_TRACE(c.From);
        Sent.clear();
        m->HandleMessage("Q", "127.0.0.1", c.From);
        ASSERT_FALSE(Sent.empty());
        // Our own peer text first: the asker is on this machine too.
        const TPeer own = ReadPeerText(Sent[0].Text.substr(1));
        EXPECT_EQ(own.Address, "127.0.0.1");
        EXPECT_EQ(own.Port, 1976);
        EXPECT_EQ(Sent.back().Text == "Q", c.AskedBack);
    }
}

// A directory writes the times of its peers with its own clock, in its own time zone: its
// peers are dated by the reply's arrival. A peer's own time from another peer is never
// taken as later than now.
TEST_F(PeersManagerTest, PeerTimesFromOtherClocksAreBounded) {
    WriteServers({"http://127.0.0.1:8080/"});
    TVantorDES cipher("Q2MWRT59607XPV3A");
    struct {
        const char* Name;
        double Offset; // of the peer text's time from now
        double ListedAs;
        double RelayedAs;
    } cases[] = {
        {"eight hours ahead", 8 * 60 * Minute, 0, 0},
        {"one hour behind", -60 * Minute, 0, -60 * Minute},
        {"a minute behind", -Minute, 0, -Minute},
        {"now", 0, 0, 0},
        {"years ahead", 5000, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto m = Make();
        m->ParseDirectoryReply(DirectoryReplyItem(
            cipher.EncipherText(PeerText("d", "127.0.3.1", 1976, Now + c.Offset))));
        ASSERT_EQ(m->PeerCount(), 1);
        EXPECT_EQ(m->PeerAt(0)->LastSeen, Now + c.ListedAs);

        m->AddPeer(PeerText("r", "127.0.3.2", 1976, Now + c.Offset));
        ASSERT_EQ(m->PeerCount(), 2);
        // (Within what 15 digits of a day number hold.)
        EXPECT_NEAR(m->PeerAt(1)->LastSeen, Now + c.RelayedAs, 1e-9);
        // The relayed text keeps its form: the time is written as it is kept.
        EXPECT_NEAR(ReadPeerText(m->PeerAt(1)->ToText()).LastSeen, Now + c.RelayedAs, 1e-9);
    }
    // A peer listed hours ahead still grows old and is pruned.
    auto m = Make();
    m->ParseDirectoryReply(
        DirectoryReplyItem(cipher.EncipherText(PeerText("d", "127.0.3.1", 1976, Now + 0.3))));
    Now += 31 * Minute;
    m->Prune();
    EXPECT_EQ(m->PeerCount(), 0);
}

TEST_F(PeersManagerTest, OneReplyAndTheWholeListAreBounded) {
    TVantorDES cipher("Q2MWRT59607XPV3A");
    auto item = [&](int i, const std::string& name = "p") {
        return DirectoryReplyItem(cipher.EncipherText(
            PeerText(name, "127.1." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1),
                     1976, Now)));
    };
    std::string reply;
    for (int i = 0; i < 190; ++i)
        reply += item(i);
    auto m = Make();
    m->ParseDirectoryReply(reply);
    EXPECT_EQ(m->PeerCount(), TPeersManager::MaxPeersPerReply);

    // Texts longer than a directory may list are not taken.
    auto tooLong = Make();
    tooLong->ParseDirectoryReply(item(1, std::string(300, 'n')) + item(2, std::string(200, 'n')));
    ASSERT_EQ(tooLong->PeerCount(), 1);
    EXPECT_EQ(tooLong->PeerAt(0)->Address, "127.1.0.3");

    // The list stops at its bound until peers grow old enough to be pruned.
    auto address = [](int i) {
        return "127.2." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
    };
    auto full = Make();
    for (int i = 0; i < TPeersManager::MaxActivePeers + 20; ++i)
        full->AddPeer(PeerText("p", address(i), 1976, Now));
    EXPECT_EQ(full->PeerCount(), TPeersManager::MaxActivePeers);
    EXPECT_FALSE(full->AddPeer(PeerText("p", "127.3.0.1", 1976, Now)));
    // Once the first 100 have grown old, a newcomer takes the room they leave.
    for (int i = 0; i < 100; ++i)
        full->PeerAt(i)->LastSeen = Now - 31 * Minute;
    EXPECT_TRUE(full->AddPeer(PeerText("p", "127.3.0.1", 1976, Now)));
    EXPECT_EQ(full->PeerCount(), TPeersManager::MaxActivePeers - 100 + 1);
}

// A directory refuses a peer text whose address is not dotted IPv4 or that is longer than
// it lists: such a text is not announced, and the program says why once.
TEST_F(PeersManagerTest, AnOwnPeerTextADirectoryWouldRefuseIsNotAnnounced) {
    struct {
        const char* Name;
        std::string Address;
        std::string UserName;
        bool Announced;
        TAnnounceProblem Problem;
    } cases[] = {
        {"plain", "127.0.0.3", "Ann", true, TAnnounceProblem::None},
        {"IPv6", "2001:db8::5", "Ann", false, TAnnounceProblem::AddressNotIPv4},
        {"long name", "127.0.0.3", std::string(250, 'n'), false, TAnnounceProblem::TextTooLong},
        {"longest name taken", "127.0.0.3", std::string(230, 'n'), true, TAnnounceProblem::None},
    };
    WriteServers({"http://127.0.0.1:8080/peers"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TConfig(Ini).SetUserName(c.UserName);
        Requests.clear();
        Sent.clear();
        auto m = Make();
        m->SetOwnPort(1976);
        std::vector<TAnnounceProblem> said;
        m->OnAnnounceRefused = [&](TPeersManager*, TAnnounceProblem problem) {
            said.push_back(problem);
        };
        m->SetOwnAddress(c.Address);
        Now += 11 * Minute;
        m->Tick();
        ASSERT_EQ(Requests.size(), 2u);
        for (const std::string& url : Requests)
            EXPECT_EQ(url.find("?peerinfo=3") != std::string::npos, c.Announced) << url;
        if (c.Problem == TAnnounceProblem::None) {
            EXPECT_TRUE(said.empty());
        } else {
            EXPECT_EQ(said, std::vector<TAnnounceProblem>{c.Problem});
        }
        // Nor is it given to peers who ask.
        Befriend(*m, "127.0.0.9", 1976);
        Sent.clear();
        m->HandleMessage("Q", "127.0.0.9", 1976);
        EXPECT_EQ(Sent.size(), c.Announced ? 1u : 0u);
    }
}
