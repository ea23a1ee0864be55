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
//   4. a "Q" flood: a peer list on the endpoint, with 11 fresh peers, gets "Q" datagrams
//      from 4000 loopback source addresses for some seconds; the growth of the
//      process's memory, and how long an "E" from a peer it has exchanged with waits
//      for its echo during the flood, against the same echo without a flood;
//   5. amplification: the bytes a stranger's "Q", "G", "E" and bulk announcement draw
//      back, per byte it sent, against what a peer we have exchanged with gets;
//   6. checksums: the CPU time of an empty block after a whole 1 MiB message with a
//      wrong checksum, against the same block after a 1 KiB one.
//
//   datagram_bench [idle seconds] [round trips] [burst texts] [flood seconds]
//                  (default 10 2000 50 10)
//
// Rounds alternate between the two sides, so that a slower moment of the machine hits
// both.

#include "net/datagram/SmartUdp.h"
#include "net/play/DatagramAdapter.h"
#include "net/play/peersManager.h"
#include "platform/DayNumber.h"
#include "platform/MainThread.h"
#include "platform/UdpSocket.h"

#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

double ResidentMegabytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

// Datagrams the system dropped because a socket's buffer was full (all sockets).
long ReceiveBufferDrops() {
    long drops = -1;
    if (FILE* f = std::fopen("/proc/net/snmp", "r")) {
        char line[512];
        bool header = true;
        while (std::fgets(line, sizeof line, f)) {
            if (std::strncmp(line, "Udp:", 4) != 0)
                continue;
            if (header) {
                header = false;
                continue;
            }
            long in = 0, noPorts = 0, errors = 0, out = 0;
            if (std::sscanf(line + 4, "%ld %ld %ld %ld %ld", &in, &noPorts, &errors, &out,
                            &drops) != 5)
                drops = -1;
        }
        std::fclose(f);
    }
    return drops;
}

std::vector<std::uint8_t> Single(const std::string& text) {
    DatagramFormat::TBuffer buffer;
    const std::size_t n = DatagramFormat::BuildSingle(buffer, 1, text.data(), text.size());
    return {buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n)};
}

// The texts (Single contents) that came to socket within ms, and all bytes that came.
struct TArrivals {
    std::vector<std::string> Texts;
    std::size_t Bytes = 0;
};

TArrivals Collect(Platform::TUdpSocket& socket, int ms) {
    TArrivals arrivals;
    const TClock::time_point end = TClock::now() + std::chrono::milliseconds(ms);
    std::uint8_t data[2048];
    Platform::TUdpOrigin origin;
    while (TClock::now() < end) {
        TMainThread::ServePending();
        if (!socket.WaitReadable(2))
            continue;
        const ssize_t n = socket.ReceiveFrom(data, sizeof data, origin);
        if (n <= 0)
            continue;
        arrivals.Bytes += static_cast<std::size_t>(n);
        const auto d = DatagramFormat::Decode(data, static_cast<std::size_t>(n));
        if (d && d->Kind == DatagramFormat::TKind::Single)
            arrivals.Texts.emplace_back(reinterpret_cast<const char*>(d->Content),
                                        d->ContentLength);
    }
    return arrivals;
}

// A peer list on a real endpoint, in a settings folder of its own, with 11 fresh peers
// and one peer, at 127.0.0.50, that it has asked and that has answered.
struct TListening {
    std::string Folder;
    std::unique_ptr<TPeersManager> Manager;
    Platform::TUdpSocket Friend{0, "127.0.0.50"};
    int Port = 0;

    TListening() {
        char folder[] = "/tmp/kestrun-datagram-bench-XXXXXX";
        Folder = mkdtemp(folder) ? folder : "/tmp";
        auto link = std::make_unique<TDatagramAdapter>();
        TDatagramAdapter& adapter = *link;
        Manager = std::make_unique<TPeersManager>(0, 1, Folder + "/bench.ini", std::move(link));
        Port = adapter.Endpoint().BoundPort();
        const double now = Platform::NowDayNumber();
        for (int i = 1; i <= 11; ++i) {
            TPeer peer;
            peer.Name = "peer" + std::to_string(i);
            peer.Address = "127.0.2." + std::to_string(i);
            peer.Port = 1976;
            peer.LastSeen = now;
            Manager->AddPeer(peer.ToText());
        }
        TPeer own;
        own.Name = "friend";
        own.Address = "127.0.0.50";
        own.Port = Friend.LocalPort();
        own.LastSeen = now;
        // Asked by the list (every other peer has been asked more), it answers.
        for (int i = 0; i < Manager->PeerCount(); ++i)
            Manager->PeerAt(i)->QueryCount = 50;
        Manager->AddPeer(own.ToText());
        Manager->LastDirectoryRequest = now;
        Manager->DiscoverStep();
        const TArrivals asked = Collect(Friend, 200);
        const auto answer = Single("R" + own.ToText());
        Friend.SendTo(answer.data(), answer.size(), "127.0.0.1", Port);
        Collect(Friend, 200);
        if (asked.Texts.empty() || asked.Texts[0] != "Q")
            std::printf("  (the friend was not asked: %zu texts)\n", asked.Texts.size());
    }
    ~TListening() {
        Manager.reset();
        unlink((Folder + "/bench.ini").c_str());
        rmdir(Folder.c_str());
    }

    // Milliseconds from the friend's "E" to its echo; negative when none came in 5 s.
    // The friend waits on a thread of its own while the main thread serves the
    // program, as the program's event loop would.
    double EchoMs() {
        std::atomic<bool> done{false};
        double ms = -1;
        std::thread friendSide([&] {
            std::uint8_t data[2048];
            Platform::TUdpOrigin origin;
            while (Friend.ReceiveFrom(data, sizeof data, origin) >= 0) {
            }
            const auto e = Single("Eping");
            const TClock::time_point start = TClock::now();
            Friend.SendTo(e.data(), e.size(), "127.0.0.1", Port);
            while (TClock::now() - start < std::chrono::seconds(5)) {
                if (!Friend.WaitReadable(5))
                    continue;
                const ssize_t n = Friend.ReceiveFrom(data, sizeof data, origin);
                const auto d = n > 0 ? DatagramFormat::Decode(data, static_cast<std::size_t>(n))
                                     : std::nullopt;
                if (d && d->Kind == DatagramFormat::TKind::Single &&
                    std::string(reinterpret_cast<const char*>(d->Content), d->ContentLength)
                        .starts_with("echo:Eping")) {
                    ms = Micros(TClock::now() - start) / 1000.0;
                    break;
                }
            }
            done = true;
            TMainThread::Wake();
        });
        TMainThread::ServeUntil([&] { return done.load(); });
        friendSide.join();
        return ms;
    }
};

void FloodFigures(double seconds, double roundsPerSecond) {
    TListening program;
    if (program.Port == 0) {
        std::printf("Q flood: no port\n");
        return;
    }
    std::vector<double> quiet;
    for (int i = 0; i < 5; ++i)
        quiet.push_back(program.EchoMs());
    const double before = ResidentMegabytes();
    const long dropsBefore = ReceiveBufferDrops();

    std::atomic<bool> stop{false};
    std::atomic<long> sent{0};
    const int port = program.Port;
    std::thread flood([&] {
        const auto q = Single("Q");
        // Each source once per round, spread evenly: 40 datagrams every 10 ms / rounds.
        const auto slice = std::chrono::duration_cast<TClock::duration>(
            std::chrono::duration<double>(0.01 / roundsPerSecond));
        TClock::time_point next = TClock::now();
        while (!stop) {
            for (int i = 0; i < 4000 && !stop; ++i) {
                if (i % 40 == 0) {
                    next += slice;
                    std::this_thread::sleep_until(next);
                }
                try {
                    Platform::TUdpSocket source(0, "127.1." + std::to_string(i / 250) + "." +
                                                       std::to_string(i % 250 + 1));
                    source.SendTo(q.data(), q.size(), "127.0.0.1", port);
                    ++sent;
                } catch (const std::exception&) {
                }
            }
        }
    });
    std::vector<double> during;
    double peak = before;
    const TClock::time_point end = TClock::now() + std::chrono::duration_cast<TClock::duration>(
                                                       std::chrono::duration<double>(seconds));
    while (TClock::now() < end) {
        const TClock::time_point next = TClock::now() + std::chrono::seconds(1);
        during.push_back(program.EchoMs());
        TMainThread::ServeUntil([&] { return TClock::now() >= next; });
        peak = std::max(peak, ResidentMegabytes());
    }
    stop = true;
    flood.join();
    const double after = ResidentMegabytes();
    const long drops = ReceiveBufferDrops() - dropsBefore;
    const TStats q = Summarise(quiet);
    std::vector<double> answered;
    int lost = 0;
    for (double ms : during)
        ms < 0 ? ++lost : (answered.push_back(ms), 0);
    const TStats d = Summarise(answered);
    std::printf("\"Q\" flood from 4000 loopback sources, each %.0f times a second, %.0f s, "
                "%ld datagrams sent (11 fresh peers listed):\n",
                roundsPerSecond, seconds, sent.load());
    std::printf("  resident memory  before %.1f MB  peak %.1f MB  after %.1f MB  growth %.1f MB "
                "(target < 20 MB)\n",
                before, peak, after, peak - before);
    std::printf("  echo to a known peer: quiet median %.2f ms; during the flood median %.2f ms, "
                "worst %.2f ms, %d of %zu without echo in 5 s (target: within 2 s)\n",
                q.Median, d.Median,
                answered.empty() ? 0.0 : *std::max_element(answered.begin(), answered.end()), lost,
                during.size());
    std::printf("  datagrams the system dropped for a full socket buffer meanwhile: %ld\n", drops);
}

void AmplificationFigures() {
    TListening program;
    for (int i = 0; i < 10; ++i) {
        const auto note = Single("S" + std::string(TPeersManager::MaxNoteLength, 'n'));
        program.Friend.SendTo(note.data(), note.size(), "127.0.0.1", program.Port);
    }
    Collect(program.Friend, 200);
    DatagramFormat::TBuffer announce;
    const std::size_t announceSize = DatagramFormat::BuildAnnounce(announce, 100000, 1, 0);
    const struct {
        const char* Name;
        std::vector<std::uint8_t> Datagram;
        int Wait;
    } asks[] = {
        {"\"Q\"", Single("Q"), 300},
        {"\"G\"", Single("G"), 300},
        {"\"E\"", Single("E"), 300},
        {"Announce",
         {announce.begin(), announce.begin() + static_cast<std::ptrdiff_t>(announceSize)},
         25000},
    };
    std::printf("amplification: bytes drawn back per byte sent (Done datagrams included):\n");
    int host = 0;
    for (const auto& a : asks) {
        Platform::TUdpSocket stranger(0, "127.0.3." + std::to_string(++host));
        stranger.SendTo(a.Datagram.data(), a.Datagram.size(), "127.0.0.1", program.Port);
        const TArrivals got = Collect(stranger, a.Wait);
        std::string known = "-";
        if (a.Datagram != asks[3].Datagram) {
            program.Friend.SendTo(a.Datagram.data(), a.Datagram.size(), "127.0.0.1", program.Port);
            const TArrivals friendGot = Collect(program.Friend, a.Wait);
            char figure[64];
            std::snprintf(figure, sizeof figure, "%.1fx (%zu B)",
                          static_cast<double>(friendGot.Bytes) / a.Datagram.size(),
                          friendGot.Bytes);
            known = figure;
        }
        std::printf("  %-9s stranger %5.2fx (%zu B for %zu B)   known peer %s\n", a.Name,
                    static_cast<double>(got.Bytes) / a.Datagram.size(), got.Bytes,
                    a.Datagram.size(), known.c_str());
    }
}

void ChecksumFigures() {
    const auto perEmptyBlock = [](std::size_t size) {
        TSmartUDP endpoint(TSmartUDP::TDriving::ByCaller);
        DatagramFormat::TBuffer b;
        std::size_t n = DatagramFormat::BuildAnnounce(b, static_cast<std::int32_t>(size), 1, 12345);
        endpoint.HandleDatagram(b.data(), n, "127.0.0.1", 9);
        const std::vector<std::uint8_t> content(512, 0x5A);
        for (std::size_t offset = 0; offset < size; offset += 512) {
            n = DatagramFormat::BuildBlock(b, 1, static_cast<std::int32_t>(offset), content.data(),
                                           std::min<std::size_t>(512, size - offset));
            endpoint.HandleDatagram(b.data(), n, "127.0.0.1", 9);
        }
        n = DatagramFormat::BuildBlock(b, 1, static_cast<std::int32_t>(size), content.data(), 0);
        const int count = 20000;
        const double cpu = ProcessCpuSeconds();
        for (int i = 0; i < count; ++i)
            endpoint.HandleDatagram(b.data(), n, "127.0.0.1", 9);
        return (ProcessCpuSeconds() - cpu) * 1e6 / count;
    };
    const double big = perEmptyBlock(1 << 20);
    const double small = perEmptyBlock(1024);
    std::printf("an empty block after a whole message with a wrong checksum (CPU microseconds):\n");
    std::printf("  1 MiB message %.3f   1 KiB message %.3f   ratio %.2f\n", big, small,
                small > 0 ? big / small : 0.0);
}

} // namespace

int main(int argc, char** argv) {
    TMainThread::Init();
    const double idleSeconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    const int trips = argc > 2 ? std::atoi(argv[2]) : 2000;
    const int burst = argc > 3 ? std::atoi(argv[3]) : 50;
    const double flood = argc > 4 ? std::atof(argv[4]) : 10.0;
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    ChecksumFigures();
    AmplificationFigures();
    FloodFigures(std::max(flood, 1.0), 1.0);
    FloodFigures(std::max(flood, 1.0), 5.0);
    RoundTripFigures(std::max(trips, 10));
    BurstFigures(std::max(burst, 2));
    IdleFigures(idleSeconds);
    return 0;
}
