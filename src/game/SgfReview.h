#pragma once

#include "SgfGame.h"

#include <string>
#include <vector>

// What a game's record says at each step while it is stepped through: the comment, and
// at a branch point the moves that go on from there. Steps count as the recorder counts
// them: 1 is the start, k the position after the (k-1)th move.
class TSgfReview {
public:
    // game: as it would be saved now, with its file's tree when it has one.
    explicit TSgfReview(const TSgfGame& game);

    std::string Comment(int step) const;
    // The moves that continue from step, as "B D4" or "W pass"; the first is the one
    // the record follows. Empty unless there are two or more.
    std::vector<std::string> NextMoves(int step) const;
    // The tree with the index-th move after step made the main line; nullptr when there
    // is no such move.
    std::shared_ptr<TSgfTree> WithVariation(int step, int index) const;

private:
    int NodeOf(int step) const;
    // The node whose children are the moves after step: step's node, or past the nodes
    // without a move that follow it on the main line. -1 as NodeOf.
    int BranchNodeOf(int step) const;

    const TSgfGame& FGame;
    TSgfTree FTree;
    std::vector<int> FMoveNodes;
};
