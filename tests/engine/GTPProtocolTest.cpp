// The GTP client against the scripted fake engine: exact commands, answers and faults.
#include "engine/GTPProtocol.h"

#include "engine/GTPVertex.h"
#include "support/EngineTestSupport.h"
#include "support/StopReasonText.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Every event of a client, as text in the order raised.
struct TClientRun {
    // Colours and flags appear as digits, so "move 0 C3 hint" is a hint for Black and "legal 1 E5
    // 0" says White may not play E5. Tests compare these texts whole, so a change of wording here
    // changes the expectations below.
    std::vector<std::string> Events;
    // Overwritten by each board event. The text in Events says just "board", so a test that cares
    // about the stones has to look here, and it sees the last position alone.
    TBoardPosition Board;

    // The handlers capture this object by pointer, so it must not be copied or moved once
    // attached. OnPlayed is not set here: answers to Play leave no trace in Events unless a test
    // sets that handler itself.
    void Attach(TGTPProtocol& client) {
        client.OnGenMove = [this](TGTPProtocol*, std::uint8_t colour, TPoint point, bool hint) {
            Events.push_back("move " + std::to_string(colour) + " " + PointToVertex(point) +
                             (hint ? " hint" : ""));
        };
        client.OnLegal = [this](TGTPProtocol*, std::uint8_t colour, TPoint point, bool legal) {
            Events.push_back("legal " + std::to_string(colour) + " " + PointToVertex(point) + " " +
                             std::to_string(legal));
        };
        client.OnScore = [this](TGTPProtocol*, int kind, double score) {
            // A stream prints a double without trailing zeros, so -3.5 gives "score 1 -3.5";
            // std::to_string would give "-3.500000" and match none of the expected texts.
            std::ostringstream text;
            text << "score " << kind << " " << score;
            Events.push_back(text.str());
        };
        client.OnCount = [this](TGTPProtocol*, const TFinalCount& count) {
            std::ostringstream text;
            text << "count " << count.Counted << " " << count.Score;
            // The dead stones follow in the order the client hands them over, so "C3 D3" and then
            // "Q16" in an answer become "count 1 6.5 C3 D3 Q16".
            for (TPoint p : count.Dead)
                text << " " << PointToVertex(p);
            Events.push_back(text.str());
        };
        client.OnBoard = [this](TGTPProtocol*, const TBoardPosition& position) {
            Board = position;
            Events.push_back("board");
        };
        client.OnEngineStopped = [this](TGTPProtocol*, const TStopReason& reason) {
            Events.push_back("stopped: " + Describe(reason));
        };
    }
};

// The fake compares these three commands exactly and exits with code 3 on a mismatch, so this also
// fixes the order in which the client asks. The doubled backslashes matter: the script file must
// hold the two characters \n, which the fake turns into a line end. A real line end would cut the
// action in two.
std::vector<std::string> Handshake(const std::string& version = "2") {
    return {
        "< protocol_version", "> = " + version + "\\n\\n", "< name", "> = Fake\\n\\n", "< version",
        "> = 1.0\\n\\n"};
}

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Both halves are needed. Before Start a client is not busy and yet not idle either, as
// NothingIsWrittenBeforeStart checks, so Busy() alone would end a wait too soon.
bool Settled(const TGTPProtocol& client) {
    return client.IsIdle() && !client.Busy();
}

// A fake engine client with a script and a log of what it was sent.
struct TFake {
    // Members are built in the order declared, and Log takes its path from Dir, so Dir has to come
    // first. Being first it is also destroyed last, after the client has let go of the engine.
    TTempDir Dir;
    std::string Log = Dir.File("log.txt");
    // Held by pointer so that a test can destroy the client in the middle of its run and still
    // look at Run and at the log.
    std::unique_ptr<TGTPProtocol> Client;
    TClientRun Run;

    explicit TFake(const std::vector<std::string>& script) {
        // The engine is not started here. A test calls Start or NewGame itself, which leaves it
        // room to replace handlers or queue commands before that.
        Client = std::make_unique<TGTPProtocol>(FAKE_ENGINE,
                                                FakeArguments(WriteScript(Dir, script), Log));
        Run.Attach(*Client);
    }
    // Reads the log afresh on each call. The fake logs a command when it takes it from its input,
    // before it answers, so once an answer has arrived its command is sure to be in the log.
    std::vector<std::string> Sent() const { return ReadLog(Log); }
};

} // namespace

TEST(GTPProtocol, CommandFormsFollowTheProtocolVersion) {
    // An answer that is no number, such as "x", counts as version 0. Version 1 is the one that
    // drops the word "play"; version 2 is the one that writes "genmove b" instead of
    // "genmove_black".
    const struct {
        const char* Answer;
        int Version;
        const char* GenBlack;
        const char* GenWhite;
        const char* Play;
    } cases[] = {
        {"0", 0, "genmove_black", "genmove_white", "play black D4"},
        {"1", 1, "genmove_black", "genmove_white", "black D4"},
        {"2", 2, "genmove b", "genmove w", "play black D4"},
        {"x", 0, "genmove_black", "genmove_white", "play black D4"},
    };
    for (const auto& c : cases) {
        TFake fake(Join(Handshake(c.Answer), {"serve"}));
        fake.Client->Start();
        ASSERT_TRUE(WaitUntil([&] { return Settled(*fake.Client); }));
        EXPECT_EQ(fake.Client->ProtocolVersion(), c.Version);
        EXPECT_EQ(fake.Client->Name(), "Fake");
        EXPECT_EQ(fake.Client->Version(), "1.0");
        // "serve" gives these commands an empty "= ", so what is checked here is the text of the
        // commands, not what the client makes of the answers.
        fake.Client->GenMove(Black);
        fake.Client->GenMove(White);
        fake.Client->Play(Black, {4, 4});
        fake.Client->Play(White, PassPoint);
        ASSERT_TRUE(WaitUntil([&] { return Settled(*fake.Client); }));
        const std::vector<std::string> sent = fake.Sent();
        // Three commands of the handshake and the four above. This is an ASSERT because the lines
        // below index up to sent[6] and would read past the end of a shorter log.
        ASSERT_EQ(sent.size(), 7u);
        EXPECT_EQ(sent[3], c.GenBlack);
        EXPECT_EQ(sent[4], c.GenWhite);
        EXPECT_EQ(sent[5], c.Play);
        EXPECT_EQ(sent[6], std::string(c.Version == 1 ? "" : "play ") + "white pass");
    }
}

TEST(GTPProtocol, WhileTheVersionIsUnknownMovesArePlayedInTheNewFormAndGeneratedInTheOld) {
    // With "serve" alone even protocol_version gets an empty answer, so no version ever becomes
    // known. The two commands below are in the queue before any answer is read.
    TFake fake({"serve"});
    fake.Client->Start();
    fake.Client->Play(Black, {3, 3}); // composed before the version is known
    fake.Client->GenMove(White);
    ASSERT_TRUE(WaitUntil([&] { return Settled(*fake.Client); }));
    const std::vector<std::string> sent = fake.Sent();
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[3], "play black C3");
    EXPECT_EQ(sent[4], "genmove_white");
}

TEST(GTPProtocol, NothingIsWrittenBeforeStart) {
    TFake fake({"serve"});
    fake.Client->IsLegal(Black, {1, 1});
    EXPECT_FALSE(fake.Client->Busy());
    // A client that was not started is neither busy nor idle. It has nothing under way, but it is
    // not ready to take a command either.
    EXPECT_FALSE(fake.Client->IsIdle());
    fake.Client->Start(); // drops what was queued before
    ASSERT_TRUE(WaitUntil([&] { return Settled(*fake.Client); }));
    // The is_legal from before Start is missing from the log, and the empty Events below show that
    // dropping it does not raise a failure answer to the asker.
    EXPECT_EQ(fake.Sent(), (std::vector<std::string>{"protocol_version", "name", "version"}));
    EXPECT_TRUE(fake.Run.Events.empty());
}

TEST(GTPProtocol, NextCommandWaitsForTheBlankLineEvenWhenItArrivesInPieces) {
    // "quiet" ends the fake with code 5 if the client wrote before the answer was whole.
    TFake fake(Join(Handshake(), {"< is_legal black D4", "> = 1\\r\\n\\r", "sleep 100", "quiet",
                                  "> \\n", "< is_legal white E5", "> =", "sleep 50", "quiet",
                                  "> \\n", "sleep 50", "quiet", "> \\n", "serve"}));
    fake.Client->Start();
    // The three questions are queued at once, so the client has something to write during every
    // pause of the script. Without a waiting command the "quiet" checks could not catch a client
    // that writes too early.
    fake.Client->IsLegal(Black, {4, 4});
    fake.Client->IsLegal(White, {5, 5});
    fake.Client->ShowBoard();
    ASSERT_TRUE(WaitUntil([&] { return Settled(*fake.Client); }));
    // The first answer adds up to "= 1\r\n\r\n" and gives legal 1. The second is "=\n\n", an
    // answer without a value, which counts as not legal. The board question gets the empty answer
    // of "serve" and still raises its event.
    EXPECT_EQ(fake.Run.Events, (std::vector<std::string>{"legal 0 D4 1", "legal 1 E5 0", "board"}));
    EXPECT_EQ(fake.Sent().back(), "vantor-showboard 0");
    EXPECT_FALSE(fake.Client->EngineStopped());
}

TEST(GTPProtocol, AnswersAndFailureAnswersBecomeEvents) {
    TFake fake(Join(Handshake(), {
                                     "< is_legal black D4",
                                     "> ? illegal\\n\\n",
                                     "< estimate_score",
                                     "> ? cannot score\\n\\n",
                                     "< vantor-showboard 0",
                                     "> ? unknown command\\n\\n",
                                     "< genmove b",
                                     "> ? failed\\n\\n",
                                     "< is_legal white T19",
                                     "> = 1\\n\\n",
                                     "< estimate_score",
                                     "> = W+3.5 (upper bound: -2.0, lower: -5.0)\\n\\n",
                                     "< vantor-showboard 0",
                                     "> = {. . O }\\n{X . . }\\n{. . . }\\n\\n",
                                     "< genmove w",
                                     "> = Q16\\n\\n",
                                     "< genmove b",
                                     "> = resign\\n\\n",
                                     "< estimate_score",
                                     "> = B+12.5\\n\\n",
                                     "serve",
                                 }));
    fake.Client->Start();
    // The handshake is finished first, so the four refusals that follow meet a client that already
    // knows version 2 and writes "genmove b".
    ASSERT_TRUE(WaitUntil([&] { return Settled(*fake.Client); }));
    fake.Client->IsLegal(Black, {4, 4});
    fake.Client->Score(true);
    fake.Client->ShowBoard();
    fake.Client->GenMove(Black);
    ASSERT_TRUE(WaitUntil([&] { return Settled(*fake.Client); }));
    // A refused board question still raises "board", with an empty position. Comparing here,
    // before the second round, is necessary because the next board overwrites this one.
    EXPECT_EQ(fake.Run.Board, TBoardPosition{}); // an engine without the extension
    // Column letters leave out I, so column 19 is T and this point is written T19.
    fake.Client->IsLegal(White, {19, 19});
    fake.Client->Score(true);
    fake.Client->ShowBoard();
    fake.Client->GenMove(White);
    fake.Client->GenMove(Black);
    fake.Client->Score(true);
    ASSERT_TRUE(WaitUntil([&] { return Settled(*fake.Client); }));
    // A refused is_legal counts as not legal and a refused score as 0, but the refused genmove
    // leaves no event at all. White's lead is negative: "W+3.5 (upper bound: ...)" gives -3.5 and
    // the part in brackets is ignored. A resignation prints as "pass".
    EXPECT_EQ(fake.Run.Events, (std::vector<std::string>{
                                   "legal 0 D4 0",
                                   "score 1 0",
                                   "board",
                                   "legal 1 T19 1",
                                   "score 1 -3.5",
                                   "board",
                                   "move 1 Q16",
                                   "move 0 pass",
                                   "score 1 12.5",
                               }));
    // The first index is the line of the answer from the top, the second the place in that line,
    // both from 1. O is third in "{. . O }", so At(1, 3) is white; X is first in the second line,
    // so At(2, 1) is black.
    EXPECT_EQ(fake.Run.Board.At(1, 3).Stone, StoneWhite);
    EXPECT_EQ(fake.Run.Board.At(2, 1).Stone, StoneBlack);
    EXPECT_EQ(fake.Run.Board.At(2, 1).Order, -1);
    EXPECT_EQ(fake.Run.Board.At(1, 1).Stone, StoneEmpty);
}

TEST(GTPProtocol, HintIsTakenBackAndOnlyAskedWithAnEmptyQueue) {
    TFake fake(Join(Handshake(),
                    {"< genmove b", "> = C3\\n\\n", "< undo", "> =\\n\\n", "< slow", "sleep 100",
                     "> =\\n\\n", "< next", "> =\\n\\n", "< genmove w", "> = D5\\n\\n", "serve"}));
    fake.Client->Start();
    ASSERT_TRUE(WaitUntil([&] { return Settled(*fake.Client); }));
    // One call leads to two commands: the script expects "undo" straight after the answer C3, and
    // the client sends it by itself to restore the engine's board.
    fake.Client->Hint(Black);
    ASSERT_TRUE(WaitUntil([&] { return Settled(*fake.Client); }));
    EXPECT_EQ(fake.Run.Events, (std::vector<std::string>{"move 0 C3 hint"}));
    EXPECT_EQ(fake.Sent().back(), "undo");

    // "slow" goes out at once and stays unanswered for 100 ms, so "next" has to wait in the queue.
    // That is the state in which the hint below must be ignored. Were it sent, the script would
    // meet "genmove w" as a hint and the event would read "move 1 D5 hint".
    fake.Client->Send("slow");
    fake.Client->Send("next");
    fake.Client->Hint(White); // something waits in the queue: ignored
    fake.Client->GenMove(White);
    ASSERT_TRUE(WaitUntil([&] { return Settled(*fake.Client); }));
    EXPECT_EQ(fake.Run.Events, (std::vector<std::string>{"move 0 C3 hint", "move 1 D5"}));
    // Three commands of the handshake, then genmove b, undo, slow, next and a single genmove w.
    EXPECT_EQ(fake.Sent().size(), 8u);
    EXPECT_FALSE(fake.Client->EngineStopped());
}

TEST(GTPProtocol, HintAnswerQueuesUndoBeforeWhatItsHandlerQueues) {
    TFake fake(Join(Handshake(), {"serve"}));
    fake.Client->Start();
    ASSERT_TRUE(WaitUntil([&] { return Settled(*fake.Client); }));
    // This replaces the handler set by Attach, so the run records no move. The handler queues a
    // move while the hint's answer is still being handled; if "undo" came after that move, it
    // would take back D4 and leave the hint on the board.
    fake.Client->OnGenMove = [&](TGTPProtocol* sender, std::uint8_t, TPoint, bool) {
        sender->Play(Black, {4, 4});
    };
    fake.Client->Hint(Black);
    ASSERT_TRUE(WaitUntil([&] { return Settled(*fake.Client) && fake.Sent().size() == 6; }));
    const std::vector<std::string> sent = fake.Sent();
    EXPECT_EQ(sent[3], "genmove b");
    EXPECT_EQ(sent[4], "undo");
    EXPECT_EQ(sent[5], "play black D4");
}

TEST(GTPProtocol, OnlyAHintPlayedOnTheBoardIsTakenBack) {
    const struct {
        const char* Answer;
        const char* LastSent;
    } cases[] = {
        {"C3", "undo"},
        {"pass", "undo"},
        {"resign", "genmove b"}, // a resignation leaves the board as it was
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Answer);
        TFake fake(
            Join(Handshake(), {"< genmove b", std::string("> = ") + c.Answer + "\\n\\n", "serve"}));
        fake.Client->Start();
        ASSERT_TRUE(WaitUntil([&] { return Settled(*fake.Client); }));
        fake.Client->Hint(Black);
        // Waiting for the event as well keeps the test from going on before the hint has been
        // answered.
        ASSERT_TRUE(WaitUntil([&] { return Settled(*fake.Client) && !fake.Run.Events.empty(); }));
        ASSERT_EQ(fake.Run.Events.size(), 1u);
        EXPECT_NE(fake.Run.Events[0].find(" hint"), std::string::npos);
        // For "resign" the last command must still be the question itself: an "undo" there would
        // take back whatever move was played before the hint.
        EXPECT_EQ(fake.Sent().back(), c.LastSent);
    }
}

TEST(GTPProtocol, AHintInFlightOverANewGameStaysAHintAndIsNotTakenBack) {
    TFake fake(Join(Handshake(), {"< genmove b", "sleep 100", "> = C3\\n\\n", "serve"}));
    fake.Client->Start();
    ASSERT_TRUE(WaitUntil([&] { return Settled(*fake.Client); }));
    // AnswerTag is read inside the handler, while the answer it belongs to is being handled. The
    // hint is asked under Tag 7 and answered when Tag is already 8, so a client that read the
    // current Tag would give 8 here.
    std::vector<std::uint32_t> tags;
    fake.Client->OnGenMove = [&](TGTPProtocol* sender, std::uint8_t, TPoint, bool hint) {
        fake.Run.Events.push_back(hint ? "hint" : "move");
        tags.push_back(sender->AnswerTag());
    };
    fake.Client->Tag = 7;
    fake.Client->Hint(Black);
    ASSERT_EQ(fake.Client->Current(), "genmove b"); // written: the engine works on it
    fake.Client->Tag = 8;
    fake.Client->NewGame({9, 0, 6.5, 1});
    // Ten commands: the three of the handshake, genmove b, and six for the new game, which asks
    // the handshake questions again before boardsize, clear_board and komi.
    ASSERT_TRUE(WaitUntil([&] { return Settled(*fake.Client) && fake.Sent().size() == 10; }));
    EXPECT_EQ(fake.Run.Events, std::vector<std::string>{"hint"});
    EXPECT_EQ(tags, std::vector<std::uint32_t>{7}); // the stamp of the asking
    // The new board has no trace of the hint: an "undo" would take back a set-up move.
    for (const std::string& sent : fake.Sent())
        EXPECT_NE(sent, "undo");
}

TEST(GTPProtocol, NewGameSetsUpTheBoardAndOnlyRealHandicaps) {
    // The settings begin with board size, handicap and komi. A fixed handicap is sent for 2 to 9
    // stones; 1 and 10 lie just outside and send none. The komi is written without padding or
    // rounding, so 3.75 stays "3.75" and 0 is "0".
    const struct {
        TBoardSettings Settings;
        std::vector<std::string> Expected;
    } cases[] = {
        {{9, 0, 3.75, 1}, {"boardsize 9", "clear_board", "komi 3.75"}},
        {{13, 1, 0, 1}, {"boardsize 13", "clear_board", "komi 0"}},
        {{19, 2, 5.5, 1}, {"boardsize 19", "clear_board", "komi 5.5", "fixed_handicap 2"}},
        {{19, 9, 0.5, 1}, {"boardsize 19", "clear_board", "komi 0.5", "fixed_handicap 9"}},
        {{19, 10, 0, 1}, {"boardsize 19", "clear_board", "komi 0"}},
        // Stones set up are played one by one in their own colours, in place of the fixed
        // handicap; a stone given no colour is black.
        {{9, 3, 0, 1, {}, {{Black, 3, 3}, {White, 7, 7}, {.X = 5, .Y = 5}}},
         {"boardsize 9", "clear_board", "komi 0", "play black C3", "play white G7",
          "play black E5"}},
    };
    for (const auto& c : cases) {
        TFake fake({"serve"});
        // There is no call of Start: NewGame starts the engine by itself, and the handshake goes
        // out ahead of the set-up commands.
        fake.Client->NewGame(c.Settings);
        ASSERT_TRUE(WaitUntil([&] { return Settled(*fake.Client); }));
        std::vector<std::string> expected{"protocol_version", "name", "version"};
        expected.insert(expected.end(), c.Expected.begin(), c.Expected.end());
        EXPECT_EQ(fake.Sent(), expected);
    }
}

TEST(GTPProtocol, EngineThatEndsByItselfIsReportedOnceAfterItsAnswers) {
    TFake fake(Join(Handshake(), {"< is_legal black A1", "> = 1\\n\\n", "< genmove b", "exit 5"}));
    fake.Client->Start();
    ASSERT_TRUE(WaitUntil([&] { return Settled(*fake.Client); }));
    fake.Client->IsLegal(Black, {1, 1});
    fake.Client->GenMove(Black);
    // The fake exits on reading genmove b, so the answer to is_legal and the end of the engine can
    // reach the client close together. The answer must still be raised first.
    ASSERT_TRUE(WaitUntil([&] { return fake.Run.Events.size() == 2; }));
    EXPECT_EQ(fake.Run.Events[0], "legal 0 A1 1");
    EXPECT_NE(fake.Run.Events[1].find("stopped: "), std::string::npos);
    EXPECT_NE(fake.Run.Events[1].find("exit code 5"), std::string::npos) << fake.Run.Events[1];
    EXPECT_NE(fake.Run.Events[1].find("\"genmove b\""), std::string::npos) << fake.Run.Events[1];
    EXPECT_TRUE(fake.Client->EngineStopped());
    fake.Client->GenMove(Black); // goes nowhere, reports nothing again
    // The condition is never true, so this just lets a short time pass in which a second report
    // could turn up. The result is ignored on purpose.
    WaitUntil([] { return false; }, 50);
    EXPECT_EQ(fake.Run.Events.size(), 2u);
    EXPECT_EQ(CountDescendants(), 0);
}

TEST(GTPProtocol, EngineThatCannotStartIsReported) {
    TTempDir dir;
    // The file is complete when this statement ends, because the temporary stream closes there. It
    // is a plain text file without execute permission, so the system refuses to run it.
    std::ofstream(dir.File("engine")) << "not a program\n";
    TGTPProtocol client(dir.File("engine"), 1);
    TClientRun run;
    run.Attach(client);
    client.Start();
    ASSERT_TRUE(WaitUntil([&] { return !run.Events.empty(); }));
    EXPECT_NE(run.Events[0].find("could not be started"), std::string::npos) << run.Events[0];
}

TEST(GTPProtocol, QuitEndsTheEngineWithoutAStopReport) {
    TFake fake(Join(Handshake(), {"serve"}));
    fake.Client->Start();
    // Called while the handshake is still under way: "quit" takes its turn behind those commands,
    // and the script would fail on any other order.
    fake.Client->Quit();
    ASSERT_TRUE(WaitUntil([&] { return fake.Client->Console().Finished(); }));
    // The process is gone by now; the pause gives a mistaken stop report time to arrive before
    // Events is checked.
    WaitUntil([] { return false; }, 50);
    EXPECT_TRUE(fake.Run.Events.empty());
    EXPECT_EQ(fake.Sent().back(), "quit");
    EXPECT_EQ(CountDescendants(), 0);
}

TEST(GTPProtocol, DestroyingTheClientEndsTheEngine) {
    for (bool answering : {true, false}) {
        // In one case the engine answers and can be asked to quit. In the other it hangs on
        // genmove b, so the destructor has to end it without its help.
        TFake fake(answering ? Join(Handshake(), {"serve"})
                             : Join(Handshake(), {"< genmove b", "hang"}));
        fake.Client->Start();
        ASSERT_TRUE(WaitUntil([&] { return Settled(*fake.Client); }));
        fake.Client->GenMove(Black);
        if (answering)
            ASSERT_TRUE(WaitUntil([&] { return Settled(*fake.Client); }));
        else
            ASSERT_TRUE(WaitUntil([&] { return fake.Sent().size() == 4; }));
        EXPECT_EQ(CountDescendants(), 1);
        // The count right after this has no wait around it, so the destructor must not return
        // before the engine process has ended and been collected.
        fake.Client.reset();
        EXPECT_EQ(CountDescendants(), 0) << answering;
        // Behind a command that is never answered, "quit" is never written.
        EXPECT_EQ(fake.Sent().back(), answering ? "quit" : "genmove b");
        for (const std::string& event : fake.Run.Events)
            EXPECT_EQ(event.find("stopped"), std::string::npos) << event;
    }
}

TEST(GTPProtocol, HandlerMayDestroyTheClient) {
    TFake fake(Join(Handshake(), {"< genmove b", "> = D4\\n\\n", "exit 3"}));
    // The handler destroys the client that is calling it, and with it the function object being
    // run. It must touch nothing afterwards, and the client must not use its own members once the
    // handler returns.
    fake.Client->OnGenMove = [&](TGTPProtocol*, std::uint8_t, TPoint, bool) {
        fake.Client.reset();
    };
    fake.Client->Start();
    ASSERT_TRUE(WaitUntil([&] { return Settled(*fake.Client); }));
    fake.Client->GenMove(Black);
    ASSERT_TRUE(WaitUntil([&] { return !fake.Client; }));
    EXPECT_EQ(CountDescendants(), 0);

    // The same for the stop event: the engine exits by itself after the handshake, and the client
    // is destroyed from within the report.
    TFake stopping(Join(Handshake(), {"exit 4"}));
    stopping.Client->OnEngineStopped = [&](TGTPProtocol*, const TStopReason&) {
        stopping.Client.reset();
    };
    stopping.Client->Start();
    ASSERT_TRUE(WaitUntil([&] { return !stopping.Client; }));
    EXPECT_EQ(CountDescendants(), 0);
}

TEST(GTPProtocol, DiagnosticsBeforeAnAnswerDoNotSpoilIt) {
    // Standard error shares the pipe with the answers; engines write warnings there.
    TFake fake({"< protocol_version", "! gnugo: warning: unknown option\\n", "> = 2\\n\\n",
                "< name", "> = Fake\\n\\n", "< version", "> = 1.0\\n\\n", "< is_legal black D4",
                "! note\\r\\n", "> = 1\\r\\n\\r\\n", "< genmove w", "! thinking\\n\\n",
                "! still thinking\\n", "> = Q16\\n\\n", "< estimate_score", "! hmm\\n",
                "> = W+3.5\\n\\n", "serve"});
    fake.Client->Start();
    ASSERT_TRUE(WaitUntil([&] { return Settled(*fake.Client); }));
    fake.Client->IsLegal(Black, {4, 4});
    fake.Client->GenMove(White);
    fake.Client->Score(true);
    ASSERT_TRUE(WaitUntil([&] { return Settled(*fake.Client); }));
    EXPECT_EQ(fake.Client->ProtocolVersion(), 2);
    // "thinking" is followed by a blank line of its own, which must not count as the end of an
    // answer, since no line with "=" or "?" has come yet. If it did, Q16 would be paired with
    // estimate_score and every later answer would be off by one.
    EXPECT_EQ(fake.Run.Events,
              (std::vector<std::string>{"legal 0 D4 1", "move 1 Q16", "score 1 -3.5"}));
    EXPECT_EQ(fake.Sent().back(), "estimate_score");
    EXPECT_FALSE(fake.Client->EngineStopped());
}

TEST(GTPProtocol, EngineStoppedMessageCarriesItsLastWords) {
    // Lines of diagnostics are joined with " / ", and a last line without a line end still counts.
    // With no diagnostics the message stops after the quoted command.
    const struct {
        std::vector<std::string> Ending;
        const char* Words;
    } cases[] = {
        {{"< genmove b", "! fatal: out of memory\\n", "exit 2"},
         "; its last words: \"fatal: out of memory\""},
        {{"< genmove b", "! one\\n", "! two\\n", "! dying without a line end", "exit 2"},
         "; its last words: \"one / two / dying without a line end\""},
        {{"< genmove b", "exit 2"}, ""},
    };
    for (const auto& c : cases) {
        TFake fake(Join(Handshake(), c.Ending));
        fake.Client->Start();
        ASSERT_TRUE(WaitUntil([&] { return Settled(*fake.Client); }));
        fake.Client->GenMove(Black);
        ASSERT_TRUE(WaitUntil([&] { return fake.Run.Events.size() == 1; }));
        const std::string& event = fake.Run.Events[0];
        const std::string expected = "\"genmove b\"" + std::string(c.Words);
        // Guards the subtraction below: the sizes are unsigned, so a shorter event would wrap
        // round to a huge position and substr would throw.
        ASSERT_GE(event.size(), expected.size()) << event;
        EXPECT_EQ(event.substr(event.size() - expected.size()), expected) << event;
        EXPECT_NE(event.find("exit code 2"), std::string::npos) << event;
    }
}

TEST(GTPProtocol, AnswerThatNeverEndsStopsTheEngine) {
    // 1024 KiB is 1048576 bytes, so 1500000 bytes without a line end are sure to pass the limit.
    // The "hang" after them means that the engine does not leave by itself; the client has to end
    // it.
    TFake fake(Join(Handshake(), {"< genmove b", "> = ", "bulk 1500000", "hang"}));
    fake.Client->Start();
    ASSERT_TRUE(WaitUntil([&] { return Settled(*fake.Client); }));
    fake.Client->GenMove(Black);
    ASSERT_TRUE(WaitUntil([&] { return !fake.Run.Events.empty(); }, 20000));
    ASSERT_EQ(fake.Run.Events.size(), 1u);
    EXPECT_NE(fake.Run.Events[0].find("grew past 1024 KiB without ending"), std::string::npos)
        << fake.Run.Events[0];
    EXPECT_NE(fake.Run.Events[0].find("\"genmove b\""), std::string::npos);
    EXPECT_TRUE(fake.Client->EngineStopped());
    ASSERT_TRUE(WaitUntil([&] { return fake.Client->Console().Finished(); }));
    EXPECT_EQ(CountDescendants(), 0);
    fake.Client->GenMove(Black); // goes nowhere, reports nothing again
    WaitUntil([] { return false; }, 50);
    EXPECT_EQ(fake.Run.Events.size(), 1u);
}

TEST(GTPProtocol, AnswerArrivingWhileTheClientIsDestroyedGoesNowhere) {
    // The handshake's first answer comes about when the client stops waiting for "quit"
    // and ends its console; the console hands it over while it ends.
    for (int delay : {190, 195, 200, 205, 210}) {
        // The delays lie on both sides of 200 ms because the two processes do not keep exact time;
        // one value alone could miss the moment.
        TFake fake(
            {"< protocol_version", "sleep " + std::to_string(delay), "> = 2\\n\\n", "serve"});
        fake.Client->Start();
        // Destroyed right after Start, with protocol_version still unanswered. An answer handed
        // over from here on finds a client that is being taken down.
        fake.Client.reset();
        EXPECT_EQ(CountDescendants(), 0) << delay;
        for (const std::string& event : fake.Run.Events)
            EXPECT_EQ(event.find("stopped"), std::string::npos) << event;
    }
}

// The count asks the score, then the dead stones, and is raised once with both; a refusal
// of either makes it no count.
TEST(GTPProtocol, TheCountIsTheFinalScoreWithTheDeadStones) {
    // An empty list with the score 0 is a valid count without dead stones. In the third round the
    // score is refused, yet the dead stones are still asked for and C3 is discarded. In the fourth
    // the list is refused, so W+0.5 is dropped and the event reads 0, not -0.5.
    TFake fake(Join(Handshake(), {
                                     "< final_score",
                                     "> = B+6.5\\n\\n",
                                     "< final_status_list dead",
                                     "> = C3 D3\\nQ16\\n\\n",
                                     "< final_score",
                                     "> = 0\\n\\n",
                                     "< final_status_list dead",
                                     "> = \\n\\n",
                                     "< final_score",
                                     "> ? cannot score\\n\\n",
                                     "< final_status_list dead",
                                     "> = C3\\n\\n",
                                     "< final_score",
                                     "> = W+0.5\\n\\n",
                                     "< final_status_list dead",
                                     "> ? unknown command\\n\\n",
                                     "serve",
                                 }));
    fake.Client->Start();
    ASSERT_TRUE(WaitUntil([&] { return Settled(*fake.Client); }));
    for (int i = 0; i < 4; ++i)
        fake.Client->Count();
    ASSERT_TRUE(WaitUntil([&] { return Settled(*fake.Client); }))
        << ::testing::PrintToString(fake.Sent());
    EXPECT_EQ(fake.Run.Events, (std::vector<std::string>{
                                   "count 1 6.5 C3 D3 Q16",
                                   "count 1 0",
                                   "count 0 0",
                                   "count 0 0",
                               }));
}

TEST(GTPProtocol, CommandsSentAheadGoTogetherAndTheirAnswersPairInOrder) {
    // The fake reads all three before it answers any: the client did not wait between
    // them. The legality question after them waits ("quiet" ends the fake with code 5 if
    // it had been written) until all three are answered, which come in one write.
    TFake fake(Join(Handshake(),
                    {"< play black D4", "< play white D4", "< vantor-showboard 0", "sleep 100",
                     "quiet", "> =\\n\\n? illegal move\\n\\n= {. . }\\n{X . }\\n\\n",
                     "< is_legal black C3", "> = 1\\n\\n", "serve"}));
    // Accepted follows the answer to that one move: "=" gives 1 and "? illegal move" gives 0.
    // White's D4 is refused because Black's stone is already there.
    fake.Client->OnPlayed = [&fake](TGTPProtocol*, std::uint8_t colour, TPoint point,
                                    bool accepted) {
        fake.Run.Events.push_back("played " + std::to_string(colour) + " " + PointToVertex(point) +
                                  " " + std::to_string(accepted));
    };
    fake.Client->Start();
    ASSERT_TRUE(WaitUntil([&] { return Settled(*fake.Client); }));
    fake.Client->SendAhead(true);
    fake.Client->Play(Black, {4, 4});
    fake.Client->Play(White, {4, 4});
    fake.Client->ShowBoard();
    // Switched off before the next question, so that is_legal waits for the three answers. Left
    // on, it would be written at once and trip the "quiet" in the script.
    fake.Client->SendAhead(false);
    fake.Client->IsLegal(Black, {3, 3});
    ASSERT_TRUE(WaitUntil([&] { return Settled(*fake.Client); }));
    // The three answers arrive in a single write and have to be split at their blank lines. The
    // order of the events shows that each went to its own command, the refusal in the middle
    // included.
    EXPECT_EQ(fake.Run.Events, (std::vector<std::string>{"played 0 D4 1", "played 1 D4 0", "board",
                                                         "legal 0 C3 1"}));
    EXPECT_EQ(fake.Run.Board.At(2, 1).Stone, StoneBlack);
    EXPECT_FALSE(fake.Client->EngineStopped());
}
