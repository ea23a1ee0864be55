// What the datagram endpoint costs, against plain UDP sockets in the same run, all on
// 127.0.0.1:
//
//   1. idle: the process's CPU time while one endpoint with a bound socket idles, and
//      while a bare thread waits on a socket in the same 10 ms slices (the least a
//      thread that must notice its clock can do);
//   2. round trip of one text: endpoint A sends a Single to endpoint B, whose handler
//      on the main thread sends it back, until A's handler has it; against a plain
//      echo (one socket sends, a thread echoes with a second socket);
//   3. a burst: texts queued at once from A to B until B has delivered them all,
//      against the same number of datagrams between two plain sockets. The endpoint
//      sends one text per pass, so this shows what that pacing costs.
//
//   datagram_bench [idle seconds] [round trips] [burst texts]   (default 10 2000 50)
//
// Rounds alternate between the two sides, so that a slower moment of the machine hits
// both.

#include "net/datagram/SmartUdp.h"
#include "platform/MainThread.h"
#include "platform/UdpSocket.h"

#include <poll.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;
using Platform::TMainThread;

double Seconds(TClock::duration d) {
    return std::chrono::duration<double>(d).count();
}

double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Per cent of one core the process used while idle() ran for the given time.
template <typename TIdle> double CpuPercentWhile(double seconds, TIdle idle) {
    const double cpu = ProcessCpuSeconds();
    const TClock::time_point start = TClock::now();
    idle(seconds);
    return 100.0 * (ProcessCpuSeconds() - cpu) / Seconds(TClock::now() - start);
}

struct TStats {
    double Median = 0, Mean = 0, P99 = 0; // microseconds
};

TStats Summarise(std::vector<double> samples) {
    TStats s;
    if (samples.empty())
        return s;
    std::sort(samples.begin(), samples.end());
    s.Median = samples[samples.size() / 2];
    s.P99 = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
    for (double v : samples)
        s.Mean += v;
    s.Mean /= static_cast<double>(samples.size());
    return s;
}

// Serves hand-overs until done() holds; false when that takes more than 5 s (a lost
// datagram), so that the benchmark reports it instead of hanging.
bool ServeUntilOrLate(const std::function<bool()>& done) {
    const TClock::time_point late = TClock::now() + std::chrono::seconds(5);
    TMainThread::ServeUntil([&] { return done() || TClock::now() > late; });
    return done();
}

double Micros(TClock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

// A thread that sends back every datagram its socket gets.
class TPlainEcho {
public:
    TPlainEcho() : FSocket(0, "127.0.0.1"), FThread([this] { Run(); }) {}
    ~TPlainEcho() {
        FStop = true;
        FThread.join();
    }
    int Port() const { return FSocket.LocalPort(); }

private:
    void Run() {
        char buffer[2048];
        Platform::TUdpOrigin origin;
        while (!FStop) {
            if (!FSocket.WaitReadable(10))
                continue;
            const ssize_t n = FSocket.ReceiveFrom(buffer, sizeof buffer, origin);
            if (n >= 0)
                FSocket.SendTo(buffer, static_cast<std::size_t>(n), origin.PeerAddress,
                               origin.PeerPort);
        }
    }
    Platform::TUdpSocket FSocket;
    std::atomic<bool> FStop{false};
    std::thread FThread;
};

void IdleFigures(double seconds) {
    const double endpoint = CpuPercentWhile(seconds, [](double s) {
        TSmartUDP idle;
        idle.SetActive(true);
        std::this_thread::sleep_for(std::chrono::duration<double>(s));
        std::printf("  endpoint clock after %.0f s idle: %u (the idle thread counts the time "
                    "it waited when it next wakes)\n",
                    s, idle.Clock());
    });
    const double bare = CpuPercentWhile(seconds, [](double s) {
        Platform::TUdpSocket socket(0, "127.0.0.1");
        std::atomic<bool> stop{false};
        std::thread waiter([&] {
            while (!stop)
                socket.WaitReadable(10);
        });
        std::this_thread::sleep_for(std::chrono::duration<double>(s));
        stop = true;
        waiter.join();
    });
    std::printf("idle CPU over %.0f s: endpoint %.3f %% of one core, bare 10 ms waits %.3f %%, "
                "ratio %.2f (target: well under 1 %%)\n",
                seconds, endpoint, bare, bare > 0 ? endpoint / bare : 0.0);
}

void RoundTripFigures(int trips) {
    TSmartUDP a, b;
    a.SetActive(true);
    b.SetActive(true);
    int answered = 0;
    b.OnReceiveText = [&](TSmartUDP*, const std::string& text, const std::string& address,
                          int port) { b.Send(text, address, port); };
    a.OnReceiveText = [&](TSmartUDP*, const std::string&, const std::string&, int) { ++answered; };

    TPlainEcho echo;
    Platform::TUdpSocket plain(0, "127.0.0.1");
    const std::string text(100, 't');
    char buffer[2048];
    Platform::TUdpOrigin origin;

    std::vector<double> endpointTimes, plainTimes;
    int lost = 0;
    const int rounds = 10;
    for (int round = 0; round < rounds; ++round) {
        for (int i = 0; i < trips / rounds; ++i) {
            const TClock::time_point start = TClock::now();
            const int before = answered;
            a.Send(text, "127.0.0.1", b.BoundPort());
            if (!ServeUntilOrLate([&] { return answered > before; })) {
                ++lost;
                continue;
            }
            endpointTimes.push_back(Micros(TClock::now() - start));
        }
        for (int i = 0; i < trips / rounds; ++i) {
            const TClock::time_point start = TClock::now();
            plain.SendTo(text.data(), text.size(), "127.0.0.1", echo.Port());
            if (!plain.WaitReadable(1000) || plain.ReceiveFrom(buffer, sizeof buffer, origin) < 0) {
                ++lost;
                continue;
            }
            plainTimes.push_back(Micros(TClock::now() - start));
        }
    }
    const TStats e = Summarise(endpointTimes);
    const TStats p = Summarise(plainTimes);
    std::printf("round trip of a 100-byte text, %zu trips each (microseconds):\n",
                endpointTimes.size());
    std::printf("  endpoints   median %8.1f  mean %8.1f  p99 %8.1f\n", e.Median, e.Mean, e.P99);
    std::printf("  plain echo  median %8.1f  mean %8.1f  p99 %8.1f\n", p.Median, p.Mean, p.P99);
    std::printf("  ratio       median %8.2f  mean %8.2f\n", e.Median / p.Median, e.Mean / p.Mean);
    if (lost > 0)
        std::printf("  %d trips lost (not counted)\n", lost);
}

void BurstFigures(int count) {
    TSmartUDP a, b;
    a.SetActive(true);
    b.SetActive(true);
    int delivered = 0;
    b.OnReceiveText = [&](TSmartUDP*, const std::string&, const std::string&, int) { ++delivered; };

    Platform::TUdpSocket sender(0, "127.0.0.1");
    Platform::TUdpSocket receiver(0, "127.0.0.1");
    const std::string text(100, 'b');
    char buffer[2048];
    Platform::TUdpOrigin origin;

    std::vector<double> endpointTimes, plainTimes;
    for (int round = 0; round < 5; ++round) {
        delivered = 0;
        TClock::time_point start = TClock::now();
        for (int i = 0; i < count; ++i)
            a.Send(text, "127.0.0.1", b.BoundPort());
        if (!ServeUntilOrLate([&] { return delivered == count; }))
            std::printf("  endpoint burst %d: %d of %d delivered\n", round, delivered, count);
        endpointTimes.push_back(Micros(TClock::now() - start) / 1000.0);

        start = TClock::now();
        for (int i = 0; i < count; ++i)
            sender.SendTo(text.data(), text.size(), "127.0.0.1", receiver.LocalPort());
        for (int got = 0; got < count;)
            if (receiver.WaitReadable(1000) &&
                receiver.ReceiveFrom(buffer, sizeof buffer, origin) >= 0)
                ++got;
        plainTimes.push_back(Micros(TClock::now() - start) / 1000.0);
    }
    const TStats e = Summarise(endpointTimes);
    const TStats p = Summarise(plainTimes);
    std::printf("burst of %d texts queued at once, until all delivered (milliseconds, median of "
                "5):\n",
                count);
    std::printf("  endpoints %8.2f  (%.2f per text after the first; the pacing is one per 10 ms "
                "pass)\n",
                e.Median, e.Median / (count - 1));
    std::printf("  plain     %8.3f\n", p.Median);
    std::printf("  ratio     %8.0f\n", e.Median / p.Median);
}

} // namespace

int main(int argc, char** argv) {
    TMainThread::Init();
    const double idleSeconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    const int trips = argc > 2 ? std::atoi(argv[2]) : 2000;
    const int burst = argc > 3 ? std::atoi(argv[3]) : 50;
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    RoundTripFigures(std::max(trips, 10));
    BurstFigures(std::max(burst, 2));
    IdleFigures(idleSeconds);
    return 0;
}
