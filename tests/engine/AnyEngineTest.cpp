// Engines other than the program's GNU Go launcher: the scripted opponent (plain and
// misbehaving), the real GNU Go run with arguments of its own, and the probe that admits
// an engine to the list.
#include "engine/EngineProbe.h"
#include "engine/GTPProtocol.h"
#include "engine/GnuGoEngin.h"
#include "platform/CommandLine.h"
#include "settings/Config.h"
#include "support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <memory>

namespace {

const std::string InstalledGnuGo = "/usr/games/gnugo";
const std::string Launcher = std::string(KESTRUN_PROGRAM_DIR) + "/gnugo/gnugo34";

bool Settled(const TGTPProtocol& client) {
    return client.IsIdle() && !client.Busy();
}

// A client of the scripted opponent, with every transcript line as "kind text".
struct TOpponent {
    TTempDir Dir;
    std::string Log = Dir.File("log.txt");
    std::unique_ptr<TGTPProtocol> Client;
    std::vector<std::string> Transcript;
    std::vector<std::string> Moves;

    explicit TOpponent(std::vector<std::string> arguments, bool askCommands = true) {
        arguments.push_back("--log");
        arguments.push_back(Log);
        Client = std::make_unique<TGTPProtocol>(SCRIPTED_OPPONENT, arguments);
        if (askCommands)
            Client->AskCommands();
        Client->OnTranscript = [this](TGTPProtocol*, TTranscriptKind kind,
                                      const std::string& text) {
            const char* tag = kind == TTranscriptKind::Command  ? "> "
                              : kind == TTranscriptKind::Answer ? "< "
                                                                : "! ";
            Transcript.push_back(tag + text);
        };
        Client->OnGenMove = [this](TGTPProtocol*, std::uint8_t, TPoint point, bool) {
            Moves.push_back(std::to_string(point.X) + "," + std::to_string(point.Y));
        };
    }
    std::vector<std::string> Sent() const { return ReadLog(Log); }
    bool Has(const std::string& line) const {
        return std::find(Transcript.begin(), Transcript.end(), line) != Transcript.end();
    }
};

std::vector<std::string> Commands(const std::vector<std::string>& sent) {
    std::vector<std::string> words;
    for (const std::string& line : sent)
        words.push_back(line.substr(0, line.find(' ')));
    return words;
}

} // namespace

TEST(AnyEngine, DiagnosticsThatLookLikeAnswersOrLackALineEndHideNothing) {
    TOpponent opponent({"--mode", "chatter"});
    opponent.Client->NewGame({9, 0, 6.5, 1, {}});
    opponent.Client->GenMove(Black);
    opponent.Client->GenMove(White);
    ASSERT_TRUE(WaitUntil([&] { return opponent.Moves.size() == 2; }));
    EXPECT_EQ(opponent.Moves, (std::vector<std::string>{"1,9", "2,9"}));
    EXPECT_EQ(opponent.Client->Name(), "Scripted");
    EXPECT_EQ(opponent.Client->ProtocolVersion(), 2);
    // The chatter shows in the transcript as diagnostics, apart from the answers.
    EXPECT_TRUE(opponent.Has("! = this is not an answer"));
    EXPECT_TRUE(opponent.Has("! ? nor is this"));
    EXPECT_TRUE(opponent.Has("> genmove b"));
    EXPECT_TRUE(opponent.Has("< = A9"));
    EXPECT_FALSE(opponent.Client->EngineStopped());
}

TEST(AnyEngine, LevelAndHandicapGoByWhatTheEngineLists) {
    const struct {
        std::vector<std::string> Arguments;
        bool AskCommands;
        const char* Level;    // expected among the commands sent, or nullptr
        const char* Handicap; // the handicap command expected
        const char* GenMove;
    } cases[] = {
        {{"--mode", "plain"}, true, "level 5", "fixed_handicap 3", "genmove w"},
        {{"--mode", "plain", "--no-level", "--no-fixed-handicap"},
         true,
         nullptr,
         "set_free_handicap C3 G7 C7",
         "genmove w"},
        // An engine whose list is not asked keeps the launcher's commands, composed when
        // they are queued (before the protocol version is known).
        {{"--mode", "plain"}, false, nullptr, "fixed_handicap 3", "genmove_white"},
    };
    for (const auto& c : cases) {
        TOpponent opponent(c.Arguments, c.AskCommands);
        opponent.Client->NewGame({9, 3, 0.5, 1, {}});
        opponent.Client->SendIfListed("level 5");
        opponent.Client->GenMove(White);
        ASSERT_TRUE(WaitUntil([&] { return opponent.Moves.size() == 1; }));
        const auto sent = opponent.Sent();
        EXPECT_EQ(std::count(sent.begin(), sent.end(), "level 5"), c.Level ? 1 : 0);
        EXPECT_EQ(std::count(sent.begin(), sent.end(), c.Handicap), 1) << c.Handicap;
        EXPECT_EQ(sent.back(), c.GenMove);
    }
}

TEST(AnyEngine, APersonsOwnCommandWaitsForTheGameAndMovesNothing) {
    TOpponent opponent({"--mode", "slow"});
    opponent.Client->NewGame({9, 0, 6.5, 1, {}});
    // The game's set-up is in flight: refused.
    EXPECT_FALSE(opponent.Client->SendOwn("name"));
    ASSERT_TRUE(WaitUntil([&] { return Settled(*opponent.Client); }));
    EXPECT_FALSE(opponent.Client->SendOwn("   "));
    EXPECT_FALSE(opponent.Client->SendOwn("quit")); // the engine stays the game's
    // A line break cannot smuggle in a second command.
    ASSERT_TRUE(opponent.Client->SendOwn("genmove b\nplay white A1"));
    EXPECT_FALSE(opponent.Client->SendOwn("name")); // one at a time
    ASSERT_TRUE(WaitUntil([&] { return Settled(*opponent.Client); }));
    EXPECT_TRUE(opponent.Moves.empty()); // its answer goes to the transcript only
    EXPECT_TRUE(opponent.Has("> genmove bplay white A1"));
    EXPECT_TRUE(opponent.Has("< = A9"));
}

TEST(AnyEngine, ProbeAdmitsGtpEnginesAndSaysWhyOthersAreRefused) {
    // The scripted opponent and the real GNU Go with arguments of its own: opponents.
    const TEngineProbeResult scripted = ProbeEngine(SCRIPTED_OPPONENT, {"--name", "Tester"});
    EXPECT_TRUE(scripted.IsGtp) << scripted.Problem;
    EXPECT_EQ(scripted.Name, "Tester");
    EXPECT_EQ(scripted.Version, "1.0");
    EXPECT_TRUE(scripted.Commands.count("level"));
    EXPECT_FALSE(scripted.CanReferee());

    const TEngineProbeResult gnugo =
        ProbeEngine(InstalledGnuGo, {"--mode", "gtp", "--level", "2", "--chinese-rules"});
    EXPECT_TRUE(gnugo.IsGtp) << gnugo.Problem;
    EXPECT_EQ(gnugo.Name, "GNU Go");
    EXPECT_FALSE(gnugo.CanReferee());
    const TGoEnginConfig entry =
        EnginEntry(InstalledGnuGo, {"--mode", "gtp", "--level", "2", "--chinese-rules"}, "", gnugo);
    EXPECT_EQ(entry.Description, "GNU Go " + gnugo.Version);
    EXPECT_EQ(entry.Arguments, "--mode gtp --level 2 --chinese-rules");
    EXPECT_EQ(entry.Style, TEnginStyle::Gtp);

    // The program's own launcher answers what a referee is asked.
    EXPECT_TRUE(ProbeEngine(Launcher, {"--mode", "gtp", "--quiet"}).CanReferee());

    TTempDir dir;
    const struct {
        std::string Program;
        std::vector<std::string> Arguments;
        const char* Problem;
        const char* Said;
    } refused[] = {
        // Not an engine: it echoes what it is sent, and never answers.
        {"/bin/cat", {}, "no answer as a GTP engine within 1 seconds", "protocol_version"},
        {"/bin/sh",
         {"-c", "echo 'usage: engine --model FILE' >&2; exit 2"},
         "the program ended with exit code 2",
         "usage: engine --model FILE"},
        {dir.File("missing"), {}, "the program could not be started", ""},
        // GNU Go without GTP mode answers in its own words.
        {InstalledGnuGo, {"--mode", "ascii"}, "", ""},
    };
    for (const auto& r : refused) {
        const TEngineProbeResult result =
            ProbeEngine(r.Program, r.Arguments, std::chrono::seconds(1));
        EXPECT_FALSE(result.IsGtp) << r.Program;
        EXPECT_FALSE(result.Problem.empty()) << r.Program;
        if (*r.Problem) {
            EXPECT_EQ(result.Problem, r.Problem) << r.Program;
        }
        EXPECT_NE(result.Said.find(r.Said), std::string::npos) << r.Program << ": " << result.Said;
    }
    EXPECT_TRUE(WaitUntil([] { return CountDescendants() == 0; }));
}

TEST(AnyEngine, InstalledGnuGoIsFoundOnceInItsUsualPlaces) {
    TTempDir dir;
    mkdir(dir.File("bin").c_str(), 0700);
    mkdir(dir.File("games").c_str(), 0700);
    // A link to the same program counts once; a file that cannot run does not count.
    ASSERT_EQ(symlink(InstalledGnuGo.c_str(), dir.File("bin/gnugo").c_str()), 0);
    std::ofstream(dir.File("games/gnugo")) << "not a program";
    const auto found = FindInstalledEngines({"/usr/games", dir.File("bin"), dir.File("games")});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].EnginFile, InstalledGnuGo);
    EXPECT_EQ(found[0].Description, "GNU Go");
    EXPECT_EQ(found[0].Arguments, "--mode gtp");
    EXPECT_EQ(found[0].Style, TEnginStyle::Gtp);
    EXPECT_TRUE(FindInstalledEngines({dir.File("games")}).empty());
}

TEST(AnyEngine, TheListKeepsArgumentsBesideWhatAnOlderCopyReads) {
    TTempDir dir;
    const std::string file = dir.File("Kestrun.ini");
    {
        TConfig config(file);
        config.SetEnginsCount(2);
        config.SetEngin(1, {1, Launcher, "GNU Go 3.4"});
        config.SetEngin(2, {2, InstalledGnuGo, "GNU Go, Chinese rules",
                            "--mode gtp '--chinese-rules'", TEnginStyle::Gtp});
    }
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    // What an older copy reads is there as it wrote it; the launcher entry gets no new keys.
    for (const char* line : {"EnginsCount=2", "EnginFile2=/usr/games/gnugo",
                             "Description2=GNU Go, Chinese rules", "EnginGtp2=1"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    EXPECT_EQ(text.find("EnginGtp1"), std::string::npos) << text;
    const TConfig config(file);
    EXPECT_EQ(config.GetEngin(1).Style, TEnginStyle::Launcher);
    EXPECT_TRUE(config.GetEngin(1).CanReferee());
    EXPECT_EQ(config.GetEngin(2).Style, TEnginStyle::Gtp);
    EXPECT_FALSE(config.GetEngin(2).CanReferee());
    EXPECT_EQ(Platform::SplitCommandLine(config.GetEngin(2).Arguments),
              (std::vector<std::string>{"--mode", "gtp", "--chinese-rules"}));
}

TEST(AnyEngine, PlayerRunsAnAddedEngineWithItsOwnArgumentsAndTranscript) {
    TTempDir dir;
    const std::string file = dir.File("Kestrun.ini");
    const std::string log = dir.File("log.txt");
    {
        TConfig config(file);
        config.SetEnginsCount(2);
        config.SetEngin(1, {1, Launcher, "GNU Go 3.4"});
        config.SetEngin(2, {2, SCRIPTED_OPPONENT, "Scripted opponent",
                            Platform::JoinCommandLine({"--name", "My engine", "--log", log}),
                            TEnginStyle::Gtp});
    }
    auto transcripts = std::make_shared<TEngineTranscripts>();
    TGameSettings game;
    game.BoardSize = 9;
    game.Komi = 6.5;
    {
        TGNUGoEnginPlayer player(file);
        player.Transcripts = transcripts;
        std::vector<TPoint> moves;
        player.OnMove = [&](TGoPlayer*, std::uint8_t, TPoint point, bool) {
            moves.push_back(point);
        };
        ASSERT_TRUE(player.Start(game, {KindEngine, 2, 7, nullptr}));
        EXPECT_FALSE(player.CanReferee());
        EXPECT_EQ(player.EngineName(), "Scripted opponent");
        EXPECT_EQ(player.Protocol()->Console().Arguments(),
                  (std::vector<std::string>{"--name", "My engine", "--log", log}));
        player.RequestMove(Black);
        ASSERT_TRUE(WaitUntil([&] { return moves.size() == 1; }));
        const auto sent = ReadLog(log);
        // The handshake of the start and that of the new game (the first answer was in
        // flight already when the new game came), then the game and the level.
        EXPECT_EQ(Commands(sent),
                  (std::vector<std::string>{"protocol_version", "protocol_version", "name",
                                            "version", "list_commands", "boardsize", "clear_board",
                                            "komi", "level", "genmove"}));
        EXPECT_EQ(sent[8], "level 7");
        EXPECT_EQ(sent[9], "genmove b");
        ASSERT_EQ(transcripts->Engines().size(), 1u);
        EXPECT_EQ(transcripts->Engines()[0].Name, "Scripted opponent");
        EXPECT_EQ(transcripts->Engines()[0].Lines.front().Text, "protocol_version");
        // The console's own command goes through the player's engine.
        ASSERT_TRUE(
            WaitUntil([&] { return player.Protocol()->IsIdle() && !player.Protocol()->Busy(); }));
        EXPECT_TRUE(transcripts->Send(player.TranscriptId(), "version"));
        ASSERT_TRUE(
            WaitUntil([&] { return transcripts->Engines()[0].Lines.back().Text == "= 1.0"; }));

        // As referee it gives way to an entry that can referee.
        TGNUGoEnginPlayer referee(file);
        TPlayerSettings settings{KindEngine, 2, 10, nullptr};
        settings.Referee = true;
        ASSERT_TRUE(referee.Start(game, settings));
        EXPECT_TRUE(referee.CanReferee());
        EXPECT_EQ(referee.Protocol()->Console().Program(), Launcher);
    }
    EXPECT_TRUE(transcripts->Engines().empty()); // closed with their engines
}
