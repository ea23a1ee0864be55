#pragma once

#include "SgfGame.h"

#include <string>
#include <vector>

// Writes a game as a game record file (SGF FF[4], UTF-8):
//
//   (;FF[4]GM[1]CA[UTF-8]AP[..]SZ[19]KM[6.5]HA[2]RU[Chinese]PB[..]PW[..]DT[..]RE[..]
//   AB[dp][pd]
//   ;B[qq];W[dd];B[];...)
//
// AP, PB, PW, DT and RE are left out when empty, HA and AB without a handicap; AW holds
// white set-up stones; C the game's comments. Passes are written "[]". "]" and "\" in
// texts are escaped. A set-up after the first move is a node of its own: AB, AW, AE of
// the points it changes, PL for the side to move.
//
// A game read from a file is written through the file's tree instead: every node,
// variation and property is kept, those this program does not touch as the file wrote
// them; the file's date and application stay (none is added); the game's settings, names and result
// replace the file's where they differ; the record's moves follow the main line and
// take its place from the first move that differs, the file's line staying beside them
// as a variation; the game's comments replace those of their nodes.
class TSgfWriter {
public:
    static std::string Write(const TSgfGame& game);
    // The file's tree with the game laid over it, as Write writes it; game.Tree is set.
    // moveNodes, if given, gets the node of each of the game's moves (-1 for a pass the
    // record put between two moves of one side of the file).
    static TSgfTree MergedTree(const TSgfGame& game, std::vector<int>* moveNodes = nullptr);
    // Writes the file through a temporary file beside it, renamed over the old one only
    // once complete: a failed save leaves what was on disk as it was.
    static TSgfError WriteFile(const std::string& path, const TSgfGame& game);
};
