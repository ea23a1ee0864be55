// Games against engines that are only opponents, refereed by the real GNU Go through the
// program's launcher: the scripted opponent, plain and misbehaving, and the real GNU Go
// added to the list with arguments of its own.
#include "engine/GTPVertex.h"
#include "engine/GnuGoEngin.h"
#include "game/GoManager.h"
#include "platform/CommandLine.h"
#include "settings/Config.h"
#include "support/EngineTestSupport.h"
#include "support/StopReasonText.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

TPoint V(const char* vertex) {
    return VertexToPoint(vertex);
}

constexpr int RefereeEntry = 1;
constexpr int OpponentEntry = 2;
constexpr int GnuGoEntry = 3;

class OpponentGameTest : public ::testing::Test {
protected:
    TTempDir Dir;
    std::string SettingsFile = Dir.File("Kestrun.ini");
    std::string Log = Dir.File("opponent.log");
    std::unique_ptr<TGoManager> Manager;
    std::vector<std::pair<std::uint8_t, TPoint>> Recorded;
    int OverKind = -1;

    void SetUp() override { UseRepeatableGnuGo(); }
    void TearDown() override {
        Manager.reset();
        WaitUntil([] { return CountDescendants() == 0; }, 3000);
        EXPECT_EQ(CountDescendants(), 0) << "an engine outlived its game";
    }

    // The list: the launcher, the scripted opponent in the mode given, the real GNU Go.
    void MakeList(const std::vector<std::string>& opponentArguments) {
        TConfig config(SettingsFile);
        config.SetEnginsCount(3);
        config.SetEngin(RefereeEntry,
                        {1, std::string(KESTRUN_PROGRAM_DIR) + "/gnugo/gnugo34", "GNU Go 3.4"});
        std::vector<std::string> arguments = opponentArguments;
        arguments.insert(arguments.end(), {"--log", Log});
        config.SetEngin(OpponentEntry, {2, SCRIPTED_OPPONENT, "Scripted opponent",
                                        Platform::JoinCommandLine(arguments), TEnginStyle::Gtp});
        config.SetEngin(GnuGoEntry, {3, "/usr/games/gnugo", "GNU Go, own arguments",
                                     "--mode gtp --seed 5 --chinese-rules", TEnginStyle::Gtp});
        Manager = std::make_unique<TGoManager>(
            [file = SettingsFile] { return new TGNUGoEnginPlayer(file); });
        Manager->StepDelay = 0;
        Manager->OwnEstimator = false; // the referee estimates: one GNU Go less to wait for
        Manager->OnMove = [this](TGoManager*, std::uint8_t c, TPoint p, bool) {
            Recorded.emplace_back(c, p);
        };
        Manager->OnGameOver = [this](TGoManager*, int kind, double) { OverKind = kind; };
    }

    static TGameSettings Settings(TPlayerSettings black, TPlayerSettings white) {
        TGameSettings s;
        s.BoardSize = 9;
        s.Komi = 5.5;
        s.Black = black;
        s.White = white;
        return s;
    }
    static TPlayerSettings Person() { return {KindLocalHuman, 0, 0, nullptr}; }
    static TPlayerSettings Engine(int entry, int level = 1) {
        return {KindEngine, entry, level, nullptr};
    }

    // The person (black) clicks; true once the opponent's answer is recorded too.
    bool ClickAndAwaitReply(const char* vertex) {
        const size_t before = Recorded.size();
        Manager->UserPlay(V(vertex));
        return WaitUntil([&] { return Recorded.size() >= before + 2 || OverKind >= 0; }, 20000) &&
               Recorded.size() >= before + 2;
    }
    std::vector<std::string> Told() const { return ReadLog(Log); }
    bool WasTold(const std::string& line) const {
        const auto told = Told();
        return std::find(told.begin(), told.end(), line) != told.end();
    }
};

} // namespace

// One game per way the opponent behaves; none of them keeps the game from going on.
class OpponentModeTest : public OpponentGameTest,
                         public ::testing::WithParamInterface<const char*> {};

TEST_P(OpponentModeTest, PersonPlaysTheOpponentWhileGnuGoReferees) {
    MakeList({"--mode", GetParam()});
    ASSERT_TRUE(Manager->NewGame(Settings(Person(), Engine(OpponentEntry, 4))));
    // The opponent cannot referee: GNU Go runs beside it.
    ASSERT_NE(Manager->Referee, Manager->White);
    EXPECT_TRUE(Manager->Referee->CanReferee());
    for (const char* v : {"E5", "D4", "F6"})
        ASSERT_TRUE(ClickAndAwaitReply(v)) << v;
    // Its moves come from the top left, and the referee's positions show them.
    EXPECT_EQ(Recorded[1].second, V("A9"));
    EXPECT_EQ(Recorded[5].second, V("C9"));
    ASSERT_TRUE(WaitUntil([&] { return Manager->Black->Waiting; }));
    EXPECT_EQ(Manager->Board().Cell(V("B9")).Stone, StoneWhite);
    EXPECT_EQ(Manager->Board().Cell(V("D4")).Stone, StoneBlack);
    // Told every move of the person, asked for its own, given the level it lists.
    for (const char* line : {"play black E5", "play black D4", "play black F6", "genmove w",
                             "level 4", "boardsize 9", "clear_board", "komi 5.5"})
        EXPECT_TRUE(WasTold(line)) << line;
    EXPECT_FALSE(WasTold("play white A9")); // its own moves it knows
    EXPECT_EQ(OverKind, -1);
}

// plain; slow to answer; chattering on its diagnostic output with lines that look like
// answers and a line left open before each answer; refusing "komi".
INSTANTIATE_TEST_SUITE_P(Modes, OpponentModeTest,
                         ::testing::Values("plain", "slow", "chatter", "refuse"));

TEST_F(OpponentGameTest, AnIllegalMoveOfTheOpponentEndsTheGameNamingEngineAndMove) {
    MakeList({"--mode", "illegal"});
    ASSERT_TRUE(Manager->NewGame(Settings(Person(), Engine(OpponentEntry))));
    ASSERT_TRUE(ClickAndAwaitReply("E5"));
    Manager->UserPlay(V("D4")); // its answer is D4 again, where the stone stands
    ASSERT_TRUE(WaitUntil([&] { return OverKind >= 0; }, 20000));
    EXPECT_EQ(OverKind, GameOverEngineStopped);
    EXPECT_EQ(Describe(Manager->StopReason),
              "engine Scripted opponent: played an illegal move: D4");
    EXPECT_EQ(Manager->State, StateGameOver);
    EXPECT_EQ(Manager->Board().Cell(V("D4")).Stone, StoneBlack); // the person's stone stays
    EXPECT_EQ(Manager->Recorder().Count(), 4);                   // start, E5, A9, D4
}

TEST_F(OpponentGameTest, AnOpponentThatDiesEndsTheGameWithItsLastWords) {
    MakeList({"--mode", "die"});
    ASSERT_TRUE(Manager->NewGame(Settings(Person(), Engine(OpponentEntry))));
    ASSERT_TRUE(ClickAndAwaitReply("E5"));
    Manager->UserPlay(V("D4"));
    ASSERT_TRUE(WaitUntil([&] { return OverKind >= 0; }, 20000));
    EXPECT_EQ(OverKind, GameOverEngineStopped);
    EXPECT_EQ(Manager->StopReason.Code, TStopCode::EngineExited);
    EXPECT_EQ(Manager->StopReason.Number, 3);
    EXPECT_EQ(Manager->StopReason.Command, "genmove w");
    EXPECT_EQ(Manager->StopReason.LastWords, "scripted opponent: out of memory");
}

TEST_F(OpponentGameTest, HandicapStonesReachAnOpponentWithoutFixedHandicap) {
    MakeList({"--mode", "plain", "--no-fixed-handicap", "--no-level"});
    TGameSettings settings = Settings(Person(), Engine(OpponentEntry, 3));
    settings.Handicap = 3;
    ASSERT_TRUE(Manager->NewGame(settings));
    // White, who gives the stones, moves first: the opponent.
    ASSERT_TRUE(WaitUntil([&] { return Recorded.size() == 1; }, 20000));
    EXPECT_EQ(Recorded[0].second, V("A9"));
    EXPECT_TRUE(WasTold("set_free_handicap C3 G7 C7"));
    EXPECT_FALSE(WasTold("level 3")); // it lists no level command
    ASSERT_TRUE(WaitUntil([&] { return Manager->Black->Waiting; }));
    for (const char* v : {"C3", "G7", "C7"})
        EXPECT_EQ(Manager->Board().Cell(V(v)).Stone, StoneBlack) << v;
}

TEST_F(OpponentGameTest, GnuGoWithItsOwnArgumentsPlaysTheScriptedOpponent) {
    MakeList({"--mode", "plain"});
    ASSERT_TRUE(Manager->NewGame(Settings(Engine(GnuGoEntry, 1), Engine(OpponentEntry))));
    // Neither entry referees: the launcher of entry 1 does, a third engine.
    ASSERT_NE(Manager->Referee, Manager->Black);
    ASSERT_NE(Manager->Referee, Manager->White);
    auto* black = static_cast<TGNUGoEnginPlayer*>(Manager->Black);
    EXPECT_EQ(black->Protocol()->Console().Program(), "/usr/games/gnugo");
    EXPECT_EQ(black->Protocol()->Console().Arguments(),
              (std::vector<std::string>{"--mode", "gtp", "--seed", "5", "--chinese-rules"}));
    ASSERT_TRUE(WaitUntil([&] { return Recorded.size() >= 4 || OverKind >= 0; }, 30000));
    EXPECT_EQ(OverKind, -1);
    EXPECT_EQ(Recorded[1].second, V("A9"));
    // GNU Go listed "level": it got the game's level as a command.
    EXPECT_TRUE(black->Protocol()->Lists("level"));
    // Each engine's transcript is there for the console, the referee's too.
    const TEngineTranscripts& transcripts = Manager->Transcripts();
    const auto* blackLog = transcripts.Find(Manager->Black->TranscriptId());
    ASSERT_NE(blackLog, nullptr);
    EXPECT_EQ(blackLog->Name, "GNU Go, own arguments");
    EXPECT_TRUE(std::any_of(blackLog->Lines.begin(), blackLog->Lines.end(),
                            [](const TTranscriptLine& l) { return l.Text == "level 1"; }));
    EXPECT_NE(transcripts.Find(Manager->Referee->TranscriptId()), nullptr);
    EXPECT_GE(transcripts.Engines().size(), 3u);
    Manager->NewGame(Settings(Person(), Person()));
    WaitUntil([&] { return Manager->Transcripts().Engines().size() == 1; }, 3000);
    EXPECT_EQ(Manager->Transcripts().Engines().size(), 1u); // the new referee's alone
}
