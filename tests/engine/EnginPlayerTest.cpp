/*
 * Drives TGNUGoEnginPlayer against the real engine behind its adapter and against a scripted fake,
 * and checks the events it raises and the commands it sends. TEngineList writes the settings file
 * from which a player picks its program by entry number. Start launches that program, later
 * requests queue up behind the set-up, and answers come back through the callbacks while WaitUntil
 * runs. Tests with the fake read the commands back from its log, and CountDescendants shows
 * whether engines have really ended.
 */
#include "engine/GnuGoEngin.h"

#include "engine/GTPVertex.h"
#include "settings/Config.h"
#include "support/EngineTestSupport.h"
#include "support/StopReasonText.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <memory>

namespace {

const std::string Adapter = std::string(KESTRUN_PROGRAM_DIR) + "/gnugo/gnugo34";

TGameSettings NineByNine() {
    TGameSettings game;
    game.BoardSize = 9;
    game.Komi = 6.5;
    game.Black = {KindEngine, 3, 1, nullptr};
    game.White = {KindLocalHuman, 0, 0, nullptr};
    return game;
}

// A settings file whose engine list holds the adapter (entry 3), the fake engine
// (entry 1) and a missing program (entry 2).
struct TEngineList {
    // Dir must stand before File: members are initialised in this order, and File's path is made
    // from Dir.
    TTempDir Dir;
    std::string File = Dir.File("Kestrun.ini");
    TEngineList() {
        TConfig config(File);
        config.SetEnginsCount(3);
        config.SetEngin(1, {1, FAKE_ENGINE, "fake"});
        config.SetEngin(2, {2, Dir.File("gnugo/missing"), "missing"});
        config.SetEngin(3, {3, Adapter, "GNU Go 3.4"});
    }
};

// Call it only after a successful Start: without an engine IsReady is true as well, and Protocol()
// is null.
bool Settled(TGNUGoEnginPlayer& player) {
    return player.IsReady() && !player.Protocol()->Busy();
}

} // namespace

TEST(EnginPlayer, WithoutAnEngineFileNothingStartsAndNothingIsAsked) {
    TEngineList list;
    // Three ways to have no engine: 0 and 10 lie outside the list of three, and 2 names a file
    // that does not exist.
    for (int index : {0, 2, 10}) {
        TGNUGoEnginPlayer player(list.File);
        EXPECT_EQ(player.Kind, KindEngine);
        TGameSettings game = NineByNine();
        game.Black.EnginIndex = index;
        int events = 0;
        player.OnMove = [&](TGoPlayer*, std::uint8_t, TPoint, bool) { ++events; };
        player.OnLegal = [&](TGoPlayer*, std::uint8_t, TPoint, bool) { ++events; };
        EXPECT_FALSE(player.Start(game, game.Black)) << index;
        EXPECT_EQ(player.Protocol(), nullptr);
        EXPECT_EQ(player.Settings.BoardSize, 9u); // the game's settings are kept anyway
        // Without an engine the player counts as ready and MovePlayed accepts the move, so a
        // caller is not left waiting for an answer.
        EXPECT_TRUE(player.IsReady());
        player.CheckLegal(Black, {3, 3});
        EXPECT_TRUE(player.MovePlayed(Black, {3, 3}));
        player.RequestMove(Black);
        player.RequestBoard();
        player.RequestHint(Black);
        player.RequestScore(true);
        player.ResetEngine();
        EXPECT_EQ(events, 0);
        EXPECT_EQ(CountDescendants(), 0);
    }
}

TEST(EnginPlayer, RunsTheEngineOfItsEntryAtItsLevel) {
    TEngineList list;
    TGNUGoEnginPlayer player(list.File);
    const TGameSettings game = NineByNine();
    ASSERT_TRUE(player.Start(game, {KindEngine, 3, 4, nullptr}));
    ASSERT_NE(player.Protocol(), nullptr);
    EXPECT_EQ(player.Protocol()->Console().Program(), Adapter);
    EXPECT_EQ(player.Protocol()->Console().Arguments(),
              (std::vector<std::string>{"--mode", "gtp", "--quiet", "--level", "4"}));
}

TEST(EnginPlayer, PlaysAndRefereesAgainstTheRealEngine) {
    UseRepeatableGnuGo();
    TEngineList list;
    TGNUGoEnginPlayer player(list.File);
    player.Colour = Black;
    std::vector<std::string> events;
    TBoardPosition board;
    player.OnTurn = [&](TGoPlayer* sender, int state, std::uint8_t kind, std::uint8_t colour) {
        EXPECT_EQ(sender, &player);
        events.push_back("turn " + std::to_string(state) + " " + std::to_string(kind) + " " +
                         std::to_string(colour));
    };
    TPoint engineMove;
    player.OnMove = [&](TGoPlayer* sender, std::uint8_t colour, TPoint p, bool hint) {
        EXPECT_EQ(sender, &player);
        // Only a played move is kept; the hint at the end must not overwrite the point that the
        // board is checked against.
        if (!hint) {
            EXPECT_TRUE(IsOnBoard(p, 9)) << PointToVertex(p);
            engineMove = p;
        }
        events.push_back("move " + std::to_string(colour) + (hint ? " hint" : ""));
    };
    player.OnLegal = [&](TGoPlayer*, std::uint8_t colour, TPoint p, bool legal) {
        events.push_back("legal " + std::to_string(colour) + " " + PointToVertex(p) + " " +
                         std::to_string(legal));
    };
    player.OnBoard = [&](TGoPlayer*, const TBoardPosition& position) {
        board = position;
        events.push_back("board");
    };
    player.OnScore = [&](TGoPlayer*, int kind, double) {
        events.push_back("score " + std::to_string(kind));
    };
    const TGameSettings game = NineByNine();
    ASSERT_TRUE(player.Start(game, game.Black));
    player.RequestMove(Black);
    // The turn event is raised within RequestMove itself, before the engine's answer is handled.
    EXPECT_EQ(events, (std::vector<std::string>{"turn 2 1 0"})); // the engine is thinking
    ASSERT_TRUE(WaitUntil([&] { return Settled(player); }, 20000));
    // A point that is free for certain after one move: (1,1), or (9,9) if the engine took (1,1).
    const TPoint free = engineMove == TPoint{1, 1} ? TPoint{9, 9} : TPoint{1, 1};
    const std::string vertex = PointToVertex(free);
    // White may play on the free point, so the first answer is "legal"; once the move is played,
    // the same point is refused for Black. The queue keeps the order, which makes both answers
    // predictable.
    player.CheckLegal(White, free);
    player.MovePlayed(White, free);
    player.CheckLegal(Black, free);
    player.RequestBoard();
    player.RequestScore(true);
    player.RequestHint(Black); // commands wait in the queue: no hint
    ASSERT_TRUE(WaitUntil([&] { return Settled(player); }, 20000));
    player.RequestHint(Black);
    ASSERT_TRUE(WaitUntil([&] { return Settled(player); }, 20000));
    EXPECT_EQ(events, (std::vector<std::string>{"turn 2 1 0", "move 0", "legal 1 " + vertex + " 1",
                                                "legal 0 " + vertex + " 0", "board", "score 1",
                                                "move 0 hint"}));
    // Rows count from the top while Y counts from the bottom, so on 9 lines Y = 1 is row 9 and Y =
    // 9 is row 1.
    EXPECT_EQ(board.At(9 - free.Y + 1, free.X).Stone, StoneWhite);
    EXPECT_EQ(board.At(9 - engineMove.Y + 1, engineMove.X).Stone, StoneBlack);
}

TEST(EnginPlayer, ResetEngineSetsUpTheGameAgainBeforeAnyMove) {
    TEngineList list;
    // Entry 1 holds no arguments for the fake, so its script and log path are supplied by this
    // object, which has to exist before Start.
    TFakeEnvironment fake(WriteScript(list.Dir, {"serve"}), list.Dir.File("log.txt"));
    TGNUGoEnginPlayer player(list.File);
    TGameSettings game = NineByNine();
    ASSERT_TRUE(player.Start(game, {KindEngine, 1, 1, nullptr}));
    player.MovePlayed(Black, {4, 4});
    ASSERT_TRUE(WaitUntil([&] { return Settled(player); }));
    // The new set-up does not repeat moves already played: the expected log has no second D4, so a
    // caller who wants the position back has to send the moves again.
    player.ResetEngine();
    player.MovePlayed(White, {3, 3});
    ASSERT_TRUE(WaitUntil([&] { return Settled(player); }));
    // The first handshake is cut short by the new game of Start.
    EXPECT_EQ(ReadLog(list.Dir.File("log.txt")),
              (std::vector<std::string>{"protocol_version", "protocol_version", "name", "version",
                                        "boardsize 9", "clear_board", "komi 6.5", "play black D4",
                                        "protocol_version", "name", "version", "boardsize 9",
                                        "clear_board", "komi 6.5", "play white C3"}));
}

TEST(EnginPlayer, EngineThatDiesDuringAGameIsReported) {
    TEngineList list;
    std::string reason;
    int gone = 0;
    {
        TGNUGoEnginPlayer player(list.File);
        player.OnGone = [&](TGoPlayer* sender, const TStopReason& why) {
            EXPECT_EQ(sender, &player);
            reason = Describe(why);
            ++gone;
        };
        const TGameSettings game = NineByNine();
        ASSERT_TRUE(player.Start(game, game.Black));
        ASSERT_TRUE(WaitUntil([&] { return Settled(player); }, 20000));
        EXPECT_EQ(CountDescendants(), 2); // the adapter and GNU Go
        // SIGKILL cannot be caught, so the adapter gets no chance to end GNU Go by itself.
        kill(player.Protocol()->Console().ChildPid(), SIGKILL);
        ASSERT_TRUE(WaitUntil([&] { return gone == 1; }));
        EXPECT_NE(reason.find("signal 9"), std::string::npos) << reason;
        EXPECT_EQ(CountDescendants(), 0); // GNU Go went with its adapter
    }
    EXPECT_EQ(gone, 1);
}

TEST(EnginPlayer, DestroyingThePlayerEndsItsEngineAlsoFromItsOwnEvent) {
    TEngineList list;
    auto player = std::make_unique<TGNUGoEnginPlayer>(list.File);
    int gone = 0;
    player->OnGone = [&](TGoPlayer*, const TStopReason&) { ++gone; };
    player->OnMove = [&](TGoPlayer*, std::uint8_t, TPoint, bool) { player.reset(); };
    const TGameSettings game = NineByNine();
    ASSERT_TRUE(player->Start(game, game.Black));
    player->RequestMove(Black);
    ASSERT_TRUE(WaitUntil([&] { return !player; }, 20000));
    EXPECT_EQ(CountDescendants(), 0);

    // A new Start replaces the engine of the previous one.
    TGNUGoEnginPlayer again(list.File);
    again.OnGone = [&](TGoPlayer*, const TStopReason&) { ++gone; };
    ASSERT_TRUE(again.Start(game, game.Black));
    // Started again at once, without waiting for the first engine to settle. The two descendants
    // expected below are one adapter and one GNU Go; a leftover would make more. Being replaced or
    // destroyed must not raise OnGone either.
    ASSERT_TRUE(again.Start(game, game.Black));
    ASSERT_TRUE(WaitUntil([&] { return Settled(again); }, 20000));
    EXPECT_EQ(CountDescendants(), 2);
    EXPECT_EQ(gone, 0);
}

// A timed game tells the engine its time control with the new game, in the form the
// engine lists, and its time before each move.
TEST(EnginPlayer, TellsTheEngineTheTimeControlAndItsTimeLeft) {
    // The escapes are spelled out for the script, which turns them into line ends; a case's part
    // closes with two, as an empty line ends a GTP answer.
    const std::string commonList = "= protocol_version\\nplay\\ngenmove\\ntime_left\\n";
    struct {
        const char* Name;
        std::string Listed;
        TTimeControl Control;
        // Plain time_settings has no place for a number of periods, so byo-yomi with 2 periods of
        // 5 s goes out as "10 5 1"; the kgs form keeps the 2.
        const char* Settings;
        const char* TimeLeft;
    } cases[] = {
        {"plain GTP, byo-yomi as one stone a period",
         commonList + "time_settings\\n\\n",
         {TTimeSystem::ByoYomi, 10, 5, 2, 0},
         "time_settings 10 5 1",
         "time_left b 3 1"},
        {"kgs, byo-yomi with its periods",
         commonList + "kgs-time_settings\\ntime_settings\\n\\n",
         {TTimeSystem::ByoYomi, 10, 5, 2, 0},
         "kgs-time_settings byoyomi 10 5 2",
         "time_left b 3 2"},
        {"plain GTP, Canadian",
         commonList + "time_settings\\n\\n",
         {TTimeSystem::Canadian, 10, 300, 0, 25},
         "time_settings 10 300 25",
         "time_left b 3 25"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TEngineList list;
        TFakeEnvironment fake(
            WriteScript(list.Dir, {"until list_commands", "> " + c.Listed, "serve"}),
            list.Dir.File("log.txt"));
        TGNUGoEnginPlayer player(list.File);
        TGameSettings game = NineByNine();
        // The time control makes the player ask for list_commands, which the untimed set-up in the
        // reset test does not send.
        game.Time = c.Control;
        ASSERT_TRUE(player.Start(game, {KindEngine, 1, 1, nullptr}));
        TClockReading overtime; // in overtime, 3.9 s of the period left
        // One reading serves the three cases: 3900 ms become 3 whole seconds, and the last number
        // sent is 1 for plain byo-yomi, the 2 periods for kgs and the 25 stones for Canadian time.
        overtime.PeriodMs = 3'900;
        overtime.Periods = 2;
        overtime.Stones = 25;
        player.TimeLeft(Black, overtime);
        player.RequestMove(Black);
        ASSERT_TRUE(WaitUntil([&] { return Settled(player); }));
        const std::vector<std::string> log = ReadLog(list.Dir.File("log.txt"));
        // Takes the last four commands; the min keeps the start from lying before the beginning of
        // a shorter log.
        const std::vector<std::string> tail(log.end() - std::min<size_t>(log.size(), 4), log.end());
        EXPECT_EQ(tail, (std::vector<std::string>{"list_commands", c.Settings, c.TimeLeft,
                                                  "genmove_black"}));
    }
}

TEST(EnginPlayer, AnUntimedGameSaysNothingOfTime) {
    TEngineList list;
    TFakeEnvironment fake(WriteScript(list.Dir, {"serve"}), list.Dir.File("log.txt"));
    TGNUGoEnginPlayer player(list.File);
    const TGameSettings game = NineByNine();
    ASSERT_TRUE(player.Start(game, {KindEngine, 1, 1, nullptr}));
    // TimeLeft is called all the same, so it is the player that must keep silent. The search for
    // "time" below would match time_settings, its kgs form and time_left.
    player.TimeLeft(Black, {});
    player.RequestMove(Black);
    ASSERT_TRUE(WaitUntil([&] { return Settled(player); }));
    for (const std::string& line : ReadLog(list.Dir.File("log.txt")))
        EXPECT_EQ(line.find("time"), std::string::npos) << line;
}
