/*
 * Lays moves on a board and finds the stones each one takes. Play sets the stone, then tests the
 * neighbouring groups of the other colour and last its own, all through GroupHasLiberty, whose
 * searches share one array of marks.
 */
#include "RecordBoard.h"

#include <algorithm>

// A point in both lists ends up white, as white is laid last.
TRecordBoard::TRecordBoard(int size, const std::vector<TPoint>& black,
                           const std::vector<TPoint>& white)
    : FSize(std::clamp(size, 1, MaxBoardSize)), FStones(FSize * FSize, StoneEmpty),
      FMarks(FSize * FSize, 0) {
    for (TPoint p : black)
        if (IsOnBoard(p, FSize))
            At(p) = StoneBlack;
    for (TPoint p : white)
        if (IsOnBoard(p, FSize))
            At(p) = StoneWhite;
}

bool TRecordBoard::GroupHasLiberty(TPoint start, std::vector<TPoint>& group) {
    group.clear();
    // A new number makes earlier marks stale without clearing them; marks start at 0, so the first
    // search, 1, matches none.
    ++FSearch;
    const std::uint8_t stone = At(start);
    bool liberty = false;
    group.push_back(start);
    FMarks[(start.Y - 1) * FSize + (start.X - 1)] = FSearch;
    // The group is also the work queue: it grows during the loop, so it is walked by index.
    for (std::size_t i = 0; i < group.size(); ++i) {
        const TPoint p = group[i];
        for (TPoint n : {TPoint{p.X - 1, p.Y}, TPoint{p.X + 1, p.Y}, TPoint{p.X, p.Y - 1},
                         TPoint{p.X, p.Y + 1}}) {
            if (!IsOnBoard(n, FSize))
                continue;
            const std::uint8_t there = At(n);
            if (there == StoneEmpty) {
                liberty = true;
            } else if (there == stone) {
                std::uint32_t& mark = FMarks[(n.Y - 1) * FSize + (n.X - 1)];
                if (mark != FSearch) {
                    mark = FSearch;
                    group.push_back(n);
                }
            }
        }
    }
    return liberty;
}

TRecordBoard::TMoveResult TRecordBoard::Play(TColor colour, TPoint point) {
    TMoveResult result;
    if (!IsOnBoard(point, FSize) || At(point) != StoneEmpty)
        return result;
    result.Placed = true;
    const std::uint8_t own = StoneOf(colour);
    const std::uint8_t other = own == StoneBlack ? StoneWhite : StoneBlack;
    At(point) = own;
    std::vector<TPoint> group;
    for (TPoint n : {TPoint{point.X - 1, point.Y}, TPoint{point.X + 1, point.Y},
                     TPoint{point.X, point.Y - 1}, TPoint{point.X, point.Y + 1}}) {
        // Taken points are emptied at once, so a group that touches the move on two sides is taken
        // only once.
        if (!IsOnBoard(n, FSize) || At(n) != other || GroupHasLiberty(n, group))
            continue;
        for (TPoint taken : group) {
            At(taken) = StoneEmpty;
            result.Taken.push_back(taken);
        }
    }
    // Tested after the captures, since a point they emptied can be the new stone's only liberty.
    if (!GroupHasLiberty(point, group)) {
        for (TPoint taken : group) {
            At(taken) = StoneEmpty;
            result.Taken.push_back(taken);
        }
    }
    return result;
}
