/*
 * Turns a game into SGF text and saves it. A game that came with a file tree is merged into a copy
 * of that tree, so that variations and unknown properties survive, and the copy is then written
 * node by node. A game without a tree is written straight from its fields as one line of moves.
 * Both ways share the helpers for points, escapes and set-ups, and in the merge a value that
 * already says the same is mostly left as the file spelled it.
 */
#include "SgfWriter.h"

#include "TimeControlText.h"
#include "platform/FloatText.h"

#include <QFile>
#include <QSaveFile>
#include <QString>

#include <optional>
#include <utility>

namespace {

std::string Escaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Unescaped, a "]" would end the value early and a "\" would swallow the character after
        // it.
        if (c == ']' || c == '\\')
            out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

std::string PointValue(TPoint point, int size) {
    // A point off the board gives an empty value, which as a move reads as a pass. On size 19, X 4
    // and Y 4 give 'a' + 3 and 'a' + 15, so "dp".
    if (!IsOnBoard(point, size))
        return {};
    return {static_cast<char>('a' + point.X - 1), static_cast<char>('a' + size - point.Y)};
}

// The move a node holds, if any: B or W with one value.
bool NodeMove(const TSgfNode& node, int size, TSgfMove& move) {
    for (const TSgfProperty& p : node.Properties) {
        if ((p.Ident != "B" && p.Ident != "W") || p.Values.size() != 1)
            continue;
        // Only Colour and Point are filled in, so callers pass a fresh TSgfMove. A two-letter
        // value is not checked against the board: the result serves for comparing with the
        // record's moves, not for playing.
        move.Colour = p.Ident == "B" ? Black : White;
        const std::string& v = p.Values.front();
        if (v.empty() || (v == "tt" && size <= 19))
            move.Point = PassPoint;
        else if (v.size() == 2)
            move.Point = {v[0] - 'a' + 1, size - (v[1] - 'a')};
        else
            return false;
        return true;
    }
    return false;
}

bool HoldsSetUp(const TSgfNode& node) {
    for (const TSgfProperty& p : node.Properties)
        if (p.Ident == "AB" || p.Ident == "AW" || p.Ident == "AE")
            return true;
    return false;
}

// A set-up's properties: AB, AW, AE of the points it changes and PL for the side to move.
std::vector<TSgfProperty> SetUpProperties(const TSgfMove& setUp, int size) {
    std::vector<TSgfProperty> properties;
    auto add = [&](const char* ident, const std::vector<TPoint>& points) {
        if (points.empty())
            return;
        TSgfProperty p{ident, {}, {}};
        for (TPoint point : points)
            p.Values.push_back(PointValue(point, size));
        properties.push_back(std::move(p));
    };
    add("AB", setUp.AddBlack);
    add("AW", setUp.AddWhite);
    add("AE", setUp.Clear);
    // Colour is the side counted as having made this step, so the other one is to move: Black
    // gives PL[W].
    properties.push_back({"PL", {setUp.Colour == Black ? "W" : "B"}, {}});
    return properties;
}

// Looser than NodeMove: a B or W counts whatever its values are, so the merge does not walk past a
// move it cannot read.
bool HoldsMoveOrSetUp(const TSgfNode& node) {
    for (const TSgfProperty& p : node.Properties)
        if (p.Ident == "B" || p.Ident == "W" || p.Ident == "AB" || p.Ident == "AW" ||
            p.Ident == "AE")
            return true;
    return false;
}

// Line breaks and tabs become one space each and the ends are trimmed, so " a\nb " gives "a b".
// Used for comparing, so that a difference in white space alone does not replace the file's text.
std::string SimpleText(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r' || c == '\t')
            c = ' ';
    const size_t first = text.find_first_not_of(" \t\n\v\f\r");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\n\v\f\r") - first + 1);
}

// Sets a game information text unless the file's own says the same.
void SetInfo(TSgfTree& tree, const char* ident, const std::string& value) {
    // An empty value means the game has nothing to say, and the file's text stays.
    if (value.empty())
        return;
    if (SimpleText(tree.Text(0, ident)) != value)
        tree.Set(0, ident, {value});
}

void WriteValues(std::string& out, const TSgfProperty& p) {
    out += p.Ident;
    // Raw is already escaped and must not be escaped again. It counts only with one entry for each
    // value; a property set by the program has none and goes through Escaped.
    const bool raw = p.Raw.size() == p.Values.size();
    for (size_t i = 0; i < p.Values.size(); ++i)
        out += "[" + (raw ? p.Raw[i] : Escaped(p.Values[i])) + "]";
}

// Needs at least a root. The stack takes the place of recursion, so a very deep tree cannot
// exhaust the call stack. A root with two childless children comes out as "(;", then "(;)" for
// each child, then ")".
std::string WriteTree(const TSgfTree& tree) {
    std::string out;
    // Each entry: a node to write, opening a variation first when asked; -1 closes one.
    struct TTodo {
        int Node;
        bool Open;
    };
    std::vector<TTodo> todo{{0, true}};
    while (!todo.empty()) {
        const TTodo t = todo.back();
        todo.pop_back();
        if (t.Node < 0) {
            out += ")";
            continue;
        }
        if (t.Open)
            out += out.empty() ? "(" : "\n(";
        const TSgfNode& node = tree.Nodes[static_cast<size_t>(t.Node)];
        out += ";";
        for (const TSgfProperty& p : node.Properties)
            WriteValues(out, p);
        if (t.Node == 0)
            out += "\n";
        // Pushed before the children, so it is popped after everything below this node has been
        // written.
        if (t.Open)
            todo.push_back({-1, false});
        if (node.Children.size() == 1) {
            // An only child carries on inside the parentheses already open.
            todo.push_back({node.Children.front(), false});
        } else {
            // Pushed in reverse so that the first child is popped, and written, first: its place
            // is what makes it the main line.
            for (auto it = node.Children.rbegin(); it != node.Children.rend(); ++it)
                todo.push_back({*it, true});
        }
    }
    return out + "\n";
}

} // namespace

// Needs a game with a tree that is not empty, which is copied and not changed. moveNodesOut
// receives one entry for each of game.Moves: the index of its node, or -1 for a pass that has no
// node. A set-up and the move after it may share one node.
TSgfTree TSgfWriter::MergedTree(const TSgfGame& game, std::vector<int>* moveNodesOut) {
    TSgfTree tree = *game.Tree;
    const int size = game.BoardSize;
    tree.Set(0, "FF", {"4"});
    // What Write produces, whatever the file was in; first, so that a reader that looks
    // for "CA[" in the bytes finds it before any text that holds those letters.
    tree.Remove(0, "CA");
    std::vector<TSgfProperty>& root = tree.Nodes.front().Properties;
    root.insert(root.begin(), TSgfProperty{"CA", {"UTF-8"}, {}});
    tree.Set(0, "GM", {"1"});
    tree.Set(0, "SZ", {std::to_string(size)});
    // Compared as numbers, so another spelling of the same komi stays as the file has it.
    if (const TSgfProperty* km = tree.Find(0, "KM");
        !km || km->Values.empty() ||
        Platform::TextToFloat(SimpleText(km->Values.front())) != game.Komi)
        tree.Set(0, "KM", {Platform::FloatToText(game.Komi)});
    const std::string rule = tree.Text(0, "RU");
    const bool japanese = SimpleText(rule).size() >= 3 &&
                          QString::fromStdString(rule).trimmed().toUpper().startsWith("JAP");
    // Only the question Japanese or not is compared. A file that names some other rules keeps the
    // name as long as the game's Rule is not 2.
    if (rule.empty() || japanese != (game.Rule == 2))
        tree.Set(0, "RU", {game.Rule == 2 ? "Japanese" : "Chinese"});
    if (game.Handicap > 0 && SimpleText(tree.Text(0, "HA")) != std::to_string(game.Handicap))
        tree.Set(0, "HA", {std::to_string(game.Handicap)});
    SetInfo(tree, "PB", game.BlackName);
    SetInfo(tree, "PW", game.WhiteName);
    // DT and AP tell when and by what the game was first recorded: the file's stay, and
    // none is made up for a file without them.
    if (game.Result.empty())
        tree.Remove(0, "RE");
    else
        SetInfo(tree, "RE", game.Result);

    // The time control, unless the file's own reads the same.
    if (game.Time.Timed() &&
        TimeControlText::FromSgf(SimpleText(tree.Text(0, "TM")), SimpleText(tree.Text(0, "OT"))) !=
            std::optional(game.Time)) {
        tree.Set(0, "TM", {TimeControlText::SgfMainTime(game.Time)});
        // An old OT left beside the new TM would describe a time control that neither the file nor
        // the game had.
        if (const std::string overtime = TimeControlText::SgfOvertime(game.Time); overtime.empty())
            tree.Remove(0, "OT");
        else
            tree.Set(0, "OT", {overtime});
    }

    // The record's moves follow the file's main line as long as they agree; where they
    // part, the record's go first and the file's stay as a variation.
    int at = game.StartNode >= 0 && static_cast<size_t>(game.StartNode) < tree.Nodes.size()
                 ? game.StartNode
                 : 0;
    std::vector<int> moveNodes;
    size_t first = 0;
    // A file whose root holds the first move already.
    if (TSgfMove rootMove; !game.Moves.empty() &&
                           NodeMove(tree.Nodes[static_cast<size_t>(at)], size, rootMove) &&
                           rootMove == game.Moves.front()) {
        // The node at the start is itself the first move's node, so the walk goes on below it.
        moveNodes.push_back(at);
        first = 1;
    }
    // The node reached holds a set-up and a move after it, the move not yet taken.
    bool moveInNode = false;
    for (size_t i = first; i < game.Moves.size(); ++i) {
        const TSgfMove& move = game.Moves[i];
        // The flag is cleared as it is read: it holds only for the step right after the set-up.
        if (std::exchange(moveInNode, false)) {
            TSgfMove fileMove;
            if (!move.SetUp && NodeMove(tree.Nodes[static_cast<size_t>(at)], size, fileMove) &&
                fileMove == move) {
                moveNodes.push_back(at);
                continue;
            }
            // Another move after the set-up: a node beside it with the same set-up.
            const int parent = tree.Nodes[static_cast<size_t>(at)].Parent;
            // The parent's index was copied out beforehand, since AddChild may move the array. As
            // first child, the copy puts the file's own set-up and move into a variation.
            const int copy = tree.AddChild(parent, true);
            for (const TSgfProperty& p : tree.Nodes[static_cast<size_t>(at)].Properties)
                if (p.Ident == "AB" || p.Ident == "AW" || p.Ident == "AE" || p.Ident == "PL")
                    tree.Nodes[static_cast<size_t>(copy)].Properties.push_back(p);
            // The last entry is that of the set-up just taken, which now lives in the copy.
            moveNodes.back() = copy;
            at = copy;
        }
        // Nodes that only comment or mark are passed on the way.
        while (!tree.Nodes[static_cast<size_t>(at)].Children.empty()) {
            // Walking on to the last such node keeps the file's comments and marks ahead of
            // whatever is added next. At a leaf the walk stops and the new node goes below it.
            const int next = tree.Nodes[static_cast<size_t>(at)].Children.front();
            if (HoldsMoveOrSetUp(tree.Nodes[static_cast<size_t>(next)]))
                break;
            at = next;
        }
        // This reference points into tree.Nodes and is not to be used after AddChild, which may
        // move them.
        const std::vector<int>& children = tree.Nodes[static_cast<size_t>(at)].Children;
        if (move.SetUp) {
            // Set-ups come from the file: its own node, as the file wrote it.
            if (!children.empty() &&
                HoldsSetUp(tree.Nodes[static_cast<size_t>(children.front())])) {
                at = children.front();
                TSgfMove fileMove;
                // A file node with AB[dd]B[pp] stands for two steps of the record, the set-up and
                // Black's move. The next round looks for that move in this same node.
                moveInNode = NodeMove(tree.Nodes[static_cast<size_t>(at)], size, fileMove);
            } else {
                const int node = tree.AddChild(at, true);
                tree.Nodes[static_cast<size_t>(node)].Properties = SetUpProperties(move, size);
                at = node;
            }
            moveNodes.push_back(at);
            continue;
        }
        TSgfMove fileMove;
        if (!children.empty() &&
            NodeMove(tree.Nodes[static_cast<size_t>(children.front())], size, fileMove)) {
            if (fileMove == move) {
                at = children.front();
                moveNodes.push_back(at);
                continue;
            }
            // A pass the record put in to keep turns between two moves of one side.
            if (IsPass(move.Point) && i + 1 < game.Moves.size() && fileMove == game.Moves[i + 1]) {
                moveNodes.push_back(-1);
                continue;
            }
        }
        // The record leaves the file here. The new node goes in front of the file's child, which
        // stays as a variation. Having no children itself, it makes every later step a new node
        // too.
        const int node = tree.AddChild(at, true);
        tree.Set(node, move.Colour == Black ? "B" : "W", {PointValue(move.Point, size)});
        at = node;
        moveNodes.push_back(at);
    }
    // The mover's time left after each move, where the record knows it.
    for (size_t i = 0; i < game.TimesLeft.size() && i < moveNodes.size(); ++i) {
        const TSgfGame::TTimeLeft& left = game.TimesLeft[i];
        const int node = moveNodes[i];
        if (!left.Known || node < 0 || game.Moves[i].SetUp)
            continue;
        const bool black = game.Moves[i].Colour == Black;
        if (SimpleText(tree.Text(node, black ? "BL" : "WL")) != left.Seconds)
            tree.Set(node, black ? "BL" : "WL", {left.Seconds});
        const char* overtime = black ? "OB" : "OW";
        // No overtime in the record means that a reading left in the file's node would be out of
        // date.
        if (left.Overtime.empty())
            tree.Remove(node, overtime);
        else if (SimpleText(tree.Text(node, overtime)) != left.Overtime)
            tree.Set(node, overtime, {left.Overtime});
    }
    // Number 0 is the start position and k the position after the k-th move. A pass without a node
    // has nowhere to keep a comment. An empty text deletes the file's comment, while a number
    // absent from the map leaves it alone.
    for (const auto& [number, text] : game.Comments) {
        const int node = number == 0 ? game.StartNode
                         : number <= static_cast<int>(moveNodes.size())
                             ? moveNodes[static_cast<size_t>(number - 1)]
                             : -1;
        if (node < 0 || static_cast<size_t>(node) >= tree.Nodes.size())
            continue;
        if (text.empty())
            tree.Remove(node, "C");
        else
            tree.Set(node, "C", {text});
    }
    if (moveNodesOut)
        *moveNodesOut = std::move(moveNodes);
    return tree;
}

std::string TSgfWriter::Write(const TSgfGame& game) {
    // From here on everything comes from the fields of the game, and no variations are written.
    if (game.Tree && !game.Tree->Empty())
        return WriteTree(MergedTree(game));
    const int size = game.BoardSize;
    std::string out = "(;FF[4]GM[1]CA[UTF-8]";
    auto text = [&out](const char* ident, const std::string& value) {
        if (!value.empty())
            out += std::string(ident) + "[" + Escaped(value) + "]";
    };
    text("AP", game.Application);
    out += "SZ[" + std::to_string(size) + "]KM[" + Platform::FloatToText(game.Komi) + "]";
    if (!game.HandicapStones.empty() && game.Handicap > 0)
        out += "HA[" + std::to_string(game.Handicap) + "]";
    out += game.Rule == 2 ? "RU[Japanese]" : "RU[Chinese]";
    out += "\n";
    text("PB", game.BlackName);
    text("PW", game.WhiteName);
    text("DT", game.Date);
    text("RE", game.Result);
    text("TM", TimeControlText::SgfMainTime(game.Time));
    text("OT", TimeControlText::SgfOvertime(game.Time));
    auto comment = [&game, &out](int number) {
        if (const auto it = game.Comments.find(number); it != game.Comments.end())
            if (!it->second.empty())
                out += "C[" + Escaped(it->second) + "]";
    };
    // A comment belongs to the node being written, so this one has to come before the first move's
    // ";".
    comment(0);
    if (!game.HandicapStones.empty()) {
        // One AB takes all the stones as values, since a property may appear only once in a node.
        out += "\nAB";
        for (TPoint p : game.HandicapStones)
            out += "[" + PointValue(p, size) + "]";
    }
    if (!game.WhiteStones.empty()) {
        out += game.HandicapStones.empty() ? "\nAW" : "AW";
        for (TPoint p : game.WhiteStones)
            out += "[" + PointValue(p, size) + "]";
    }
    for (size_t i = 0; i < game.Moves.size(); ++i) {
        const TSgfMove& move = game.Moves[i];
        // Ten nodes to a line: a break comes before those at index 0, 10, 20 and so on.
        out += i % 10 == 0 ? "\n;" : ";";
        if (move.SetUp) {
            for (const TSgfProperty& p : SetUpProperties(move, size))
                WriteValues(out, p);
            comment(static_cast<int>(i) + 1);
            continue;
        }
        out += move.Colour == Black ? "B[" : "W[";
        out += PointValue(move.Point, size) + "]";
        // The clock values go into the node of the move they were read after, before the next ";"
        // opens another.
        if (i < game.TimesLeft.size() && game.TimesLeft[i].Known) {
            const bool black = move.Colour == Black;
            text(black ? "BL" : "WL", game.TimesLeft[i].Seconds);
            text(black ? "OB" : "OW", game.TimesLeft[i].Overtime);
        }
        comment(static_cast<int>(i) + 1);
    }
    out += ")\n";
    return out;
}

// QSaveFile writes to a temporary file and puts it in place of path only on commit, so a failure
// on the way leaves an existing file as it was. A short write counts as a failure too.
TSgfError TSgfWriter::WriteFile(const std::string& path, const TSgfGame& game) {
    const std::string text = Write(game);
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()) ||
        !file.commit()) {
        // The reason is fetched before the writing is cancelled, while it still describes the step
        // that failed.
        const std::string reason = file.errorString().toStdString();
        file.cancelWriting();
        return {TSgfErrorKind::WriteFailed, reason, 0, {}};
    }
    return {};
}
