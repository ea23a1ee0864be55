#pragma once

#include "SgfGame.h"

#include <string>
#include <vector>

// One way on from a branch point, as its first node starts it: the move ("B D4",
// "W pass"; empty for a node without one) and whether the node sets stones up first.
struct TSgfNextMove {
    std::string Move;
    bool SetUp = false;
    friend bool operator==(const TSgfNextMove&, const TSgfNextMove&) = default;
};

// What a game's record says at each step while it is stepped through: the comment, and
// at a branch point the moves that go on from there. Steps count as the recorder counts
// them: 1 is the start, k the position after the (k-1)th move.
class TSgfReview {
public:
    // game: as it would be saved now, with its file's tree when it has one.
    explicit TSgfReview(const TSgfGame& game);

    std::string Comment(int step) const;
    // The moves (or set-ups) that continue from step; the first is the one the record
    // follows. Empty unless there are two or more.
    std::vector<TSgfNextMove> NextMoves(int step) const;
    // The tree with the index-th move after step made the main line; nullptr when there
    // is no such move.
    std::shared_ptr<TSgfTree> WithVariation(int step, int index) const;

private:
    int NodeOf(int step) const;
    // The node whose children are the steps after step: step's node, or past the nodes
    // without a move or a set-up that follow it on the main line. -1 as NodeOf.
    int BranchNodeOf(int step) const;

    const TSgfGame& FGame;
    TSgfTree FTree;
    std::vector<int> FMoveNodes;
};
