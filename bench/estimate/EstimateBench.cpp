// What a score estimate costs a move: a 19x19 game, at the positions after moves 20, 60,
// 100 and 150 of a fixed game, played on through the game manager with GNU Go, once with
// the estimates from an engine of their own beside the referee ("beside") and once with
// the referee estimating in turn with its other questions ("queued", the manager's
// OwnEstimator switched off), against GNU Go driven directly on a pipe.
//
//   estimate_bench [rounds]     (default 1)
//
// Two persons (the referee: engine 1 at level 10): the record is laid down to two moves
// before the position, a click plays the next move and the game waits until every engine
// is quiet, a click plays the move of the position, and the moment its position is
// recorded the next click comes; timed from that click (the manager's UserPlay) to its
// stone drawn (the board's Repaint). Raw: "is_legal", "play" and "vantor-showboard 0" for
// that move, the position set up beforehand, on a pipe to the same engine at level 10.
// Target: within twice the raw time plus 10 ms.
//
// Person (black) against the engine (white, level 1, also the referee): the record is
// laid down to the position, the person clicks the next move of the game; timed from the
// click to the engine's answer drawn. Raw: "genmove w" after that move, on a pipe to the
// same engine at level 1 with the same seed. Target: within 10 % of the raw time.

#include "../common/DirectEngine.h"
#include "engine/GTPVertex.h"
#include "engine/GnuGoEngin.h"
#include "game/GoManager.h"
#include "platform/MainThread.h"
#include "settings/Config.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

// GNU Go at level 1 against itself, seed 5: 152 moves without a pass.
constexpr const char* GameMoves =
    "R16 D16 D4 Q4 F17 H17 C17 D17 C16 D15 D18 E18 C18 E17 C14 P16 G17 E13 P15 O15 Q15 N16 "
    "G14 F3 R6 O3 S4 R3 R9 J3 C6 D2 C3 C8 C2 C11 P17 O17 Q17 O14 C15 H16 Q13 G16 G12 F11 K13 "
    "K15 G11 P6 G10 G15 F14 E14 E2 S3 G8 K6 K9 F2 D3 D7 M8 N6 P18 O18 D9 C9 F1 E8 H1 L2 F12 "
    "O12 Q11 S5 E11 D10 E9 S6 D12 B13 C13 T9 B12 B11 A12 B7 S11 B5 C5 B6 B4 R7 M11 H14 O19 "
    "N19 P19 M18 E19 F18 S8 H13 S7 Q7 J12 F19 F15 F16 F5 G2 G1 E10 F9 L14 D8 C7 T6 T4 G4 H3 "
    "E7 E6 F7 D5 E5 D6 E3 C4 A5 C5 A4 A6 A2 M12 L12 N12 J7 L13 L11 P9 J6 L7 J5 K5 L8 F6 G6 "
    "R8 S9 G13";
constexpr int Positions[] = {20, 60, 100, 150};
constexpr const char* Seed = "5";
const std::string Adapter = std::string(KESTRUN_PROGRAM_DIR) + "/gnugo/gnugo34";

std::vector<std::string> Moves() {
    std::istringstream in(GameMoves);
    std::vector<std::string> moves;
    for (std::string v; in >> v;)
        moves.push_back(v);
    return moves;
}
const std::vector<std::string> Game = Moves();

// Move n of the game (from 1): black plays the odd ones.
std::uint8_t ColourOf(int n) {
    return n % 2 == 1 ? Black : White;
}

double Ms(TClock::time_point from, TClock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

bool Wait(const std::function<bool()>& done) {
    return Platform::TMainThread::ProcessUntil(done, std::chrono::seconds(120));
}

void Fail(const char* what, int position) {
    std::fprintf(stderr, "%s (position %d)\n", what, position);
    std::exit(1);
}

// --- GNU Go on a pipe -----------------------------------------------------------------

TDirectEngine RawEngine(int level) {
    return TDirectEngine({Adapter, "--mode", "gtp", "--quiet", "--level", std::to_string(level)});
}

// Sets up the game to the move given.
void PlayTo(TDirectEngine& engine, int moves) {
    for (const char* c : {"boardsize 19", "clear_board", "komi 6.5"})
        engine.Ask(c);
    for (int n = 1; n <= moves; ++n)
        engine.Ask(std::string("play ") + (ColourOf(n) == Black ? "black " : "white ") +
                   Game[n - 1]);
}

// The referee's answers to one click, move position + 1.
double RawClick(int position) {
    TDirectEngine engine = RawEngine(10);
    PlayTo(engine, position);
    const int n = position + 1;
    const std::string colour = ColourOf(n) == Black ? "black " : "white ";
    std::vector<double> times;
    for (int repeat = 0; repeat < 3; ++repeat) {
        const auto start = TClock::now();
        if (engine.Ask("is_legal " + colour + Game[n - 1]) != "= 1")
            Fail("the move of the game is not legal", position);
        engine.Ask("play " + colour + Game[n - 1]);
        engine.Ask("vantor-showboard 0");
        times.push_back(Ms(start, TClock::now()));
        engine.Ask("undo");
    }
    std::sort(times.begin(), times.end());
    return times[1];
}

// The engine's answer to the person's move position + 1.
double RawGenMove(int position) {
    TDirectEngine engine = RawEngine(1);
    PlayTo(engine, position + 1);
    const auto start = TClock::now();
    engine.Ask(ColourOf(position + 2) == Black ? "genmove b" : "genmove w");
    return Ms(start, TClock::now());
}

// --- through the game manager ---------------------------------------------------------

// Notes when a stone with the placing number watched is drawn.
class TTimedBoard : public TGameBoard {
public:
    int Watch = 0;
    TClock::time_point Drawn;
    bool Seen = false;

    void Repaint() override {
        TGameBoard::Repaint();
        if (Seen || Watch == 0)
            return;
        for (int y = 1; y <= BoardSize(); ++y)
            for (int x = 1; x <= BoardSize(); ++x)
                if (Cell({x, y}).Stone != StoneEmpty && Cell({x, y}).Order == Watch) {
                    Drawn = TClock::now();
                    Seen = true;
                    return;
                }
    }
};

struct TGameRun {
    explicit TGameRun(const std::string& settingsFile, bool ownEstimator)
        : Manager([settingsFile] { return new TGNUGoEnginPlayer(settingsFile); }) {
        auto board = std::make_unique<TTimedBoard>();
        Board = board.get();
        Manager.SetBoard(std::move(board));
        Manager.StepDelay = 0;
        Manager.OwnEstimator = ownEstimator;
        Manager.OnMove = [this](TGoManager*, std::uint8_t, TPoint, bool) { ++Recorded; };
    }

    TGoManager Manager;
    TTimedBoard* Board = nullptr;
    int Recorded = 0;

    static bool Quiet(TGoPlayer* player) {
        auto* engine = static_cast<TGNUGoEnginPlayer*>(player);
        return !engine || (engine->IsReady() && !engine->Protocol()->Busy());
    }
    bool AllQuiet() {
        return Quiet(Manager.Referee) && Quiet(Manager.Estimator()) && !Manager.AwaitingLegality;
    }
    void Load(const TGameSettings& settings, int moves, int position) {
        std::vector<TPlayStep> steps(1);
        for (int n = 1; n <= moves; ++n)
            steps.push_back({ColourOf(n), VertexToPoint(Game[n - 1]), {}});
        if (!Manager.LoadRecord(settings, steps) || !Wait([this] { return AllQuiet(); }))
            Fail("the record was not taken", position);
    }
    // Plays move n and waits until it is recorded.
    void Click(int n, int position) {
        const int before = Recorded;
        Manager.UserPlay(VertexToPoint(Game[n - 1]));
        if (!Wait([&] { return Recorded > before; }))
            Fail("a click was not recorded", position);
    }
};

TGameSettings Settings(std::uint8_t white) {
    TGameSettings s;
    s.BoardSize = 19;
    s.Komi = 6.5;
    s.Black = {KindLocalHuman, 0, 1, nullptr};
    s.White = {white, white == KindEngine ? 1 : 0, 1, nullptr};
    return s;
}

// Two persons: the click of move position + 1, made as soon as move position is recorded.
double TwoPersons(const std::string& settingsFile, bool ownEstimator, int position) {
    TGameRun run(settingsFile, ownEstimator);
    run.Load(Settings(KindLocalHuman), position - 2, position);
    run.Click(position - 1, position);
    if (!Wait([&] { return run.AllQuiet(); }))
        Fail("the engines did not settle", position);
    run.Click(position, position);
    const int n = position + 1;
    run.Board->Watch = n + 1; // the step of move n
    const auto start = TClock::now();
    run.Manager.UserPlay(VertexToPoint(Game[n - 1]));
    if (!Wait([&] { return run.Board->Seen; }))
        Fail("the stone was not drawn", position);
    return Ms(start, run.Board->Drawn);
}

// The person plays move position + 1; the engine's answer is timed until drawn.
double AgainstTheEngine(const std::string& settingsFile, bool ownEstimator, int position) {
    TGameRun run(settingsFile, ownEstimator);
    run.Load(Settings(KindEngine), position, position);
    const int n = position + 1;
    run.Board->Watch = n + 2; // the step of the engine's answer
    const auto start = TClock::now();
    run.Manager.UserPlay(VertexToPoint(Game[n - 1]));
    if (!Wait([&] { return run.Board->Seen; }))
        Fail("the engine's answer was not drawn", position);
    return Ms(start, run.Board->Drawn);
}

} // namespace

int main(int argc, char* argv[]) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    Platform::TMainThread::Init();
    setenv("KESTRUN_GNUGO_SEED", Seed, 1);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;

    QTemporaryDir dir;
    const std::string settingsFile = dir.filePath("Kestrun.ini").toStdString();
    {
        TConfig config(settingsFile);
        config.SetEnginsCount(1);
        config.SetEngin(1, {1, Adapter, "GNU Go"});
    }

    bool met = true;
    std::printf("two persons, 19x19, referee at level 10: click to stone drawn [ms]\n");
    std::printf("position  raw legal+play+board   queued   beside   beside/raw   target "
                "(2 x raw + 10)\n");
    for (int round = 0; round < rounds; ++round)
        for (int position : Positions) {
            const double raw = RawClick(position);
            // Alternate which way goes first, so that a slower moment hits both.
            double queued, beside;
            if ((round + position / 20) % 2 == 0) {
                queued = TwoPersons(settingsFile, false, position);
                beside = TwoPersons(settingsFile, true, position);
            } else {
                beside = TwoPersons(settingsFile, true, position);
                queued = TwoPersons(settingsFile, false, position);
            }
            const double target = 2 * raw + 10;
            met = met && beside <= target;
            std::printf("%8d  %20.1f  %7.1f  %7.1f  %11.2f   %6.1f %s\n", position, raw, queued,
                        beside, beside / raw, target, beside <= target ? "met" : "MISSED");
            std::fflush(stdout);
        }

    std::printf("\nperson against the engine at level 1, 19x19: click to the engine's answer "
                "drawn [ms]\n");
    std::printf("position  raw genmove   queued   beside   queued/raw   beside/raw   target "
                "(raw + 10 %%)\n");
    for (int round = 0; round < rounds; ++round)
        for (int position : Positions) {
            const double raw = RawGenMove(position);
            double queued, beside;
            if ((round + position / 20) % 2 == 0) {
                queued = AgainstTheEngine(settingsFile, false, position);
                beside = AgainstTheEngine(settingsFile, true, position);
            } else {
                beside = AgainstTheEngine(settingsFile, true, position);
                queued = AgainstTheEngine(settingsFile, false, position);
            }
            const double target = raw * 1.1;
            met = met && beside <= target;
            std::printf("%8d  %11.1f  %7.1f  %7.1f  %11.2f  %11.2f   %6.1f %s\n", position, raw,
                        queued, beside, queued / raw, beside / raw, target,
                        beside <= target ? "met" : "MISSED");
            std::fflush(stdout);
        }
    std::printf("\nqueued: the referee estimates after every move, in turn with the rest;\n"
                "beside: a second engine of the same program and level estimates.\n"
                "all targets met: %s\n",
                met ? "yes" : "NO");
    return 0;
}
