#include "GTPAnswers.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace {

bool IsBlankOrControl(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlankOrControl(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlankOrControl(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace

std::string GetWord(const std::string& text, int index, bool rest) {
    std::string_view remaining = Trim(text);
    for (int i = 0; i < index && !remaining.empty(); ++i) {
        const auto space = remaining.find(' ');
        remaining =
            space == std::string_view::npos ? std::string_view{} : remaining.substr(space + 1);
        while (!remaining.empty() && remaining.front() == ' ')
            remaining.remove_prefix(1);
    }
    if (index < 0)
        return {};
    if (rest)
        return std::string(Trim(remaining));
    return std::string(remaining.substr(0, remaining.find(' ')));
}

double ReadScore(const std::string& text) {
    const std::string word = GetWord(text, 0);
    if (word.empty())
        return 0;
    const double sign = (word[0] == 'B' || word[0] == 'b') ? 1.0 : -1.0;
    std::string_view amount = std::string_view(word).substr(1);
    if (!amount.empty() && amount[0] == '+')
        amount.remove_prefix(1);
    double magnitude = 0;
    const auto [end, error] =
        std::from_chars(amount.data(), amount.data() + amount.size(), magnitude);
    if (amount.empty() || error != std::errc() || end != amount.data() + amount.size())
        return 0;
    const double score = sign * magnitude;
    return score == 0 ? 0 : score; // no "-0" for an even game
}

TBoardPosition ReadBoard(const std::string& text) {
    TBoardPosition position;
    std::string_view remaining = text;
    for (int row = 1; row <= MaxBoardSize; ++row) {
        const auto open = remaining.find('{');
        const auto close = remaining.find('}');
        if (open == std::string_view::npos || close == std::string_view::npos || open > close)
            break;
        const std::string_view line = remaining.substr(open + 1, close - open - 1);
        const int cells = std::min<int>(static_cast<int>(line.size() / 2), MaxBoardSize);
        for (int column = 1; column <= cells; ++column) {
            TBoardCell& cell = position.At(row, column);
            switch (line[2 * (column - 1)]) {
            case 'X':
                cell.Stone = StoneBlack;
                break;
            case 'O':
                cell.Stone = StoneWhite;
                break;
            default:
                cell.Stone = StoneEmpty;
                break;
            }
            cell.Order = -1;
        }
        remaining = remaining.substr(close + 1);
    }
    return position;
}

std::string WriteBoard(const TBoardPosition& position, int boardSize) {
    boardSize = std::clamp(boardSize, 1, MaxBoardSize);
    std::string text;
    for (int row = 1; row <= boardSize; ++row) {
        if (row > 1)
            text += '\n';
        text += '{';
        for (int column = 1; column <= boardSize; ++column) {
            const std::uint8_t stone = position.At(row, column).Stone;
            text += stone == StoneBlack ? 'X' : stone == StoneWhite ? 'O' : '.';
            text += ' ';
        }
        text += '}';
    }
    return text;
}
