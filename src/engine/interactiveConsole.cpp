#include "interactiveConsole.h"

#include "platform/MainThread.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

extern char** environ;

namespace {

void CloseFd(int& fd) {
    if (fd >= 0)
        close(fd);
    fd = -1;
}

void SetNonBlocking(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// A write into a pipe whose reader has gone fails with EPIPE instead of ending the
// program with SIGPIPE, on whichever thread it happens.
ssize_t WriteWithoutSignal(int fd, const void* data, std::size_t size) {
    sigset_t pipeSignal, previous, pending;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigpending(&pending);
    const bool wasPending = sigismember(&pending, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    const ssize_t n = write(fd, data, size);
    const int error = errno;
    if (n < 0 && error == EPIPE && !wasPending) {
        const timespec none{};
        sigtimedwait(&pipeSignal, nullptr, &none); // consume the signal this write raised
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    errno = error;
    return n;
}

// How long a child that is asked to end may take before it is killed.
constexpr auto PoliteEndTime = std::chrono::milliseconds(200);
// The poll time-out: output, queued texts, Terminate() and (through a process descriptor)
// the child's end wake the thread at once; the time-out only serves a kernel without
// process descriptors.
constexpr int IdleWaitMs = 10;
// Chunks read after the loop ended: what the child wrote before it ended, but bounded,
// so that a group member that keeps writing cannot hold the thread.
constexpr int FinalChunks = 256;

} // namespace

std::string TConsoleEnd::Text() const {
    switch (Kind) {
    case StartFailed:
        return "the program could not be started: " + std::string(std::strerror(Code));
    case Exited:
        return "the program ended with exit code " + std::to_string(Code);
    case Signalled:
        return "the program was ended by signal " + std::to_string(Code) + " (" +
               std::string(strsignal(Code)) + ")";
    case ReadFailed:
        return "the program's output could not be read: " + std::string(std::strerror(Code));
    }
    return {};
}

TInteractiveConsole::TInteractiveConsole(std::string program, std::vector<std::string> arguments)
    : FProgram(std::move(program)), FArguments(std::move(arguments)) {
    int input[2], output[2];
    if (pipe2(input, O_CLOEXEC) == 0) {
        FInputRead = input[0];
        FInputWrite = input[1];
    }
    if (pipe2(output, O_CLOEXEC) == 0) {
        FOutputRead = output[0];
        FOutputWrite = output[1];
    }
}

void TInteractiveConsole::SeparateDiagnostics() {
    if (FErrorRead >= 0)
        return;
    int error[2];
    if (pipe2(error, O_CLOEXEC) == 0) {
        FErrorRead = error[0];
        FErrorWrite = error[1];
        FErrorOpen = true;
    }
}

TInteractiveConsole::~TInteractiveConsole() {
    Terminate();
    WaitFor();
    CloseFd(FErrorRead);
    CloseFd(FErrorWrite);
    CloseFd(FOutputRead);
    CloseFd(FInputWrite);
    CloseFd(FInputRead);
    CloseFd(FOutputWrite);
}

// Writing is shared by the caller of Send and the console thread, always under the queue
// lock, so texts go out whole and in order whoever writes them. Writing from Send saves
// the thread hop on the way to the engine when the pipe takes the text at once, which
// it nearly always does; whatever the pipe does not take, the thread writes when the
// pipe has room.
void TInteractiveConsole::Send(const std::string& text) {
    bool left;
    {
        std::lock_guard guard(FQueueLock);
        FQueue.push_back(text);
        left = !WriteQueued();
    }
    if (left)
        Wake();
}

bool TInteractiveConsole::WriteQueued() {
    if (!FInputReady)
        return FQueue.empty() && FWritten == FPending.size();
    for (;;) {
        if (FWritten == FPending.size()) {
            if (FQueue.empty())
                return true;
            FPending = std::move(FQueue.front());
            FQueue.pop_front();
            FWritten = 0;
        }
        const ssize_t n =
            WriteWithoutSignal(FInputWrite, FPending.data() + FWritten, FPending.size() - FWritten);
        if (n > 0) {
            FWritten += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return false;
        } else {
            // The child closed its input or ended: what is queued goes nowhere. The
            // thread notices the end of the child itself.
            FInputReady = false;
            FQueue.clear();
            FPending.clear();
            FWritten = 0;
            return true;
        }
    }
}

bool TInteractiveConsole::Spawn(int& error) {
    if (FInputRead < 0 || FOutputWrite < 0) {
        error = EMFILE;
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, FInputRead, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, FOutputWrite, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, FErrorWrite >= 0 ? FErrorWrite : FOutputWrite,
                                     STDERR_FILENO);

    // A group of its own, so that ending the engine also ends what it started; no signal
    // blocked or ignored by this program carries over into the child.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                              POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t none, defaults;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigemptyset(&defaults);
    for (int s : {SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGQUIT})
        sigaddset(&defaults, s);
    posix_spawnattr_setsigdefault(&attributes, &defaults);

    std::vector<char*> argv;
    argv.push_back(FProgram.data());
    for (std::string& a : FArguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    error = posix_spawn(&pid, FProgram.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0)
        return false;
    FChildPid = pid;
    return true;
}

void TInteractiveConsole::Deliver(const char* data, std::size_t count, bool diagnostic) {
    if (count == 0)
        return;
    const std::string chunk(data, count);
    try {
        Platform::TMainThread::Synchronize([&] {
            if (diagnostic)
                OnDiagnostic(this, chunk);
            else
                OnOutput(this, chunk);
        });
    } catch (...) {
        // A failing handler costs its chunk, not the exchange.
    }
}

bool TInteractiveConsole::DrainOutput(int limit) {
    for (int i = 0; i < limit && FOutputOpen; ++i) {
        const ssize_t n = read(FOutputRead, FBuffer, sizeof FBuffer);
        if (n > 0) {
            Deliver(FBuffer, static_cast<std::size_t>(n), false);
        } else if (n == 0) {
            FOutputOpen = false;
        } else if (errno == EINTR) {
            continue;
        } else {
            return errno == EAGAIN || errno == EWOULDBLOCK;
        }
    }
    return true;
}

void TInteractiveConsole::DrainDiagnostics(int limit) {
    for (int i = 0; i < limit && FErrorOpen; ++i) {
        const ssize_t n = read(FErrorRead, FBuffer, sizeof FBuffer);
        if (n > 0) {
            Deliver(FBuffer, static_cast<std::size_t>(n), true);
        } else if (n == 0) {
            FErrorOpen = false;
        } else if (errno == EINTR) {
            continue;
        } else {
            // Diagnostics that cannot be read cost the diagnostics, not the exchange.
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                FErrorOpen = false;
            break;
        }
    }
}

bool TInteractiveConsole::ChildExited() {
    siginfo_t info{};
    // WNOWAIT leaves the child unreaped, so its process id (and group id) stays ours
    // until the group has been cleaned up.
    if (waitid(P_PID, FChildPid.load(), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
        return true;
    return info.si_pid == FChildPid.load();
}

void TInteractiveConsole::EndChild() {
    const pid_t pid = FChildPid.load();
    if (!ChildExited()) {
        kill(-pid, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + PoliteEndTime;
        while (!ChildExited() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    kill(-pid, SIGKILL); // the child if it is still there, and anything it left behind
}

void TInteractiveConsole::ReapChild(TConsoleEnd& end) {
    int status = 0;
    pid_t pid;
    do {
        pid = waitpid(FChildPid.load(), &status, 0);
    } while (pid < 0 && errno == EINTR);
    FChildPid = 0;
    if (pid <= 0 || end.Kind == TConsoleEnd::ReadFailed)
        return;
    if (WIFSIGNALED(status)) {
        end.Kind = TConsoleEnd::Signalled;
        end.Code = WTERMSIG(status);
    } else {
        end.Kind = TConsoleEnd::Exited;
        end.Code = WEXITSTATUS(status);
    }
}

void TInteractiveConsole::Execute() {
    TConsoleEnd end;
    int error = 0;
    // A thread's priority is its own on Linux, and a child starts with the priority of
    // the thread that spawned it; this thread only passes bytes on.
    if (FLowPriority)
        setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
    if (!Spawn(error)) {
        end.Kind = TConsoleEnd::StartFailed;
        end.Code = error;
        try {
            Platform::TMainThread::Synchronize([&] { OnEnded(this, end); });
        } catch (...) {
        }
        return;
    }
    CloseFd(FInputRead);
    CloseFd(FOutputWrite);
    CloseFd(FErrorWrite);
    if (FErrorRead >= 0)
        SetNonBlocking(FErrorRead);
    SetNonBlocking(FOutputRead);
    SetNonBlocking(FInputWrite);
    // Readable once the child has ended.
    int childFd = static_cast<int>(syscall(SYS_pidfd_open, FChildPid.load(), 0));
    {
        std::lock_guard guard(FQueueLock);
        FInputReady = true;
    }

    bool endedByItself = false;
    try {
        while (!Terminated()) {
            bool left;
            {
                std::lock_guard guard(FQueueLock);
                left = !WriteQueued();
            }
            pollfd fds[5];
            nfds_t count = 0;
            fds[count++] = {WakeFd(), POLLIN, 0};
            if (childFd >= 0)
                fds[count++] = {childFd, POLLIN, 0};
            const int outputAt = FOutputOpen ? static_cast<int>(count) : -1;
            if (FOutputOpen)
                fds[count++] = {FOutputRead, POLLIN, 0};
            const int errorAt = FErrorOpen ? static_cast<int>(count) : -1;
            if (FErrorOpen)
                fds[count++] = {FErrorRead, POLLIN, 0};
            if (left) // the pipe is full: wait until the child has read some
                fds[count++] = {FInputWrite, POLLOUT, 0};
            if (poll(fds, count, IdleWaitMs) < 0 && errno != EINTR)
                break;
            if (fds[0].revents != 0)
                ClearWake();
            if (errorAt >= 0 && fds[errorAt].revents != 0)
                DrainDiagnostics(1);
            if (outputAt >= 0 && fds[outputAt].revents != 0) {
                const ssize_t n = read(FOutputRead, FBuffer, sizeof FBuffer);
                if (n > 0) {
                    Deliver(FBuffer, static_cast<std::size_t>(n), false);
                } else if (n == 0) {
                    FOutputOpen = false;
                } else if (errno != EAGAIN && errno != EINTR) {
                    end.Kind = TConsoleEnd::ReadFailed;
                    end.Code = errno;
                    endedByItself = true;
                    break;
                }
            }
            if (ChildExited()) {
                endedByItself = true;
                break;
            }
        }
    } catch (...) {
        // Fall through to the clean-up: the child must not outlive the console.
    }
    {
        std::lock_guard guard(FQueueLock);
        FInputReady = false; // Send queues from here on and writes nothing
    }
    // What the child wrote before it ended (or before the console was told to end).
    DrainDiagnostics(FinalChunks);
    if (!DrainOutput(FinalChunks) && end.Kind != TConsoleEnd::ReadFailed) {
        end.Kind = TConsoleEnd::ReadFailed;
        end.Code = errno;
    }
    EndChild();
    ReapChild(end);
    CloseFd(childFd);
    if (endedByItself && !Terminated()) {
        try {
            Platform::TMainThread::Synchronize([&] { OnEnded(this, end); });
        } catch (...) {
        }
    }
}
