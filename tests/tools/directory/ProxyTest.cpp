// Several directory programs behind one address, as a site runs them: haproxy in front
// of two kestrun-directory programs sharing one redis-server, everything on 127.0.0.1.
#include "DirectoryProgram.h"
#include "DirectoryTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

using namespace std::chrono_literals;

namespace {

using TSteady = std::chrono::steady_clock;

constexpr char HaproxyProgram[] = "/usr/sbin/haproxy";

// A program of the system running in the background until the end of the test.
class TChild {
public:
    TChild(std::vector<std::string> arguments, const std::string& log) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        if (posix_spawn(&FPid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            FPid = 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~TChild() {
        if (FPid > 0) {
            kill(FPid, SIGKILL);
            waitpid(FPid, nullptr, 0);
        }
    }
    TChild(const TChild&) = delete;
    TChild& operator=(const TChild&) = delete;

private:
    pid_t FPid = 0;
};

// The addresses of the peers one GET lists, or {"(failed)"}.
std::vector<std::string> ListedAt(int port, const std::string& path = DirectoryPath()) {
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(2);
    client.set_read_timeout(2);
    const auto result = client.Get(path.c_str());
    if (!result || result->status != 200)
        return {"(failed)"};
    return Addresses(ReadReply(result->body));
}

bool Accepting(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool accepted = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    close(fd);
    return accepted;
}

// Whether the other end has closed the connection, reading whatever it sent before.
bool Closed(int fd) {
    char buffer[1024];
    while (true) {
        const ssize_t got = recv(fd, buffer, sizeof(buffer), MSG_DONTWAIT);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
            return true;
        if (got < 0)
            return false;
    }
}

template <typename TCondition> bool WaitFor(TCondition condition, std::chrono::milliseconds time) {
    const auto end = TSteady::now() + time;
    while (!condition()) {
        if (TSteady::now() > end)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// A connection from 127.0.0.9 that sends a request one byte at a time and is never done.
int Trickler(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, "127.0.0.9", &local.sin_addr);
    bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof(local));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0)
        send(fd, "G", 1, MSG_NOSIGNAL);
    return fd;
}

// The haproxy configuration of README's "The peer directory", on the given ports.
std::string ProxyConfiguration(int port, int first, int second) {
    const std::string check = std::string("GET /?") + RequestTagName + "=" + DirectoryRequestTag;
    return "global\n"
           "    maxconn 4096\n"
           "defaults\n"
           "    mode http\n"
           "    timeout connect 1s\n"
           "    timeout client 10s\n"
           "    timeout server 5s\n"
           "    timeout http-request 2s\n"
           "    timeout http-keep-alive 2s\n"
           "    retries 2\n"
           "    option redispatch\n"
           "    option forwardfor\n"
           "frontend directory\n"
           "    bind 127.0.0.1:" +
           std::to_string(port) +
           "\n"
           "    stick-table type ip size 100k expire 30s store conn_cur\n"
           "    tcp-request connection track-sc0 src\n"
           "    tcp-request connection reject if { sc0_conn_cur gt 20 }\n"
           "    default_backend directories\n"
           "backend directories\n"
           "    balance roundrobin\n"
           "    option httpchk " +
           check +
           "\n"
           "    server first 127.0.0.1:" +
           std::to_string(first) +
           " check inter 200ms fall 1 rise 1\n"
           "    server second 127.0.0.1:" +
           std::to_string(second) + " check inter 200ms fall 1 rise 1\n";
}

TEST(Proxy, TwoDirectoriesOnOneRedisBehindHaproxy) {
    if (access(HaproxyProgram, X_OK) != 0)
        GTEST_SKIP() << "haproxy is not installed (apt-get install haproxy)";
    TRedisServer redis;
    ASSERT_TRUE(redis.Ready());
    const std::string at = "127.0.0.1:" + std::to_string(redis.Port());
    // Behind the proxy every connection comes from it: the proxy limits each client.
    const std::vector<std::string> options{"--port",  "0", "--bind",           "127.0.0.1",
                                           "--redis", at,  "--max-per-source", "0"};
    auto first = std::make_unique<TDirectoryProgram>(options);
    TDirectoryProgram second(options);
    const int firstPort = ListeningPort(first->FirstLine());
    const int secondPort = ListeningPort(second.FirstLine());
    ASSERT_GT(firstPort, 0);
    ASSERT_GT(secondPort, 0);

    QTemporaryDir folder;
    const std::string configuration = folder.filePath("haproxy.cfg").toStdString();
    const int port = FreeLoopbackPort();
    std::ofstream(configuration) << ProxyConfiguration(port, firstPort, secondPort);
    TChild proxy({HaproxyProgram, "-db", "-f", configuration},
                 folder.filePath("haproxy.log").toStdString());
    ASSERT_TRUE(WaitFor([&] { return Accepting(port); }, 10s)) << "haproxy did not start";

    // An announcement through the proxy reaches one directory; both list it.
    ASSERT_NE(ListedAt(port, DirectoryPath(Announcement(MakePeer("a", 1, "127.0.0.2", 1976)))),
              std::vector<std::string>{"(failed)"});
    const std::vector<std::string> listed{"127.0.0.2"};
    EXPECT_EQ(ListedAt(firstPort), listed);
    EXPECT_EQ(ListedAt(secondPort), listed);
    for (int i = 0; i < 4; ++i) // round robin: each directory in turn
        EXPECT_EQ(ListedAt(port), listed);

    // One directory gone: the list is still served, every time.
    first.reset();
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(ListedAt(port), listed) << i;

    // Slow clients are held at the proxy: beyond 20 at once from one address refused, the
    // rest closed after 2 s without a whole request; others answered at once meanwhile.
    std::vector<int> slow;
    for (int i = 0; i < 100; ++i)
        slow.push_back(Trickler(port));
    for (int i = 0; i < 3; ++i) {
        const auto start = TSteady::now();
        EXPECT_EQ(ListedAt(port), listed);
        EXPECT_LT(TSteady::now() - start, 1s);
        std::this_thread::sleep_for(300ms);
    }
    const bool cleared = WaitFor(
        [&] {
            for (int& fd : slow)
                if (fd >= 0 && Closed(fd)) {
                    close(fd);
                    fd = -1;
                }
            return std::all_of(slow.begin(), slow.end(), [](int fd) { return fd < 0; });
        },
        5s);
    EXPECT_TRUE(cleared) << "slow clients still held";
    for (const int fd : slow)
        if (fd >= 0)
            close(fd);
    EXPECT_EQ(ListedAt(port), listed);
}

} // namespace
