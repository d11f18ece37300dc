/*
 * Reads a table of folder layers and finds the includes of a source tree that break it. ParseTable
 * gives each folder a rank, FolderOf maps a path to its folder, and Check scans the files line by
 * line, turning includes between folders into findings and into the edges of a graph. Cycles
 * searches that graph once all files are read, and Describe prints the findings as text. Folders
 * are compared by name, so both ends of an edge must come from FolderOf.
 */
#include "layers/layers.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

namespace layers {
namespace {

// The name an #include line names, in quotes or angle brackets; empty for any other line.
std::string Included(const std::string& line) {
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#')
        return {};
    i = line.find_first_not_of(" \t", i + 1);
    // Blanks may stand before and after the '#'. Only seven characters are compared, so
    // #include_next gets past here but fails the next test, as '_' is neither quote nor bracket.
    if (i == std::string::npos || line.compare(i, 7, "include") != 0)
        return {};
    i = line.find_first_not_of(" \t", i + 7);
    if (i == std::string::npos || (line[i] != '"' && line[i] != '<'))
        return {};
    const size_t end = line.find(line[i] == '"' ? '"' : '>', i + 1);
    return end == std::string::npos ? std::string() : line.substr(i + 1, end - i - 1);
}

std::string LayerName(const Table& table, int rank) {
    std::string name;
    for (const std::string& folder : table.layers[size_t(rank)])
        name += (name.empty() ? "" : " ") + folder;
    return name;
}

struct Edge {
    std::string file;
    int line;
};

using Graph = std::map<std::string, std::map<std::string, Edge>>;

// One cycle through each group of folders that reach one another, from the group's first
// folder; the shortest such cycle, so the message stays short.
std::vector<std::vector<std::string>> Cycles(const Graph& graph) {
    // Collects the folders that can be reached from one folder, itself included. A folder that
    // includes nothing has no entry in the graph, hence find.
    const auto reach = [&](const std::string& from) {
        std::set<std::string> seen{from};
        std::vector<std::string> todo{from};
        while (!todo.empty()) {
            const std::string at = todo.back();
            todo.pop_back();
            if (const auto out = graph.find(at); out != graph.end()) {
                for (const auto& [next, edge] : out->second) {
                    if (seen.insert(next).second)
                        todo.push_back(next);
                }
            }
        }
        return seen;
    };
    std::vector<std::vector<std::string>> cycles;
    std::set<std::string> grouped;
    for (const auto& [start, edges] : graph) {
        if (grouped.count(start))
            continue;
        // Breadth first from start until an edge leads back to it.
        std::map<std::string, std::string> cameFrom{{start, ""}};
        std::vector<std::string> frontier{start};
        std::string last;
        while (!frontier.empty() && last.empty()) {
            std::vector<std::string> next;
            for (const std::string& at : frontier) {
                const auto out = graph.find(at);
                if (out == graph.end())
                    continue;
                for (const auto& [to, edge] : out->second) {
                    // The first edge back to start ends the search after this round. Each round
                    // goes one edge further, so the cycle found is a shortest one.
                    if (to == start && last.empty())
                        last = at;
                    // emplace fails for a folder already met, so each keeps the parent on its
                    // first, shortest path and is expanded once.
                    if (cameFrom.emplace(to, at).second)
                        next.push_back(to);
                }
            }
            frontier = next;
        }
        if (last.empty())
            continue;
        std::vector<std::string> cycle;
        // Walks back from last until the empty parent of start. For a -> b -> c -> a, last is c,
        // and its parents b and a complete the cycle a, b, c.
        for (std::string at = last; !at.empty(); at = cameFrom.at(at))
            cycle.insert(cycle.begin(), at);
        // Folders that start reaches and that reach it back form its group. Marking them all keeps
        // the outer loop from reporting the group again from another folder.
        for (const std::string& folder : reach(start)) {
            if (reach(folder).count(start))
                grouped.insert(folder);
        }
        cycles.push_back(cycle);
    }
    return cycles;
}

}  // namespace

bool ParseTable(const std::string& text, Table* table, std::string* error) {
    *table = {};
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::vector<std::string> layer;
        for (std::string folder; words >> folder;) {
            // The layer is not in the list yet, so the list's size is the rank it will get. Blank
            // lines add no layer and use up no rank.
            if (!table->rank.emplace(folder, int(table->layers.size())).second) {
                *error = "\"" + folder + "\" is named twice";
                return false;
            }
            layer.push_back(folder);
        }
        if (!layer.empty())
            table->layers.push_back(layer);
    }
    if (table->layers.empty()) {
        *error = "no folders";
        return false;
    }
    return true;
}

std::string FolderOf(const Table& table, const std::string& path) {
    const size_t first = path.find('/');
    if (first == std::string::npos)
        return {};
    const std::string top = path.substr(0, first);
    const size_t second = path.find('/', first + 1);
    // Only a path with two slashes can lie in a sub-folder. If the table has engine/ui, then
    // engine/net/a.h gives engine/net, listed or not, so that Check can report it; engine/a.h
    // gives engine.
    if (second != std::string::npos) {
        const std::string sub = path.substr(0, second);
        for (const auto& [folder, rank] : table.rank) {
            if (folder.starts_with(top + "/"))
                return sub;
        }
    }
    return top;
}

std::vector<Finding> Check(const std::filesystem::path& root, const Table& table) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() && (extension == ".h" || extension == ".cpp"))
            files.push_back(entry.path());
    }
    // Directory order is unspecified; sorting keeps the findings the same from run to run.
    std::sort(files.begin(), files.end());

    std::vector<Finding> findings;
    std::set<std::string> unknown;
    Graph graph;
    // Reports an unknown folder once, at the first file that lies in it or includes from it.
    const auto known = [&](const std::string& folder, const std::string& file) {
        if (table.rank.count(folder))
            return true;
        if (unknown.insert(folder).second)
            findings.push_back({file, 0, "the folder " + folder + " is in no layer"});
        return false;
    };
    for (const std::filesystem::path& path : files) {
        const std::string file = path.lexically_relative(root).generic_string();
        const std::string folder = FolderOf(table, file);
        if (folder.empty() || !known(folder, file))
            continue;
        const int rank = table.rank.at(folder);
        std::ifstream in(path);
        std::string text;
        int number = 0;
        while (std::getline(in, text)) {
            ++number;
            const std::string name = Included(text);
            // A name without a slash names no folder, and one that does not exist below root is
            // not part of the tree.
            if (name.find('/') == std::string::npos || !std::filesystem::exists(root / name))
                continue;
            const std::string target = FolderOf(table, name);
            if (target == folder || !known(target, file))
                continue;
            // Downward edges go in as well, since a cycle may run through them. emplace keeps the
            // first include found between two folders as the place to show.
            graph[folder].emplace(target, Edge{file, number});
            const int other = table.rank.at(target);
            if (other > rank) {
                findings.push_back({file, number,
                                    "includes \"" + name + "\", which points up: " + folder +
                                        " is on layer " + std::to_string(rank + 1) + ", " + target +
                                        " on layer " + std::to_string(other + 1)});
            } else if (other == rank) {
                findings.push_back({file, number,
                                    "includes \"" + name + "\", which points sideways: " +
                                        "the folders of layer " + std::to_string(rank + 1) + " (" +
                                        LayerName(table, rank) + ") include none of each other"});
            }
        }
    }
    for (const std::vector<std::string>& cycle : Cycles(graph)) {
        std::string what = "the folders form a cycle:";
        for (size_t i = 0; i < cycle.size(); ++i) {
            // The modulo closes the ring: in a cycle of three, the folder after index 2 is index
            // 0.
            const std::string& to = cycle[(i + 1) % cycle.size()];
            const Edge& edge = graph.at(cycle[i]).at(to);
            what += " " + cycle[i] + " -> " + to + " (" + edge.file + ":" +
                    std::to_string(edge.line) + ")";
        }
        const Edge& first = graph.at(cycle[0]).at(cycle[1 % cycle.size()]);
        findings.push_back({first.file, first.line, what});
    }
    return findings;
}

std::string Describe(const std::vector<Finding>& findings) {
    std::string text;
    for (const Finding& f : findings) {
        text += f.file;
        if (f.line > 0)
            text += ":" + std::to_string(f.line);
        text += ": " + f.what + "\n";
    }
    return text;
}

}  // namespace layers
