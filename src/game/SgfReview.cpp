/*
 * Tells what a game record holds at each step: the comment, and the ways on where the record
 * forks. With a file tree, the constructor merges the game into a copy of it and keeps the node of
 * each move, and every later question turns a step into a node through that list. NextMoves and
 * WithVariation walk to the same fork, so an index into the result of the first picks the same
 * child in the second. The game is held by reference and must outlive the review.
 */
#include "SgfReview.h"

#include "SgfWriter.h"

#include <algorithm>

namespace {

const char* const Columns = "ABCDEFGHJKLMNOPQRST";

std::string MoveText(const TSgfNode& node, int size) {
    for (const TSgfProperty& p : node.Properties) {
        if ((p.Ident != "B" && p.Ident != "W") || p.Values.size() != 1)
            continue;
        const std::string& v = p.Values.front();
        std::string text = p.Ident + " ";
        if (v.empty() || (v == "tt" && size <= 19))
            return text + "pass";
        // On size 19, "dp" has d at index 3, column D, and p at index 15, row 19 - 15 = 4, which
        // gives "D4".
        if (v.size() == 2 && v[0] >= 'a' && v[0] < 'a' + size && v[1] >= 'a' && v[1] < 'a' + size)
            return text + Columns[v[0] - 'a'] + std::to_string(size - (v[1] - 'a'));
        return text + v;
    }
    return {}; // a node without a move: a comment, a set-up
}

bool SetsUp(const TSgfNode& node) {
    return std::any_of(node.Properties.begin(), node.Properties.end(), [](const TSgfProperty& p) {
        return (p.Ident == "AB" || p.Ident == "AW" || p.Ident == "AE") && !p.Values.empty();
    });
}

TSgfNextMove NextMoveOf(const TSgfNode& node, int size) {
    return {MoveText(node, size), SetsUp(node)};
}

} // namespace

TSgfReview::TSgfReview(const TSgfGame& game) : FGame(game) {
    if (game.Tree && !game.Tree->Empty())
        FTree = TSgfWriter::MergedTree(game, &FMoveNodes);
}

int TSgfReview::NodeOf(int step) const {
    if (FTree.Empty())
        return -1;
    if (step == 1)
        return FGame.StartNode;
    if (step < 2 || step - 2 >= static_cast<int>(FMoveNodes.size()))
        return -1;
    // Step 2 is the position after the first move, entry 0. An entry can be -1, for a pass that
    // has no node in the tree, and callers treat that as no node.
    return FMoveNodes[static_cast<size_t>(step - 2)];
}

std::string TSgfReview::Comment(int step) const {
    if (FTree.Empty()) {
        const auto it = FGame.Comments.find(step - 1);
        return it == FGame.Comments.end() ? std::string() : it->second;
    }
    const int node = NodeOf(step);
    return node < 0 ? std::string() : FTree.Text(node, "C");
}

int TSgfReview::BranchNodeOf(int step) const {
    int node = NodeOf(step);
    if (node < 0)
        return node;
    // Nodes without a move or a set-up on the main line lead to the branch.
    while (FTree.Nodes[static_cast<size_t>(node)].Children.size() == 1) {
        const int next = FTree.Nodes[static_cast<size_t>(node)].Children.front();
        const TSgfNextMove step =
            NextMoveOf(FTree.Nodes[static_cast<size_t>(next)], FGame.BoardSize);
        // A move or set-up ahead is a step of its own, so a fork behind it belongs to a later
        // step.
        if (!step.Move.empty() || step.SetUp)
            break;
        node = next;
    }
    return node;
}

std::vector<TSgfNextMove> TSgfReview::NextMoves(int step) const {
    std::vector<TSgfNextMove> moves;
    const int node = BranchNodeOf(step);
    if (node < 0)
        return moves;
    const std::vector<int>& children = FTree.Nodes[static_cast<size_t>(node)].Children;
    if (children.size() < 2)
        return moves;
    for (int child : children)
        moves.push_back(NextMoveOf(FTree.Nodes[static_cast<size_t>(child)], FGame.BoardSize));
    return moves;
}

std::shared_ptr<TSgfTree> TSgfReview::WithVariation(int step, int index) const {
    const int node = BranchNodeOf(step);
    if (node < 0 || index < 0)
        return nullptr;
    const std::vector<int>& children = FTree.Nodes[static_cast<size_t>(node)].Children;
    if (index >= static_cast<int>(children.size()))
        return nullptr;
    // Promote reorders the copy only, so the steps of this review keep their nodes.
    auto tree = std::make_shared<TSgfTree>(FTree);
    tree->Promote(children[static_cast<size_t>(index)]);
    return tree;
}
