/*
 * Entry point of the level tool: the first argument picks a command and the remaining ones are
 * handed to it untouched. Commands with the common signature are found in a table, while help and
 * shapes are answered before the lookup. The chosen command's return value becomes the exit status
 * of the process.
 */
#include <iostream>
#include <map>

#include "commands.h"

namespace {

// The caller picks the stream: help that was asked for goes to stdout with status 0, help after a
// mistake goes to stderr with status 2.
void Usage(std::ostream& out) {
    out << "usage: tiletray-levels COMMAND [ARGS...]\n"
           "  validate FILE...                     check every rule of the level files\n"
           "  stats FILE...                        cards, layers, free cards, deepest stack, "
           "kinds\n"
           "  generate --shape NAME --seed N [--cards C] [--layers L] [--fill 1] -o FILE\n"
           "  solve FILE [--kinds K] [--deals N] [--capacity C] [--seed S] [--nodes LIMIT]\n"
           "  pack [--plan FILE] [--out DIR] [--only MODE] [--threads T]\n"
           "  report [--levels DIR] [-o FILE.png]  the curve of the adventure and rank packs\n"
           "  difficulty FILE... [--kinds K] [--deals N] [--seed S] [--skills casual,strong]\n"
           "             [--capacity C] [--nodes LIMIT] [--slot-deals N] [--solve 0|1] [--threads "
           "T]\n"
           "                                       win rates of the players on fresh deals\n"
           "  replay FILE --moves RUN [--seed N] [--kinds K]\n"
           "                                       play a recorded run through the rules alone\n"
           "  shapes                               list the shapes the generator knows\n"
           "  compile LAYOUT.txt -o FILE.json      compile a hand-drawn layout into a level\n"
           "  compile --all [--layouts DIR] [--out DIR]\n"
           "                                       check every layout, writing levels to --out\n"
           "  coverage FILE...                     share of the board area the cards cover "
           "(levels or layouts)\n"
           "  sheet [--layouts DIR] -o FILE.png    contact sheet of every layout\n";
}

}  // namespace

// Must match the definition, which is in the global namespace; declared inside tools it would name
// another function and fail to link.
int ShapesCommand();

int main(int argc, char** argv) {
    if (argc < 2) {
        Usage(std::cerr);
        return 2;
    }
    const std::string command = argv[1];
    // Skips the program name and the command, so "stats a.json" passes on just "a.json". The argc
    // check above guarantees that argv + 2 is within the array.
    const tools::Args args(argv + 2, argv + argc);
    // A new command needs the same signature to be listed here.
    const std::map<std::string, int (*)(const tools::Args&)> commands = {
        {"validate", tools::Validate},
        {"stats", tools::Stats},
        {"generate", tools::Generate},
        {"solve", tools::Solve},
        {"pack", tools::Pack},
        {"report", tools::Report},
        {"replay", tools::Replay},
        {"compile", tools::Compile},
        {"coverage", tools::Coverage},
        {"sheet", tools::Sheet},
        {"difficulty", tools::Difficulty}};
    if (command == "help" || command == "--help" || command == "-h") {
        Usage(std::cout);
        return 0;
    }
    if (command == "shapes")
        return ShapesCommand();
    auto it = commands.find(command);
    if (it == commands.end()) {
        std::cerr << "unknown command: " << command << "\n";
        Usage(std::cerr);
        return 2;
    }
    return it->second(args);
}
