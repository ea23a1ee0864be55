// What the engine link costs: a 9x9 game of 60 moves between two GNU Go engines at
// level 1, played once through two GTP clients (console thread, hand-over to the main
// thread, the adapter of the program folder) and once by a minimal driver that pipes the
// same commands straight to two GNU Go processes. Both run in this process, seeded alike,
// so that they play the same game; the rounds alternate which side goes first, so that a
// slower moment of the machine hits both sides.
//
//   engine_bench [rounds]     (default 6)
//
// After every move: the mover is asked ("genmove"), the other engine is told ("play"),
// then asked for its position ("vantor-showboard 0" through the adapter, "list_stones
// black" and "list_stones white" in the driver) and a score estimate.

#include "../common/DirectEngine.h"
#include "engine/GTPProtocol.h"
#include "engine/GTPVertex.h"
#include "platform/MainThread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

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
TDirectEngine StartDirect() {
    return TDirectEngine({GnuGoPath(), "--mode", "gtp", "--quiet", "--level", "1", "--seed", Seed});
}

std::vector<std::string> PlayDirect() {
    TDirectEngine engines[2] = {StartDirect(), StartDirect()};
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

// Driven by the clients' events from a Qt event loop, as the game manager drives its
// players in the program.
std::vector<std::string> PlayThroughClients() {
    std::vector<std::string> moves;
    {
        TGTPProtocol black(Adapter, 1), white(Adapter, 1);
        TGTPProtocol* engines[2] = {&black, &white};
        QEventLoop loop;
        int answers = 0;
        const auto nextMove = [&] {
            if (moves.size() == static_cast<std::size_t>(Moves)) {
                loop.quit();
                return;
            }
            const std::uint8_t colour = moves.size() % 2 == 0 ? Black : White;
            engines[colour]->GenMove(colour);
        };
        const auto answered = [&] {
            if (++answers == 2)
                nextMove();
        };
        for (TGTPProtocol* e : engines) {
            e->OnGenMove = [&](TGTPProtocol*, std::uint8_t colour, TPoint point, bool) {
                moves.push_back(PointToVertex(point));
                TGTPProtocol& other = *engines[1 - colour];
                answers = 0;
                other.Play(colour, point);
                other.ShowBoard();
                other.Score(true);
            };
            e->OnBoard = [&](TGTPProtocol*, const TBoardPosition&) { answered(); };
            e->OnScore = [&](TGTPProtocol*, int, double) { answered(); };
            e->OnEngineStopped = [](TGTPProtocol*, const TStopReason& reason) {
                std::fprintf(stderr, "engine stopped: %s (code %d, number %d)\n",
                             reason.Program.c_str(), static_cast<int>(reason.Code), reason.Number);
                std::exit(1);
            };
            e->NewGame({9, 0, 6.5, 1});
        }
        QTimer::singleShot(0, nextMove);
        QTimer::singleShot(120000, [] {
            std::fprintf(stderr, "the game through the clients did not finish\n");
            std::exit(1);
        });
        loop.exec();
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
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 6;

    std::vector<double> direct, ours;
    bool sameGame = true;
    std::printf("round   direct [s]   clients [s]\n");
    for (int r = 1; r <= rounds; ++r) {
        // Odd rounds start with the driver, even rounds with the clients.
        std::vector<std::string> directMoves, ourMoves;
        for (int side = 0; side < 2; ++side) {
            const auto begin = TClock::now();
            if ((side + r) % 2 == 1) {
                directMoves = PlayDirect();
                direct.push_back(Seconds(TClock::now() - begin));
            } else {
                ourMoves = PlayThroughClients();
                ours.push_back(Seconds(TClock::now() - begin));
            }
        }
        sameGame = sameGame && directMoves == ourMoves;
        std::printf("%5d   %10.3f   %11.3f\n", r, direct.back(), ours.back());
    }
    const auto total = [](const std::vector<double>& v) {
        return std::accumulate(v.begin(), v.end(), 0.0);
    };
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    };
    const auto least = [](const std::vector<double>& v) {
        return *std::min_element(v.begin(), v.end());
    };
    std::printf("total   %10.3f   %11.3f   overhead %+6.2f %%\n", total(direct), total(ours),
                (total(ours) / total(direct) - 1) * 100);
    std::printf("median  %10.3f   %11.3f   overhead %+6.2f %%\n", median(direct), median(ours),
                (median(ours) / median(direct) - 1) * 100);
    std::printf("best    %10.3f   %11.3f   overhead %+6.2f %%\n", least(direct), least(ours),
                (least(ours) / least(direct) - 1) * 100);
    std::printf("same game on both sides: %s; target: the engine link adds at most 5 %%\n",
                sameGame ? "yes" : "NO");
    return sameGame ? 0 : 1;
}
