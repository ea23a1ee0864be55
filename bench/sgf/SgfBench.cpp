// What loading a game record costs: a 300-move 19x19 game (game300.sgf beside this file)
// opened as the program opens it — read and decoded, put to a referee of its own (every
// move checked, the position asked where a move can take stones), laid down as the
// record, and that referee taken on as the game's — against GNU Go reading the same file
// by itself ("loadsgf", then the stones). Both start their engine process inside the
// timing; the rounds alternate which side goes first. The goal: at most 3 times GNU Go's
// own time. The machine's load average is printed with the figures: on a busy machine
// both sides wait for the processor, the start of a process most.
//
//   sgf_bench [rounds]     (default 5)

#include "engine/GnuGoEngin.h"
#include "game/GoManager.h"
#include "game/SgfReader.h"
#include "game/SgfReplay.h"
#include "platform/MainThread.h"
#include "settings/Config.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;
const std::string GameFile = std::string(KESTRUN_SOURCE_DIR) + "/bench/sgf/game300.sgf";

double Seconds(TClock::time_point from, TClock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

bool Wait(const std::function<bool()>& done) {
    return Platform::TMainThread::ProcessUntil(done, std::chrono::seconds(60));
}

struct TLoadTimes {
    double Read = 0, Replay = 0, LayDown = 0, RefereeReady = 0, Total = 0;
};

// The program's way, as Load Game does it.
TLoadTimes LoadAsTheProgram(const std::string& settingsFile) {
    TEngineFactory factory = [settingsFile] { return new TGNUGoEnginPlayer(settingsFile); };
    TGoManager manager(factory);
    TLoadTimes t;
    const auto start = TClock::now();
    TSgfGame game;
    if (TSgfError e = TSgfReader::ReadFile(GameFile, game)) {
        std::fprintf(stderr, "cannot read %s (%d)\n", GameFile.c_str(), static_cast<int>(e.Kind));
        std::exit(1);
    }
    const auto read = TClock::now();
    TSgfReplay replay(factory);
    bool done = false;
    replay.OnDone = [&done](TSgfReplay*) { done = true; };
    if (!replay.Start(game) || !Wait([&done] { return done; }) || replay.Error()) {
        std::fprintf(stderr, "the replay failed (%d, move %d)\n",
                     static_cast<int>(replay.Error().Kind), replay.Error().Move);
        std::exit(1);
    }
    const auto replayed = TClock::now();
    if (!manager.LoadRecord(replay.Settings(), replay.Steps(), replay.TakeReferee())) {
        std::fprintf(stderr, "the game did not start\n");
        std::exit(1);
    }
    const auto laidDown = TClock::now();
    // The person can play on once the game's referee has taken every move.
    auto* referee = static_cast<TGNUGoEnginPlayer*>(manager.Referee);
    Wait([referee] { return referee->IsReady() && !referee->Protocol()->Busy(); });
    const auto ready = TClock::now();
    t.Read = Seconds(start, read);
    t.Replay = Seconds(read, replayed);
    t.LayDown = Seconds(replayed, laidDown);
    t.RefereeReady = Seconds(laidDown, ready);
    t.Total = Seconds(start, ready);
    if (manager.Recorder().Count() < static_cast<int>(game.Moves.size()) + 1) {
        std::fprintf(stderr, "the record is short\n");
        std::exit(1);
    }
    return t;
}

// GNU Go on its own: started, told to read the file, asked for the stones.
double LoadInGnuGo() {
    const char* path = std::getenv("KESTRUN_GNUGO");
    const std::string program = path && *path ? path : "/usr/games/gnugo";
    const auto start = TClock::now();
    const std::string command = "printf 'loadsgf " + GameFile +
                                "\\nlist_stones black\\nlist_stones white\\nquit\\n' | " + program +
                                " --mode gtp";
    std::FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe)) {
    }
    if (pipe)
        pclose(pipe);
    return Seconds(start, TClock::now());
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char* argv[]) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    Platform::TMainThread::Init();
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    QTemporaryDir dir;
    const std::string settingsFile = dir.filePath("Kestrun.ini").toStdString();
    {
        TConfig config(settingsFile);
        config.SetEnginsCount(1);
        config.SetEngin(1, {1, std::string(KESTRUN_PROGRAM_DIR) + "/gnugo/gnugo34", "GNU Go"});
    }

    std::vector<TLoadTimes> ours;
    std::vector<double> theirs;
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0) {
            ours.push_back(LoadAsTheProgram(settingsFile));
            theirs.push_back(LoadInGnuGo());
        } else {
            theirs.push_back(LoadInGnuGo());
            ours.push_back(LoadAsTheProgram(settingsFile));
        }
        const TLoadTimes& t = ours.back();
        std::printf("round %d: load %.3f s (read %.4f, replay %.3f, lay down %.4f, referee "
                    "%.3f); GNU Go alone %.3f s\n",
                    round + 1, t.Total, t.Read, t.Replay, t.LayDown, t.RefereeReady, theirs.back());
    }
    auto median = [&ours](double TLoadTimes::*field) {
        std::vector<double> v;
        for (const TLoadTimes& t : ours)
            v.push_back(t.*field);
        return Median(v);
    };
    const double total = median(&TLoadTimes::Total);
    const double gnugo = Median(theirs);
    std::printf("median of %d rounds, 300 moves on 19x19:\n", rounds);
    std::printf("  Kestrun load        %.3f s  (read %.4f, replay %.3f, lay down %.4f, "
                "referee %.3f)\n",
                total, median(&TLoadTimes::Read), median(&TLoadTimes::Replay),
                median(&TLoadTimes::LayDown), median(&TLoadTimes::RefereeReady));
    std::printf("  GNU Go loadsgf      %.3f s\n", gnugo);
    const double ratio = total / gnugo;
    std::printf("  ratio               %.2f  (goal: at most 3: %s)\n", ratio,
                ratio <= 3.0 ? "met" : "missed");
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) == 3)
        std::printf("  load average        %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    return 0;
}
