/*
 * Walks and edits a game tree held as one array of nodes linked by index. Nodes are only appended
 * here, so an index stays good through every edit, while a reference into Nodes may dangle after
 * AddChild. The order of children carries meaning: the front one continues the main line, which
 * MainLine follows and Promote changes. Find, Text, Set and Remove expect a valid node index.
 */
#include "SgfTree.h"

#include <algorithm>

std::vector<int> TSgfTree::MainLine() const {
    std::vector<int> line;
    for (int node = Nodes.empty() ? -1 : 0; node >= 0;) {
        line.push_back(node);
        const std::vector<int>& children = Nodes[static_cast<size_t>(node)].Children;
        node = children.empty() ? -1 : children.front();
    }
    return line;
}

const TSgfProperty* TSgfTree::Find(int node, std::string_view ident) const {
    for (const TSgfProperty& p : Nodes[static_cast<size_t>(node)].Properties)
        if (p.Ident == ident)
            return &p;
    return nullptr;
}

std::string TSgfTree::Text(int node, std::string_view ident) const {
    const TSgfProperty* p = Find(node, ident);
    return p && !p->Values.empty() ? p->Values.front() : std::string();
}

void TSgfTree::Set(int node, std::string_view ident, std::vector<std::string> values) {
    std::vector<TSgfProperty>& properties = Nodes[static_cast<size_t>(node)].Properties;
    for (TSgfProperty& p : properties)
        if (p.Ident == ident) {
            // Equal values leave Raw alone, so the property is written back just as the file had
            // it. New values must drop it, or the old text would be written in their place.
            if (p.Values != values) {
                p.Values = std::move(values);
                p.Raw.clear();
            }
            return;
        }
    properties.push_back({std::string(ident), std::move(values), {}});
}

void TSgfTree::Remove(int node, std::string_view ident) {
    // Every property with this identifier goes, while Find and Set stop at the first.
    std::erase_if(Nodes[static_cast<size_t>(node)].Properties,
                  [ident](const TSgfProperty& p) { return p.Ident == ident; });
}

int TSgfTree::AddChild(int parent, bool first) {
    // The new index is taken before the array grows. A negative parent gives a node that hangs
    // below nothing.
    const int index = static_cast<int>(Nodes.size());
    Nodes.emplace_back();
    Nodes.back().Parent = parent;
    if (parent >= 0) {
        std::vector<int>& children = Nodes[static_cast<size_t>(parent)].Children;
        children.insert(first ? children.begin() : children.end(), index);
    }
    return index;
}

void TSgfTree::Promote(int node) {
    while (node >= 0 && static_cast<size_t>(node) < Nodes.size()) {
        const int parent = Nodes[static_cast<size_t>(node)].Parent;
        if (parent < 0)
            return;
        std::vector<int>& children = Nodes[static_cast<size_t>(parent)].Children;
        const auto it = std::find(children.begin(), children.end(), node);
        // The others keep their order: promoting 9 in {4, 7, 9} gives {9, 4, 7}.
        if (it != children.end())
            std::rotate(children.begin(), it, it + 1);
        node = parent;
    }
}

bool operator==(const TSgfTree& a, const TSgfTree& b) {
    if (a.Nodes.size() != b.Nodes.size())
        return false;
    // Walk both from the root in the same order; indices may differ between them.
    std::vector<std::pair<int, int>> todo;
    if (!a.Nodes.empty())
        todo.emplace_back(0, 0);
    while (!todo.empty()) {
        const auto [x, y] = todo.back();
        todo.pop_back();
        const TSgfNode& p = a.Nodes[static_cast<size_t>(x)];
        const TSgfNode& q = b.Nodes[static_cast<size_t>(y)];
        // Equal counts are checked first because the loops below index both nodes with the same i.
        if (p.Properties.size() != q.Properties.size() || p.Children.size() != q.Children.size())
            return false;
        for (size_t i = 0; i < p.Properties.size(); ++i)
            if (p.Properties[i].Ident != q.Properties[i].Ident ||
                p.Properties[i].Values != q.Properties[i].Values)
                return false;
        for (size_t i = 0; i < p.Children.size(); ++i)
            todo.emplace_back(p.Children[i], q.Children[i]);
    }
    return true;
}
