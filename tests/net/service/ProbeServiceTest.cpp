/*
 * Runs the probe page over real connections to a service in this process. One test lets curl fetch
 * both pages, the other sends raw requests and looks at the exact bytes that come back. In both,
 * the main thread has to keep running inside WaitUntil while the other side waits for its answer.
 * Each request uses a connection of its own, which the service must close whether it answers or
 * not, and none of them may turn up as a message.
 */
#include "ServiceTestSupport.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

const std::string Header = "HTTP/1.1 200 OK\r\n"
                           "Connection: close\r\n"
                           "Context-Type: text/html\r\n"
                           "Context-Length: 10\r\n"
                           "Server: vantorServer_on_indy\r\n"
                           "\r\n";
const std::string PageStart = "<html><head><title>Kestrun</title></head>\r\n<body>\r\n";
const std::string VersionAnswer = Header + PageStart + "3.0\r\n</body></html>\r\n";
// The time differs from run to run, so this page is matched as a pattern. The header and page
// start become part of the regex, where their dots match any character. Date and time may each be
// anything without a line end or an opening angle bracket, with a blank between them.
const std::regex DefaultAnswer(Header + PageStart +
                               "This is Kestrun.<br>\r\n"
                               "Current time: [^\r\n<]+ [^\r\n<]+<br>\r\n"
                               "\r\n"
                               "</body></html>\r\n");

struct TProbedService {
    TProbedService() {
        TServiceOptions options;
        options.DeliveryPace = std::chrono::milliseconds(0);
        Service = std::make_unique<TSimpleBrisvaneManager>(options);
        // Attached before the server opens, so that the first connection is already recorded.
        Events.Attach(*Service);
        Service->OpenServer(FreePortRange(), 10);
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(Service->ServerPort()) + path;
    }
    // Declared before Service and therefore destroyed after it: the recorder is still there while
    // the service it is attached to shuts down.
    TServiceEvents Events;
    std::unique_ptr<TSimpleBrisvaneManager> Service;
};

// Runs curl on the url and answers what it wrote (headers as received, then the page)
// and its exit code; the main thread serves the service meanwhile.
std::string Curl(const std::string& url, int& exitCode) {
    TTempDir dir;
    const std::string out = dir.File("answer");
    std::vector<std::string> args{"curl", "-s", "-i", "--http1.1", "--max-time",
                                  "10",   "-o", out,  url};
    // These pointers lead into the strings of args, so args must not change until the child is
    // started. The list has to end with a null pointer.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "curl", nullptr, nullptr, argv.data(), environ) != 0) {
        exitCode = -1;
        return {};
    }
    int status = 0;
    // WNOHANG makes each look return at once; a blocking wait would keep the main thread from
    // serving the request that curl is waiting on. The 15 seconds leave room for curl's own limit
    // of 10.
    WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 15000);
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(out, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ProbeAnswer, CurlGetsTheHeaderLinesAndBothPagesAndTheConnectionCloses) {
    TProbedService probed;
    int code = 0;
    const std::string version = Curl(probed.Url("/?command=OSVERSION"), code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(version, VersionAnswer);
    const std::string page = Curl(probed.Url("/"), code);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(std::regex_match(page, DefaultAnswer)) << page;
    // Each probe was a connection of its own, opened and closed.
    EXPECT_TRUE(
        WaitUntil([&] { return probed.Events.Count(TSimpleBrisvaneManager::StateClosed) == 2; }));
    EXPECT_EQ(probed.Events.Count(TSimpleBrisvaneManager::StateOpened), 2);
    EXPECT_TRUE(probed.Events.Messages.empty());
}

TEST(ProbeAnswer, RawRequestsAreAnsweredOrRefusedAndAlwaysClosed) {
    struct TCase {
        const char* Name;
        // A std::string because one request contains a zero byte. Its length is given as 21: 5 for
        // the start, 3 path bytes, 9 for the blank and version, 4 for the line ends.
        std::string Request;
        enum { Version, Default, Nothing } Answer;
    } cases[] = {
        {"VersionCommand", "GET /?command=OSVERSION HTTP/1.1\r\nHost: x\r\n\r\n", TCase::Version},
        {"HttpOneZero", "GET /?command=OSVERSION HTTP/1.0\r\n\r\n", TCase::Version},
        {"LowerCaseCommand", "GET /?command=osversion HTTP/1.1\r\n\r\n", TCase::Default},
        {"OddPath", "GET /../../etc/passwd?command=;rm HTTP/1.1\r\n\r\n", TCase::Default},
        {"BinaryPath", std::string("GET /\x01\xfe\x00 HTTP/1.1\r\n\r\n", 21), TCase::Default},
        {"LongRequest", "GET / HTTP/1.1\r\nX: " + std::string(20000, 'x') + "\r\n\r\n",
         TCase::Default},
        {"NoVersion", "GET /\r\n\r\n", TCase::Nothing},
        {"NotGet", "POST / HTTP/1.1\r\n\r\n", TCase::Nothing},
    };
    TProbedService probed;
    for (const TCase& c : cases) {
        TRawPeer peer(probed.Service->ServerPort());
        peer.Send(c.Request);
        // Closing comes first and the bytes are compared afterwards, so the answer is complete by
        // then and an empty one really means that nothing was sent.
        ASSERT_TRUE(WaitUntil([&] { return peer.Closed(); })) << c.Name;
        switch (c.Answer) {
        case TCase::Version:
            EXPECT_EQ(peer.Received(), VersionAnswer) << c.Name;
            break;
        case TCase::Default:
            EXPECT_TRUE(std::regex_match(peer.Received(), DefaultAnswer)) << c.Name;
            break;
        case TCase::Nothing:
            EXPECT_EQ(peer.Received(), "") << c.Name;
            break;
        }
    }
    // And the service serves on.
    TRawPeer peer(probed.Service->ServerPort());
    peer.Send(FrameOf("after the probes"));
    // Exactly one message in total also shows that none of the requests above was delivered as
    // one.
    EXPECT_TRUE(WaitUntil([&] { return probed.Events.Messages.size() == 1; }));
}

} // namespace
