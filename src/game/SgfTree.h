#pragma once

#include <string>
#include <string_view>
#include <vector>

// One property of a game record node: its identifier (upper-case letters only) and its
// values as text (UTF-8, escapes removed). Raw keeps the values as the file wrote them
// (escapes and soft line breaks kept, decoded to UTF-8), so that a property this program
// does not touch is written back as it was read; it is empty for a property set here.
struct TSgfProperty {
    std::string Ident;
    std::vector<std::string> Values;
    std::vector<std::string> Raw;
};

struct TSgfNode {
    std::vector<TSgfProperty> Properties;
    int Parent = -1;
    std::vector<int> Children; // the first one continues the main line
};

// A whole game tree of a record file: every node and variation, known properties or
// not. Nodes live in one array and refer to each other by index, so trees of any depth
// are built, walked and freed without recursion. Node 0 is the root.
class TSgfTree {
public:
    std::vector<TSgfNode> Nodes;

    bool Empty() const { return Nodes.empty(); }
    // The root and, at every node, its first child down to the end.
    std::vector<int> MainLine() const;
    // The first property ident in node, or nullptr.
    const TSgfProperty* Find(int node, std::string_view ident) const;
    // Its first value, empty when there is none.
    std::string Text(int node, std::string_view ident) const;
    // Replaces the values of ident in node, or appends the property; the file's raw
    // text goes unless the values are the same.
    void Set(int node, std::string_view ident, std::vector<std::string> values);
    void Remove(int node, std::string_view ident);
    // A new node below parent: its last child, or its first with first.
    int AddChild(int parent, bool first = false);
    // Makes node the first child of its parent, and so on up to the root: it and its
    // first children then form the main line.
    void Promote(int node);

    // Same nodes, properties and values in the same order (the raw texts aside).
    friend bool operator==(const TSgfTree& a, const TSgfTree& b);
};
