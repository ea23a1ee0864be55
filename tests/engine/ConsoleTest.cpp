/*
 * Runs child programs through TInteractiveConsole and checks what comes back: the output chunks,
 * their order and thread, how the child's end is reported, and that no process stays behind. A
 * test typically writes a script for the fake engine, attaches a TConsoleRun to collect the
 * events, starts the console and waits with WaitUntil for the event it needs. Attach comes before
 * Start, so that no early event is missed.
 */
#include "engine/interactiveConsole.h"

#include "support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>

namespace {

// Attach gives the console callbacks that hold this object's address, so it must stay where it is
// while events can still arrive.
struct TConsoleRun {
    std::vector<std::string> Chunks;
    bool AllOnMainThread = true;
    int Ended = 0;
    TConsoleEnd End;

    void Attach(TInteractiveConsole& console) {
        console.OnOutput = [this](TInteractiveConsole*, const std::string& chunk) {
            // The && keeps a single false, so one chunk delivered on another thread fails the
            // check at the end.
            AllOnMainThread = AllOnMainThread && Platform::TMainThread::IsMainThread();
            Chunks.push_back(chunk);
        };
        console.OnEnded = [this](TInteractiveConsole*, const TConsoleEnd& end) {
            // Counted rather than flagged, so a test can ask for exactly one end or for none.
            ++Ended;
            End = end;
        };
    }
    std::string Output() const {
        std::string all;
        for (const std::string& c : Chunks)
            all += c;
        return all;
    }
};

// Gone, or ended and waiting to be reaped by whoever is its parent now.
bool HasEnded(pid_t pid) {
    std::string text;
    try {
        // A process that is gone has no stat file; the text then stays empty, the search below
        // finds nothing, and that counts as ended.
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        text.assign(std::istreambuf_iterator<char>(stat), {});
    } catch (...) {
        return true; // it ended while it was read
    }
    // The program name stands in parentheses and may itself contain one, so the last is taken. In
    // "42 (a) b) Z 1" the state letter is two places after it, and Z marks a zombie.
    const auto close = text.rfind(')');
    return close == std::string::npos || close + 2 >= text.size() || text[close + 2] == 'Z';
}

// Chunks of 1024 bytes start at different letters from one to the next (1024 = 39 * 26 + 10), so
// swapped neighbours show in a comparison.
std::string Alphabet(std::size_t count) {
    std::string text(count, ' ');
    for (std::size_t i = 0; i < count; ++i)
        text[i] = static_cast<char>('a' + i % 26);
    return text;
}

} // namespace

TEST(InteractiveConsole, LargeOutputArrivesInOrderInChunksOfAtMost1024Bytes) {
    TTempDir dir;
    TInteractiveConsole console(FAKE_ENGINE,
                                {"--script", WriteScript(dir, {"bulk 3000", "exit 0"})});
    TConsoleRun run;
    run.Attach(console);
    console.Start();
    ASSERT_TRUE(WaitUntil([&] { return run.Ended == 1; }));
    EXPECT_EQ(run.Output(), Alphabet(3000));
    // 3000 bytes at 1024 a chunk need at least three: 1024 + 1024 + 952.
    EXPECT_GE(run.Chunks.size(), 3u);
    for (const std::string& c : run.Chunks)
        EXPECT_LE(c.size(), TInteractiveConsole::ChunkSize);
    EXPECT_TRUE(run.AllOnMainThread);
    EXPECT_EQ(run.End.Kind, TConsoleEnd::Exited);
    EXPECT_EQ(run.End.Code, 0);
}

TEST(InteractiveConsole, TextsSentBeforeStartAreWrittenWholeAndInOrder) {
    TTempDir dir;
    const std::string big = Alphabet(100000); // more than a pipe holds at once
    std::ofstream(dir.File("big.txt")) << "< " << big << "\nexit 0\n";
    const std::string script =
        WriteScript(dir, {"< first", "< second has blanks", "> got both\\n", "exit 0"});
    // The script checks every line; a mismatch ends the fake with code 3.
    TInteractiveConsole console(FAKE_ENGINE, {"--script", script});
    TConsoleRun run;
    run.Attach(console);
    console.Send("first\n");
    console.Send("second has blanks\n");
    console.Start();
    ASSERT_TRUE(WaitUntil([&] { return run.Ended == 1; }));
    EXPECT_EQ(run.Output(), "got both\n");
    EXPECT_EQ(run.End.Code, 0);

    TInteractiveConsole large(FAKE_ENGINE, {"--script", dir.File("big.txt")});
    TConsoleRun largeRun;
    largeRun.Attach(large);
    large.Start();
    // Sent after Start this time, so the text goes to a child already launched and must be written
    // in several goes while the child reads.
    large.Send(big + "\n");
    ASSERT_TRUE(WaitUntil([&] { return largeRun.Ended == 1; }));
    EXPECT_EQ(largeRun.End.Kind, TConsoleEnd::Exited);
    EXPECT_EQ(largeRun.End.Code, 0) << largeRun.Output();
}

TEST(InteractiveConsole, StandardErrorArrivesMixedInWithOutputInOrder) {
    TTempDir dir;
    TInteractiveConsole console(
        FAKE_ENGINE,
        {"--script", WriteScript(dir, {"> one\\n", "! two\\n", "> three\\n", "exit 0"})});
    TConsoleRun run;
    run.Attach(console);
    console.Start();
    ASSERT_TRUE(WaitUntil([&] { return run.Ended == 1; }));
    EXPECT_EQ(run.Output(), "one\ntwo\nthree\n");
}

TEST(InteractiveConsole, ChildThatExitsByItselfDeliversItsLastOutputThenEnds) {
    TTempDir dir;
    TInteractiveConsole console(FAKE_ENGINE,
                                {"--script", WriteScript(dir, {"> last words\\n", "exit 7"})});
    TConsoleRun run;
    run.Attach(console);
    console.Start();
    ASSERT_TRUE(WaitUntil([&] { return run.Ended == 1; }));
    EXPECT_EQ(run.Output(), "last words\n");
    EXPECT_EQ(run.End.Kind, TConsoleEnd::Exited);
    EXPECT_EQ(run.End.Code, 7);
    EXPECT_NE(run.End.Text().find("exit code 7"), std::string::npos);
    // The end event can come before the console has finished, so the pid and the descendants are
    // checked only after this wait.
    ASSERT_TRUE(WaitUntil([&] { return console.Finished(); }));
    EXPECT_EQ(console.ChildPid(), 0);
    EXPECT_EQ(CountDescendants(), 0); // reaped, not left as a zombie
}

TEST(InteractiveConsole, ProgramThatCannotStartReportsItAndNothingElse) {
    TTempDir dir;
    // A file made by ofstream gets no execute permission, so starting it fails although it exists.
    std::ofstream(dir.File("not-executable")) << "#!/bin/sh\n";
    for (const std::string& program : {dir.File("missing"), dir.File("not-executable")}) {
        TInteractiveConsole console(program, {});
        TConsoleRun run;
        run.Attach(console);
        console.Send("never written\n");
        console.Start();
        ASSERT_TRUE(WaitUntil([&] { return run.Ended == 1 && console.Finished(); })) << program;
        EXPECT_TRUE(run.Chunks.empty());
        EXPECT_EQ(run.End.Kind, TConsoleEnd::StartFailed);
        EXPECT_NE(run.End.Text().find("could not be started"), std::string::npos);
    }
    EXPECT_EQ(CountDescendants(), 0);
}

TEST(InteractiveConsole, EndingTheConsoleKillsARunningChildWithoutAnEvent) {
    TTempDir dir;
    TConsoleRun run;
    pid_t child = 0;
    {
        TInteractiveConsole console(FAKE_ENGINE,
                                    {"--script", WriteScript(dir, {"> ready\\n", "hang"})});
        run.Attach(console);
        console.Start();
        // Seeing the output proves that the child is running its script before the scope ends and
        // the destructor has to kill it.
        ASSERT_TRUE(WaitUntil([&] { return run.Output() == "ready\n"; }));
        child = console.ChildPid();
        ASSERT_GT(child, 0);
        EXPECT_EQ(CountDescendants(), 1);
    }
    EXPECT_EQ(run.Ended, 0);
    // Signal 0 delivers nothing and only asks whether the process exists. A zombie still exists,
    // so a failure here means that it was reaped too.
    EXPECT_NE(kill(child, 0), 0); // gone and reaped
    EXPECT_EQ(CountDescendants(), 0);
}

TEST(InteractiveConsole, PathsWithBlanksStayWholeWithoutAShell) {
    TTempDir dir;
    std::filesystem::create_directories(dir.File("my engines"));
    const std::string program = dir.File("my engines/fake engine");
    std::filesystem::create_symlink(FAKE_ENGINE, program);
    // The program path and this script's name both contain blanks, so splitting either one would
    // keep the fake from starting or from finding its script.
    const std::string script = WriteScript(dir, {"> $HOME ; `x`\\n", "exit 0"}, "my script.txt");
    TInteractiveConsole console(program, {"--script", script});
    TConsoleRun run;
    run.Attach(console);
    console.Start();
    ASSERT_TRUE(WaitUntil([&] { return run.Ended == 1; }));
    EXPECT_EQ(run.Output(), "$HOME ; `x`\n");
    EXPECT_EQ(run.End.Code, 0);
}

TEST(InteractiveConsole, ChildThatIgnoresTheRequestToEndIsKilledAfterItsGraceTime) {
    TTempDir dir;
    TConsoleRun run;
    pid_t child = 0;
    const auto begin = std::chrono::steady_clock::now();
    {
        // "deaf" comes before "ready", so once the output is seen the child already ignores the
        // request to end, and the destructor has to go on to the kill.
        TInteractiveConsole console(FAKE_ENGINE,
                                    {"--script", WriteScript(dir, {"deaf", "> ready\\n", "hang"})});
        run.Attach(console);
        console.Start();
        ASSERT_TRUE(WaitUntil([&] { return run.Output() == "ready\n"; }));
        child = console.ChildPid();
        ASSERT_GT(child, 0);
    }
    // The limit covers the start, the grace time and the kill together.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5));
    EXPECT_EQ(run.Ended, 0);
    EXPECT_NE(kill(child, 0), 0); // killed and reaped: no zombie left behind
    EXPECT_EQ(CountDescendants(), 0);
}

TEST(InteractiveConsole, ChildWhoseOwnChildKeepsTheOutputOpenStillEnds) {
    // The engine ends, but a process it started holds the output pipe open, so the pipe
    // never reaches its end: the console must notice the engine's end by itself and end
    // the holder with it.
    TTempDir dir;
    TInteractiveConsole console(FAKE_ENGINE, {"--script", WriteScript(dir, {"holder", "exit 6"})});
    TConsoleRun run;
    run.Attach(console);
    console.Start();
    ASSERT_TRUE(WaitUntil([&] { return run.Ended == 1; }));
    EXPECT_EQ(run.End.Kind, TConsoleEnd::Exited);
    EXPECT_EQ(run.End.Code, 6);
    ASSERT_EQ(run.Output().rfind("holder ", 0), 0u) << run.Output();
    // "holder " takes 7 characters; atoi reads the pid after it and stops at the first character
    // that is no digit.
    const pid_t holder = std::atoi(run.Output().c_str() + 7);
    ASSERT_GT(holder, 0);
    ASSERT_TRUE(WaitUntil([&] { return console.Finished(); }));
    // The holder was reparented when the engine ended; it must be gone all the same.
    EXPECT_TRUE(WaitUntil([&] { return HasEnded(holder); }))
        << "process " << holder << " still runs";
    EXPECT_EQ(CountDescendants(), 0);
}
