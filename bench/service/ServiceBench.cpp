// The connection service under load: 200 clients on loopback connect at once and each
// sends 5 messages of 2576 bytes (a game record's size). Measured: the time until all
// 1000 messages have been delivered, against the limit the delivery pace sets
// (4 x pace, each connection being paced on its own), whether each connection's messages arrived
// complete and in order, the peak memory of the process, and the CPU an idle service uses over 10
// seconds.
//
//   service_bench            fast pace (none) only, then the idle measurements
//   service_bench --paced    also the default pace of 200 ms (each connection is paced on
//                            its own: about 1 s)
//
// The clients run on one driver thread with non-blocking sockets; the service runs as
// in the program, its events served on the main thread.

#include "net/service/MessageFrame.h"
#include "net/service/SimpleBrisvaneManager.h"

#include "platform/MainThread.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int Clients = 200;
constexpr int MessagesPerClient = 5;
constexpr int Total = Clients * MessagesPerClient;
constexpr std::size_t BodyBytes = 2576;

// Message seq of client: its numbers first, then a pattern that depends on both.
std::string MessageOf(int client, int seq) {
    char head[32];
    std::snprintf(head, sizeof head, "client %03d message %d|", client, seq);
    std::string body(head);
    while (body.size() < BodyBytes)
        body += static_cast<char>('a' + (client * 7 + seq * 3 + body.size()) % 26);
    return body;
}

bool ParseMessage(const std::string& body, int& client, int& seq) {
    return body.size() == BodyBytes &&
           std::sscanf(body.c_str(), "client %d message %d|", &client, &seq) == 2 &&
           body == MessageOf(client, seq);
}

long MaxRssKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The 200 clients: connect all at once, write every frame, then hold the connections
// open until Release.
class TClientDriver {
public:
    explicit TClientDriver(int port) : FPort(port) {}
    ~TClientDriver() {
        Release();
        if (FThread.joinable())
            FThread.join();
        for (int fd : FSockets)
            close(fd);
    }

    void Run(bool sendMessages) {
        FThread = std::thread([this, sendMessages] { Drive(sendMessages); });
    }
    bool Failed() const { return FFailed.load(); }
    bool AllConnected() const { return FConnected.load(); }
    void Release() {
        {
            std::lock_guard guard(FLock);
            FRelease = true;
        }
        FReleased.notify_all();
    }

private:
    void Drive(bool sendMessages) {
        THexEncoder encoder;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(FPort));
        std::vector<std::string> pending(Clients);
        for (int c = 0; c < Clients; ++c) {
            const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
            FSockets.push_back(fd);
            if (sendMessages)
                for (int s = 0; s < MessagesPerClient; ++s)
                    pending[c] += MakeFrame(encoder.Encode(MessageOf(c, s)), false);
        }
        // Write as each socket takes it; a socket that is not connected yet is not
        // writable yet.
        std::size_t left = Clients;
        std::vector<std::size_t> written(Clients, 0);
        std::vector<bool> done(Clients, false);
        const auto deadline = TClock::now() + 60s;
        while (left > 0 && TClock::now() < deadline) {
            std::vector<pollfd> fds;
            std::vector<int> which;
            for (int c = 0; c < Clients; ++c)
                if (!done[c]) {
                    fds.push_back({FSockets[c], POLLOUT, 0});
                    which.push_back(c);
                }
            poll(fds.data(), fds.size(), 100);
            for (std::size_t i = 0; i < fds.size(); ++i) {
                if (fds[i].revents == 0)
                    continue;
                const int c = which[i];
                if ((fds[i].revents & (POLLERR | POLLHUP)) != 0) {
                    FFailed = true;
                    done[c] = true;
                    --left;
                    continue;
                }
                const ssize_t n = send(FSockets[c], pending[c].data() + written[c],
                                       pending[c].size() - written[c], MSG_NOSIGNAL);
                if (n > 0)
                    written[c] += static_cast<std::size_t>(n);
                if (written[c] == pending[c].size()) {
                    done[c] = true;
                    --left;
                }
            }
        }
        if (left > 0)
            FFailed = true;
        FConnected = true;
        std::unique_lock guard(FLock);
        FReleased.wait(guard, [this] { return FRelease; });
    }

    int FPort;
    std::vector<int> FSockets;
    std::thread FThread;
    std::atomic<bool> FFailed{false}, FConnected{false};
    std::mutex FLock;
    std::condition_variable FReleased;
    bool FRelease = false;
};

struct TLoadResult {
    double Seconds = 0;
    int Delivered = 0;
    int OutOfOrder = 0;
    int Malformed = 0;
    int Connections = 0;
    int CompleteConnections = 0;
    long PeakRssKiB = 0;
    bool DriverFailed = false;
};

// The load comes from one address and holds more connections than a stranger may: the
// limits on what strangers hold are lifted here.
TServiceOptions Unlimited(std::chrono::milliseconds pace) {
    TServiceOptions options;
    options.DeliveryPace = pace;
    options.Server.MaxConnections = 100000;
    options.Server.MaxConnectionsPerAddress = 100000;
    options.Server.GreetingTimeout = 3600s;
    return options;
}

TLoadResult RunLoad(std::chrono::milliseconds pace) {
    TSimpleBrisvaneManager service(Unlimited(pace));
    TLoadResult result;
    std::map<int, int> clientOf; // connection ID -> client
    std::map<int, int> nextSeq;  // connection ID -> expected sequence number
    TClock::time_point last;
    service.OnConnection = [&](TSimpleBrisvaneManager*, const TConnectionInfo& info, int state) {
        if (state == TSimpleBrisvaneManager::StateOpened)
            ++result.Connections;
        (void)info;
    };
    service.OnPackage = [&](TSimpleBrisvaneManager*, const TConnectionInfo& info,
                            TMemoryStream& stream) {
        int client = -1, seq = -1;
        if (!ParseMessage(stream.Data(), client, seq)) {
            ++result.Malformed;
            return;
        }
        auto [owner, first] = clientOf.emplace(info.ID, client);
        if (owner->second != client || seq != nextSeq[info.ID])
            ++result.OutOfOrder;
        nextSeq[info.ID] = seq + 1;
        ++result.Delivered;
        last = TClock::now();
    };
    service.OpenServer(21976, 50);
    TClientDriver driver(service.ServerPort());
    const auto start = TClock::now();
    driver.Run(true);
    const auto limit = start + pace * MessagesPerClient + 120s;
    Platform::TMainThread::ServeUntil([&] {
        return result.Delivered + result.Malformed >= Total || TClock::now() > limit ||
               driver.Failed();
    });
    result.Seconds = std::chrono::duration<double>(last - start).count();
    result.PeakRssKiB = MaxRssKiB();
    result.DriverFailed = driver.Failed();
    for (const auto& [id, seq] : nextSeq)
        result.CompleteConnections += seq == MessagesPerClient;
    return result;
}

void Report(const char* name, std::chrono::milliseconds pace, const TLoadResult& r) {
    // Each connection is paced on its own: its messages take at least this long.
    const double limit =
        static_cast<double>(MessagesPerClient - 1) * static_cast<double>(pace.count()) / 1000.0;
    std::printf("%s (pace %lld ms): %d of %d messages delivered in %.3f s over %d connections\n",
                name, static_cast<long long>(pace.count()), r.Delivered, Total, r.Seconds,
                r.Connections);
    if (limit > 0)
        std::printf("  pace limit per connection (%d - 1) x %lld ms = %.1f s; measured / limit = "
                    "%.4f\n",
                    MessagesPerClient, static_cast<long long>(pace.count()), limit,
                    r.Seconds / limit);
    else
        std::printf("  against the default pace limit per connection ((%d - 1) x 200 ms = %.1f "
                    "s): %.5f of it\n",
                    MessagesPerClient, (MessagesPerClient - 1) * 0.2,
                    r.Seconds / ((MessagesPerClient - 1) * 0.2));
    std::printf("  connections with all %d messages in order: %d of %d; out of order: %d; "
                "malformed: %d; lost: %d%s\n",
                MessagesPerClient, r.CompleteConnections, Clients, r.OutOfOrder, r.Malformed,
                Total - r.Delivered - r.Malformed, r.DriverFailed ? " (a client failed)" : "");
    std::printf("  peak memory of the process so far: %.1f MiB\n",
                static_cast<double>(r.PeakRssKiB) / 1024.0);
}

// CPU of the whole process (the service's threads; the main thread sleeps) over 10 s.
double IdleCpuPercent(int heldConnections) {
    TSimpleBrisvaneManager service(Unlimited(200ms));
    service.OpenServer(21976, 50);
    TClientDriver driver(service.ServerPort());
    if (heldConnections > 0) {
        driver.Run(false);
        Platform::TMainThread::ServeUntil([&] { return driver.AllConnected(); });
        // Let every accepted connection's opening event through.
        const auto settle = TClock::now() + 1s;
        Platform::TMainThread::ServeUntil([&] { return TClock::now() > settle; });
    }
    const double before = CpuSeconds();
    const auto start = TClock::now();
    std::this_thread::sleep_for(10s);
    const double seconds = std::chrono::duration<double>(TClock::now() - start).count();
    const double used = CpuSeconds() - before;
    driver.Release();
    return 100.0 * used / seconds;
}

int CountEntries(const char* folder) {
    int count = 0;
    if (DIR* dir = opendir(folder)) {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.')
                ++count;
        closedir(dir);
    }
    return count;
}

struct TFloodResult {
    int Connected = 0;
    int Threads = 0;
    int Descriptors = 0;
    double GreetingMs = -1;
    double ProbeMs = -1;
};

// A non-blocking connection to 127.0.0.1:port from the loopback address source.
int ConnectFrom(const std::string& source, int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, source.c_str(), &local.sin_addr);
    sockaddr_in far{};
    far.sin_family = AF_INET;
    far.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    far.sin_port = htons(static_cast<uint16_t>(port));
    bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    connect(fd, reinterpret_cast<sockaddr*>(&far), sizeof far);
    return fd;
}

// sockets idle connections, each from an address of its own, then a peer that greets and
// a browser that asks for the probe page: how long each waits for its answer, and the
// threads and descriptors of the process meanwhile (the idle sockets' own included).
TFloodResult IdleFlood(int sockets, const TServiceOptions& options) {
    TSimpleBrisvaneManager service(options);
    TFloodResult result;
    TClock::time_point greeted{};
    service.OnPackage = [&](TSimpleBrisvaneManager*, const TConnectionInfo&,
                            TMemoryStream& stream) {
        if (stream.Data() == "hello")
            greeted = TClock::now();
    };
    service.OpenServer(21976, 50);
    const int port = service.ServerPort();
    std::vector<int> idle;
    for (int i = 0; i < sockets; ++i)
        idle.push_back(ConnectFrom(
            "127.1." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1), port));
    // Until every one has connected (or failed), serving the service's events meanwhile.
    std::vector<bool> settled(idle.size(), false);
    const auto deadline = TClock::now() + 60s;
    int left = sockets;
    while (left > 0 && TClock::now() < deadline) {
        for (std::size_t i = 0; i < idle.size(); ++i) {
            if (settled[i])
                continue;
            pollfd fd{idle[i], POLLOUT, 0};
            if (poll(&fd, 1, 0) > 0) {
                settled[i] = true;
                --left;
                result.Connected += (fd.revents & POLLOUT) != 0 && (fd.revents & POLLERR) == 0;
            }
        }
        Platform::TMainThread::ProcessUntil([] { return false; }, 10ms);
    }
    Platform::TMainThread::ProcessUntil([] { return false; }, 500ms);
    result.Threads = CountEntries("/proc/self/task");
    result.Descriptors = CountEntries("/proc/self/fd");

    THexEncoder encoder;
    const int greeter = ConnectFrom("127.0.9.1", port);
    const int probe = ConnectFrom("127.0.9.2", port);
    const auto start = TClock::now();
    const std::string frame = MakeFrame(encoder.Encode("hello"), false);
    const std::string request = "GET / HTTP/1.1\r\n\r\n";
    bool greetingSent = false, probeSent = false;
    std::string page;
    const auto until = TClock::now() + 30s;
    while (TClock::now() < until && (result.GreetingMs < 0 || result.ProbeMs < 0)) {
        if (!greetingSent)
            greetingSent = send(greeter, frame.data(), frame.size(), MSG_NOSIGNAL) ==
                           static_cast<ssize_t>(frame.size());
        if (!probeSent)
            probeSent = send(probe, request.data(), request.size(), MSG_NOSIGNAL) ==
                        static_cast<ssize_t>(request.size());
        char buffer[4096];
        ssize_t n;
        while ((n = recv(probe, buffer, sizeof buffer, MSG_DONTWAIT)) > 0)
            page.append(buffer, static_cast<std::size_t>(n));
        if (result.ProbeMs < 0 && page.find("This is Kestrun.") != std::string::npos)
            result.ProbeMs =
                std::chrono::duration<double, std::milli>(TClock::now() - start).count();
        if (result.GreetingMs < 0 && greeted != TClock::time_point{})
            result.GreetingMs = std::chrono::duration<double, std::milli>(greeted - start).count();
        Platform::TMainThread::ProcessUntil([] { return false; }, 1ms);
    }
    close(greeter);
    close(probe);
    for (int fd : idle)
        close(fd);
    return result;
}

void ReportFlood(const char* name, int sockets, const TFloodResult& r) {
    std::printf("  %-24s %5d of %d connected; process: %5d threads, %5d descriptors; greeting "
                "delivered after %.1f ms, probe page after %.1f ms\n",
                name, r.Connected, sockets, r.Threads, r.Descriptors, r.GreetingMs, r.ProbeMs);
}

} // namespace

int main(int argc, char** argv) {
    Platform::TMainThread::Init();
    const bool paced = argc > 1 && std::strcmp(argv[1], "--paced") == 0;
    std::printf("service_bench: %d clients x %d messages of %zu bytes on 127.0.0.1\n", Clients,
                MessagesPerClient, BodyBytes);
    std::printf("memory before any load: %.1f MiB\n", static_cast<double>(MaxRssKiB()) / 1024.0);

    const TLoadResult fast = RunLoad(0ms);
    Report("fast", 0ms, fast);
    bool ok = fast.Delivered == Total && fast.OutOfOrder == 0 && fast.Malformed == 0;
    if (paced) {
        const TLoadResult slow = RunLoad(200ms);
        Report("default", 200ms, slow);
        ok = ok && slow.Delivered == Total && slow.OutOfOrder == 0 && slow.Malformed == 0;
    } else {
        std::printf("default pace (200 ms) skipped; run with --paced (about 1 s more)\n");
    }

    // Room for the sockets of both ends of the flood without any limit.
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    constexpr int FloodSockets = 2000;
    std::printf("%d idle sockets from as many loopback addresses, then a greeting and a probe "
                "(descriptor limit %llu):\n",
                FloodSockets, static_cast<unsigned long long>(files.rlim_cur));
    std::printf("  before the flood: %d threads, %d descriptors\n", CountEntries("/proc/self/task"),
                CountEntries("/proc/self/fd"));
    const TFloodResult limited = IdleFlood(FloodSockets, TServiceOptions{});
    ReportFlood("program's limits", FloodSockets, limited);
    const TFloodResult unlimited = IdleFlood(FloodSockets, Unlimited(200ms));
    ReportFlood("without limits", FloodSockets, unlimited);
    ok = ok && limited.GreetingMs >= 0 && limited.ProbeMs >= 0;

    std::printf("idle service, server open, no connections: %.3f %% of a core over 10 s\n",
                IdleCpuPercent(0));
    std::printf("idle service, %d open connections: %.3f %% of a core over 10 s\n", Clients,
                IdleCpuPercent(Clients));
    return ok ? 0 : 1;
}
