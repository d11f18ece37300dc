/*
 * Loads SRC/layers.txt, checks the tree below SRC against it and prints what breaks the layers.
 * The exit code is 0 when nothing does, 1 when there are findings, and 2 when the arguments or the
 * table cannot be used.
 */
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "layers/layers.h"

// Checks that every include of a source tree points down its layers (SRC/layers.txt).
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: tiletray-layers SRC\n";
        return 2;
    }
    const std::filesystem::path root = argv[1];
    std::ifstream in(root / "layers.txt");
    if (!in) {
        std::cerr << "tiletray-layers: cannot read " << (root / "layers.txt").string() << "\n";
        return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    layers::Table table;
    if (std::string error; !layers::ParseTable(text.str(), &table, &error)) {
        std::cerr << "tiletray-layers: layers.txt: " << error << "\n";
        return 2;
    }
    const std::vector<layers::Finding> findings = layers::Check(root, table);
    std::cout << layers::Describe(findings);
    // The count covers unknown folders and cycles as well as single includes.
    if (!findings.empty()) {
        std::cout << findings.size() << " include(s) break the layers of " << root.string()
                  << "/layers.txt\n";
        return 1;
    }
    std::cout << "every include points down the " << table.layers.size() << " layers\n";
    return 0;
}
