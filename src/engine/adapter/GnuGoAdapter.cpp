// The engine launcher of the program folder (gnugo/gnugo30, gnugo32, gnugo34): a GTP
// adapter in front of the installed GNU Go 3.8.
//
// It starts GNU Go (the path in KESTRUN_GNUGO when set, else /usr/games/gnugo, else
// "gnugo" on the PATH) with the arguments it was given, plus "--seed V" when
// KESTRUN_GNUGO_SEED is set, so that a game can be repeated exactly. Every command and
// every answer passes through unchanged, except "vantor-showboard", which GNU Go does not
// know and which is answered here from "query_boardsize", "list_stones black" and
// "list_stones white":
//
//   "=" [id] " " group { "\n" group } "\n\n"
//   group = "{" { point " " } "}"     one per board line, top line first
//   point = "X" | "O" | "."           black, white, empty
//
// "list_commands" gets GNU Go's list with "vantor-showboard" added as its last line, and
// "known_command vantor-showboard" is answered "= true".
//
// The adapter ends when GNU Go ends (after "quit", at the end of its input, or by
// itself) with GNU Go's exit code; GNU Go is killed if the adapter dies first.

#include "engine/GTPAnswers.h"
#include "engine/GTPFraming.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* InstalledGnuGo = "/usr/games/gnugo";
constexpr const char* BoardCommand = "vantor-showboard";
// Far beyond any GTP command.
constexpr std::size_t MaxCommandBytes = 1 << 20;
// Commands written to GNU Go before its answers are read: well under a pipe's capacity.
constexpr std::size_t MaxBatchBytes = 16 * 1024;

pid_t Engine = 0;
int ToEngine = -1;
int FromEngine = -1;
std::string EngineBuffer; // engine output read but not used yet

bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads more engine output into EngineBuffer; false at its end.
bool ReadEngine() {
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(FromEngine, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        EngineBuffer.append(buffer, static_cast<std::size_t>(n));
        return true;
    }
}

void Flush();

[[noreturn]] void EndWithEngine() {
    // Whatever the engine wrote last still reaches the client.
    Flush();
    if (!EngineBuffer.empty())
        WriteAll(STDOUT_FILENO, EngineBuffer);
    close(ToEngine);
    int status = 0;
    while (waitpid(Engine, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status))
        _exit(128 + WTERMSIG(status));
    _exit(WEXITSTATUS(status));
}

void StartEngine(int argc, char** argv) {
    std::string program;
    if (const char* path = std::getenv("KESTRUN_GNUGO"); path && *path)
        program = path;
    else if (access(InstalledGnuGo, X_OK) == 0)
        program = InstalledGnuGo;
    else
        program = "gnugo";
    std::vector<std::string> arguments{program};
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    if (const char* seed = std::getenv("KESTRUN_GNUGO_SEED"); seed && *seed) {
        arguments.emplace_back("--seed");
        arguments.emplace_back(seed);
    }

    int input[2], output[2];
    if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) {
        std::perror("gnugo adapter: pipe");
        _exit(1);
    }
    const pid_t parent = getpid();
    Engine = fork();
    if (Engine < 0) {
        std::perror("gnugo adapter: fork");
        _exit(1);
    }
    if (Engine == 0) {
        // GNU Go must not outlive the adapter, however the adapter ends.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(1);
        dup2(input[0], STDIN_FILENO);
        dup2(output[1], STDOUT_FILENO);
        std::vector<char*> args;
        for (std::string& a : arguments)
            args.push_back(a.data());
        args.push_back(nullptr);
        execvp(args[0], args.data());
        std::fprintf(stderr, "gnugo adapter: cannot start %s: %s\n", args[0], std::strerror(errno));
        _exit(127);
    }
    close(input[0]);
    close(output[1]);
    ToEngine = input[1];
    FromEngine = output[0];
}

// Blank lines and comments get no answer in GTP.
bool ExpectsAnswer(const std::string& line) {
    for (char c : line) {
        if (c == '#')
            return false;
        if (!std::isspace(static_cast<unsigned char>(c)))
            return true;
    }
    return false;
}

// Answers on their way to the client: the answers to the commands that came in one
// read go out in one write.
std::string Outgoing;

void Flush() {
    if (!Outgoing.empty())
        WriteAll(STDOUT_FILENO, Outgoing);
    Outgoing.clear();
}

void Answer(const std::string& text) {
    Outgoing += text;
    if (Outgoing.size() >= 64 * 1024)
        Flush();
}

// Passes engine output on until the blank line that ends the answer has gone out.
// Passes GNU Go's answer on, or hands it over whole in `into`.
void ForwardAnswer(std::string* into = nullptr) {
    int newlines = 0;
    for (;;) {
        if (EngineBuffer.empty() && !ReadEngine())
            EndWithEngine();
        std::size_t end = EngineBuffer.size();
        for (std::size_t i = 0; i < EngineBuffer.size(); ++i) {
            const char c = EngineBuffer[i];
            if (c == '\r')
                continue;
            newlines = c == '\n' ? newlines + 1 : 0;
            if (newlines == 2) {
                end = i + 1;
                break;
            }
        }
        if (into)
            into->append(EngineBuffer, 0, end);
        else
            Answer(EngineBuffer.substr(0, end));
        EngineBuffer.erase(0, end);
        if (newlines == 2)
            return;
    }
}

// Ends the adapter, and with it GNU Go, saying why on standard error (which the client
// reads with the answers).
[[noreturn]] void GiveUp(const char* reason) {
    std::fprintf(stderr, "gnugo adapter: %s\n", reason);
    if (Engine > 0)
        kill(Engine, SIGKILL);
    _exit(1);
}

// The next answer of the engine, without its blank line. Lines before it that are not
// part of an answer are the engine's diagnostics and are left out.
std::string NextAnswer() {
    TGTPFraming framing;
    framing.Append(EngineBuffer);
    EngineBuffer.clear();
    std::string answer;
    while (!framing.TakeAnswer(answer)) {
        if (framing.Overflowed())
            GiveUp("GNU Go's answer grew past 1 MiB without ending");
        if (!ReadEngine()) {
            EngineBuffer = framing.TakeRest();
            EndWithEngine();
        }
        framing.Append(EngineBuffer);
        EngineBuffer.clear();
    }
    EngineBuffer = framing.TakeRest(); // the next answers, when they came in the same read
    return answer;
}

// The three questions the position is read from; they go out together (with the
// commands before them): GNU Go answers them in order.
constexpr const char* PositionQuestions = "query_boardsize\nlist_stones black\nlist_stones white\n";

// Reads the answers to PositionQuestions and answers "vantor-showboard" from them.
void AnswerBoard(const std::string& id) {
    const std::string size = NextAnswer();
    const std::string black = NextAnswer();
    const std::string white = NextAnswer();
    int boardSize = 0;
    const std::optional<TBoardPosition> position =
        ReadListedPosition(size, black, white, boardSize);
    if (position)
        Answer("=" + id + " " + WriteBoard(*position, boardSize) + "\n\n");
    else
        Answer("?" + id + " cannot read the position\n\n");
}

// The command's id (digits before the name, may be empty) and name.
void SplitCommand(const std::string& line, std::string& id, std::string& name) {
    std::string first = GetWord(line, 0);
    id.clear();
    if (!first.empty() && std::isdigit(static_cast<unsigned char>(first[0]))) {
        id = first;
        first = GetWord(line, 1);
    }
    name = first;
}

} // namespace

// GNU Go's own list, with the command answered here: an engine list that probes the
// launcher finds that it can referee.
void AnswerAboutCommands(const std::string& line, const std::string& name) {
    if (name == "known_command" && line.find(BoardCommand) != std::string::npos) {
        std::string id, ignored;
        SplitCommand(line, id, ignored);
        Answer("=" + id + " true\n\n");
        return;
    }
    if (!WriteAll(ToEngine, line))
        EndWithEngine();
    std::string answer;
    ForwardAnswer(&answer);
    if (name == "list_commands" && answer.rfind("=", 0) == 0) {
        const std::size_t end = answer.find_last_not_of("\r\n");
        answer = answer.substr(0, end + 1) + "\n" + BoardCommand + "\n\n";
    }
    Answer(answer);
}

// One command line as it goes to GNU Go, and what its answer needs.
struct TLine {
    std::string Id;
    bool Board = false;   // "vantor-showboard": the position questions went instead
    bool Expects = false; // GNU Go answers it
};

int main(int argc, char** argv) {
    signal(SIGPIPE, SIG_IGN);
    StartEngine(argc, argv);

    std::string input;
    std::size_t searched = 0; // no line break in input before this
    bool inputOpen = true;
    for (;;) {
        // Answer every complete command line. The lines that came together go to GNU Go
        // together (a client that sends commands ahead waits for no round trip per
        // command), and their answers go back together, in order.
        std::string batch;
        std::vector<TLine> lines;
        const auto answerBatch = [&batch, &lines] {
            if (!batch.empty() && !WriteAll(ToEngine, batch))
                EndWithEngine();
            for (const TLine& line : lines) {
                if (line.Board)
                    AnswerBoard(line.Id);
                else if (line.Expects)
                    ForwardAnswer();
            }
            batch.clear();
            lines.clear();
        };
        for (auto end = input.find('\n', searched); end != std::string::npos;
             end = input.find('\n')) {
            const std::string line = input.substr(0, end + 1);
            input.erase(0, end + 1);
            searched = 0;
            // GNU Go's input never holds more than a pipe takes: it reads all of a batch
            // while its answers, not read before the batch is written, wait in its output.
            if (batch.size() >= MaxBatchBytes)
                answerBatch();
            std::string id, name;
            SplitCommand(line, id, name);
            if (name == BoardCommand) {
                batch += PositionQuestions;
                lines.push_back({id, true, true});
                continue;
            }
            if (name == "list_commands" || name == "known_command") {
                answerBatch();
                AnswerAboutCommands(line, name);
                continue;
            }
            batch += line;
            lines.push_back({id, false, ExpectsAnswer(line)});
        }
        answerBatch();
        Flush();
        searched = input.size();
        if (input.size() > MaxCommandBytes)
            GiveUp("a command line grew past 1 MiB without ending");
        // Wait for the next command, or for the engine to end (or speak) meanwhile.
        pollfd fds[2] = {{FromEngine, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        if (poll(fds, inputOpen ? 2 : 1, -1) < 0) {
            if (errno == EINTR)
                continue;
            EndWithEngine();
        }
        if (fds[0].revents != 0) {
            if (!ReadEngine())
                EndWithEngine();
            WriteAll(STDOUT_FILENO, EngineBuffer);
            EngineBuffer.clear();
        }
        if (inputOpen && fds[1].revents != 0) {
            char buffer[4096];
            const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
            if (n > 0) {
                input.append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                // No more commands: GNU Go sees the end of its input and ends.
                inputOpen = false;
                close(ToEngine);
                ToEngine = -1;
            }
        }
    }
}
