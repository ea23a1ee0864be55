// A small GTP engine for tests of engines that are only opponents: it keeps the stones it
// was told and plays the first free point (from the top left, line by line), so that a
// game against it is the same on every run. What it does wrong is chosen by "--mode":
//
//   plain     nothing
//   slow      waits 300 ms before each generated move
//   chatter   writes on standard error, before every answer, lines that look like
//             answers ("= ...", "? ..."), and then "thinking" without a line end
//   refuse    answers "komi" with "? unknown command"
//   illegal   the second generated move is the point of the last stone it was told
//   die       at the second "genmove", writes "out of memory" on standard error and
//             ends with exit code 3
//
// "--name NAME" is what "name" answers ("Scripted"); "--no-level" and
// "--no-fixed-handicap" leave those commands out of "list_commands"; "--log FILE"
// appends every command line read to FILE. Other arguments are ignored.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

const std::string Columns = "ABCDEFGHJKLMNOPQRST";

std::string Vertex(int x, int y) {
    return Columns.substr(static_cast<std::size_t>(x - 1), 1) + std::to_string(y);
}

bool ReadVertex(const std::string& text, std::pair<int, int>& point) {
    if (text.size() < 2)
        return false;
    const auto column = Columns.find(static_cast<char>(std::toupper(text[0])));
    if (column == std::string::npos)
        return false;
    try {
        point = {static_cast<int>(column) + 1, std::stoi(text.substr(1))};
    } catch (...) {
        return false;
    }
    return true;
}

std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    for (const char c : line + " ") {
        if (c == ' ' || c == '\t' || c == '\r') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    return words;
}

void Say(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

void Diagnose(const std::string& text) {
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
}

} // namespace

int main(int argc, char** argv) {
    std::string mode = "plain", name = "Scripted", log;
    bool level = true, fixedHandicap = true;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--mode" && i + 1 < argc)
            mode = argv[++i];
        else if (a == "--name" && i + 1 < argc)
            name = argv[++i];
        else if (a == "--log" && i + 1 < argc)
            log = argv[++i];
        else if (a == "--no-level")
            level = false;
        else if (a == "--no-fixed-handicap")
            fixedHandicap = false;
    }
    int size = 19;
    std::set<std::pair<int, int>> stones;
    std::pair<int, int> lastTold{0, 0};
    int generated = 0;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!log.empty())
            std::ofstream(log, std::ios::app) << line << '\n';
        const std::vector<std::string> words = Words(line);
        if (words.empty())
            continue;
        const std::string& command = words[0];
        std::string answer = "=";
        if (command == "protocol_version") {
            answer = "= 2";
        } else if (command == "name") {
            answer = "= " + name;
        } else if (command == "version") {
            answer = "= 1.0";
        } else if (command == "list_commands") {
            answer = "= protocol_version\nname\nversion\nlist_commands\nboardsize\nclear_board\n"
                     "komi\nplay\ngenmove\nset_free_handicap\nquit";
            if (level)
                answer += "\nlevel";
            if (fixedHandicap)
                answer += "\nfixed_handicap";
        } else if (command == "boardsize" && words.size() > 1) {
            size = std::stoi(words[1]);
            stones.clear();
        } else if (command == "clear_board") {
            stones.clear();
        } else if (command == "komi" && mode == "refuse") {
            answer = "? unknown command";
        } else if (command == "play" && words.size() > 2) {
            std::pair<int, int> point;
            if (ReadVertex(words[2], point)) {
                stones.insert(point);
                lastTold = point;
            }
        } else if (command == "set_free_handicap") {
            for (std::size_t i = 1; i < words.size(); ++i) {
                std::pair<int, int> point;
                if (ReadVertex(words[i], point))
                    stones.insert(point);
            }
        } else if (command == "genmove") {
            ++generated;
            if (mode == "slow")
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
            if (mode == "die" && generated == 2) {
                Diagnose("scripted opponent: out of memory\n");
                return 3;
            }
            if (mode == "illegal" && generated == 2 && lastTold.first != 0) {
                answer = "= " + Vertex(lastTold.first, lastTold.second);
            } else {
                answer = "= pass";
                for (int y = size; y >= 1 && answer == "= pass"; --y)
                    for (int x = 1; x <= size; ++x)
                        if (!stones.count({x, y})) {
                            stones.insert({x, y});
                            answer = "= " + Vertex(x, y);
                            break;
                        }
            }
        } else if (command == "quit") {
            Say("=\n\n");
            return 0;
        }
        if (mode == "chatter") {
            Diagnose("= this is not an answer\n? nor is this\n");
            Diagnose("thinking");
        }
        Say(answer + "\n\n");
    }
    return 0;
}
