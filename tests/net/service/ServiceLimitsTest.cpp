// What a stranger can make the connection service hold: connections per address and
// overall, connections that never greet, the pace of one connection's messages against
// another's, and a process that has run out of descriptors.

#include "ServiceTestSupport.h"

#include "net/service/SimpleBrisvaneManager.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace {

using namespace std::chrono_literals;
using TClock = std::chrono::steady_clock;

// A connection to 127.0.0.1:port made from the loopback address source.
TRawPeer ConnectFrom(const std::string& source, int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, source.c_str(), &local.sin_addr);
    sockaddr_in far{};
    far.sin_family = AF_INET;
    far.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    far.sin_port = htons(static_cast<uint16_t>(port));
    const bool connected = bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
                           connect(fd, reinterpret_cast<sockaddr*>(&far), sizeof far) == 0;
    if (!connected) {
        close(fd);
        return TRawPeer::Adopt(-1);
    }
    return TRawPeer::Adopt(fd);
}

struct TLimitedService {
    explicit TLimitedService(TServerLimits limits, std::chrono::milliseconds pace = 0ms)
        : Service(Options(limits, pace)) {
        Events.Attach(Service);
        Service.OpenServer(FreePortRange(), 10);
    }
    static TServiceOptions Options(TServerLimits limits, std::chrono::milliseconds pace) {
        TServiceOptions options;
        options.DeliveryPace = pace;
        options.Server = limits;
        return options;
    }
    int Port() const { return Service.ServerPort(); }
    // The connection opened for peer (ID 0 while there is none).
    TConnectionInfo InfoOf(const TRawPeer& peer) const {
        const int port = peer.LocalPort();
        for (const auto& c : Events.Connections)
            if (c.State == TSimpleBrisvaneManager::StateOpened && c.Info.PeerPort == port)
                return c.Info;
        return {};
    }
    bool Opened(const TRawPeer& peer) {
        return WaitUntil([&] { return InfoOf(peer).ID != 0; });
    }
    bool IsClosed(const TRawPeer& peer) const {
        const int id = InfoOf(peer).ID;
        return id != 0 && Events.Count(TSimpleBrisvaneManager::StateClosed, id) > 0;
    }

    TServiceEvents Events;
    TSimpleBrisvaneManager Service;
};

TServerLimits Limits(std::size_t overall, std::size_t perAddress,
                     std::chrono::milliseconds greeting = 60000ms) {
    TServerLimits limits;
    limits.MaxConnections = overall;
    limits.MaxConnectionsPerAddress = perAddress;
    limits.GreetingTimeout = greeting;
    return limits;
}

TEST(ServiceLimits, OneAddressHoldsOnlyItsShare) {
    TLimitedService open(Limits(64, 2));
    std::vector<TRawPeer> peers;
    for (int i = 0; i < 2; ++i) {
        peers.push_back(ConnectFrom("127.0.0.1", open.Port()));
        ASSERT_TRUE(open.Opened(peers.back()));
    }
    // The third from the same address is closed at once and never reaches the owner.
    TRawPeer third = ConnectFrom("127.0.0.1", open.Port());
    ASSERT_TRUE(third.Connected());
    EXPECT_TRUE(WaitUntil([&] { return third.Closed(); }));
    EXPECT_EQ(open.InfoOf(third).ID, 0);
    // Another address is taken, and so is the first again once one of its own has gone.
    TRawPeer other = ConnectFrom("127.0.0.2", open.Port());
    EXPECT_TRUE(open.Opened(other));
    peers[0].Close();
    ASSERT_TRUE(
        WaitUntil([&] { return open.Events.Count(TSimpleBrisvaneManager::StateClosed) == 1; }));
    TRawPeer again = ConnectFrom("127.0.0.1", open.Port());
    EXPECT_TRUE(open.Opened(again));
}

// When every place is taken, a newcomer takes the place of the oldest connection that has
// sent nothing; when every connection has greeted, the newcomer is refused.
TEST(ServiceLimits, ANewcomerDisplacesOnlyConnectionsThatNeverGreeted) {
    TLimitedService open(Limits(3, 10));
    TRawPeer greeted = ConnectFrom("127.0.0.1", open.Port());
    ASSERT_TRUE(open.Opened(greeted));
    greeted.Send(FrameOf("hello"));
    ASSERT_TRUE(WaitUntil([&] { return open.Events.Messages.size() == 1; }));
    TRawPeer silentOld = ConnectFrom("127.0.0.2", open.Port());
    ASSERT_TRUE(open.Opened(silentOld));
    TRawPeer silentNew = ConnectFrom("127.0.0.3", open.Port());
    ASSERT_TRUE(open.Opened(silentNew));

    TRawPeer newcomer = ConnectFrom("127.0.0.4", open.Port());
    ASSERT_TRUE(open.Opened(newcomer));
    EXPECT_TRUE(WaitUntil([&] { return silentOld.Closed() && open.IsClosed(silentOld); }));
    EXPECT_FALSE(open.IsClosed(silentNew));
    EXPECT_FALSE(greeted.Closed());

    silentNew.Send(FrameOf("hello"));
    newcomer.Send(FrameOf("hello"));
    ASSERT_TRUE(WaitUntil([&] { return open.Events.Messages.size() == 3; }));
    TRawPeer refused = ConnectFrom("127.0.0.5", open.Port());
    EXPECT_TRUE(WaitUntil([&] { return refused.Closed(); }));
    EXPECT_EQ(open.InfoOf(refused).ID, 0);
    for (TRawPeer* kept : {&greeted, &silentNew, &newcomer})
        EXPECT_FALSE(kept->Closed());
}

TEST(ServiceLimits, ConnectionsThatDoNotGreetInTimeAreClosed) {
    TLimitedService open(Limits(64, 10, 300ms));
    TRawPeer silent = ConnectFrom("127.0.0.1", open.Port());
    TRawPeer greeting = ConnectFrom("127.0.0.2", open.Port());
    TRawPeer halfFrame = ConnectFrom("127.0.0.3", open.Port());
    TRawPeer probe = ConnectFrom("127.0.0.4", open.Port());
    for (TRawPeer* peer : {&silent, &greeting, &halfFrame, &probe})
        ASSERT_TRUE(open.Opened(*peer));
    const auto start = TClock::now();
    greeting.Send(FrameOf("hello"));
    halfFrame.Send(FrameOf("hello").substr(0, 40));
    probe.Send("GET / HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(WaitUntil([&] { return open.IsClosed(silent) && open.IsClosed(halfFrame); }));
    EXPECT_GE(TClock::now() - start, 250ms);
    EXPECT_TRUE(silent.Closed());
    EXPECT_TRUE(WaitUntil([&] { return probe.Closed(); }));
    EXPECT_NE(probe.Received().find("This is Kestrun."), std::string::npos);
    // A connection that greeted stays as long as it likes.
    WaitUntil([] { return false; }, 400);
    EXPECT_FALSE(greeting.Closed());
    EXPECT_FALSE(open.IsClosed(greeting));
}

// Each connection is paced on its own, and what yields no message costs no time: a
// game's messages never wait behind another connection's, nor behind junk.
TEST(ServiceLimits, EachConnectionIsPacedOnItsOwn) {
    constexpr auto Pace = 100ms;
    struct {
        const char* Name;
        int Messages; // sent by the busy connection first
        int Junk;     // frames that decode to nothing, sent by it first
        bool SameConnection;
    } cases[] = {
        {"behind another's messages", 20, 0, false},
        {"behind another's junk", 0, 64, false},
        {"behind its own junk", 0, 64, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TLimitedService open(Limits(64, 10), Pace);
        TRawPeer busy = ConnectFrom("127.0.0.1", open.Port());
        TRawPeer game = ConnectFrom("127.0.0.2", open.Port());
        ASSERT_TRUE(open.Opened(busy));
        ASSERT_TRUE(open.Opened(game));
        // The first message goes at once and starts the busy connection's pace.
        std::string flood = FrameOf("first");
        for (int i = 0; i < c.Messages; ++i)
            flood += FrameOf("busy " + std::to_string(i));
        for (int i = 0; i < c.Junk; ++i)
            flood += std::string(FrameMarker) + (i % 2 ? "{}\r\n" : "{ABC}\r\n");
        bool first = false;
        TClock::time_point arrived{};
        open.Service.OnPackage = [&](TSimpleBrisvaneManager*, const TConnectionInfo&,
                                     TMemoryStream& stream) {
            first = first || stream.Data() == "first";
            if (stream.Data() == "game")
                arrived = TClock::now();
        };
        busy.Send(flood);
        ASSERT_TRUE(WaitUntil([&] { return first; }));
        const auto sent = TClock::now();
        (c.SameConnection ? busy : game).Send(FrameOf("game"));
        ASSERT_TRUE(WaitUntil([&] { return arrived != TClock::time_point{}; }));
        EXPECT_LT(arrived - sent, 2 * Pace);
    }
}

// Exhausting the descriptors of a process that runs the service: it backs off, frees
// what has ended, and accepts again once the attacker has gone. The child is left with
// an odd and an even number of descriptors, so that they run out once between a
// connection's socket and its wake event and once at accepting.
TEST(ServiceLimits, ServiceAcceptsAgainAfterItsDescriptorsRanOut) {
    for (const char* spare : {"41", "40"}) {
        SCOPED_TRACE(spare);
        int in[2], out[2];
        ASSERT_EQ(pipe(in), 0);
        ASSERT_EQ(pipe(out), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        char program[] = DESCRIPTOR_CHILD;
        std::string spareText = spare;
        char* argv[] = {program, spareText.data(), nullptr};
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, program, &actions, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        std::string line;
        char ch;
        while (line.find('\n') == std::string::npos && read(out[0], &ch, 1) == 1)
            line += ch;
        close(out[0]);
        const int port = std::atoi(line.c_str());
        ASSERT_GT(port, 0) << line;
        const std::string childFds = "/proc/" + std::to_string(pid) + "/fd";
        const int before = CountEntries(childFds.c_str());

        // Far more connections than the child has descriptors for.
        std::vector<TRawPeer> attackers;
        for (int i = 0; i < 60; ++i)
            attackers.push_back(TRawPeer(port));
        // Until it has taken all it can: every spare descriptor but perhaps the one that
        // a connection could not pair with its wake event.
        const int spareCount = std::atoi(spare);
        EXPECT_TRUE(WaitUntil(
            [&] { return CountEntries(childFds.c_str()) >= before + spareCount - 1; }, 5000));
        attackers.clear();

        // The probe page is answered again, and what the attack took is given back.
        bool answered = false;
        for (int attempt = 0; attempt < 10 && !answered; ++attempt) {
            TRawPeer probe(port);
            probe.Send("GET / HTTP/1.1\r\n\r\n");
            WaitUntil([&] { return probe.Closed(); }, 500);
            answered = probe.Received().find("This is Kestrun.") != std::string::npos;
        }
        EXPECT_TRUE(answered);
        EXPECT_TRUE(WaitUntil([&] { return CountEntries(childFds.c_str()) <= before + 2; }));

        close(in[1]); // ends the child
        int status = 0;
        const bool ended = WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 5000);
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        EXPECT_TRUE(ended);
    }
}

} // namespace
