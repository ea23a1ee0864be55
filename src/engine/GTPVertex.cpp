#include "GTPVertex.h"

#include <cctype>
#include <charconv>
#include <string_view>

namespace {

constexpr std::string_view ColumnLetters = "ABCDEFGHJKLMNOPQRST";

} // namespace

std::string PointToVertex(TPoint point) {
    if (IsPass(point))
        return "pass";
    return ColumnLetters[point.X - 1] + std::to_string(point.Y);
}

TPoint VertexToPoint(const std::string& text) {
    if (text.empty())
        return PassPoint;
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    const auto column = ColumnLetters.find(letter);
    if (column == std::string_view::npos)
        return PassPoint;
    // The row: at most five characters after the letter, an optional sign, then digits.
    std::string_view row = std::string_view(text).substr(1, 5);
    if (!row.empty() && row[0] == '+')
        row.remove_prefix(1);
    int y = -1;
    const auto [end, error] = std::from_chars(row.data(), row.data() + row.size(), y);
    if (row.empty() || error != std::errc() || end != row.data() + row.size())
        y = -1;
    // Every component that produces a pass produces the one PassPoint, so "pass" and
    // "resign" (columns P and R with no row) and "A25" are plain passes, not odd points.
    const TPoint point{static_cast<int>(column) + 1, y};
    return IsPass(point) ? PassPoint : point;
}
