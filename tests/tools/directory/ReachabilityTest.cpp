// The directory's answer to "can you reach me?": the probe against a real connection
// service, a closed port, a server that is not Kestrun and one that never answers, all
// on 127.0.0.1; and the question over the directory's HTTP server.
#include "net/play/reachability.h"
#include "DirectoryServer.h"
#include "MemoryPeerStore.h"
#include "ReachabilityProbe.h"
#include "net/play/ServiceLink.h"
#include "platform/MainThread.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>

using namespace std::chrono_literals;

namespace {

// A listening socket on 127.0.0.1 that accepts (through its backlog) and never answers.
class TMuteListener {
public:
    // Port 0, left by the zeroed address, lets the kernel pick a free port; getsockname reads back
    // which one it was, so tests can run side by side without a fixed number.
    TMuteListener() {
        FFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(FFd, reinterpret_cast<sockaddr*>(&local), sizeof local);
        // The kernel completes handshakes for a listening socket by itself, so a client connects
        // although accept is not called here, and then waits for bytes that do not come.
        listen(FFd, 4);
        socklen_t length = sizeof local;
        getsockname(FFd, reinterpret_cast<sockaddr*>(&local), &length);
        FPort = ntohs(local.sin_port);
    }
    ~TMuteListener() { close(FFd); }
    int Port() const { return FPort; }

private:
    int FFd = -1;
    int FPort = 0;
};

// A port on which nothing listens: bound once, then given back.
int ClosedPort() {
    // The port is read before the destructor closes the socket, so the number returned is one that
    // nothing in this test holds any more.
    TMuteListener taken;
    return taken.Port();
}

// The probe runs off the main thread, which serves the service's hand-overs meanwhile.
std::string AnswerServed(TReachabilityProbe& probe, const std::string& port) {
    // The lambda borrows probe and port by reference; that holds because get() waits for the task
    // before this function returns.
    auto answer = std::async(std::launch::async, [&] { return probe.Answer("127.0.0.1", port); });
    // Polling with a wait of 0 ms keeps the main thread free to process hand-overs. Blocking in
    // get() from the start would leave the connection service unserved, and the Kestrun case could
    // not be answered.
    Platform::TMainThread::ProcessUntil(
        [&] { return answer.wait_for(0ms) == std::future_status::ready; }, 10s);
    return answer.get();
}

// Half a second for connecting and half for the answer keeps the mute listener's case short.
TReachabilityProbe QuickProbe() {
    TReachabilityProbe::TSettings settings;
    settings.ConnectTime = 500ms;
    settings.AnswerTime = 500ms;
    return TReachabilityProbe(settings);
}

TEST(ReachabilityProbeTest, AnswersForEachKindOfPort) {
    auto service = MakeConnectionService();
    service->OpenServer(24170, 10);
    // The port is asked of the service rather than assumed to be the number passed to OpenServer.
    const int kestrunPort = service->ServerPort();
    httplib::Server other;
    // A GET of whatever path gets a proper HTML page, so the probe has to judge by what the answer
    // says, not by whether one came.
    other.Get(".*", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("<html><title>Printer</title></html>", "text/html");
    });
    const int otherPort = other.bind_to_any_port("127.0.0.1");
    // Binding comes before the thread starts, so the port number is already known while
    // listen_after_bind blocks in the background.
    std::thread otherThread([&] { other.listen_after_bind(); });
    TMuteListener mute;

    struct TCase {
        const char* Name;
        std::string Port;
        std::string Answer;
    };
    // ClosedPort runs while the other three listeners hold their ports, so it cannot hand back one
    // of theirs. The last four cases have no usable port: 65536 is one above the largest 16-bit
    // port, and "19x6" must not be read as 19.
    const TCase cases[] = {
        {"a Kestrun program", std::to_string(kestrunPort), "reachable\n"},
        {"nothing listening", std::to_string(ClosedPort()), "not reachable: connection refused\n"},
        {"another server", std::to_string(otherPort), "not reachable: not a Kestrun program\n"},
        {"a server that never answers", std::to_string(mute.Port()), "not reachable: no answer\n"},
        {"port 0", "0", "not reachable: no port asked about\n"},
        {"port above 65535", "65536", "not reachable: no port asked about\n"},
        {"no number", "19x6", "not reachable: no port asked about\n"},
        {"empty", "", "not reachable: no port asked about\n"},
    };
    TReachabilityProbe probe = QuickProbe();
    for (const TCase& c : cases)
        EXPECT_EQ(AnswerServed(probe, c.Port), c.Answer) << c.Name;
    // stop() ends the blocking listen call, and join() must follow it: destroying a thread that is
    // still joinable terminates the program.
    other.stop();
    otherThread.join();
    service->Stop();
}

TEST(ReachabilityProbeTest, DirectoryAnswersOnItsOwnPathAndListsOnTheOthers) {
    TMemoryPeerStore store(100);
    TDirectory directory({}, store);
    TServerSettings settings;
    settings.Host = "127.0.0.1";
    // Port 0 again means any free port; Bind returns the one taken, which the client and the
    // question below both need.
    settings.Port = 0;
    settings.Threads = 4;
    TDirectoryServer server(directory, settings);
    const int port = server.Bind();
    ASSERT_GT(port, 0);
    server.Start();
    httplib::Client client("127.0.0.1", port);
    // The question names the directory's own port, so the server is asked to probe itself, and
    // carries the request tag as a second parameter.
    const std::string asked = std::string(ReachabilityPath) + "?port=" + std::to_string(port) +
                              "&" + RequestTagName + "=" + ReachabilityRequestTag;
    // The directory itself is no Kestrun program.
    const auto result = client.Get(asked.c_str());
    // A failed request gives an empty result, so this must stop the test before the body is read.
    ASSERT_TRUE(result);
    EXPECT_EQ(ParseReachability(result->body),
              (TReachability{TReachability::NotReachable, "not a Kestrun program"}));
    // Every other path still reaches the directory.
    const auto listing = client.Get("/other");
    ASSERT_TRUE(listing);
    EXPECT_EQ(ParseReachability(listing->body).State, TReachability::Unknown);
    server.Stop();
}

TEST(ReachabilityTextTest, QuestionAndAnswerForms) {
    struct TUrlCase {
        std::string Directory;
        int Port;
        std::string Url;
    };
    // The directory's path and query are replaced, while its host and port stay; the port asked
    // about goes into the query. An address without a scheme or host, or a port of 0, gives an
    // empty URL.
    const TUrlCase urls[] = {
        {"http://127.0.0.1:8080/", 1976, "http://127.0.0.1:8080/kestrun-reachability?port=1976"},
        {"http://127.0.0.1:8080/list?a=1&6A0B=5", 40000,
         "http://127.0.0.1:8080/kestrun-reachability?port=40000"},
        {"http://dir.example", 1976, "http://dir.example/kestrun-reachability?port=1976"},
        {"127.0.0.1:8080/", 1976, ""},
        {"http://", 1976, ""},
        {"http://127.0.0.1/", 0, ""},
    };
    for (const TUrlCase& c : urls)
        EXPECT_EQ(ReachabilityUrl(c.Directory, c.Port), c.Url) << c.Directory;

    struct TAnswerCase {
        std::string Body;
        TReachability Answer;
    };
    // The line end is optional and the reason follows the colon. A control character in the reason
    // turns into a question mark; the escape \x01 ends before the t, which is no hex digit. Text
    // after "reachable" or a reason of 300 characters makes the whole answer unrecognised, which
    // is the default value {}.
    const TAnswerCase answers[] = {
        {"reachable\n", {TReachability::Reachable, ""}},
        {"reachable", {TReachability::Reachable, ""}},
        {"not reachable: no answer\r\n", {TReachability::NotReachable, "no answer"}},
        {"not reachable", {TReachability::NotReachable, ""}},
        {"not reachable: bad\x01text", {TReachability::NotReachable, "bad?text"}},
        // A directory without the path answers with its list.
        {"[3ABCDEF0123456789]\n", {}},
        {"", {}},
        {"reachable or not", {}},
        {std::string("not reachable: ") + std::string(300, 'x'), {}},
    };
    for (const TAnswerCase& c : answers)
        EXPECT_EQ(ParseReachability(c.Body), c.Answer) << c.Body;
    // Writing and reading must agree: what ReachabilityAnswerText produces is parsed back to the
    // same state and reason.
    EXPECT_EQ(ParseReachability(ReachabilityAnswerText(false, "connection refused")),
              (TReachability{TReachability::NotReachable, "connection refused"}));
    EXPECT_EQ(ParseReachability(ReachabilityAnswerText(true, "")).State, TReachability::Reachable);
}

} // namespace
