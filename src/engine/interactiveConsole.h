#pragma once

#include "platform/Event.h"
#include "platform/WorkerThread.h"

#include <sys/types.h>

#include <deque>
#include <mutex>
#include <string>
#include <vector>

// How the child of a console ended, when it ended without being told to.
struct TConsoleEnd {
    enum TKind { StartFailed, Exited, Signalled, ReadFailed };
    TKind Kind = Exited;
    int Code = 0; // exit code, signal number or errno, by Kind
    // One line for a person, e.g. "the program ended with exit code 3".
    std::string Text() const;
};

// Runs a console program (the Go engine) as a child process, writes texts to its
// standard input and hands everything it writes on standard output and standard error
// to the main thread: by default through one pipe, so both arrive in the order written;
// after SeparateDiagnostics(), standard error comes through a pipe of its own and
// OnDiagnostic, so nothing written there can mix with the output. It moves bytes and
// knows nothing of GTP.
//
// The program is started without a shell, with its arguments kept apart, so a path
// with blanks works. The child gets a process group of its own, and ending the console
// ends the whole group, so nothing the engine started outlives it.
//
// Contract: set the events before Start(). OnOutput gets every chunk (at most 1024
// bytes, split anywhere) on the main thread, one at a time and in order, while the
// console thread waits for it to return. OnEnded follows the last chunk when the child
// ended by itself, could not be started, or its output could not be read; it is not
// raised when the owner ended the console. A handler must not destroy the console: the
// console thread is waiting for the handler, so that would wait forever.
class TInteractiveConsole : public Platform::TWorkerThread {
public:
    static constexpr std::size_t ChunkSize = 1024;

    TInteractiveConsole(std::string program, std::vector<std::string> arguments);
    // Ends the thread; the child, if still running, is asked to end and then killed.
    // Serves pending hand-overs meanwhile when called on the main thread.
    ~TInteractiveConsole() override;

    Platform::TEvent<TInteractiveConsole*, const std::string& /*Chunk*/> OnOutput;
    Platform::TEvent<TInteractiveConsole*, const TConsoleEnd&> OnEnded;
    // Chunks of standard error, after SeparateDiagnostics(); same rules as OnOutput.
    Platform::TEvent<TInteractiveConsole*, const std::string& /*Chunk*/> OnDiagnostic;

    // Queues a text to be written to the child whole and after every text queued
    // before it; the caller supplies the line ending. Written at once when the child
    // runs and the pipe has room, else by the console thread as soon as it can. Callable
    // from any thread, also before Start(): such texts are written once the child runs.
    void Send(const std::string& text);

    const std::string& Program() const { return FProgram; }
    const std::vector<std::string>& Arguments() const { return FArguments; }
    // The child's process id while it runs (0 before and after); for tests.
    pid_t ChildPid() const { return FChildPid.load(); }
    // The child (and what it starts) runs at the lowest scheduling priority, for work
    // nobody waits for; set before Start().
    void SetLowPriority() { FLowPriority = true; }
    // Standard error gets a pipe of its own (OnDiagnostic); call before Start().
    void SeparateDiagnostics();

protected:
    void Execute() override;

private:
    bool Spawn(int& error);
    // Writes queued texts while the pipe takes them; false when some are left for
    // later. Called with FQueueLock held.
    bool WriteQueued();
    void Deliver(const char* data, std::size_t count, bool diagnostic);
    // Reads what is in the pipe now (at most limit chunks); false when reading failed.
    bool DrainOutput(int limit);
    // Reads what is in the diagnostics pipe now (at most limit chunks).
    void DrainDiagnostics(int limit);
    bool ChildExited();
    void EndChild();
    void ReapChild(TConsoleEnd& end);

    std::string FProgram;
    std::vector<std::string> FArguments;
    int FOutputRead = -1;  // parent's end: the child's standard output and error
    int FInputWrite = -1;  // parent's end: the child's standard input
    int FInputRead = -1;   // child's standard input, closed in the parent once started
    int FOutputWrite = -1; // child's standard output and error, likewise
    bool FOutputOpen = true;
    int FErrorRead = -1;  // parent's end of the child's own standard error, if separate
    int FErrorWrite = -1; // child's end of it
    bool FErrorOpen = false;
    std::atomic<pid_t> FChildPid{0};
    char FBuffer[ChunkSize];
    std::mutex FQueueLock; // guards the four below
    std::deque<std::string> FQueue;
    std::string FPending; // the text being written, whole before the next one starts
    std::size_t FWritten = 0;
    bool FInputReady = false; // the child runs and reads: texts may be written
    bool FLowPriority = false;
};
