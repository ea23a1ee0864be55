/*
 * Turns the text of engine answers into words, scores and board positions, and a position back
 * into text, keeping no state between calls. GetWord does the splitting for ReadScore and
 * ReadListedPosition, while ReadBoard and WriteBoard handle the brace form on their own.
 * Unreadable text gives a neutral result, zero or empty points; ReadListedPosition alone reports
 * failure, by returning nothing.
 */
#include "GTPAnswers.h"

#include "GTPVertex.h"
#include "platform/TextTrim.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace {

using Platform::TrimBlanks;

} // namespace

// Skips words by moving a view along the text and copies only the part returned. In "= B+3.5 x",
// index 1 gives "B+3.5", and with rest "B+3.5 x".
std::string GetWord(const std::string& text, int index, bool rest) {
    std::string_view remaining = TrimBlanks(text);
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
        return std::string(TrimBlanks(remaining));
    return std::string(remaining.substr(0, remaining.find(' ')));
}

double ReadScore(const std::string& text) {
    const std::string word = GetWord(text, 0);
    if (word.empty())
        return 0;
    const double sign = (word[0] == 'B' || word[0] == 'b') ? 1.0 : -1.0;
    std::string_view amount = std::string_view(word).substr(1);
    // std::from_chars accepts no leading plus, so it is removed first.
    if (!amount.empty() && amount[0] == '+')
        amount.remove_prefix(1);
    double magnitude = 0;
    const auto [end, error] =
        std::from_chars(amount.data(), amount.data() + amount.size(), magnitude);
    // The number has to fill the word to its end: "B+3.5x" gives 0, not 3.5.
    if (amount.empty() || error != std::errc() || end != amount.data() + amount.size() ||
        !std::isfinite(magnitude))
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
        // A "}" ahead of the next "{" also ends the reading; the rows read so far stay.
        if (open == std::string_view::npos || close == std::string_view::npos || open > close)
            break;
        const std::string_view line = remaining.substr(open + 1, close - open - 1);
        // A point counts only together with its separator, so "X O ." (five characters) gives two
        // cells; the blank WriteBoard puts after each point keeps the last one readable.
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

// Rely on boardSize only when a position is returned: a number out of range, such as 25, is
// refused but already stored there.
std::optional<TBoardPosition> ReadListedPosition(const std::string& sizeAnswer,
                                                 const std::string& blackAnswer,
                                                 const std::string& whiteAnswer, int& boardSize) {
    const std::string size = GetWord(sizeAnswer, 1);
    const auto [end, error] = std::from_chars(size.data(), size.data() + size.size(), boardSize);
    if (sizeAnswer.empty() || sizeAnswer[0] != '=' || error != std::errc() ||
        end != size.data() + size.size() || boardSize < 1 || boardSize > MaxBoardSize)
        return std::nullopt;
    TBoardPosition position;
    const std::string* lists[2] = {&blackAnswer, &whiteAnswer};
    for (int side = 0; side < 2; ++side) {
        const std::string& list = *lists[side];
        if (list.empty() || list[0] != '=')
            return std::nullopt;
        // The words after "=", in one pass (the list may be long).
        const std::string words = GetWord(list, 1, true);
        for (std::size_t at = 0; at < words.size();) {
            const std::size_t space = std::min(words.find(' ', at), words.size());
            const std::string vertex = words.substr(at, space - at);
            at = space + 1;
            if (vertex.empty())
                continue;
            const TPoint p = VertexToPoint(vertex);
            // Vertices count lines from the bottom, rows from the top: Y 4 on a 19-line board is
            // row 16. The check comes first so that At gets only rows and columns within the
            // board. A point in both lists ends up white.
            if (IsOnBoard(p, boardSize))
                position.At(boardSize - p.Y + 1, p.X).Stone = side == 0 ? StoneBlack : StoneWhite;
        }
    }
    return position;
}
