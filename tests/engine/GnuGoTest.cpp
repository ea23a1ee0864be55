// The GTP client against the real GNU Go behind the adapter of the program folder, on
// 9x9 at level 1.
#include "engine/GTPProtocol.h"

#include "engine/GTPVertex.h"
#include "support/EngineTestSupport.h"
#include "support/StopReasonText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <signal.h>

namespace {

const std::string Adapter = std::string(KESTRUN_PROGRAM_DIR) + "/gnugo/gnugo34";

// The stone at a board point of a 9x9 position (rows stand top line first).
std::uint8_t StoneAt(const TBoardPosition& position, TPoint point) {
    return position.At(9 - point.Y + 1, point.X).Stone;
}

int StoneCount(const TBoardPosition& position) {
    int count = 0;
    for (int r = 1; r <= MaxBoardSize; ++r)
        for (int c = 1; c <= MaxBoardSize; ++c)
            count += position.At(r, c).Stone != StoneEmpty;
    return count;
}

struct TGnuGo {
    TGTPProtocol Client{Adapter, 1};
    std::vector<std::tuple<std::uint8_t, TPoint, bool>> Moves;
    std::vector<std::pair<TPoint, bool>> Legal;
    std::vector<TBoardPosition> Boards;
    std::vector<double> Scores;
    std::vector<std::string> Stops;

    TGnuGo() {
        Client.OnGenMove = [this](TGTPProtocol*, std::uint8_t colour, TPoint p, bool hint) {
            Moves.emplace_back(colour, p, hint);
        };
        Client.OnLegal = [this](TGTPProtocol*, std::uint8_t, TPoint p, bool legal) {
            Legal.emplace_back(p, legal);
        };
        Client.OnBoard = [this](TGTPProtocol*, const TBoardPosition& position) {
            Boards.push_back(position);
        };
        Client.OnScore = [this](TGTPProtocol*, int, double score) { Scores.push_back(score); };
        Client.OnEngineStopped = [this](TGTPProtocol*, const TStopReason& reason) {
            Stops.push_back(Describe(reason));
        };
    }
    bool Settle() {
        return WaitUntil([this] { return Client.IsIdle() && !Client.Busy(); }, 20000);
    }
};

} // namespace

TEST(GnuGo, PlaysARefereedGameThroughTheAdapter) {
    UseRepeatableGnuGo();
    TGnuGo go;
    go.Client.NewGame({9, 2, 5.5, 1});
    ASSERT_TRUE(go.Settle());
    EXPECT_EQ(go.Client.ProtocolVersion(), 2);
    EXPECT_EQ(go.Client.Name(), "GNU Go");
    EXPECT_EQ(go.Client.Version(), "3.8");

    // The handicap stones the engine placed (on 9x9: G7 and C3).
    go.Client.ShowBoard();
    go.Client.IsLegal(White, VertexToPoint("C3"));
    go.Client.IsLegal(White, VertexToPoint("E5"));
    ASSERT_TRUE(go.Settle());
    ASSERT_EQ(go.Boards.size(), 1u);
    EXPECT_EQ(StoneAt(go.Boards[0], VertexToPoint("G7")), StoneBlack);
    EXPECT_EQ(StoneAt(go.Boards[0], VertexToPoint("C3")), StoneBlack);
    EXPECT_EQ(StoneCount(go.Boards[0]), 2);
    ASSERT_EQ(go.Legal.size(), 2u);
    EXPECT_EQ(go.Legal[0], std::make_pair(VertexToPoint("C3"), false)); // occupied
    EXPECT_EQ(go.Legal[1], std::make_pair(VertexToPoint("E5"), true));

    // A capture: white A1 is taken by black B1 and A2, and vanishes from the position.
    go.Client.Play(White, VertexToPoint("A1"));
    go.Client.Play(Black, VertexToPoint("B1"));
    go.Client.ShowBoard();
    go.Client.Play(Black, VertexToPoint("A2"));
    go.Client.ShowBoard();
    ASSERT_TRUE(go.Settle());
    ASSERT_EQ(go.Boards.size(), 3u);
    EXPECT_EQ(StoneAt(go.Boards[1], VertexToPoint("A1")), StoneWhite);
    EXPECT_EQ(StoneAt(go.Boards[2], VertexToPoint("A1")), StoneEmpty);
    EXPECT_EQ(StoneAt(go.Boards[2], VertexToPoint("B1")), StoneBlack);
    EXPECT_EQ(StoneAt(go.Boards[2], VertexToPoint("A2")), StoneBlack);
    EXPECT_EQ(StoneCount(go.Boards[2]), 4);
    EXPECT_EQ(go.Boards[2].At(9, 2).Order, -1);

    // A generated move in both command forms lands on the engine's board.
    go.Client.GenMove(White);        // "genmove w"
    go.Client.Send("genmove_black"); // the version-1 form
    go.Client.ShowBoard();
    go.Client.Score(true);
    ASSERT_TRUE(go.Settle());
    ASSERT_EQ(go.Moves.size(), 2u);
    EXPECT_EQ(std::get<0>(go.Moves[0]), White);
    EXPECT_EQ(std::get<0>(go.Moves[1]), Black);
    for (const auto& [colour, point, hint] : go.Moves) {
        EXPECT_FALSE(hint);
        ASSERT_TRUE(IsOnBoard(point, 9)) << PointToVertex(point);
        EXPECT_EQ(StoneAt(go.Boards.back(), point), StoneOf(colour));
    }
    EXPECT_EQ(StoneCount(go.Boards.back()), 6);
    ASSERT_EQ(go.Scores.size(), 1u);
    EXPECT_GT(go.Scores[0], 0); // black has two handicap stones and a capture
    EXPECT_TRUE(std::isfinite(go.Scores[0]));

    // A hint is a generated move that the engine takes back at once.
    const TBoardPosition before = go.Boards.back();
    go.Client.Hint(White);
    ASSERT_TRUE(go.Settle());
    go.Client.ShowBoard();
    ASSERT_TRUE(go.Settle());
    ASSERT_EQ(go.Moves.size(), 3u);
    EXPECT_TRUE(std::get<2>(go.Moves[2]));
    EXPECT_TRUE(IsOnBoard(std::get<1>(go.Moves[2]), 9));
    EXPECT_EQ(go.Boards.back(), before);

    // "quit" ends the adapter and GNU Go behind it, and that is no failure.
    EXPECT_EQ(CountDescendants(), 2);
    go.Client.Quit();
    ASSERT_TRUE(WaitUntil([&] { return go.Client.Console().Finished(); }));
    EXPECT_EQ(CountDescendants(), 0);
    WaitUntil([] { return false; }, 50);
    EXPECT_TRUE(go.Stops.empty());
}

TEST(GnuGo, AdapterEndsWhenGnuGoEnds) {
    TGnuGo go;
    go.Client.Start();
    ASSERT_TRUE(go.Settle());
    const pid_t adapter = go.Client.Console().ChildPid();
    ASSERT_GT(adapter, 0);
    // GNU Go is the adapter's only child.
    const std::vector<pid_t> children = ChildrenOf(adapter);
    ASSERT_EQ(children.size(), 1u);
    const pid_t engine = children[0];
    ASSERT_GT(engine, 0);
    kill(engine, SIGKILL);
    ASSERT_TRUE(WaitUntil([&] { return !go.Stops.empty(); }));
    EXPECT_NE(go.Stops[0].find("exit code 137"), std::string::npos) << go.Stops[0];
    EXPECT_EQ(CountDescendants(), 0);
}

// Without GNU Go the adapter cannot start it: the reason says so and names the program.
TEST(GnuGo, AMissingGnuGoIsNamed) {
    const char* before = std::getenv("KESTRUN_GNUGO");
    const std::string saved = before ? before : "";
    setenv("KESTRUN_GNUGO", "/nonexistent/gnugo", 1);
    {
        TGnuGo go;
        go.Client.Start();
        ASSERT_TRUE(WaitUntil([&] { return !go.Stops.empty(); }));
        const std::string& reason = go.Stops[0];
        EXPECT_NE(reason.find("could not be started"), std::string::npos) << reason;
        EXPECT_NE(reason.find("/nonexistent/gnugo"), std::string::npos) << reason;
        EXPECT_NE(reason.find(Adapter), std::string::npos) << reason;
        EXPECT_EQ(reason.find("exit code"), std::string::npos) << reason;
    }
    if (before)
        setenv("KESTRUN_GNUGO", saved.c_str(), 1);
    else
        unsetenv("KESTRUN_GNUGO");
}

TEST(GnuGo, AdapterReadsPastDiagnosticsAndGivesUpOnAnEndlessAnswer) {
    // A scripted engine in place of GNU Go, so that its answers to the adapter's own
    // position questions can be exact.
    TTempDir dir;
    const std::vector<std::string> handshake{
        "< protocol_version", "> = 2\\n\\n",         "< name",
        "> = Fake\\n\\n",     "< version",           "> = 1.0\\n\\n",
        "< query_boardsize",  "< list_stones black", "< list_stones white"};
    setenv("KESTRUN_GNUGO", FAKE_ENGINE, 1);

    std::vector<std::string> script = handshake;
    script.insert(script.end(), {"> gnugo: note\\n= 9\\n\\n", "> = A1 J9\\n\\n",
                                 "> warning\\r\\n= E5\\r\\n\\r\\n", "serve"});
    setenv("KESTRUN_FAKE_SCRIPT", WriteScript(dir, script, "diagnostics.txt").c_str(), 1);
    {
        TGnuGo go;
        go.Client.Start();
        go.Client.ShowBoard();
        ASSERT_TRUE(go.Settle());
        ASSERT_EQ(go.Boards.size(), 1u);
        EXPECT_EQ(StoneAt(go.Boards[0], {1, 1}), StoneBlack);
        EXPECT_EQ(StoneAt(go.Boards[0], {9, 9}), StoneBlack);
        EXPECT_EQ(StoneAt(go.Boards[0], {5, 5}), StoneWhite);
        EXPECT_EQ(StoneCount(go.Boards[0]), 3);
        EXPECT_TRUE(go.Stops.empty());
    }

    script = handshake;
    script.insert(script.end(), {"> = ", "bulk 1500000", "hang"});
    setenv("KESTRUN_FAKE_SCRIPT", WriteScript(dir, script, "endless.txt").c_str(), 1);
    {
        TGnuGo go;
        go.Client.Start();
        go.Client.ShowBoard();
        ASSERT_TRUE(WaitUntil([&] { return !go.Stops.empty(); }, 20000));
        EXPECT_NE(go.Stops[0].find("exit code 1"), std::string::npos) << go.Stops[0];
        EXPECT_NE(go.Stops[0].find("answer grew past 1 MiB without ending"), std::string::npos)
            << go.Stops[0];
        EXPECT_TRUE(go.Boards.empty());
    }
    unsetenv("KESTRUN_FAKE_SCRIPT");
    unsetenv("KESTRUN_GNUGO");
    EXPECT_EQ(CountDescendants(), 0);
}
