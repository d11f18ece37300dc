/*
 * Compiles hand-drawn layouts into level files and reports how much of the board the cards cover.
 * Compile either handles a single layout or, with --all, passes a whole folder to CompileAll,
 * which checks everything before it reports a total. Coverage accepts levels and layouts alike,
 * because ReadLevelOrLayout brings both to the same level type. The table printers are shared by
 * both ways of compiling, so their rows look the same.
 */
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>

#include "commands.h"
#include "levels/board.h"
#include "levels/coverage.h"
#include "levels/layout_text.h"

namespace tools {
namespace {

// Returns the exit status so that a caller can report and leave in one statement; 2 marks a wrong
// command line, 1 a problem with the files.
int UsageError(const std::string& what) {
    std::cerr << "tiletray-levels: " << what << "\n";
    return 2;
}

// A level file, or a layout compiled on the fly; errors go to stderr.
std::optional<game::LevelAsset> ReadLevelOrLayout(const std::string& file) {
    // The extension alone decides the reader: .txt is compiled as a layout, everything else is
    // loaded as a level.
    if (std::filesystem::path(file).extension() == ".txt") {
        levels::LayoutResult r = levels::CompileLayoutFile(file);
        for (const levels::LayoutError& e : r.errors)
            std::cerr << e.Text() << "\n";
        if (!r.layout)
            return std::nullopt;
        return std::move(r.layout->level);
    }
    game::LevelLoadResult r = game::LoadLevelFile(file);
    for (const std::string& e : r.errors)
        std::cerr << e << "\n";
    return std::move(r.level);
}

std::string Percent(double share) {
    char text[16];
    std::snprintf(text, sizeof text, "%.1f%%", 100 * share);
    return text;
}

void PrintLayoutLine(const levels::Layout& layout) {
    // The shape is measured on a pile made from the level, the screen use on the level itself. The
    // column widths have to match those in PrintLayoutHeader.
    const levels::BoardShape s = levels::MeasureShape(levels::PileOf(layout.level));
    const levels::ScreenUse use = levels::MeasureScreenUse(layout.level);
    std::printf("%-16s %5d %6d %5d %5d %8s %6s %6.2f\n", layout.name.c_str(), s.cards,
                layout.layers, s.freeAtStart, s.deepestStack, Percent(use.covered).c_str(),
                Percent(use.box).c_str(), use.scale);
}

void PrintLayoutHeader() {
    std::printf("%-16s %5s %6s %5s %5s %8s %6s %6s\n", "layout", "cards", "layers", "free", "stack",
                "covered", "box", "scale");
}

// Keeps going after a faulty layout so that one run lists every fault; the status is 1 if there
// was at least one. An empty out folder name means check only, with nothing written.
int CompileAll(const std::string& folder, const std::string& out) {
    const std::vector<std::string> files = levels::LayoutFiles(folder);
    if (files.empty()) {
        std::cerr << folder << ": no layouts (*.txt)\n";
        return 1;
    }
    if (!out.empty())
        std::filesystem::create_directories(out);
    int faults = 0;
    // Maps a layout name to the file that used it first.
    std::map<std::string, std::string> names;
    PrintLayoutHeader();
    for (const std::string& file : files) {
        const levels::LayoutResult r = levels::CompileLayoutFile(file);
        for (const levels::LayoutError& e : r.errors)
            std::cout << e.Text() << "\n";
        faults += int(r.errors.size());
        if (!r.layout)
            continue;
        // The name also becomes the output file name, so a second layout with the same name would
        // overwrite the first one's level. emplace leaves the earlier entry in place, which lets
        // the message name the file that holds it.
        const auto [at, fresh] = names.emplace(r.layout->name, file);
        if (!fresh) {
            std::cout << file << ": the name \"" << r.layout->name << "\" is taken by "
                      << at->second << "\n";
            ++faults;
            continue;
        }
        PrintLayoutLine(*r.layout);
        if (!out.empty()) {
            const std::string json =
                (std::filesystem::path(out) / (r.layout->name + ".json")).string();
            std::string error;
            if (!game::SaveLevelFile(r.layout->level, json, &error)) {
                std::cout << error << "\n";
                ++faults;
            }
        }
    }
    std::cout << files.size() << " layouts, " << faults << (faults == 1 ? " fault\n" : " faults\n");
    return faults ? 1 : 0;
}

}  // namespace

int Compile(const Args& args) {
    Args rest;
    bool all = false;
    // Options expects a value after every option, so the bare --all flag is taken out before the
    // rest is parsed. From "--all --out levels" it gets only "--out levels".
    for (const std::string& a : args) {
        if (a == "--all")
            all = true;
        else
            rest.push_back(a);
    }
    Options o(rest, {"-o", "--out", "--layouts"});
    if (!o.Ok())
        return UsageError(o.Error());
    if (all) {
        // -o names a single file and --out a folder, so each form of the command refuses the
        // other's option.
        if (!o.Positional().empty() || o.Has("-o"))
            return UsageError("compile --all takes no FILE; --out DIR writes the levels");
        return CompileAll(o.Text("--layouts", "assets/layouts"), o.Text("--out", ""));
    }
    const std::string out = o.Text("-o", "");
    if (o.Positional().size() != 1 || out.empty() || o.Has("--out") || o.Has("--layouts"))
        return UsageError("compile needs one LAYOUT.txt and -o FILE.json, or --all");
    const levels::LayoutResult r = levels::CompileLayoutFile(o.Positional()[0]);
    for (const levels::LayoutError& e : r.errors)
        std::cerr << e.Text() << "\n";
    if (!r.layout)
        return 1;
    std::string error;
    if (!game::SaveLevelFile(r.layout->level, out, &error)) {
        std::cerr << error << "\n";
        return 1;
    }
    PrintLayoutHeader();
    PrintLayoutLine(*r.layout);
    return 0;
}

int Coverage(const Args& args) {
    // The arguments are used directly as file names; this command has no options.
    if (args.empty())
        return UsageError("coverage needs at least one FILE (a level or a layout)");
    std::vector<double> covered, box;
    int status = 0, underFloor = 0, underThird = 0;
    std::printf("%-40s %5s %6s %8s %6s\n", "file", "cards", "scale", "covered", "box");
    for (const std::string& file : args) {
        const auto level = ReadLevelOrLayout(file);
        if (!level) {
            // A file that cannot be read leaves no numbers behind, so the summary covers only the
            // readable ones, but the exit status still shows the failure.
            status = 1;
            continue;
        }
        const levels::ScreenUse use = levels::MeasureScreenUse(*level);
        std::printf("%-40s %5d %6.2f %8s %6s\n", file.c_str(), int(level->Nodes.size()), use.scale,
                    Percent(use.covered).c_str(), Percent(use.box).c_str());
        covered.push_back(use.covered);
        box.push_back(use.box);
        // Each comparison adds 0 or 1. A share of 0.35 counts only as under 40%, while 0.30 counts
        // in both totals.
        underFloor += use.covered < 0.40;
        underThird += use.covered < 1.0 / 3;
    }
    // With no readable file there is no median, and min_element would return an end iterator that
    // must not be dereferenced.
    if (!covered.empty()) {
        std::printf(
            "%zu levels: median covered %s, median box %s; lowest covered %s; %d under "
            "40%%, %d under a third\n",
            covered.size(), Percent(levels::Median(covered)).c_str(),
            Percent(levels::Median(box)).c_str(),
            Percent(*std::min_element(covered.begin(), covered.end())).c_str(), underFloor,
            underThird);
    }
    return status;
}

}  // namespace tools
