// A scripted stand-in for a GTP engine, for tests that need exact answers or faults.
//
// With "--drain" it reads every command and answers none, until its input ends.
//
// The script comes from "--script FILE" or the environment variable KESTRUN_FAKE_SCRIPT;
// every command line read is appended to the file of "--log FILE" or KESTRUN_FAKE_LOG.
// Other arguments ("--mode gtp --level 1") are ignored. One action a line; texts take
// the escapes \n \r \t \\:
//
//   < TEXT     read the next command; unless it is TEXT (line ending dropped), report
//              the mismatch on standard error and exit with code 3
//   <          read the next command, whatever it is
//   > TEXT     write TEXT to standard output in one write
//   ! TEXT     write TEXT to standard error
//   bulk N     write N bytes ("abc...z" repeated) in one write
//   sleep MS   wait
//   exit N     end with exit code N
//   hang       never read nor answer again
//   deaf       ignore SIGTERM from here on (only SIGKILL ends the program)
//   holder     start a child that keeps standard output open and never ends; its
//              process id is written to standard output as "holder PID\n"
//   quiet      exit with code 5 if any command has been written that was not read yet
//   until TEXT answer "= " to every command up to the next one that is TEXT, which is
//              left unanswered ("quit" on the way is answered and ends the program)
//   wait FILE  wait until FILE exists
//   serve      answer every further command with "= \n\n"; "quit" gets "=\n\n" and ends
//              the program (also the default at the end of the script)

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

std::string LogFile;
std::string Input;

std::string Unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        out += c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c;
    }
    return out;
}

void WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0)
            std::exit(4);
        done += static_cast<std::size_t>(n);
    }
}

// The next command line without its line ending; false at the end of the input.
bool ReadCommand(std::string& line) {
    for (;;) {
        if (const auto end = Input.find('\n'); end != std::string::npos) {
            line = Input.substr(0, end);
            Input.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (!LogFile.empty())
                std::ofstream(LogFile, std::ios::app) << line << '\n';
            return true;
        }
        char buffer[4096];
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        Input.append(buffer, static_cast<std::size_t>(n));
    }
}

// Answers "= " to every command before the one that is Text.
void AnswerUntil(const std::string& text) {
    std::string line;
    while (ReadCommand(line)) {
        if (line == text)
            return;
        if (line == "quit") {
            WriteAll(STDOUT_FILENO, "=\n\n");
            std::exit(0);
        }
        WriteAll(STDOUT_FILENO, "= \n\n");
    }
    std::exit(0);
}

[[noreturn]] void Serve() {
    std::string line;
    while (ReadCommand(line)) {
        if (line == "quit") {
            WriteAll(STDOUT_FILENO, "=\n\n");
            std::exit(0);
        }
        WriteAll(STDOUT_FILENO, "= \n\n");
    }
    std::exit(0);
}

} // namespace

int main(int argc, char** argv) {
    std::string scriptFile;
    if (const char* s = std::getenv("KESTRUN_FAKE_SCRIPT"))
        scriptFile = s;
    if (const char* s = std::getenv("KESTRUN_FAKE_LOG"))
        LogFile = s;
    for (int i = 1; i + 1 < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--script")
            scriptFile = argv[++i];
        else if (a == "--log")
            LogFile = argv[++i];
    }
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--drain") {
            char buffer[4096];
            while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
            }
            return 0;
        }
    }
    std::ifstream script(scriptFile);
    std::string action;
    while (std::getline(script, action)) {
        const auto space = action.find(' ');
        const std::string verb = action.substr(0, space);
        const std::string text =
            space == std::string::npos ? std::string() : Unescape(action.substr(space + 1));
        if (verb == "<") {
            std::string line;
            if (!ReadCommand(line))
                return 0;
            if (space != std::string::npos && line != text) {
                std::fprintf(stderr, "fake engine: expected \"%s\", got \"%s\"\n", text.c_str(),
                             line.c_str());
                return 3;
            }
        } else if (verb == ">") {
            WriteAll(STDOUT_FILENO, text);
        } else if (verb == "!") {
            WriteAll(STDERR_FILENO, text);
        } else if (verb == "bulk") {
            std::string bytes(std::stoul(text), ' ');
            for (std::size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = static_cast<char>('a' + i % 26);
            WriteAll(STDOUT_FILENO, bytes);
        } else if (verb == "until") {
            AnswerUntil(text);
        } else if (verb == "wait") {
            struct stat info;
            while (stat(text.c_str(), &info) != 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } else if (verb == "sleep") {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(text)));
        } else if (verb == "exit") {
            return std::stoi(text);
        } else if (verb == "quiet") {
            pollfd input{STDIN_FILENO, POLLIN, 0};
            if (!Input.empty() || poll(&input, 1, 0) > 0) {
                std::fprintf(stderr, "fake engine: a command came early\n");
                return 5;
            }
        } else if (verb == "deaf") {
            signal(SIGTERM, SIG_IGN);
        } else if (verb == "holder") {
            const pid_t holder = fork();
            if (holder == 0) {
                for (;;)
                    pause();
            }
            WriteAll(STDOUT_FILENO, "holder " + std::to_string(holder) + "\n");
        } else if (verb == "hang") {
            for (;;)
                pause();
        } else if (verb == "serve") {
            Serve();
        }
    }
    Serve();
}
