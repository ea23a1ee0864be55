// The port mapper against the stand-in gateway on 127.x: each protocol of the router,
// answering, refusing, silent, renewing, changing its address and holding forwardings
// of an earlier run or of another machine.
#include "net/portmap/PortMapper.h"
#include "StandInGateway.h"
#include "platform/MainThread.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;
using TMode = TStandInGateway::TMode;

// The program's two inside ports. They differ on purpose while outside both protocols share one
// number: TCP 1976 leads to 1976, UDP 1976 leads to 1977.
constexpr int TcpPort = 1976;
constexpr int UdpPort = 1977;

enum class TProtocol { Upnp, NatPmp };

struct TCase {
    const char* Name;
    TProtocol Protocol;
};

class PortMapperTest : public ::testing::TestWithParam<TCase> {
protected:
    // NAT-PMP has a fixed port: each test takes a 127.77.x.y address of its own, the
    // first one free, as tests may run at once.
    void SetUp() override {
        for (int i = 1; i < 2000 && !FGateway; ++i) {
            FAddress = "127.77." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
            FGateway = std::make_unique<TStandInGateway>(FAddress, "203.0.113.7");
            const bool started = GetParam().Protocol == TProtocol::Upnp ? FGateway->StartUpnp(0)
                                                                        : FGateway->StartNatPmp();
            // An address taken by another test makes the start fail; dropping the gateway keeps
            // the loop going to the next address.
            if (!started)
                FGateway.reset();
        }
        ASSERT_TRUE(FGateway) << "no free stand-in address";
    }

    TGatewayOptions Options() const {
        TGatewayOptions options;
        options.AnswerTime = 500ms;
        if (GetParam().Protocol == TProtocol::Upnp) {
            options.UseNatPmp = false;
            options.UpnpDescriptionUrl = FGateway->DescriptionUrl();
        } else {
            options.UseUpnp = false;
            options.NatPmpGateway = FAddress;
        }
        return options;
    }

    // The handler is set before Start, so that the first report cannot be missed.
    std::unique_ptr<TPortMapper> Mapper(TPortMapTimes times = {}) {
        auto mapper = std::make_unique<TPortMapper>(Options(), TcpPort, UdpPort, times);
        mapper->OnChange = [this](const TPortMapState& state) {
            Last = state;
            ++Changes;
        };
        mapper->Start();
        return mapper;
    }

    bool WaitFor(const std::function<bool()>& done) {
        return Platform::TMainThread::ProcessUntil(done, 5s);
    }

    // Counts the entries of every client, not just the mapper's own.
    int Count(const std::string& protocol) const {
        int count = 0;
        for (const auto& forwarding : FGateway->Forwardings())
            count += forwarding.Protocol == protocol;
        return count;
    }

    std::string FAddress;
    std::unique_ptr<TStandInGateway> FGateway;
    TPortMapState Last;
    int Changes = 0;
};

TEST_P(PortMapperTest, ForwardsBothPortsAndRemovesThemAtStop) {
    auto mapper = Mapper();
    ASSERT_TRUE(WaitFor([&] { return Last.Mapped; })) << Last.Problem.Detail;
    EXPECT_EQ(Last.ExternalAddress, "203.0.113.7");
    EXPECT_EQ(Last.ExternalPort, TcpPort);
    EXPECT_TRUE(Last.UdpMapped);
    EXPECT_EQ(Last.Method, GetParam().Protocol == TProtocol::Upnp ? "UPnP" : "NAT-PMP");
    EXPECT_EQ(mapper->State(), Last);
    const auto forwardings = FGateway->Forwardings();
    ASSERT_EQ(forwardings.size(), 2u);
    for (const auto& forwarding : forwardings) {
        EXPECT_EQ(forwarding.ExternalPort, TcpPort);
        // Outside both are 1976; inside, the entry for UDP must lead to 1977.
        EXPECT_EQ(forwarding.InternalPort, forwarding.Protocol == "TCP" ? TcpPort : UdpPort);
        EXPECT_EQ(forwarding.InternalClient, "127.0.0.1");
    }
    mapper->Stop();
    EXPECT_TRUE(FGateway->Forwardings().empty());
}

// The refusal arrives as SOAP fault 606 or as NAT-PMP result 2; both must be reported as the same
// kind of problem.
TEST_P(PortMapperTest, RefusingRouterLeavesNothingMappedAndSaysWhy) {
    FGateway->SetMode(TMode::Refuse);
    auto mapper = Mapper();
    ASSERT_TRUE(WaitFor([&] { return static_cast<bool>(Last.Problem); }));
    EXPECT_FALSE(Last.Mapped);
    EXPECT_EQ(Last.Problem.Kind, TPortMapProblem::Refused) << Last.Problem.Detail;
    EXPECT_TRUE(FGateway->Forwardings().empty());
}

TEST_P(PortMapperTest, SilentRouterCostsOnlyTheDeadline) {
    // NAT-PMP requests are dropped; a router without UPnP has nothing listening.
    FGateway->SetMode(TMode::Silent);
    // The HTTP side answers in silent mode too, so the whole gateway is stopped. DescriptionUrl
    // still gives the old port, where nothing listens now.
    if (GetParam().Protocol == TProtocol::Upnp)
        FGateway->Stop();
    const auto started = std::chrono::steady_clock::now();
    auto mapper = Mapper();
    // Starting returns at once; the answer that nothing is forwarded follows the deadline.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 100ms);
    ASSERT_TRUE(WaitFor([&] { return static_cast<bool>(Last.Problem); }));
    EXPECT_FALSE(Last.Mapped);
    EXPECT_EQ(Last.Problem.Kind, TPortMapProblem::NoRouter) << Last.Problem.Detail;
    EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
    const auto stopping = std::chrono::steady_clock::now();
    mapper->Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, 1s);
}

TEST_P(PortMapperTest, RenewsBeforeTheLeaseEnds) {
    TPortMapTimes times;
    times.LeaseSeconds = 2; // renewed after one second
    auto mapper = Mapper(times);
    ASSERT_TRUE(WaitFor([&] { return Last.Mapped; })) << Last.Problem.Detail;
    const int first = FGateway->MapRequests();
    // One request for TCP and one for UDP.
    EXPECT_EQ(first, 2);
    ASSERT_TRUE(WaitFor([&] { return FGateway->MapRequests() >= first + 2; }));
    EXPECT_EQ(Count("TCP"), 1);
    EXPECT_EQ(Count("UDP"), 1);
    EXPECT_TRUE(Last.Mapped);
}

TEST_P(PortMapperTest, FollowsAChangeOfTheExternalAddress) {
    auto mapper = Mapper();
    ASSERT_TRUE(WaitFor([&] { return Last.Mapped; })) << Last.Problem.Detail;
    FGateway->SetExternalAddress("198.51.100.9");
    // Nothing tells the mapper of the new address, so the test prompts it to look.
    mapper->CheckNow();
    ASSERT_TRUE(WaitFor([&] { return Last.ExternalAddress == "198.51.100.9"; }));
    EXPECT_TRUE(Last.Mapped);
    EXPECT_EQ(Last.ExternalPort, TcpPort);
    EXPECT_EQ(Count("TCP"), 1);
}

TEST_P(PortMapperTest, TakesOverTheMappingOfAnEarlierRun) {
    // A run that ended without removing its forwardings left them on another port.
    FGateway->AddForwarding({"TCP", 40000, "127.0.0.1", TcpPort, "Kestrun", 0});
    FGateway->AddForwarding({"UDP", 40000, "127.0.0.1", UdpPort, "Kestrun", 0});
    auto mapper = Mapper();
    ASSERT_TRUE(WaitFor([&] { return Last.Mapped; })) << Last.Problem.Detail;
    EXPECT_EQ(Last.ExternalPort, 40000);
    EXPECT_TRUE(Last.UdpMapped);
    EXPECT_EQ(Count("TCP"), 1);
    EXPECT_EQ(Count("UDP"), 1);
}

TEST_P(PortMapperTest, PortOfAnotherMachineIsLeftAlone) {
    // The description is the program's own and just the client differs, so an entry must not be
    // claimed by its description.
    FGateway->AddForwarding({"TCP", TcpPort, "127.0.0.99", TcpPort, "Kestrun", 0});
    FGateway->AddForwarding({"UDP", TcpPort, "127.0.0.99", UdpPort, "Kestrun", 0});
    auto mapper = Mapper();
    ASSERT_TRUE(WaitFor([&] { return Last.Mapped; })) << Last.Problem.Detail;
    EXPECT_NE(Last.ExternalPort, TcpPort);
    EXPECT_EQ(Count("TCP"), 2);
    mapper->Stop();
    const auto left = FGateway->Forwardings();
    // Stop must take away the mapper's own two entries and leave the two foreign ones.
    ASSERT_EQ(left.size(), 2u);
    for (const auto& forwarding : left)
        EXPECT_EQ(forwarding.InternalClient, "127.0.0.99");
}

const TCase Cases[] = {
    {"Upnp", TProtocol::Upnp},
    {"NatPmp", TProtocol::NatPmp},
};

// The name becomes part of the test's name, where GoogleTest takes letters, digits and
// underscores, hence NatPmp without a hyphen.
INSTANTIATE_TEST_SUITE_P(Routers, PortMapperTest, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
