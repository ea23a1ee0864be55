// A Kestrun program that lists the directory program in its settings file learns the
// peers announced there: the whole path from the settings through the connection
// service's HTTP client to the directory and back into the peers manager.
#include "DirectoryProgram.h"
#include "ProgramFixture.h"
#include "StandInGateway.h"

#include "net/play/ServiceAdapter.h"
#include "net/play/directoryReply.h"
#include "net/play/directoryRequest.h"
#include "net/play/peerInfo.h"
#include "net/play/reachability.h"
#include "support/TempDir.h"
#include "util/MyDES.h"
#include "util/uHexEncode.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TPeer MakePeer(const std::string& name, int rank, const std::string& address, int port) {
    TPeer peer;
    peer.Name = name;
    peer.Rank = rank;
    peer.Address = address;
    peer.Port = port;
    return peer;
}

// A directory request made by hand, with or without an announcement; the addresses of
// the peers in the reply.
std::vector<std::string> AskDirectory(int port, const TPeer* announced = nullptr) {
    TVantorDES cipher(DefaultPeerKey);
    std::string path = "/?";
    if (announced)
        path += "peerinfo=3" + cipher.EncipherText(announced->ToText()) + "&";
    path += std::string(RequestTagName) + "=" + DirectoryRequestTag;
    httplib::Client client("127.0.0.1", port);
    const auto result = client.Get(path.c_str());
    std::vector<std::string> addresses;
    if (!result || result->status != 200)
        return {"(failed)"};
    for (const std::string& item : DirectoryReplyItems(result->body))
        addresses.push_back(ReadPeerText(cipher.DecipherText(item)).Address);
    return addresses;
}

} // namespace

TEST(KestrunClient, PeersManagerGetsTheListedPeersFromTheDirectoryProgram) {
    TDirectoryProgram directory({"--port", "0", "--bind", "127.0.0.1"});
    const int port = ListeningPort(directory.FirstLine());
    ASSERT_GT(port, 0);
    const TPeer first = MakePeer("李明", 3, "127.0.5.1", 1976);
    const TPeer second = MakePeer("Bo", 12, "127.0.5.2", 2001);
    ASSERT_EQ(AskDirectory(port, &first), std::vector<std::string>{});
    ASSERT_EQ(AskDirectory(port, &second), std::vector<std::string>{"127.0.5.1"});

    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";
    TProgram program("Ann", std::make_unique<TServiceAdapter>(), 26976, [&](TConfig& config) {
        config.WriteInteger("HttpServerCount", 1);
        config.WriteString("HttpServerRUL1", THexEncoder().Encode(url));
    });
    TPeersManager& peers = program.Web->Peers();
    EXPECT_EQ(peers.DirectoryServers, std::vector<std::string>{url});

    // Asked once at start, without waiting for the periodic step.
    ASSERT_TRUE(WaitUntil([&] { return peers.PeerCount() == 2; }, 10000));
    // Most recently announced first, each as it was announced.
    struct TExpected {
        const char* Name;
        int Rank;
        const char* Address;
        int Port;
    };
    const TExpected expected[] = {{"Bo", 12, "127.0.5.2", 2001}, {"李明", 3, "127.0.5.1", 1976}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const TPeer* peer = peers.PeerAt(i);
        EXPECT_EQ(peer->Name, expected[i].Name);
        EXPECT_EQ(peer->Rank, expected[i].Rank);
        EXPECT_EQ(peer->Address, expected[i].Address);
        EXPECT_EQ(peer->Port, expected[i].Port);
    }
    // Its own address is the loopback one, which the directory on this machine reaches:
    // it is announced there with a second request.
    EXPECT_EQ(peers.OwnAddress(), "127.0.0.1");
    ASSERT_TRUE(WaitUntil([&] { return AskDirectory(port).size() == 3; }, 10000));
    EXPECT_EQ(peers.DirectoryRequestCount, 2);
    EXPECT_EQ(AskDirectory(port),
              (std::vector<std::string>{"127.0.0.1", "127.0.5.2", "127.0.5.1"}));
}

// A program with its settings file naming one directory, on the real transports.
struct TProgramBeside {
    TTempDir Dir;
    std::unique_ptr<TWebGameManager> Web;

    TProgramBeside(const std::string& name, const std::string& directoryUrl, int firstPort) {
        const std::string ini = Dir.File("Kestrun.ini");
        TConfig config(ini);
        config.SetUserName(name);
        config.WriteInteger("HttpServerCount", 1);
        config.WriteString("HttpServerRUL1", THexEncoder().Encode(directoryUrl));
        TWebGameSetup setup;
        setup.SettingsFile = ini;
        setup.FirstPort = firstPort;
        setup.Service = std::make_unique<TServiceAdapter>();
        setup.Datagrams = MakeDatagramEndpoint();
        setup.KeepAliveTimer = false;
        Web = std::make_unique<TWebGameManager>(nullptr, std::move(setup));
    }
    TPeersManager& Peers() { return Web->Peers(); }
    // The peer listed with the given service port, or none.
    const TPeer* Listed(int port) {
        for (int i = 0; i < Peers().PeerCount(); ++i)
            if (Peers().PeerAt(i)->Port == port)
                return Peers().PeerAt(i);
        return nullptr;
    }
};

TEST(KestrunClient, TwoProgramsBesideALoopbackDirectoryListEachOther) {
    TDirectoryProgram directory({"--port", "0", "--bind", "127.0.0.1"});
    const int port = ListeningPort(directory.FirstLine());
    ASSERT_GT(port, 0);
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";

    struct TCase {
        const char* What;
        bool SecondWaits; // the second starts once the first is listed
    };
    for (const TCase c : {TCase{"one after the other", true}, TCase{"both at once", false}}) {
        SCOPED_TRACE(c.What);
        const auto start = std::chrono::steady_clock::now();
        TProgramBeside ann("Ann", url, 27976);
        if (c.SecondWaits) {
            ASSERT_TRUE(WaitUntil([&] { return !AskDirectory(port).empty(); }, 10000));
        }
        TProgramBeside bo("Bo", url, 27976);
        ASSERT_NE(ann.Web->ServicePort(), bo.Web->ServicePort());

        ASSERT_TRUE(WaitUntil(
            [&] { return ann.Listed(bo.Web->ServicePort()) && bo.Listed(ann.Web->ServicePort()); },
            10000));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(ann.Listed(bo.Web->ServicePort())->Name, "Bo");
        EXPECT_EQ(ann.Listed(bo.Web->ServicePort())->Address, "127.0.0.1");
        EXPECT_EQ(bo.Listed(ann.Web->ServicePort())->Name, "Ann");
        // Neither lists itself.
        EXPECT_EQ(ann.Peers().PeerCount(), 1);
        EXPECT_EQ(bo.Peers().PeerCount(), 1);
    }
}

// A program whose router forwards its port: it announces the router's address and the
// forwarded port, the directory lists that, and answers that it can reach the program;
// switched off, the forwarding goes from the router.
TEST(KestrunClient, ForwardedProgramIsAnnouncedAndHearsThatItIsReachable) {
    // On loopback every 127.x address but 127.0.0.1 counts as public for the program.
    TStandInGateway router("127.77.0.3", "127.0.0.5");
    ASSERT_TRUE(router.StartUpnp(0));
    TDirectoryProgram directory({"--port", "0", "--bind", "127.0.0.1"});
    const int port = ListeningPort(directory.FirstLine());
    ASSERT_GT(port, 0);
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";
    TProgram program(
        "Ann", std::make_unique<TServiceAdapter>(), 27076,
        [&](TConfig& config) {
            config.WriteInteger("HttpServerCount", 1);
            config.WriteString("HttpServerRUL1", THexEncoder().Encode(url));
        },
        [&](TWebGameSetup& setup) {
            setup.PortMapping = TWebGameSetup::TPortMapping::On;
            setup.PortMapDelay = std::chrono::milliseconds(0);
            setup.Gateway.UseNatPmp = false;
            setup.Gateway.UpnpDescriptionUrl = router.DescriptionUrl();
        });
    int changes = 0;
    program.Web->OnReachability = [&](TWebGameManager*) { ++changes; };
    TPeersManager& peers = program.Web->Peers();
    // No timer step is needed: the forwarding is announced as soon as it stands. (The
    // directory is on this machine, so it may find the program reachable even before.)
    ASSERT_TRUE(WaitUntil(
        [&] {
            return program.Web->PortMap().Mapped && peers.AnnouncedAddress() == "127.0.0.5" &&
                   program.Web->Reachability().State == TReachability::Reachable;
        },
        10000));
    EXPECT_GE(changes, 2); // the forwarding, then the answer
    const int servicePort = program.Web->ServicePort();
    EXPECT_TRUE(program.Web->PortMap().Mapped);
    EXPECT_EQ(peers.AnnouncedAddress(), "127.0.0.5");
    EXPECT_EQ(peers.AnnouncedPort(), servicePort);
    EXPECT_EQ(ReadPeerText(peers.OwnPeerText()).Address, "127.0.0.5");
    // (The loopback address it announced at start, before the forwarding stood, may be
    // listed beside it: this directory is on the same machine.)
    EXPECT_TRUE(WaitUntil(
        [&] {
            const std::vector<std::string> listed = AskDirectory(port);
            return std::find(listed.begin(), listed.end(), "127.0.0.5") != listed.end();
        },
        5000));
    ASSERT_FALSE(router.Forwardings().empty());
    EXPECT_EQ(router.Forwardings().front().InternalPort, servicePort);

    program.Web->SetPortMapping(false);
    EXPECT_TRUE(router.Forwardings().empty());
    EXPECT_FALSE(program.Web->PortMap().Mapped);
    EXPECT_EQ(peers.AnnouncedAddress(), peers.OwnAddress());
    EXPECT_EQ(peers.AnnouncedPort(), servicePort);
}

// A directory without the reachability path answers the question with its list: the
// program shows nothing rather than a wrong answer.
TEST(KestrunClient, DirectoryWithoutTheQuestionLeavesReachabilityUnknown) {
    httplib::Server old;
    int questions = 0;
    old.Get(".*", [&](const httplib::Request& request, httplib::Response& response) {
        if (request.path == ReachabilityPath)
            ++questions;
        response.set_content("", "text/plain");
    });
    const int port = old.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { old.listen_after_bind(); });
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";
    TProgram program("Ann", std::make_unique<TServiceAdapter>(), 27176, [&](TConfig& config) {
        config.WriteInteger("HttpServerCount", 1);
        config.WriteString("HttpServerRUL1", THexEncoder().Encode(url));
    });
    program.Web->Peers().Tick();
    EXPECT_TRUE(WaitUntil([&] { return questions == 1; }, 10000));
    // The answer has come back by the time a further fetch would.
    const int fetched = program.Web->Peers().DirectoryRequestCount;
    program.Web->Peers().RequestDirectory();
    EXPECT_TRUE(
        WaitUntil([&] { return program.Web->Peers().DirectoryRequestCount == fetched + 1; }, 1000));
    EXPECT_EQ(program.Web->Reachability().State, TReachability::Unknown);
    old.stop();
    serving.join();
}

// The router is first asked a while after start: a program that is opened and closed at
// once asks nothing, and one that runs on asks then.
TEST(KestrunClient, TheRouterIsAskedOnlyAfterTheStartDelay) {
    TStandInGateway router("127.77.0.4", "127.0.0.5");
    ASSERT_TRUE(router.StartUpnp(0));
    auto adjust = [&](TWebGameSetup& setup) {
        setup.PortMapping = TWebGameSetup::TPortMapping::On;
        setup.PortMapDelay = std::chrono::milliseconds(300);
        setup.Gateway.UseNatPmp = false;
        setup.Gateway.UpnpDescriptionUrl = router.DescriptionUrl();
    };
    { TProgram closedAtOnce("Ann", std::make_unique<TServiceAdapter>(), 27276, {}, adjust); }
    TProgram program("Bo", std::make_unique<TServiceAdapter>(), 27376, {}, adjust);
    WaitUntil([] { return false; }, 100);
    EXPECT_EQ(router.MapRequests(), 0);
    EXPECT_TRUE(program.Web->PortMapping());
    ASSERT_TRUE(WaitUntil([&] { return program.Web->PortMap().Mapped; }, 5000));
    EXPECT_EQ(router.Forwardings().size(), 2u);
}
