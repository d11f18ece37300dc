/*
 * Reads levels from JSON, checks them, copies them and writes them back. ParseLevelJson passes the
 * text through stages that each rely on the one before: ReadStructure fills a RawLevel of plain
 * ids, CheckGraph tests how those ids fit together, and Build turns them into linked nodes once no
 * error is left. The stages report through one Checker, which appends to the result's error list.
 * Copying a level clones its nodes, so the copy shares none with the source. Writing turns the
 * links back into ids.
 */
#include "levels/level_asset.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <unordered_map>

namespace game {
namespace {

using nlohmann::json;

// A node as the file gives it, with children as ids rather than pointers, so that broken
// references can be held and reported before anything is linked.
struct RawNode {
    int id = 0;
    LevelPoint position;
    int parentCount = 0;
    std::vector<int> children;
};

struct RawLevel {
    LevelRect rect;
    std::vector<int> root;
    std::vector<RawNode> nodes;
};

// Keeps references to the name and the error list, so both must outlive it.
class Checker {
public:
    Checker(const std::string& name, std::vector<std::string>& errors)
        : name(name), errors(errors) {}

    void Fail(const std::string& what) { errors.push_back(name + ": " + what); }
    void FailNode(int index, const std::string& what) {
        Fail("node " + std::to_string(index) + ": " + what);
    }

private:
    const std::string& name;
    std::vector<std::string>& errors;
};

// Goes by how the number is written: 3.0 is a floating-point number to the library and is refused,
// though its value is whole.
bool IsInt(const json& v) {
    return v.is_number_integer() || v.is_number_unsigned();
}

// A value too large for a float, such as 1e300, turns infinite in the conversion and is refused.
// out has been overwritten by then, so use it only when this returns true.
bool ReadNumber(const json& object, const char* key, float& out) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_number())
        return false;
    out = it->get<float>();
    return std::isfinite(out);
}

// Repeated ids are kept for CheckGraph to report. On failure, out may hold the part of the list
// read so far.
bool ReadIdList(const json& v, std::vector<int>& out) {
    if (!v.is_array())
        return false;
    out.clear();
    out.reserve(v.size());
    for (const json& e : v) {
        if (!IsInt(e))
            return false;
        const auto id = e.get<int64_t>();
        // Ids past int range can only be faults; keep them out of range so the checks catch them.
        out.push_back(id < 0 || id > INT32_MAX ? -1 : int(id));
    }
    return true;
}

// The shape of the document: every key present with the right type.
bool ReadStructure(const json& doc, RawLevel& level, Checker& check) {
    // Faults clear this flag instead of returning, so one pass reports as many as it can. The
    // early returns are for cases with nothing further to read.
    bool ok = true;
    if (!doc.is_object()) {
        check.Fail("the level is not a JSON object");
        return false;
    }
    auto rect = doc.find("rect");
    if (rect == doc.end() || !rect->is_object()) {
        check.Fail("rect: missing");
        ok = false;
    } else if (!ReadNumber(*rect, "x", level.rect.x) || !ReadNumber(*rect, "y", level.rect.y) ||
               !ReadNumber(*rect, "width", level.rect.width) ||
               !ReadNumber(*rect, "height", level.rect.height)) {
        check.Fail("rect: needs numbers x, y, width and height");
        ok = false;
    } else if (level.rect.width < 0 || level.rect.height < 0) {
        check.Fail("rect: width and height must not be negative");
        ok = false;
    }
    auto root = doc.find("root");
    if (root == doc.end() || !ReadIdList(*root, level.root)) {
        check.Fail("root: needs a list of node ids");
        ok = false;
    }
    auto nodes = doc.find("nodes");
    if (nodes == doc.end() || !nodes->is_array()) {
        check.Fail("nodes: needs a list of nodes");
        return false;
    }
    // Sized up front so that raw node i matches entry i of the file even when some entries are
    // faulty.
    level.nodes.resize(nodes->size());
    for (size_t i = 0; i < nodes->size(); ++i) {
        const json& n = (*nodes)[i];
        RawNode& raw = level.nodes[i];
        const int index = int(i);
        if (!n.is_object()) {
            check.FailNode(index, "not a JSON object");
            ok = false;
            // The raw node keeps its defaults, which does no harm: with ok false, ParseLevelJson
            // stops before using it.
            continue;
        }
        auto id = n.find("id");
        if (id == n.end() || !IsInt(*id)) {
            check.FailNode(index, "needs an integer id");
            ok = false;
        } else {
            const auto v = id->get<int64_t>();
            // An id outside int range becomes -1, which can never equal an index, so CheckGraph
            // would report it.
            raw.id = v < INT32_MIN || v > INT32_MAX ? -1 : int(v);
        }
        auto pos = n.find("position");
        if (pos == n.end() || !pos->is_array() || pos->size() != 2 || !(*pos)[0].is_number() ||
            !(*pos)[1].is_number() || !std::isfinite((*pos)[0].get<float>()) ||
            !std::isfinite((*pos)[1].get<float>())) {
            check.FailNode(index, "needs a position [x, y]");
            ok = false;
        } else {
            raw.position = {(*pos)[0].get<float>(), (*pos)[1].get<float>()};
        }
        auto count = n.find("parentCount");
        if (count == n.end() || !IsInt(*count) || count->get<int64_t>() < 0 ||
            count->get<int64_t>() > INT32_MAX) {
            check.FailNode(index, "needs a parentCount of 0 or more");
            ok = false;
        } else {
            raw.parentCount = int(count->get<int64_t>());
        }
        auto children = n.find("children");
        if (children == n.end() || !ReadIdList(*children, raw.children)) {
            check.FailNode(index, "needs a list of children ids");
            ok = false;
        }
    }
    return ok;
}

std::string Plural(size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Reports the first node of each cycle found by a depth-first walk over the children.
void CheckCycles(const RawLevel& level, Checker& check) {
    // The walk keeps its own stack instead of recursing, so a long chain of cards cannot exhaust
    // the call stack.
    const int n = int(level.nodes.size());
    std::vector<uint8_t> state(n, 0);  // 0 new, 1 on the walk, 2 done
    std::vector<std::pair<int, size_t>> stack;
    // Tries each node as a start, not just the root's, because a cycle may be cut off from the
    // root.
    for (int start = 0; start < n; ++start) {
        if (state[start] != 0)
            continue;
        stack.push_back({start, 0});
        state[start] = 1;
        while (!stack.empty()) {
            // These are references into the stack, and the push below may move its storage, so
            // they must not be used after it.
            auto& [node, next] = stack.back();
            const auto& children = level.nodes[node].children;
            if (next == children.size()) {
                state[node] = 2;
                stack.pop_back();
                continue;
            }
            // Advances next before descending, so the walk resumes at the following child when it
            // comes back to this node.
            const int child = children[next++];
            // CheckGraph has already reported ids out of range; here they only need to be kept
            // from indexing the arrays.
            if (child < 0 || child >= n)
                continue;
            // A child still on the walk leads back to itself. If 0 lists 1 and 1 lists 0, the walk
            // goes from 0 to 1, meets 0 in state 1 and reports node 0. A child in state 2 is
            // merely shared by several cards and is fine.
            if (state[child] == 1) {
                check.FailNode(child, "lies in a cycle of nodes lying on each other");
            } else if (state[child] == 0) {
                state[child] = 1;
                stack.push_back({child, 0});
            }
        }
    }
}

void CheckGraph(const RawLevel& level, Checker& check) {
    const int n = int(level.nodes.size());
    // Needs its own test, because 0 passes the multiple-of-3 check below.
    if (n == 0) {
        check.Fail("the level has no cards");
        return;
    }
    if (n % 3 != 0)
        check.Fail(std::to_string(n) + " cards is not a multiple of 3");

    // Counts the distinct nodes that list each node, to be compared with its parentCount further
    // down.
    std::vector<int> listers(n, 0);
    // The last node that listed each node: a repeat within one list shows without a fresh table
    // per node, which would make the check quadratic in the cards.
    std::vector<int> listedBy(n, -1);
    for (int i = 0; i < n; ++i) {
        const RawNode& node = level.nodes[i];
        // Ids must equal indexes, since the rest of the checks and Build use an id directly as a
        // position in the node list.
        if (node.id != i) {
            check.FailNode(i, "id " + std::to_string(node.id) + " differs from its index");
        }
        for (int child : node.children) {
            if (child < 0 || child >= n) {
                check.FailNode(i,
                               "lies on node " + std::to_string(child) + ", which does not exist");
                continue;
            }
            // If node 5 lists [2, 2], the first 2 sets listedBy[2] to 5 and the second finds it
            // there. The repeat is reported and left out of the count.
            if (listedBy[child] == i) {
                check.FailNode(i, "lists node " + std::to_string(child) + " twice");
                continue;
            }
            listedBy[child] = i;
            ++listers[child];
            if (child == i) {
                check.FailNode(i, "lies on itself");
            } else if (child > i) {
                check.FailNode(
                    i, "lies on node " + std::to_string(child) + ", which is drawn after it");
            }
        }
    }
    CheckCycles(level, check);

    std::vector<bool> inRoot(n, false);
    for (int id : level.root) {
        if (id < 0 || id >= n) {
            check.Fail("root: lists node " + std::to_string(id) + ", which does not exist");
            continue;
        }
        if (inRoot[id]) {
            check.Fail("root: lists node " + std::to_string(id) + " twice");
            continue;
        }
        inRoot[id] = true;
    }

    // Marks nodes already reported for a root fault, so the reachability check at the end does not
    // report them a second time.
    std::vector<bool> reported(n, false);
    for (int i = 0; i < n; ++i) {
        const RawNode& node = level.nodes[i];
        if (node.parentCount != listers[i]) {
            check.FailNode(i, "covering count " + std::to_string(node.parentCount) + " but " +
                                  Plural(size_t(listers[i]), "node lists it", "nodes list it"));
        }
        // The root must hold exactly the uncovered cards; this test and the next cover the two
        // ways to break that.
        if (inRoot[i] && listers[i] > 0) {
            check.FailNode(
                i, "in the root but covered by " + Plural(size_t(listers[i]), "node", "nodes"));
            reported[i] = true;
        }
        if (!inRoot[i] && listers[i] == 0) {
            check.FailNode(i, "nothing lies on it but it is not in the root");
            reported[i] = true;
        }
        const LevelRect& r = level.rect;
        // Half a unit of tolerance: with x 0 and width 200, positions from -0.5 to 200.5 pass.
        constexpr float slack = 0.5f;
        if (node.position.x < r.x - slack || node.position.x > r.x + r.width + slack ||
            node.position.y < r.y - slack || node.position.y > r.y + r.height + slack) {
            check.FailNode(i, "position lies outside the rect");
        }
    }

    // Counting listers cannot reveal a group cut off from the root: nodes 3 and 4 that list only
    // each other both have one lister and a matching parentCount. Walking down from the root never
    // arrives at them.
    std::vector<bool> reached(n, false);
    std::vector<int> todo;
    for (int id : level.root) {
        // Faulty root ids were reported above but are still in the list, so the range is tested
        // again.
        if (id >= 0 && id < n && !reached[id]) {
            reached[id] = true;
            todo.push_back(id);
        }
    }
    while (!todo.empty()) {
        const int id = todo.back();
        todo.pop_back();
        for (int child : level.nodes[id].children) {
            if (child >= 0 && child < n && !reached[child]) {
                reached[child] = true;
                todo.push_back(child);
            }
        }
    }
    for (int i = 0; i < n; ++i) {
        if (!reached[i] && !reported[i])
            check.FailNode(i, "not reachable from the root");
    }
}

// Indexes the node list with ids and no bounds checks, so call it only with a level that
// CheckGraph passed without errors. That check also rules out cycles, which would keep shared
// nodes alive forever.
LevelAsset Build(const RawLevel& raw) {
    LevelAsset level;
    level.rect = raw.rect;
    level.Nodes.reserve(raw.nodes.size());
    for (const RawNode& r : raw.nodes) {
        auto node = std::make_shared<Node>();
        node->Id = r.id;
        node->Position = r.position;
        node->ParentCount = r.parentCount;
        level.Nodes.push_back(std::move(node));
    }
    // A second pass, because every node must exist before a child link can point to it.
    for (size_t i = 0; i < raw.nodes.size(); ++i) {
        auto& children = level.Nodes[i]->Childrens;
        children.reserve(raw.nodes[i].children.size());
        for (int child : raw.nodes[i].children)
            children.push_back(level.Nodes[size_t(child)]);
    }
    // The root is not a card: it has id -1, stays out of Nodes and only links to the uncovered
    // cards.
    level.Root.Id = -1;
    for (int id : raw.root)
        level.Root.Childrens.push_back(level.Nodes[size_t(id)]);
    return level;
}

// The map leads from each source node to its copy, so a card that several others lie on is copied
// once and the links keep their shape.
NodeRef CloneNode(const NodeRef& node, std::unordered_map<const Node*, NodeRef>& copies) {
    auto found = copies.find(node.get());
    if (found != copies.end())
        return found->second;
    auto copy = std::make_shared<Node>();
    copy->Id = node->Id;
    copy->Position = node->Position;
    copy->ParentCount = node->ParentCount;
    // Recorded before the children are visited, so a node met again further down finds this copy
    // instead of starting another.
    copies.emplace(node.get(), copy);
    copy->Childrens.reserve(node->Childrens.size());
    for (const NodeRef& child : node->Childrens)
        copy->Childrens.push_back(CloneNode(child, copies));
    return copy;
}

nlohmann::ordered_json IdList(const std::vector<NodeRef>& nodes) {
    // Starts as an explicit array, because a default value with nothing pushed would be written as
    // null instead of [].
    nlohmann::ordered_json ids = nlohmann::ordered_json::array();
    for (const NodeRef& n : nodes)
        ids.push_back(n->Id);
    return ids;
}

}  // namespace

LevelAsset::LevelAsset(const LevelAsset& other) {
    *this = other;
}

// Builds the new nodes and root in locals and moves them in last, so an exception while copying
// leaves this level as it was.
LevelAsset& LevelAsset::operator=(const LevelAsset& other) {
    if (this == &other)
        return *this;
    // One map serves both loops, so the copied root links to the same objects that the copied
    // Nodes holds.
    std::unordered_map<const Node*, NodeRef> copies;
    copies.reserve(other.Nodes.size());
    std::vector<NodeRef> nodes;
    nodes.reserve(other.Nodes.size());
    for (const NodeRef& n : other.Nodes)
        nodes.push_back(CloneNode(n, copies));
    Node root;
    root.Id = other.Root.Id;
    root.Position = other.Root.Position;
    root.ParentCount = other.Root.ParentCount;
    for (const NodeRef& n : other.Root.Childrens)
        root.Childrens.push_back(CloneNode(n, copies));
    Root = std::move(root);
    Nodes = std::move(nodes);
    rect = other.rect;
    return *this;
}

LevelAsset LevelAsset::Clone() const {
    return LevelAsset(*this);
}

// The result holds a level only if no check failed; otherwise it holds the errors, each starting
// with name.
LevelLoadResult ParseLevelJson(std::string_view text, const std::string& name) {
    LevelLoadResult result;
    Checker check(name, result.errors);
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::exception& e) {
        check.Fail(std::string("malformed JSON: ") + e.what());
        return result;
    }
    RawLevel raw;
    if (!ReadStructure(doc, raw, check))
        return result;
    // Relies on a sound structure: after a failed read, default values would set off misleading
    // graph errors.
    CheckGraph(raw, check);
    if (result.errors.empty())
        result.level = Build(raw);
    return result;
}

std::string WriteLevelJson(const LevelAsset& level) {
    // One node per line keeps diffs of generated levels readable.
    std::string out = "{\n";
    using ordered = nlohmann::ordered_json;
    // The ordered type writes keys in the order given here; the plain json type would sort them by
    // name.
    ordered rect = {{"x", level.rect.x},
                    {"y", level.rect.y},
                    {"width", level.rect.width},
                    {"height", level.rect.height}};
    out += "  \"rect\": " + rect.dump() + ",\n";
    out += "  \"root\": " + IdList(level.Root.Childrens).dump() + ",\n";
    out += "  \"nodes\": [";
    for (size_t i = 0; i < level.Nodes.size(); ++i) {
        const Node& n = *level.Nodes[i];
        // Children are written as ids, the form ParseLevelJson reads back.
        ordered node = {{"id", n.Id},
                        {"position", {n.Position.x, n.Position.y}},
                        {"parentCount", n.ParentCount},
                        {"children", IdList(n.Childrens)}};
        out += (i == 0 ? "\n    " : ",\n    ") + node.dump();
    }
    // Without nodes the bracket closes on the same line, giving "nodes": [].
    out += level.Nodes.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

bool SaveLevelFile(const LevelAsset& level, const std::string& path, std::string* error) {
    // Truncation discards the old content as soon as the file opens. Binary mode keeps line ends
    // the same on Windows.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out)
        out << WriteLevelJson(level);
    if (!out) {
        // error may be null when the caller needs only the return value.
        if (error)
            *error = path + ": cannot write the file";
        return false;
    }
    return true;
}

}  // namespace game
