// What the engine link costs: a 9x9 game of 60 moves between two GNU Go engines at
// level 1, played once through two GTP clients (console thread, hand-over to the main
// thread, the adapter of the program folder) and once by a minimal driver that pipes the
// same commands straight to two GNU Go processes. Both run in this process, seeded alike,
// so that they play the same game; the rounds alternate so that a slower moment of the
// machine hits both sides.
//
//   EngineBench [rounds]     (default 3)
//
// After every move: the mover is asked ("genmove"), the other engine is told ("play"),
// then asked for its position ("vantor-showboard 0" through the adapter, "list_stones
// black" and "list_stones white" in the driver) and a score estimate.

#include "engine/GTPProtocol.h"
#include "engine/GTPVertex.h"
#include "platform/MainThread.h"

#include <QCoreApplication>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int Moves = 60;
constexpr const char* Seed = "11";
const std::string Adapter = std::string(KESTRUN_PROGRAM_DIR) + "/gnugo/gnugo34";

using TClock = std::chrono::steady_clock;

std::string GnuGoPath() {
    const char* path = std::getenv("KESTRUN_GNUGO");
    return path && *path ? path : "/usr/games/gnugo";
}

// The driver's side: one GNU Go process, a command written and its answer read.
class TDirectEngine {
public:
    TDirectEngine() {
        int input[2], output[2];
        if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0)
            std::exit(1);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        posix_spawn_file_actions_adddup2(&actions, output[1], 1);
        const std::string program = GnuGoPath();
        std::vector<std::string> args{program,   "--mode", "gtp",    "--quiet",
                                      "--level", "1",      "--seed", Seed};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&FPid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            std::exit(1);
        posix_spawn_file_actions_destroy(&actions);
        close(input[0]);
        close(output[1]);
        FIn = input[1];
        FOut = output[0];
    }
    ~TDirectEngine() {
        Ask("quit");
        close(FIn);
        close(FOut);
        waitpid(FPid, nullptr, 0);
    }
    std::string Ask(const std::string& command) {
        const std::string line = command + "\n";
        if (write(FIn, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
            std::exit(1);
        std::string answer;
        char buffer[4096];
        while (answer.find("\n\n") == std::string::npos) {
            const ssize_t n = read(FOut, buffer, sizeof buffer);
            if (n <= 0)
                std::exit(1);
            answer.append(buffer, static_cast<std::size_t>(n));
        }
        return answer.substr(0, answer.find("\n\n"));
    }

private:
    pid_t FPid = 0;
    int FIn = -1;
    int FOut = -1;
};

std::vector<std::string> PlayDirect() {
    TDirectEngine engines[2];
    for (TDirectEngine& e : engines)
        for (const char* c : {"boardsize 9", "clear_board", "komi 6.5"})
            e.Ask(c);
    std::vector<std::string> moves;
    for (int i = 0; i < Moves; ++i) {
        const int mover = i % 2;
        const char* colour = mover == 0 ? "black" : "white";
        const std::string answer = engines[mover].Ask(mover == 0 ? "genmove b" : "genmove w");
        const std::string vertex = answer.size() > 2 ? answer.substr(2) : "pass";
        moves.push_back(PointToVertex(VertexToPoint(vertex)));
        TDirectEngine& other = engines[1 - mover];
        other.Ask(std::string("play ") + colour + " " + vertex);
        other.Ask("list_stones black");
        other.Ask("list_stones white");
        other.Ask("estimate_score");
    }
    return moves;
}

bool Settled(const TGTPProtocol& client) {
    return client.IsIdle() && !client.Busy();
}

std::vector<std::string> PlayThroughClients() {
    std::vector<std::string> moves;
    {
        TGTPProtocol black(Adapter, 1), white(Adapter, 1);
        TGTPProtocol* engines[2] = {&black, &white};
        TPoint generated;
        bool moved = false;
        int answers = 0;
        for (TGTPProtocol* e : engines) {
            e->OnGenMove = [&](TGTPProtocol*, std::uint8_t, TPoint point, bool) {
                generated = point;
                moved = true;
            };
            e->OnBoard = [&](TGTPProtocol*, const TBoardPosition&) { ++answers; };
            e->OnScore = [&](TGTPProtocol*, int, double) { ++answers; };
            e->OnEngineStopped = [](TGTPProtocol*, const std::string& reason) {
                std::fprintf(stderr, "engine stopped: %s\n", reason.c_str());
                std::exit(1);
            };
            e->NewGame({9, 0, 6.5, 1});
        }
        const auto wait = [](const std::function<bool()>& done) {
            if (!Platform::TMainThread::ProcessUntil(done, std::chrono::seconds(60)))
                std::exit(1);
        };
        wait([&] { return Settled(black) && Settled(white); });
        for (int i = 0; i < Moves; ++i) {
            const std::uint8_t colour = i % 2 == 0 ? Black : White;
            moved = false;
            answers = 0;
            engines[colour]->GenMove(colour);
            wait([&] { return moved; });
            moves.push_back(PointToVertex(generated));
            TGTPProtocol& other = *engines[1 - colour];
            other.Play(colour, generated);
            other.ShowBoard();
            other.Score(true);
            wait([&] { return answers == 2; });
        }
    } // both clients send "quit" and wait for their engines to end
    return moves;
}

double Seconds(TClock::duration d) {
    return std::chrono::duration<double>(d).count();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Platform::TMainThread::Init();
    setenv("KESTRUN_GNUGO_SEED", Seed, 1);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;

    double direct = 0, ours = 0;
    bool sameGame = true;
    std::printf("round   direct [s]   clients [s]\n");
    for (int r = 1; r <= rounds; ++r) {
        auto begin = TClock::now();
        const std::vector<std::string> directMoves = PlayDirect();
        const double d = Seconds(TClock::now() - begin);
        begin = TClock::now();
        const std::vector<std::string> ourMoves = PlayThroughClients();
        const double o = Seconds(TClock::now() - begin);
        sameGame = sameGame && directMoves == ourMoves;
        direct += d;
        ours += o;
        std::printf("%5d   %10.3f   %11.3f\n", r, d, o);
    }
    std::printf("total   %10.3f   %11.3f\n", direct, ours);
    std::printf("same game on both sides: %s\n", sameGame ? "yes" : "NO");
    std::printf("overhead of the engine link: %+.2f %% (target: at most +5 %%)\n",
                (ours / direct - 1) * 100);
    return sameGame ? 0 : 1;
}
