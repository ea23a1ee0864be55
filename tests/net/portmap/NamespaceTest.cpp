// Two homes behind address-translating routers on a simulated internet made of network
// namespaces (see simulated_internet.sh): the router of home A forwards ports when asked,
// the router of home B refuses. A's program is announced with its router's address and
// hears it is reachable; B's hears it is not and is not listed; B finds A through the
// directory, invites it, they play three moves and chat; when A ends, its router forwards
// nothing any more. Everything runs inside namespaces the test makes and removes; it
// needs root and skips where namespaces cannot be made.
#include "net/play/directoryReply.h"
#include "net/play/directoryRequest.h"
#include "net/play/peerInfo.h"
#include "settings/Config.h"
#include "support/TempDir.h"
#include "util/MyDES.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

const std::string Tests = std::string(KESTRUN_PROGRAM_DIR) + "/../tests/";
const std::string Script =
    std::string(KESTRUN_SOURCE_DIR) + "/tests/net/portmap/simulated_internet.sh";

// A program started inside a namespace, with its standard input on a pipe and its output
// and errors on another (the directory says where it listens on its error output).
class TChild {
public:
    TChild(const std::string& ns, const std::vector<std::string>& command) {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
            return;
        FPid = fork();
        if (FPid == 0) {
            dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            dup2(out[1], STDERR_FILENO);
            std::vector<std::string> all = {"ip", "netns", "exec", ns};
            all.insert(all.end(), command.begin(), command.end());
            std::vector<char*> argv;
            for (std::string& word : all)
                argv.push_back(word.data());
            argv.push_back(nullptr);
            execvp("ip", argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        FIn = in[1];
        FOut = out[0];
    }
    ~TChild() { Stop(); }

    void Send(const std::string& line) {
        const std::string text = line + "\n";
        if (FIn >= 0)
            (void)!write(FIn, text.data(), text.size());
    }

    // Waits for a line that starts with prefix and was not taken before, in the order
    // they came; the whole line, or "" after the time.
    std::string WaitFor(const std::string& prefix, std::chrono::milliseconds time = 15s) {
        const auto deadline = std::chrono::steady_clock::now() + time;
        for (;;) {
            for (auto end = FBuffer.find('\n'); end != std::string::npos;
                 end = FBuffer.find('\n')) {
                Lines.push_back(FBuffer.substr(0, end));
                FBuffer.erase(0, end + 1);
            }
            for (std::size_t i = 0; i < Lines.size(); ++i)
                if (!FTaken.count(i) && Lines[i].starts_with(prefix)) {
                    FTaken.insert(i);
                    return Lines[i];
                }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || FOut < 0)
                return {};
            pollfd waiting{FOut, POLLIN, 0};
            if (poll(&waiting, 1, static_cast<int>(left.count())) <= 0)
                continue;
            char buffer[1024];
            const ssize_t got = read(FOut, buffer, sizeof buffer);
            if (got <= 0)
                return {};
            FBuffer.append(buffer, static_cast<std::size_t>(got));
        }
    }

    // Closes its input (it ends on that) and waits; killed when it does not end in time.
    void Stop(std::chrono::milliseconds time = 5s) {
        if (FIn >= 0) {
            close(FIn);
            FIn = -1;
        }
        if (FPid > 0) {
            const auto deadline = std::chrono::steady_clock::now() + time;
            int status = 0;
            while (waitpid(FPid, &status, WNOHANG) == 0) {
                if (std::chrono::steady_clock::now() > deadline) {
                    kill(FPid, SIGKILL);
                    waitpid(FPid, &status, 0);
                    break;
                }
                usleep(10000);
            }
            FPid = -1;
        }
    }

    std::string Rest() {
        WaitFor("\x01", 200ms);
        std::string all;
        for (const std::string& line : Lines)
            all += line + "\n";
        return all;
    }

    std::vector<std::string> Lines;

private:
    pid_t FPid = -1;
    int FIn = -1;
    int FOut = -1;
    std::string FBuffer;
    std::set<std::size_t> FTaken;
};

// The namespaces of one run; removed again however the test ends.
class TSimulatedInternet {
public:
    TSimulatedInternet() : FSuffix(std::to_string(getpid())) {
        Ready = std::system(("sh " + Script + " up " + FSuffix + " 2>/dev/null").c_str()) == 0;
    }
    ~TSimulatedInternet() { std::system(("sh " + Script + " down " + FSuffix).c_str()); }
    std::string Name(const char* role) const { return std::string(role) + "-" + FSuffix; }
    bool Ready = false;

private:
    std::string FSuffix;
};

// The addresses the directory lists when asked from inside the internet.
std::vector<std::string> Listed(const TSimulatedInternet& internet) {
    const std::string command = "ip netns exec " + internet.Name("ksi") +
                                " curl -s --max-time 5 'http://198.51.100.10:8080/?" +
                                RequestTagName + "=" + DirectoryRequestTag + "'";
    std::string body;
    if (FILE* reply = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t got = 0;
        while ((got = fread(buffer, 1, sizeof buffer, reply)) > 0)
            body.append(buffer, got);
        pclose(reply);
    }
    TVantorDES cipher(DefaultPeerKey);
    std::vector<std::string> addresses;
    for (const std::string& item : DirectoryReplyItems(body))
        addresses.push_back(ReadPeerText(cipher.DecipherText(item)).Address + ":" +
                            std::to_string(ReadPeerText(cipher.DecipherText(item)).Port));
    return addresses;
}

TEST(SimulatedInternetTest, HomesBehindRoutersFindInviteAndPlayEachOther) {
    if (geteuid() != 0)
        GTEST_SKIP() << "making network namespaces needs root";
    if (std::system("command -v nft >/dev/null && command -v curl >/dev/null") != 0)
        GTEST_SKIP() << "nft and curl are needed (apt-get install nftables curl)";
    TSimulatedInternet internet;
    if (!internet.Ready)
        GTEST_SKIP() << "network namespaces, veth pairs or nftables cannot be made here";

    TChild directory(internet.Name("ksi"), {std::string(KESTRUN_PROGRAM_DIR) + "/kestrun-directory",
                                            "--port", "8080", "--bind", "198.51.100.10"});
    ASSERT_NE(directory.WaitFor(""), "") << "the directory did not start";
    TChild routerA(internet.Name("ksra"),
                   {Tests + "kestrun_standin_router", "192.168.1.1", "203.0.113.2", "answer"});
    TChild routerB(internet.Name("ksrb"),
                   {Tests + "kestrun_standin_router", "192.168.2.1", "203.0.113.3", "refuse"});
    ASSERT_EQ(routerA.WaitFor("ready"), "ready") << routerA.Rest();
    ASSERT_EQ(routerB.WaitFor("ready"), "ready") << routerB.Rest();

    TTempDir folderA, folderB;
    const std::string url = "http://198.51.100.10:8080/";
    const std::string engine = std::string(KESTRUN_PROGRAM_DIR) + "/gnugo/gnugo34";
    TChild a(internet.Name("ksha"),
             {Tests + "kestrun_nat_peer", folderA.Path(), "Ann", url, engine});
    TChild b(internet.Name("kshb"),
             {Tests + "kestrun_nat_peer", folderB.Path(), "Bo", url, engine});
    ASSERT_EQ(a.WaitFor("ready"), "ready 1976") << a.Rest();
    ASSERT_EQ(b.WaitFor("ready"), "ready 1976") << b.Rest();

    // A: the router forwards, the forwarding is announced, the directory reaches A. (Each
    // program asks the directory once at start, before its router answered: what it hears
    // then comes first.)
    EXPECT_EQ(a.WaitFor("mapped"), "mapped 203.0.113.2 1976") << a.Rest();
    EXPECT_EQ(a.WaitFor("reach reachable"), "reach reachable ") << a.Rest();
    EXPECT_EQ(routerA.WaitFor("forwardings 2"), "forwardings 2");
    // B: its router refuses; once B has asked the directory it learns A and hears that
    // nobody can reach it.
    EXPECT_EQ(b.WaitFor("unmapped refused"), "unmapped refused") << b.Rest();
    b.Send("directory");
    EXPECT_EQ(b.WaitFor("peers 203"), "peers 203.0.113.2:1976") << b.Rest();
    const std::string reachB = b.WaitFor("reach not-reachable connection refused;");
    EXPECT_EQ(reachB, "reach not-reachable connection refused; router refused") << reachB;
    EXPECT_EQ(Listed(internet), std::vector<std::string>{"203.0.113.2:1976"});

    // B invites A at its router's address; three moves, then a line each way.
    b.Send("invite 203.0.113.2 1976");
    EXPECT_EQ(a.WaitFor("invited"), "invited Bo") << a.Rest();
    EXPECT_EQ(b.WaitFor("started"), "started") << b.Rest();
    EXPECT_EQ(a.WaitFor("moves 3", 30s), "moves 3") << a.Rest();
    EXPECT_EQ(b.WaitFor("moves 3", 30s), "moves 3") << b.Rest();
    b.Send("talk hello from across town");
    EXPECT_EQ(a.WaitFor("talk"), "talk hello from across town") << a.Rest();
    a.Send("talk good game");
    EXPECT_EQ(b.WaitFor("talk"), "talk good game") << b.Rest();

    // A ends: its forwardings leave the router.
    a.Send("quit");
    a.Stop(15s);
    EXPECT_EQ(routerA.WaitFor("forwardings 0"), "forwardings 0") << routerA.Rest();
    b.Send("quit");
}

} // namespace
