#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace layers {

// The folders of a source tree in layers from the bottom; rank 0 is the lowest.
struct Table {
    std::vector<std::vector<std::string>> layers;
    std::map<std::string, int> rank;
};

// Reads one layer a line, folders separated by spaces; '#' starts a comment. False with a
// message for a folder named twice or a table without folders.
bool ParseTable(const std::string& text, Table* table, std::string* error);

// The folder a path below the source root belongs to: its first component, or its first two
// when the table splits that component into sub-folders ("engine/ui/text.h" is "engine/ui").
// Empty for a file directly at the root.
std::string FolderOf(const Table& table, const std::string& path);

// One include that breaks the order, or a folder the table does not know.
struct Finding {
    std::string file;  // relative to the source root
    int line = 0;      // 0 when the finding is about the folder, not one line
    std::string what;
};

// Every #include of the .h and .cpp files below `root` that names a file of the tree by its path
// from the root and points at another folder of the same or a higher layer; every folder the
// table does not list; and a cycle through each group of folders that include one another.
// Findings come in the order of the files' paths, the cycles last.
std::vector<Finding> Check(const std::filesystem::path& root, const Table& table);

// "file:line: what", one finding a line.
std::string Describe(const std::vector<Finding>& findings);

}  // namespace layers
