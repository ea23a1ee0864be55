// The directory's HTTP server against clients that are slow, many, or from one address:
// real sockets on 127.x, the table in memory.
#include "DirectoryServer.h"
#include "DirectoryTestSupport.h"
#include "MemoryPeerStore.h"
#include "RefusalLog.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>

using namespace std::chrono_literals;

namespace {

using TSteady = std::chrono::steady_clock;

// A connection to the server from a chosen loopback address.
class TRawClient {
public:
    TRawClient(const std::string& from, int port) : FFd(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, from.c_str(), &local.sin_addr);
        bind(FFd, reinterpret_cast<sockaddr*>(&local), sizeof(local));
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(static_cast<uint16_t>(port));
        server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        FConnected = connect(FFd, reinterpret_cast<sockaddr*>(&server), sizeof(server)) == 0;
    }
    ~TRawClient() { close(FFd); }
    TRawClient(const TRawClient&) = delete;
    TRawClient& operator=(const TRawClient&) = delete;

    bool Connected() const { return FConnected; }
    // True when the kernel took the whole text. MSG_NOSIGNAL turns a write to a closed connection
    // into an error result; without it SIGPIPE would end the test program.
    bool Send(const std::string& bytes) {
        return send(FFd, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(bytes.size());
    }
    // Whether the server closed the connection within the time (reading what it sent).
    bool ClosedWithin(std::chrono::milliseconds time) {
        // The end is fixed once and the remaining time worked out anew on each round, so a server
        // that keeps sending small pieces cannot stretch the wait.
        const auto end = TSteady::now() + time;
        char buffer[4096];
        while (true) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - TSteady::now());
            pollfd watch{FFd, POLLIN, 0};
            if (left.count() <= 0 || poll(&watch, 1, static_cast<int>(left.count())) <= 0)
                return false;
            const ssize_t got = recv(FFd, buffer, sizeof(buffer), 0);
            // 0 is an orderly close and a negative result an error such as a reset; both count as
            // closed. What arrived earlier stays in FReceived, also when the time runs out.
            if (got <= 0)
                return true;
            FReceived.append(buffer, static_cast<std::size_t>(got));
        }
    }
    const std::string& Received() const { return FReceived; }

private:
    int FFd;
    bool FConnected = false;
    std::string FReceived;
};

class SlowClients : public ::testing::Test {
protected:
    // The settings come by value so that host and port can be overwritten here; tests fill in just
    // the limits they are about.
    void StartServer(TServerSettings settings) {
        settings.Host = "127.0.0.1";
        settings.Port = 0;
        FServer = std::make_unique<TDirectoryServer>(FDirectory, settings, &FLog);
        FPort = FServer->Bind();
        ASSERT_GT(FPort, 0);
        FServer->Start();
    }

    // How long one ordinary listing took, or a day when it failed.
    std::chrono::milliseconds TimedList(const std::string& from = "127.0.0.1") {
        // The time covers connecting, sending and reading up to the close. The request says
        // "Connection: close" because ClosedWithin takes the server's close as the end of the
        // answer.
        const auto start = TSteady::now();
        TRawClient client(from, FPort);
        // A day is longer than the limits the tests compare with, so a single EXPECT_LT checks
        // both that the listing worked and that it was quick. An empty listing counts as a failure
        // too.
        if (!client.Send("GET " + DirectoryPath() +
                         " HTTP/1.1\r\nHost: d\r\nConnection: close\r\n\r\n") ||
            !client.ClosedWithin(5s) || !client.Received().starts_with("HTTP/1.1 200") ||
            ReadReply(client.Received()).empty())
            return std::chrono::hours(24);
        return std::chrono::duration_cast<std::chrono::milliseconds>(TSteady::now() - start);
    }

    // The brackets are part of the search, so a kind must match whole and not as a piece of a
    // longer one. The lock is the one the log's callback takes, since lines may be added while the
    // test reads.
    bool Logged(const std::string& kind) {
        std::lock_guard lock(FLogLock);
        for (const std::string& line : FLines)
            if (line.find("(" + kind + ")") != std::string::npos)
                return true;
        return false;
    }

    TMemoryPeerStore FStore{100};
    TDirectory FDirectory{{}, FStore};
    std::mutex FLogLock;
    std::vector<std::string> FLines;
    TRefusalLog FLog{[this](const std::string& line) {
        std::lock_guard lock(FLogLock);
        FLines.push_back(line);
    }};
    // Declared after the store, the directory and the log it uses, so it is destroyed before them.
    std::unique_ptr<TDirectoryServer> FServer;
    int FPort = 0;

    void SetUp() override {
        // One announced peer gives the table something to list; without it TimedList would report
        // a failure.
        FDirectory.Answer(
            {DirectoryRequestTag, Announcement(MakePeer("a", 1, "127.0.0.2", 1976)), "127.0.0.1"});
    }
};

TEST_F(SlowClients, OthersAreAnsweredWithinASecondWhileTwoHundredTrickle) {
    TServerSettings settings;
    // With two threads, a server that gave a thread to each connection until its request was
    // complete would be stuck after the second slow client.
    settings.Threads = 2;
    settings.RequestSeconds = 2;
    StartServer(settings);

    // 200 clients from 20 addresses, each sending its request a byte at a time.
    const std::string request = "GET " + DirectoryPath() + " HTTP/1.1\r\nHost: d\r\n\r\n";
    std::vector<std::unique_ptr<TRawClient>> slow;
    for (int i = 0; i < 200; ++i) {
        slow.push_back(
            std::make_unique<TRawClient>("127.0.3." + std::to_string(i % 20 + 1), FPort));
        ASSERT_TRUE(slow.back()->Connected());
        slow.back()->Send(request.substr(0, 1));
    }
    EXPECT_LT(TimedList(), 1s);

    // Three seconds on, each sends its next byte: by then the deadline has closed them.
    std::this_thread::sleep_for(1500ms);
    // About 1.5 s have passed, short of the two-second limit, so this listing is still meant to
    // compete with the unfinished requests.
    EXPECT_LT(TimedList(), 1s);
    std::this_thread::sleep_for(1500ms);
    int closed = 0;
    for (auto& client : slow) {
        // The result is ignored because sending to a connection the server has closed may fail or
        // not. ClosedWithin decides what is counted.
        client->Send(request.substr(1, 1));
        if (client->ClosedWithin(1000ms))
            ++closed;
    }
    EXPECT_EQ(closed, 200);
    EXPECT_LT(TimedList(), 1s);
    EXPECT_TRUE(Logged("request not complete in time"));
}

TEST_F(SlowClients, EachAddressHasItsShareOfConnections) {
    TServerSettings settings;
    settings.MaxPerSource = 4;
    StartServer(settings);
    std::vector<std::unique_ptr<TRawClient>> held;
    for (int i = 0; i < 4; ++i)
        held.push_back(std::make_unique<TRawClient>("127.0.4.1", FPort));
    // Wait until the server has taken all four.
    for (int i = 0; i < 500 && FServer->ConnectionCount() < 4; ++i)
        std::this_thread::sleep_for(2ms);
    ASSERT_EQ(FServer->ConnectionCount(), 4u);

    TRawClient fifth("127.0.4.1", FPort);
    // The connection over the share is closed without a byte of HTTP, so the sign of refusal is
    // the close together with the log line.
    EXPECT_TRUE(fifth.ClosedWithin(2000ms));
    EXPECT_TRUE(fifth.Received().empty());
    EXPECT_TRUE(Logged("too many connections from one address"));
    // Other addresses are served, and the address gets its share back when one leaves.
    EXPECT_LT(TimedList("127.0.4.2"), 1s);
    // Destroying the client closes its socket, but the server has to notice that first, hence the
    // second wait. With three still held, the next listing is the fourth connection and fits the
    // share of 4.
    held.pop_back();
    for (int i = 0; i < 500 && FServer->ConnectionCount() > 3; ++i)
        std::this_thread::sleep_for(2ms);
    EXPECT_LT(TimedList("127.0.4.1"), 1s);
}

TEST_F(SlowClients, RefusesWhatIsNotAPlainRequest) {
    TServerSettings settings;
    StartServer(settings);
    struct TCase {
        const char* What;
        std::string Bytes;
        std::string Answer; // the start of what comes back before the close
        const char* Logged;
    };
    // An empty Answer matches whatever came back, as starts_with("") is true; those cases rest on
    // the close and the log line. The post is answered with 405 and has no log line to look for.
    const TCase cases[] = {
        {"header over the limit",
         "GET /?" + std::string(9000, 'a') + " HTTP/1.1\r\nHost: d\r\n\r\n", "HTTP/1.1 414",
         "request too large"},
        {"many header lines",
         "GET / HTTP/1.1\r\n" +
             [] {
                 // The lines are 8 to 10 bytes long and come to 9890 bytes together, so the size
                 // is reached by many small headers instead of one long target.
                 std::string lines;
                 for (int i = 0; i < 1000; ++i)
                     lines += "X-" + std::to_string(i) + ": y\r\n";
                 return lines;
             }() +
             "\r\n",
         "HTTP/1.1 414", "request too large"},
        {"a body", "GET / HTTP/1.1\r\nHost: d\r\nContent-Length: 5\r\n\r\nhello", "",
         "request with a body"},
        {"not HTTP", "HELLO\r\n\r\n", "", "malformed request"},
        {"a post", "POST / HTTP/1.1\r\nHost: d\r\nConnection: close\r\n\r\n", "HTTP/1.1 405",
         nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TRawClient client("127.0.0.1", FPort);
        client.Send(c.Bytes);
        EXPECT_TRUE(client.ClosedWithin(2000ms));
        EXPECT_TRUE(client.Received().starts_with(c.Answer)) << client.Received().substr(0, 40);
        if (c.Logged) {
            EXPECT_TRUE(Logged(c.Logged));
        }
    }
    // The refusals must leave the server able to answer an ordinary request.
    EXPECT_LT(TimedList(), 1s);
}

TEST_F(SlowClients, AKeptConnectionServesRequestsOneAfterAnother) {
    TServerSettings settings;
    StartServer(settings);
    TRawClient client("127.0.0.1", FPort);
    // HTTP/1.1 keeps a connection open unless told otherwise, so this request leaves it open for
    // the next. The third request asks for the close that ClosedWithin waits for.
    const std::string request = "GET " + DirectoryPath() + " HTTP/1.1\r\nHost: d\r\n\r\n";
    // Two at once, then a third that closes.
    client.Send(request + request);
    client.Send("GET " + DirectoryPath() + " HTTP/1.1\r\nHost: d\r\nConnection: close\r\n\r\n");
    EXPECT_TRUE(client.ClosedWithin(2000ms));
    std::size_t answers = 0;
    // Starting one character past the last match finds the next status line, so the answers are
    // counted in one received text.
    for (std::size_t at = client.Received().find("HTTP/1.1 200"); at != std::string::npos;
         at = client.Received().find("HTTP/1.1 200", at + 1))
        ++answers;
    EXPECT_EQ(answers, 3u);
    // The table holds the single peer from SetUp, so three listings name it three times.
    EXPECT_EQ(ReadReply(client.Received()).size(), 3u);
}

TEST(RefusalLog, WritesTheFirstOfAKindAtOnceAndRepeatsOncePerPause) {
    std::vector<std::string> lines;
    TRefusalLog log([&](const std::string& line) { lines.push_back(line); });
    // Times are handed to Note, so the pause can be passed without sleeping.
    const auto start = TRefusalLog::TClock::now();
    log.Note("slow", start);
    log.Note("slow", start + 1s);
    log.Note("slow", start + 2s);
    log.Note("large", start + 2s);
    // The first "slow" is written and the two after it are held back; "large" is a kind of its own
    // and is written at once. That makes two lines.
    ASSERT_EQ(lines.size(), 2u);
    log.Note("slow", start + TRefusalLog::Pause + 1s);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("(slow)"), std::string::npos);
    EXPECT_NE(lines[1].find("(large)"), std::string::npos);
    // The count takes in the two notes held back at 1 s and 2 s and the one that is now written:
    // 3.
    EXPECT_NE(lines[2].find("(slow): 3 since"), std::string::npos) << lines[2];
}

TEST(HttpTarget, ReadsPathAndQuery) {
    struct TCase {
        const char* Target;
        const char* Path;
        std::map<std::string, std::string> Query;
    };
    // The first of two equal names wins, an empty piece between two & signs adds nothing, and a
    // name without = gets an empty value. %41 becomes A and + a space, while the cut-off %2 stays
    // as it is. An empty name is kept.
    const TCase cases[] = {
        {"/", "/", {}},
        {"/peers?a=1&b=2", "/peers", {{"a", "1"}, {"b", "2"}}},
        {"/?a=1&a=2", "/", {{"a", "1"}}},
        {"/?a&&b=", "/", {{"a", ""}, {"b", ""}}},
        {"/x%20y?n%41me=v+w%2", "/x y", {{"nAme", "v w%2"}}},
        {"/?=v", "/", {{"", "v"}}},
        {"", "", {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Target);
        const THttpTarget target = ReadHttpTarget(c.Target);
        EXPECT_EQ(target.Path, c.Path);
        EXPECT_EQ(target.Query, c.Query);
    }
}

} // namespace
