#pragma once

#include "BoardTypes.h"

#include <cstdint>
#include <vector>

// The stones of a game record as its moves are laid down one by one, kept to know where
// a move can have taken stones: there the referee is asked for its position, everywhere
// else the position after a move is the one before it with the mover's stone added.
// The referee stays the judge of every move; this only tells where to ask.
//
// A move takes every group of the other colour next to it that it leaves without a
// liberty; a move whose own group is then left without one takes that group (only an
// engine that allows suicide accepts such a move).
class TRecordBoard {
public:
    TRecordBoard(int size, const std::vector<TPoint>& black, const std::vector<TPoint>& white);

    struct TMoveResult {
        bool Placed = false;       // the stone went onto an empty point of the board
        std::vector<TPoint> Taken; // stones removed by the move, of either colour
    };
    // Lays a move down; a pass, a point off the board or a point already taken changes
    // nothing (the referee refuses the last two).
    TMoveResult Play(TColor colour, TPoint point);

private:
    std::uint8_t& At(TPoint p) { return FStones[(p.Y - 1) * FSize + (p.X - 1)]; }
    // The group at p: its stones, and whether it has a liberty.
    bool GroupHasLiberty(TPoint p, std::vector<TPoint>& group);

    int FSize;
    std::vector<std::uint8_t> FStones; // StoneEmpty, StoneBlack, StoneWhite by point
    std::vector<std::uint32_t> FMarks; // the search that last visited each point
    std::uint32_t FSearch = 0;
};
