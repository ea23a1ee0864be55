// Requests per second and the 99th-percentile latency of the peer directory, with its
// table in memory and in a real redis-server, each filled with 10,000 and then 100,000
// peers, next to a handler of the same server that answers a fixed text of the size of
// a full reply (the ceiling of the HTTP layer), and next to the directory served as it
// was before (a thread per connection on cpp-httplib). A last pair of rows repeats the
// memory store on both servers while 200 slow clients trickle a byte every 3 seconds.
// Every client is its own thread with a kept-alive connection; every other request
// announces the client before listing. Clients and servers share the machine, so the
// figures are for comparing the rows of one run, not for sizing a server; and the rows of
// one table size are measured in turns, a few seconds each, so that a change in the
// machine's other load falls on all of them alike.
#include "BoundedTaskQueue.h"
#include "DirectoryServer.h"
#include "DirectoryTestSupport.h"
#include "HttplibDirectoryServer.h"
#include "MemoryPeerStore.h"
#include "RedisPeerStore.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>

namespace {

using TSteady = std::chrono::steady_clock;

constexpr std::size_t OldServerThreads = 64;
std::size_t ServerThreads = TServerSettings().Threads;
constexpr int SlowClients = 200;

// The answered requests of one or more turns of a row.
struct TResult {
    std::vector<float> Milliseconds; // of each answered request
    double Seconds = 0;
    long Failed = 0;

    void Add(const TResult& turn) {
        Milliseconds.insert(Milliseconds.end(), turn.Milliseconds.begin(), turn.Milliseconds.end());
        Seconds += turn.Seconds;
        Failed += turn.Failed;
    }
    double RequestsPerSecond() const {
        return Seconds > 0 ? static_cast<double>(Milliseconds.size()) / Seconds : 0;
    }
    double P99Milliseconds() {
        if (Milliseconds.empty())
            return 0;
        const std::size_t at = std::min(Milliseconds.size() - 1, Milliseconds.size() * 99 / 100);
        std::nth_element(Milliseconds.begin(), Milliseconds.begin() + static_cast<long>(at),
                         Milliseconds.end());
        return Milliseconds[at];
    }
};

std::string LoadAverage() {
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// A loopback address for peer number i that no one listens on.
std::string PeerAddress(std::size_t i) {
    ++i;
    return "127." + std::to_string((i >> 16) & 255) + "." + std::to_string((i >> 8) & 255) + "." +
           std::to_string(i & 255);
}

void Fill(TPeerStore& store, std::size_t count) {
    TVantorDES cipher(DefaultPeerKey);
    const auto now = std::chrono::system_clock::now();
    for (std::size_t i = 0; i < count; ++i) {
        const TPeer peer = MakePeer("peer" + std::to_string(i), 1, PeerAddress(i), 1976);
        // Oldest first, so that the clients' own announcements push the oldest out.
        store.Remember(peer.Address, cipher.EncipherText(peer.ToText()),
                       now - std::chrono::seconds(60) +
                           std::chrono::microseconds(i * 60'000'000 / count));
    }
}

TResult Load(int port, int clients, double seconds) {
    std::vector<std::vector<float>> latencies(clients);
    std::vector<long> failed(clients, 0);
    std::vector<std::thread> threads;
    const auto end = TSteady::now() + std::chrono::duration<double>(seconds);
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            const std::string announce = DirectoryPath(Announcement(MakePeer(
                "client" + std::to_string(c), 1, "127.200.0." + std::to_string(c + 1), 1976)));
            const std::string list = DirectoryPath();
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            latencies[c].reserve(200000);
            for (long n = 0; TSteady::now() < end; ++n) {
                const auto start = TSteady::now();
                const auto result = client.Get((n % 2 ? list : announce).c_str());
                const auto took = TSteady::now() - start;
                if (!result || result->status != 200)
                    ++failed[c];
                else
                    latencies[c].push_back(std::chrono::duration<float, std::milli>(took).count());
            }
        });
    for (std::thread& thread : threads)
        thread.join();

    TResult result;
    result.Seconds = seconds;
    for (int c = 0; c < clients; ++c) {
        result.Milliseconds.insert(result.Milliseconds.end(), latencies[c].begin(),
                                   latencies[c].end());
        result.Failed += failed[c];
    }
    return result;
}

TServerSettings BenchServer(int clients) {
    TServerSettings settings;
    settings.Host = "127.0.0.1";
    settings.Port = 0;
    settings.Threads = ServerThreads;
    // The load comes from one address.
    settings.MaxPerSource = static_cast<std::size_t>(clients) + 8;
    return settings;
}

// Clients from 20 other loopback addresses that send a request a byte every 3 seconds,
// opening a new connection whenever the server closes one, until the end.
class TTrickle {
public:
    TTrickle(int port, int count) {
        FThread = std::thread([this, port, count] {
            std::vector<int> sockets(static_cast<std::size_t>(count), -1);
            while (!FStop) {
                for (int i = 0; i < count; ++i) {
                    int& fd = sockets[static_cast<std::size_t>(i)];
                    if (fd >= 0 && send(fd, "G", 1, MSG_NOSIGNAL) != 1) {
                        close(fd);
                        fd = -1;
                    }
                    if (fd < 0)
                        fd = Open(port, "127.0.5." + std::to_string(i % 20 + 1));
                }
                std::unique_lock lock(FLock);
                FWake.wait_for(lock, std::chrono::seconds(3), [this] { return FStop.load(); });
            }
            for (const int fd : sockets)
                if (fd >= 0)
                    close(fd);
        });
    }
    ~TTrickle() {
        FStop = true;
        FWake.notify_all();
        FThread.join();
    }

private:
    static int Open(int port, const std::string& from) {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, from.c_str(), &local.sin_addr);
        bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof(local));
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(static_cast<uint16_t>(port));
        server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof(server)) != 0) {
            close(fd);
            return -1;
        }
        return fd;
    }

    std::atomic<bool> FStop{false};
    std::mutex FLock;
    std::condition_variable FWake;
    std::thread FThread;
};

TResult LoadWithSlowClients(int port, int clients, double seconds, bool slow) {
    std::unique_ptr<TTrickle> trickle;
    if (slow) {
        trickle = std::make_unique<TTrickle>(port, SlowClients);
        std::this_thread::sleep_for(std::chrono::milliseconds(500)); // all connected
    }
    return Load(port, clients, seconds);
}

TResult RunDirectory(TPeerStore& store, int clients, double seconds, bool slow = false) {
    TDirectory directory({}, store);
    TDirectoryServer server(directory, BenchServer(clients));
    const int port = server.Bind();
    server.Start();
    return LoadWithSlowClients(port, clients, seconds, slow);
}

TResult RunOldDirectory(TPeerStore& store, int clients, double seconds, bool slow = false) {
    TDirectory directory({}, store);
    THttplibServerSettings settings;
    settings.Host = "127.0.0.1";
    settings.Port = 0;
    settings.Threads = OldServerThreads;
    THttplibDirectoryServer server(directory, settings);
    const int port = server.Bind();
    server.Start();
    return LoadWithSlowClients(port, clients, seconds, slow);
}

TResult RunFixedText(const std::string& text, int clients, double seconds) {
    TDirectoryServer server(
        [&text](const THttpRequest&) {
            return THttpAnswer{200, text};
        },
        BenchServer(clients));
    const int port = server.Bind();
    server.Start();
    return Load(port, clients, seconds);
}

TResult RunOldFixedText(const std::string& text, int clients, double seconds) {
    httplib::Server server;
    server.new_task_queue = [] { return new TBoundedTaskQueue(OldServerThreads, 256); };
    server.set_keep_alive_max_count(100);
    server.set_tcp_nodelay(true);
    server.Get(".*", [&text](const httplib::Request&, httplib::Response& response) {
        response.set_content(text, "text/plain");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread listener([&] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const TResult result = Load(port, clients, seconds);
    server.stop();
    listener.join();
    return result;
}

// One line of the table: a server with its store, measured in turns with the others.
struct TRow {
    const char* Name;
    std::function<TResult(double seconds)> Run;
    TResult Total;
};

void Print(std::size_t peers, TRow& row, const TResult& ceiling) {
    std::printf("%8zu  %-24s %12.0f %10.2f %9.2f %8ld\n", peers, row.Name,
                row.Total.RequestsPerSecond(), row.Total.P99Milliseconds(),
                row.Total.RequestsPerSecond() / ceiling.RequestsPerSecond(), row.Total.Failed);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 20;
    const int clients = argc > 2 ? std::atoi(argv[2]) : 50;
    if (argc > 3)
        ServerThreads = static_cast<std::size_t>(std::max(1, std::atoi(argv[3])));
    const int turns = argc > 4 ? std::atoi(argv[4]) : 4;
    if (seconds <= 0 || clients <= 0 || turns <= 0) {
        std::fprintf(stderr, "usage: directory_bench [seconds per row] [clients] [server threads] "
                             "[turns per row]\n");
        return 2;
    }
    TRedisServer redis;
    if (!redis.Ready()) {
        std::fprintf(stderr, "redis-server did not start\n");
        return 1;
    }
    std::printf("%d clients, %.0f s per row in %d turns, %zu server threads (before: %zu); "
                "load average %s\n",
                clients, seconds, turns, ServerThreads, OldServerThreads, LoadAverage().c_str());
    std::printf("%8s  %-24s %12s %10s %9s %8s\n", "peers", "server", "requests/s", "p99 ms",
                "vs fixed", "failed");

    for (const std::size_t peers : {std::size_t{10000}, std::size_t{100000}}) {
        TMemoryPeerStore memory(peers);
        Fill(memory, peers);
        redis.Ask({"FLUSHALL"});
        TRedisPeerStore shared("127.0.0.1", redis.Port(), peers);
        Fill(shared, peers);

        // The fixed text is a full reply of this table.
        TDirectory directory({}, memory);
        const std::string reply =
            directory.Answer({DirectoryRequestTag, std::nullopt, "127.0.0.1"});

        std::vector<TRow> rows = {
            {"fixed text", [&](double s) { return RunFixedText(reply, clients, s); }, {}},
            {"memory", [&](double s) { return RunDirectory(memory, clients, s); }, {}},
            {"redis", [&](double s) { return RunDirectory(shared, clients, s); }, {}},
            {"fixed text (before)",
             [&](double s) { return RunOldFixedText(reply, clients, s); },
             {}},
            {"memory (before)", [&](double s) { return RunOldDirectory(memory, clients, s); }, {}},
        };
        if (peers == 100000) {
            rows.push_back({"memory, 200 slow",
                            [&](double s) { return RunDirectory(memory, clients, s, true); },
                            {}});
            rows.push_back({"memory, 200 slow (bef.)",
                            [&](double s) { return RunOldDirectory(memory, clients, s, true); },
                            {}});
        }
        for (int turn = 0; turn < turns; ++turn)
            for (TRow& row : rows)
                row.Total.Add(row.Run(seconds / turns));
        for (TRow& row : rows)
            Print(peers, row, rows.front().Total);
    }
    std::printf("load average after: %s\n", LoadAverage().c_str());
    return 0;
}
