// Game records saved, read back and replayed with the real GNU Go as referee; GNU Go's
// own reader of the format checks what is written.
#include "engine/GTPVertex.h"
#include "engine/GnuGoEngin.h"
#include "game/GoManager.h"
#include "game/Handicap.h"
#include "game/SgfReader.h"
#include "game/SgfReplay.h"
#include "game/SgfWriter.h"
#include "settings/Config.h"
#include "support/EngineTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The path ends with a slash because file names are appended to it directly.
const std::string Fixtures = std::string(KESTRUN_SOURCE_DIR) + "/tests/game/sgf/";

// A non-empty KESTRUN_GNUGO wins. When it is unset or empty, the usual install path is taken, so a
// blank setting does not turn into an empty command.
std::string GnuGoProgram() {
    const char* path = std::getenv("KESTRUN_GNUGO");
    return path && *path ? path : "/usr/games/gnugo";
}

// Runs GNU Go itself (not through our engine link) on a GTP script; the answers' texts
// after "= ", in order, "?" for an error answer.
std::vector<std::string> RunGnuGo(const TTempDir& dir, const std::string& script) {
    // popen in read mode gives one direction only, so the script goes in through a file. The
    // "quit" added here ends the program and is answered like any other command, which is why
    // callers expect one answer more than the commands they sent.
    const std::string input = dir.File("gtp-input.txt");
    std::ofstream(input) << script << "quit\n";
    // Standard error is thrown away, so that no diagnostics mix with the GTP answers read below.
    const std::string command = GnuGoProgram() + " --mode gtp < '" + input + "' 2>/dev/null";
    std::vector<std::string> answers;
    std::FILE* pipe = popen(command.c_str(), "r");
    // With no process there are no answers, and the callers' checks on the number of answers then
    // fail before any index is used.
    if (!pipe)
        return answers;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        // An answer is told by its first character. The blank line that ends a GTP answer begins
        // with neither "=" nor "?" and is passed over. A success without text, "=" or "= ", is
        // kept as an empty string, so that later answers stay at their expected index: "= D4 E5"
        // gives "D4 E5", "=" gives "".
        if (text.starts_with("="))
            answers.push_back(text.size() > 2 ? text.substr(2) : "");
        else if (text.starts_with("?"))
            answers.push_back("?");
    }
    // pclose waits for the program to end, so the next call can write the input file anew.
    pclose(pipe);
    return answers;
}

// Turns a list of vertices into a set, so that neither their order nor the spacing counts. An
// empty answer gives an empty set, which equals that of a board without such stones.
std::set<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::set<std::string> words;
    for (std::string w; in >> w;)
        words.insert(w);
    return words;
}

// The stones of one colour on the board, as vertices.
std::set<std::string> BoardStones(TGameBoard& board, std::uint8_t stone) {
    // Points count from 1, with y going up from the bottom line, as in GTP vertices: {1, 1} is A1.
    // The recorded positions count rows from the top instead, so comparing the two needs a
    // conversion.
    std::set<std::string> vertices;
    for (int y = 1; y <= board.BoardSize(); ++y)
        for (int x = 1; x <= board.BoardSize(); ++x)
            if (board.Cell({x, y}).Stone == stone)
                vertices.insert(PointToVertex({x, y}));
    return vertices;
}

// Gives each test a temporary directory, a settings file in it and a factory for engines that read
// that file. Tests get their games from NewManager, fill them through NewGame or Load, and play on
// with Play. The engines are separate processes that answer later, so every step that depends on
// them waits for a condition with a time limit.
class SgfWithEngineTest : public ::testing::Test {
protected:
    TTempDir Dir;
    // Members are initialised in the order they are declared, so Dir has to stand above this one,
    // and this one above Factory.
    std::string SettingsFile = Dir.File("Kestrun.ini");
    TEngineFactory Factory = [file = SettingsFile] { return new TGNUGoEnginPlayer(file); };
    // The managers are held by pointer, so a reference from NewManager stays valid when the vector
    // grows. It is valid until Managers is cleared.
    std::vector<std::unique_ptr<TGoManager>> Managers;
    // Counts the moves reported by all managers of the test together. It is not reset between
    // games; Play looks only at whether it has grown.
    int Recorded = 0;

    // Engine number 1 in this file is the one that a player's settings name when its kind is
    // KindEngine. It is the GNU Go of the program's directory, while RunGnuGo starts the one found
    // by GnuGoProgram.
    void SetUp() override {
        UseRepeatableGnuGo();
        TConfig config(SettingsFile);
        config.SetEnginsCount(1);
        config.SetEngin(1, {1, std::string(KESTRUN_PROGRAM_DIR) + "/gnugo/gnugo34", "GNU Go"});
    }
    // The managers have to go first, since their engines are child processes of this test. These
    // get a moment to end before they are counted, and all this happens while the temporary
    // directory still exists.
    void TearDown() override {
        Managers.clear();
        WaitUntil([] { return CountDescendants() == 0; }, 3000);
        EXPECT_EQ(CountDescendants(), 0) << "an engine outlived its game";
    }

    TGoManager& NewManager() {
        Managers.push_back(std::make_unique<TGoManager>(Factory));
        TGoManager& manager = *Managers.back();
        manager.StepDelay = 0;
        // The callback holds a pointer to the fixture, so a manager must not outlive it; TearDown
        // clears them in time.
        manager.OnMove = [this](TGoManager*, std::uint8_t, TPoint, bool) { ++Recorded; };
        return manager;
    }
    // True once the referee exists, is ready and no move waits for its verdict. False means that
    // the time ran out, so callers that depend on the result have to check it.
    static bool Quiet(TGoManager& m) {
        return WaitUntil([&m] { return m.Referee && m.Referee->IsReady() && !m.AwaitingLegality; },
                         20000);
    }
    // The person to move plays the first point of candidates that the referee takes
    // ("pass" passes); then any engine to move answers. False when none was taken.
    bool Play(TGoManager& m, const std::vector<std::string>& candidates) {
        // The engines choose their own answers, so a point may already be taken when its turn
        // comes. Later candidates serve as substitutes, and "pass" at the end of a list is meant
        // to be accepted whatever the board looks like.
        for (const std::string& v : candidates) {
            const int before = Recorded;
            m.UserPlay(v == "pass" ? PassPoint : VertexToPoint(v));
            Quiet(m);
            // The report of a move can come a little after the referee has settled, so it gets a
            // short extra wait. A refused candidate uses up this whole wait before the next one is
            // tried.
            WaitUntil([&] { return Recorded > before; }, 300);
            if (Recorded > before) {
                // Waits until the game has ended or the side to move is waiting for input with the
                // referee ready. Running out of time here does not change the result: true says
                // that a move was recorded, not that an answer came.
                WaitUntil(
                    [&m] {
                        return m.State != StatePlaying ||
                               ((m.BlackToMove ? m.Black : m.White)->Waiting &&
                                m.Referee->IsReady());
                    },
                    20000);
                return true;
            }
        }
        return false;
    }

    // Reads, replays and loads a record into manager; the replay's error otherwise.
    TSgfError Load(TGoManager& manager, const TSgfGame& game) {
        // The replay has a referee of its own from the same factory and works in the background.
        // The manager is touched only after the replay has finished without an error, so a refused
        // record leaves it as it was.
        TSgfReplay replay(Factory);
        bool done = false;
        replay.OnDone = [&done](TSgfReplay*) { done = true; };
        // When Start refuses, the error is already set and there is nothing to wait for.
        if (!replay.Start(game))
            return replay.Error();
        EXPECT_TRUE(WaitUntil([&done] { return done; }, 20000));
        if (replay.Error())
            return replay.Error();
        // The referee that checked the record is handed to the manager together with the steps, so
        // the game can go on from the last position. A refusal by LoadRecord is reported here as a
        // test failure and does not show in the returned error.
        EXPECT_TRUE(manager.LoadRecord(replay.Settings(), replay.Steps(), replay.TakeReferee()));
        return {};
    }
    TSgfError LoadFile(TGoManager& manager, const std::string& path) {
        TSgfGame game;
        if (TSgfError e = TSgfReader::ReadFile(path, game))
            return e;
        return Load(manager, game);
    }
};

} // namespace

TEST_F(SgfWithEngineTest, TheFixedHandicapIsWhereGnuGoPutsIt) {
    std::string script;
    std::vector<std::pair<int, int>> asked;
    for (int size = MinBoardSize; size <= MaxBoardSize; ++size)
        for (int count = 2; count <= 9; ++count) {
            // The board size and the cleared board come before the request, since a fixed handicap
            // needs an empty board. All sizes and counts go into one script, which saves starting
            // GNU Go for each pair.
            script += "boardsize " + std::to_string(size) + "\nclear_board\nfixed_handicap " +
                      std::to_string(count) + "\n";
            asked.emplace_back(size, count);
        }
    const std::vector<std::string> answers = RunGnuGo(Dir, script);
    // Three answers for each pair, and one for the closing "quit".
    ASSERT_EQ(answers.size(), asked.size() * 3 + 1);
    for (size_t i = 0; i < asked.size(); ++i) {
        const auto [size, count] = asked[i];
        SCOPED_TRACE(std::to_string(size) + " lines, " + std::to_string(count) + " stones");
        std::set<std::string> ours;
        for (TPoint p : FixedHandicapStones(size, count))
            ours.insert(PointToVertex(p));
        // The third answer of a pair holds the stones: for the first pair that is index 2, for the
        // second index 5. An error there means that GNU Go has no such handicap on this board, and
        // our list must then be empty too.
        const std::string& answer = answers[i * 3 + 2];
        if (answer == "?")
            EXPECT_TRUE(ours.empty());
        else
            EXPECT_EQ(ours, Words(answer));
    }
}

// A game played here, saved, read back and replayed: the same record, step by step; and
// GNU Go reading the saved file on its own ends with the same stones.
TEST_F(SgfWithEngineTest, GamesPlayedHereComeBackTheSame) {
    // A referee of a game between two people thinks at level 10, which makes each move
    // slow: the persons here play against GNU Go at level 1, or GNU Go against itself.
    const struct {
        const char* Name;
        int Size, Handicap;
        std::uint8_t Black, White;
        // An empty list means that no person plays and the test waits for the engines to finish
        // the game.
        std::vector<std::vector<std::string>> Turns; // each a person's candidates
    } cases[] = {
        {"9x9, GNU Go against itself to three passes", 9, 0, KindEngine, KindEngine, {}},
        {"9x9, a person against GNU Go with three handicap stones",
         9,
         3,
         KindLocalHuman,
         KindEngine,
         {{"E5", "D5"},
          {"D4", "F4", "pass"},
          {"E3", "F6", "pass"},
          {"F5", "B5", "pass"},
          {"pass"}}},
        {"19x19, a person against GNU Go with four handicap stones",
         19,
         4,
         KindLocalHuman,
         KindEngine,
         {{"K10", "K11"}, {"A1", "B1", "pass"}, {"pass"}, {"A2", "T19", "pass"}}},
    };
    // Without a capture in any of the games, the comparison of positions would say nothing about
    // stones that leave the board, so the test requires at least one.
    bool captured = false; // some game above took stones
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TGoManager& played = NewManager();
        TGameSettings settings;
        settings.BoardSize = static_cast<std::uint32_t>(c.Size);
        settings.Handicap = static_cast<std::uint32_t>(c.Handicap);
        settings.Komi = 0.5;
        // The second value is the engine's number from SetUp, 1, or 0 for a person.
        settings.Black = {c.Black, c.Black == KindEngine ? 1 : 0, 1, nullptr};
        settings.White = {c.White, c.White == KindEngine ? 1 : 0, 1, nullptr};
        ASSERT_TRUE(played.NewGame(settings));
        for (const auto& turn : c.Turns)
            ASSERT_TRUE(Play(played, turn)) << turn.front();
        if (c.Turns.empty()) {
            ASSERT_TRUE(WaitUntil([&] { return played.State == StateGameOver; }, 60000));
        }
        // The last move must be settled before the record is read, or the saved file could lack
        // it.
        ASSERT_TRUE(Quiet(played));
        // Step 1 is the start and step 2 the first move, which can take nothing here. The first
        // pair worth comparing is therefore steps 2 and 3.
        for (int k = 3; k <= played.Recorder().Count(); ++k) {
            const TBoardPosition& before = played.Recorder().GetStep(k - 1)->Position;
            const TBoardPosition& after = played.Recorder().GetStep(k)->Position;
            for (int r = 1; r <= c.Size; ++r)
                for (int x = 1; x <= c.Size; ++x)
                    captured |=
                        before.At(r, x).Stone != StoneEmpty && after.At(r, x).Stone == StoneEmpty;
        }

        const std::string path = Dir.File("game.sgf");
        ASSERT_FALSE(TSgfWriter::WriteFile(path, SgfGameFromRecord(played.Recorder(), settings)));
        TGoManager& loaded = NewManager();
        ASSERT_FALSE(LoadFile(loaded, path));

        const TGameRecorder& a = played.Recorder();
        const TGameRecorder& b = loaded.Recorder();
        ASSERT_EQ(b.Count(), a.Count());
        EXPECT_EQ(b.Current(), b.Count());
        // Step 1 holds the start position and no move, so the moves begin at 2.
        for (int k = 2; k <= a.Count(); ++k) {
            EXPECT_EQ(b.GetStep(k)->Colour, a.GetStep(k)->Colour) << k;
            // A pass is compared as a pass, not by its point, which need not be the same on both
            // sides.
            EXPECT_EQ(IsPass(b.GetStep(k)->Point), IsPass(a.GetStep(k)->Point)) << k;
            if (!IsPass(a.GetStep(k)->Point)) {
                EXPECT_EQ(b.GetStep(k)->Point, a.GetStep(k)->Point) << k;
            }
            EXPECT_EQ(b.GetStep(k)->Position, a.GetStep(k)->Position) << k;
        }
        EXPECT_EQ(loaded.BlackToMove, played.BlackToMove);
        EXPECT_EQ(loaded.GameSettings.Handicap, settings.Handicap);
        EXPECT_EQ(loaded.GameSettings.Komi, settings.Komi);

        // Stepping through the loaded game shows the same positions.
        ASSERT_EQ(loaded.Navigate(-100000, true), 1);
        // The loop ends on the last step, so the loaded board shows the final position again when
        // it is compared with GNU Go's below.
        for (int k = 2; k <= a.Count(); ++k) {
            ASSERT_EQ(loaded.Navigate(1, true), k);
            TGameBoard expected;
            expected.SetBoardSize(c.Size);
            expected.ShowPosition(a.GetStep(k)->Position);
            EXPECT_EQ(BoardStones(loaded.Board(), StoneBlack), BoardStones(expected, StoneBlack))
                << k;
            EXPECT_EQ(BoardStones(loaded.Board(), StoneWhite), BoardStones(expected, StoneWhite))
                << k;
        }

        // GNU Go's own reader agrees with our board.
        const std::vector<std::string> answers =
            RunGnuGo(Dir, "loadsgf " + path + "\nlist_stones black\nlist_stones white\n");
        // One answer for each of the three commands and one for "quit"; the stones are at 1 and 2.
        ASSERT_EQ(answers.size(), 4u);
        EXPECT_NE(answers[0], "?");
        EXPECT_EQ(Words(answers[1]), BoardStones(played.Board(), StoneBlack));
        EXPECT_EQ(Words(answers[2]), BoardStones(played.Board(), StoneWhite));
        EXPECT_EQ(Words(answers[1]), BoardStones(loaded.Board(), StoneBlack));
        EXPECT_EQ(Words(answers[2]), BoardStones(loaded.Board(), StoneWhite));
        // Ends this case's engines before the next case starts its own. All references to the two
        // managers and their records are dead from here on.
        Managers.clear();
    }
    EXPECT_TRUE(captured);
}

// Our own reader has to load every file of the table. The flag decides only whether the stones are
// also compared with GNU Go's.
TEST_F(SgfWithEngineTest, FilesFromOtherProgramsLoad) {
    // GNU Go reads the bytes undecoded: a "]" or "\\" inside a GBK, Big5 or Shift_JIS
    // character ends or escapes a value there; and it cannot read UTF-16.
    const struct {
        const char* File;
        bool GnuGoReadsIt;
    } cases[] = {
        {"gbk.sgf", false},       {"big5.sgf", false},    {"shift_jis.sgf", false},
        {"euc_kr.sgf", true},     {"latin1.sgf", true},   {"gb18030.sgf", true},
        {"utf16.sgf", false},     {"utf8_bom.sgf", true}, {"tt_passes.sgf", true},
        {"variations.sgf", true}, {"handicap.sgf", true}, {"escapes.sgf", true},
        {"ff1.sgf", true},        {"review.sgf", true},
    };
    for (const auto& [file, gnuGoReadsIt] : cases) {
        SCOPED_TRACE(file);
        TSgfGame game;
        ASSERT_FALSE(TSgfReader::ReadFile(Fixtures + file, game));
        TGoManager& manager = NewManager();
        const TSgfError error = Load(manager, game);
        ASSERT_FALSE(error) << static_cast<int>(error.Kind) << " " << error.Detail;
        EXPECT_EQ(manager.State, StatePlaying);
        EXPECT_EQ(manager.Board().BoardSize(), game.BoardSize);
        // One step for the start and one for each move. There can be more, since the record may
        // put a pass between two moves of one side.
        EXPECT_GE(manager.Recorder().Count(), static_cast<int>(game.Moves.size()) + 1);
        if (!gnuGoReadsIt) {
            Managers.clear();
            continue;
        }
        // GNU Go reading the same file ends with the same stones.
        const std::vector<std::string> answers = RunGnuGo(
            Dir, "loadsgf " + Fixtures + file + "\nlist_stones black\nlist_stones white\n");
        ASSERT_EQ(answers.size(), 4u);
        EXPECT_EQ(Words(answers[1]), BoardStones(manager.Board(), StoneBlack));
        EXPECT_EQ(Words(answers[2]), BoardStones(manager.Board(), StoneWhite));
        Managers.clear();
    }
}

// Free handicaps and positions set up: the same stones as GNU Go's own reader lays, before
// the first move and at the end; and the game goes on from there with the engines.
TEST_F(SgfWithEngineTest, SetUpStonesAreLaidAsGnuGoLaysThem) {
    // The first two texts are free handicaps, the third a position without a handicap. In the last
    // one the stones stand in the node after the root, which still belongs to the start because no
    // move comes before it.
    const char* files[] = {
        "(;SZ[19]HA[3]AB[pd][dp][pp];W[dd];B[qj])",
        "(;SZ[19]HA[2]AB[dd][pp];W[dp];B[pd])",
        "(;SZ[9]AB[cc][dc][ec]AW[cd][dd][ed];B[fd];W[fc])",
        "(;SZ[9]C[a problem];AB[ba][ab]AW[bb][cb];W[ca];B[aa])",
    };
    for (const char* text : files) {
        SCOPED_TRACE(text);
        const std::string path = Dir.File("setup.sgf");
        std::ofstream(path, std::ios::trunc) << text;
        TSgfGame game;
        ASSERT_FALSE(TSgfReader::ReadFile(path, game));
        TGoManager& manager = NewManager();
        const TSgfError error = Load(manager, game);
        ASSERT_FALSE(error) << static_cast<int>(error.Kind) << " " << error.Detail;
        const int moves = static_cast<int>(game.Moves.size());
        // With the number 1, loadsgf stops before the first move. Answers 1 and 2 are thus the
        // start's stones and 4 and 5 those at the end; 0 and 3 belong to the loading itself and 6
        // to "quit".
        const std::vector<std::string> answers =
            RunGnuGo(Dir, "loadsgf " + path + " 1\nlist_stones black\nlist_stones white\n" +
                              "loadsgf " + path + "\nlist_stones black\nlist_stones white\n");
        ASSERT_EQ(answers.size(), 7u);
        const TBoardPosition& start = manager.Recorder().GetStep(1)->Position;
        std::set<std::string> black, white;
        for (int row = 1; row <= game.BoardSize; ++row)
            for (int x = 1; x <= game.BoardSize; ++x) {
                // Rows run from the top and y from the bottom: on 9 lines, row 3 becomes y 7, so
                // the file's "cc" is C7.
                const TPoint p{x, game.BoardSize - row + 1};
                if (start.At(row, x).Stone == StoneBlack)
                    black.insert(PointToVertex(p));
                else if (start.At(row, x).Stone == StoneWhite)
                    white.insert(PointToVertex(p));
            }
        EXPECT_EQ(Words(answers[1]), black);
        EXPECT_EQ(Words(answers[2]), white);
        EXPECT_EQ(Words(answers[4]), BoardStones(manager.Board(), StoneBlack));
        EXPECT_EQ(Words(answers[5]), BoardStones(manager.Board(), StoneWhite));
        EXPECT_GE(manager.Recorder().Count(), moves + 1);
        // The game's own referee holds the set-up too: its position after the next move
        // still has every stone.
        ASSERT_TRUE(Play(manager, {"J1", "H1", "G1"}));
        // The move just played adds a stone, so the check is for containment, not equality.
        // std::includes needs sorted ranges, which sets provide. The candidates lie on the bottom
        // line, away from the stones, so that the move takes none.
        auto has = [](const std::set<std::string>& all, const std::set<std::string>& some) {
            return std::includes(all.begin(), all.end(), some.begin(), some.end());
        };
        EXPECT_TRUE(has(BoardStones(manager.Board(), StoneBlack), Words(answers[4])));
        EXPECT_TRUE(has(BoardStones(manager.Board(), StoneWhite), Words(answers[5])));
        Managers.clear();
    }
}

// Set-up after the first move: laid down whole by the referee, kept in the record's steps,
// and the game goes on from it with the side it names.
TEST_F(SgfWithEngineTest, SetUpAfterTheFirstMoveIsLaidAsGnuGoLoadsIt) {
    const struct {
        const char* Text;
        // In the third text the last set-up names no side and follows a move by White, so Black is
        // next. In the second, PL[B] says so directly.
        bool BlackNext; // after the last step
    } files[] = {
        {"(;SZ[9];B[ee];W[cc];AB[gg][gc]AW[cg];B[dd])", false},
        {"(;SZ[9];B[ee];W[cc];AW[dd][ed]C[white stones];AB[ff]PL[B])", true},
        {"(;SZ[9];B[ee];W[cc];AB[gg]B[dd];W[ff];AW[aa:ab])", true},
        {"(;SZ[19];B[pd];W[dp];AB[qq][qp]AW[pq];AB[cc];W[dd];B[ee])", false},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.Text);
        const std::string path = Dir.File("later.sgf");
        std::ofstream(path, std::ios::trunc) << f.Text;
        TSgfGame game;
        ASSERT_FALSE(TSgfReader::ReadFile(path, game));
        TGoManager& manager = NewManager();
        const TSgfError error = Load(manager, game);
        ASSERT_FALSE(error) << static_cast<int>(error.Kind) << " " << error.Detail;
        const std::vector<std::string> answers =
            RunGnuGo(Dir, "loadsgf " + path + "\nlist_stones black\nlist_stones white\n");
        ASSERT_EQ(answers.size(), 4u);
        const TGameRecorder& record = manager.Recorder();
        // Here the count is exact, and a set-up counts as a step of its own even when it shares
        // its node with a move. The third text has four moves and two set-ups, which with the
        // start makes 7 steps.
        EXPECT_EQ(record.Count(), static_cast<int>(game.Moves.size()) + 1);
        EXPECT_EQ(Words(answers[1]), BoardStones(manager.Board(), StoneBlack));
        EXPECT_EQ(Words(answers[2]), BoardStones(manager.Board(), StoneWhite));
        EXPECT_EQ(manager.BlackToMove, f.BlackNext);
        // loadsgf answers with the colour that is to move, which checks our side to move
        // independently.
        EXPECT_EQ(answers[0], f.BlackNext ? "black" : "white");

        // Stepping back and forth shows every step's own position, the set-ups too.
        std::vector<TBoardPosition> shown;
        // The expected positions are copied before the navigation starts.
        for (int k = 1; k <= record.Count(); ++k)
            shown.push_back(record.GetStep(k)->Position);
        manager.Navigate(-100000, false);
        for (int k = 1; k <= record.Count(); ++k) {
            EXPECT_EQ(record.Current(), k);
            // Cell takes y from the bottom and At takes the row from the top: on 9 lines, y 1 is
            // row 9.
            for (int y = 1; y <= game.BoardSize; ++y)
                for (int x = 1; x <= game.BoardSize; ++x)
                    EXPECT_EQ(manager.Board().Cell({x, y}).Stone,
                              shown[static_cast<size_t>(k - 1)].At(game.BoardSize - y + 1, x).Stone)
                        << "step " << k;
            manager.Navigate(1, false);
        }
        // The referee and the engines hold the last set-up: the next move keeps every stone.
        ASSERT_TRUE(Quiet(manager));
        ASSERT_TRUE(Play(manager, {"J1", "H1", "G1"}));
        auto has = [](const std::set<std::string>& all, const std::set<std::string>& some) {
            return std::includes(all.begin(), all.end(), some.begin(), some.end());
        };
        EXPECT_TRUE(has(BoardStones(manager.Board(), StoneBlack), Words(answers[1])));
        EXPECT_TRUE(has(BoardStones(manager.Board(), StoneWhite), Words(answers[2])));
        Managers.clear();
    }
}

// GNU Go's reader ignores AE and set-up stones on occupied points; here AE empties the
// point and a set-up stone replaces the one there, as the format says.
TEST_F(SgfWithEngineTest, LaterSetUpErasesAndReplacesStones) {
    TSgfGame game;
    ASSERT_FALSE(
        TSgfReader::Read("(;SZ[9];B[ee];W[cc];B[dd];AE[ee][cc]AW[dd]PL[W];W[ee];B[cc])", game));
    TGoManager& manager = NewManager();
    const TSgfError error = Load(manager, game);
    ASSERT_FALSE(error) << static_cast<int>(error.Kind) << " " << error.Detail;
    // The moves put black on E5 and D6 and white on C7. The set-up clears E5 and C7 and turns D6
    // white; then White plays E5 and Black C7.
    EXPECT_EQ(BoardStones(manager.Board(), StoneBlack), (std::set<std::string>{"C7"}));
    EXPECT_EQ(BoardStones(manager.Board(), StoneWhite), (std::set<std::string>{"D6", "E5"}));
    // Step 1 is the start and steps 2 to 4 are the three moves, so the set-up is step 5. The
    // colour of such a step is the side that does not move next.
    const TPlayStep* setUp = manager.Recorder().GetStep(5);
    ASSERT_TRUE(setUp && setUp->SetUp);
    EXPECT_EQ(setUp->Colour, ::Black); // white moves next, on the cleared point
    EXPECT_FALSE(manager.BlackToMove);
    ASSERT_TRUE(Quiet(manager));
    ASSERT_TRUE(Play(manager, {"A1"}));
    EXPECT_EQ(BoardStones(manager.Board(), StoneWhite), (std::set<std::string>{"A1", "D6", "E5"}));
    EXPECT_EQ(BoardStones(manager.Board(), StoneBlack), (std::set<std::string>{"C7"}));
}

// GNU Go's reader leaves AE out; here it clears the point before the referee lays the
// rest.
TEST_F(SgfWithEngineTest, ErasedSetUpPointsStayEmpty) {
    TSgfGame game;
    // The rectangle aa:cc covers nine points, A7 to C9. The next node empties B8 and still belongs
    // to the start, as no move has been made. Black's later move to B8 is legal only because of
    // that, and it makes the nine stones complete again.
    ASSERT_FALSE(TSgfReader::Read("(;SZ[9]AB[aa:cc]AW[dd];AE[bb]C[cleared];W[ee];B[bb])", game));
    TGoManager& manager = NewManager();
    const TSgfError error = Load(manager, game);
    ASSERT_FALSE(error) << static_cast<int>(error.Kind) << " " << error.Detail;
    EXPECT_EQ(manager.Recorder().GetStep(1)->Position.At(2, 2).Stone, StoneEmpty);
    EXPECT_EQ(BoardStones(manager.Board(), StoneBlack),
              (std::set<std::string>{"A7", "A8", "A9", "B7", "B8", "B9", "C7", "C8", "C9"}));
    EXPECT_EQ(BoardStones(manager.Board(), StoneWhite), (std::set<std::string>{"D6", "E5"}));
}

// Keeps a game between two people open while other records are refused, and then plays on in it.
// The replays use referees of their own, so neither a refusal nor a half-laid set-up may reach
// this game.
TEST_F(SgfWithEngineTest, IllegalMovesAndStrangeSetUpAreRefusedAndTheGameGoesOn) {
    TGoManager& current = NewManager();
    TGameSettings settings;
    settings.BoardSize = 9;
    settings.Black = settings.White = {KindLocalHuman, 0, 1, nullptr};
    ASSERT_TRUE(current.NewGame(settings));
    ASSERT_TRUE(Play(current, {"E5"}));

    // In the ko case, move 8 at D6 takes the black stone on E6. Move 9 would take back at once on
    // E6 and is refused, so the error names move 9.
    const struct {
        const char* Name;
        const char* Text;
        TSgfErrorKind Kind;
        // The number counts set-ups as well as moves, starting at 1, and 0 stands for the start
        // position. In the last case two moves come before the set-up, which makes it 3.
        int Move;
        const char* Property = "";
    } cases[] = {
        {"occupied point", "(;SZ[9];B[ee];W[dd];B[dd])", TSgfErrorKind::IllegalMove, 3, "B"},
        {"own stone", "(;SZ[9];B[ee];W[dd];B[ee])", TSgfErrorKind::IllegalMove, 3, "B"},
        {"suicide", "(;SZ[9];B[ba];W[cc];B[ab];W[aa])", TSgfErrorKind::IllegalMove, 4, "W"},
        {"ko retaken at once", "(;SZ[9];B[dc];W[ec];B[cd];W[fd];B[de];W[ee];B[ed];W[dd];B[ed])",
         TSgfErrorKind::IllegalMove, 9, "B"},
        // Laid one by one (the start's black stones first, a later position row by row
        // from the top), the stones of one side take or refuse one of the other's; the
        // error names the property of the stone that did not stay.
        {"set-up with a stone that has no liberty", "(;SZ[9]AB[aa]AW[ba][ab];B[ee])",
         TSgfErrorKind::SetupStones, 0, "AB"},
        {"set-up with a white stone that has no liberty", "(;SZ[9]AW[aa]AB[ba][ab];B[ee])",
         TSgfErrorKind::SetupStones, 0, "AW"},
        {"later set-up with a black stone that has no liberty",
         "(;SZ[9];B[ee];AW[ba][ab]AB[aa];W[cc])", TSgfErrorKind::SetupStones, 2, "AB"},
        {"later set-up with a white stone that has no liberty",
         "(;SZ[9];B[ee];AB[ba][ab]AW[aa];W[cc])", TSgfErrorKind::SetupStones, 2, "AW"},
        {"later set-up that takes a stone played before", "(;SZ[9];B[aa];W[cc];AW[ba][ab];B[ee])",
         TSgfErrorKind::SetupStones, 3, "AW"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TSgfGame game;
        // The texts are all well-formed, so reading succeeds; the refusal has to come from the
        // replay.
        ASSERT_FALSE(TSgfReader::Read(c.Text, game));
        TSgfReplay replay(Factory);
        bool done = false;
        replay.OnDone = [&done](TSgfReplay*) { done = true; };
        // Start accepts these records too. The error appears only when the referee reaches the bad
        // move or stone, so it is read after OnDone.
        ASSERT_TRUE(replay.Start(game));
        ASSERT_TRUE(WaitUntil([&done] { return done; }, 20000));
        EXPECT_EQ(replay.Error().Kind, c.Kind);
        EXPECT_EQ(replay.Error().Property, c.Property);
        if (c.Kind == TSgfErrorKind::SetupStones) {
            EXPECT_EQ(replay.Error().Detail, c.Property);
            EXPECT_EQ(replay.Error().Move, c.Move);
        } else if (c.Move) {
            EXPECT_EQ(replay.Error().Move, c.Move);
            // Move counts from 1 and the vector from 0: an error at move 3 has to carry the value
            // of Moves[2].
            EXPECT_EQ(replay.Error().MoveValue, game.Moves[static_cast<std::size_t>(c.Move - 1)]);
        }
    }
    // The game in progress was never touched.
    EXPECT_EQ(current.State, StatePlaying);
    // The start and E5 are the two steps from before the refusals, and D4 then makes the third.
    EXPECT_EQ(current.Recorder().Count(), 2);
    ASSERT_TRUE(Play(current, {"D4"}));
    EXPECT_EQ(current.Recorder().Count(), 3);
}

// Asking GNU Go for its position only where a move can take stones gives the same steps,
// captures and ko included, and the same refusals as asking after every move.
TEST_F(SgfWithEngineTest, AskingOnlyWhereStonesCanBeTakenGivesTheSameSteps) {
    const auto read = [](const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // In the second case White's D6 takes E6, and a move by each side elsewhere follows. Black's
    // return to E6 is then legal and takes D6, so both captures have to show in the steps. The
    // third case leaves out that exchange and has to be refused.
    const struct {
        const char* Name;
        std::string Text;
    } cases[] = {
        {"300 moves with captures",
         read(std::string(KESTRUN_SOURCE_DIR) + "/bench/sgf/game300.sgf")},
        {"a ko taken, answered elsewhere, taken back",
         "(;SZ[9];B[dc];W[ec];B[cd];W[fd];B[de];W[ee];B[ed];W[dd];B[aa];W[ia];B[ed];W[ii];B[ai])"},
        {"a ko retaken at once", "(;SZ[9];B[dc];W[ec];B[cd];W[fd];B[de];W[ee];B[ed];W[dd];B[ed])"},
        {"an occupied point", "(;SZ[9];B[ee];W[dd];B[dd];W[cc])"},
        {"suicide", "(;SZ[9];B[ba];W[cc];B[ab];W[aa])"},
        {"free handicap", "(;SZ[19]HA[3]AB[pd][dp][pp];W[dd];B[qj])"},
        {"fixed handicap", read(Fixtures + "handicap.sgf")},
        {"a position set up", "(;SZ[9]AB[cc][dc][ec]AW[cd][dd][ed];B[fd];W[fc];B[fe];W[ce])"},
        {"set-up with a stone that has no liberty", "(;SZ[9]AB[aa]AW[ba][ab];B[ee])"},
        {"no moves", "(;SZ[9])"},
    };
    bool captured = false; // some case above took stones
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TSgfGame game;
        ASSERT_FALSE(TSgfReader::Read(c.Text, game));
        // Indexed by the flag: 1 holds the run that asks after every move, 0 the one that asks
        // only where stones can be taken.
        std::vector<TPlayStep> steps[2];
        TSgfError errors[2];
        for (const bool every : {true, false}) {
            TSgfReplay replay(Factory);
            replay.AskEveryPosition(every);
            bool done = false;
            replay.OnDone = [&done](TSgfReplay*) { done = true; };
            ASSERT_TRUE(replay.Start(game));
            ASSERT_TRUE(WaitUntil([&done] { return done; }, 20000));
            // Makes sure that the run used the way of asking it was set to. If the sparing run had
            // asked everywhere after all, the comparison below would prove nothing.
            EXPECT_EQ(replay.AskedEveryPosition(), every);
            // The steps and the error are copied out because the replay ends with this pass of the
            // loop.
            steps[every] = replay.Steps();
            errors[every] = replay.Error();
        }
        EXPECT_EQ(errors[0].Kind, errors[1].Kind);
        EXPECT_EQ(errors[0].Move, errors[1].Move);
        EXPECT_EQ(errors[0].MoveValue, errors[1].MoveValue);
        // The loops below index both lists by the length of the first, so unequal lengths have to
        // stop the test here. For refused records, this also checks that both runs leave the same
        // number of steps.
        ASSERT_EQ(steps[0].size(), steps[1].size());
        for (std::size_t k = 0; k < steps[0].size(); ++k) {
            EXPECT_EQ(steps[0][k].Colour, steps[1][k].Colour) << k;
            EXPECT_EQ(steps[0][k].Point, steps[1][k].Point) << k;
            EXPECT_EQ(steps[0][k].Position, steps[1][k].Position) << k;
        }
        // Starts at 1 because each step is compared with the one before it. With no steps, or only
        // the start, the loop does not run.
        for (std::size_t k = 1; k < steps[0].size(); ++k)
            for (int r = 1; r <= game.BoardSize; ++r)
                for (int x = 1; x <= game.BoardSize; ++x)
                    captured |= steps[0][k - 1].Position.At(r, x).Stone != StoneEmpty &&
                                steps[0][k].Position.At(r, x).Stone == StoneEmpty;
    }
    EXPECT_TRUE(captured);
}
