#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "levels/level_asset.h"

// Hand-drawn layouts: a pile drawn as text, one block of rows per layer, bottom layer first.
//
//   // A comment line.
//   name turtle                  optional; the file's name without ".txt" when absent
//   title Turtle                 optional; free text for the contact sheet
//   layer 1
//   #.#.#.#.#.#.#..              kLayoutRows rows of kLayoutColumns characters
//   ...............
//   ...
//   layer 2
//   ...
//
// One character is half a card: half a card's width across, half its height down. '#' marks the
// top-left quarter of a card, which covers that character, the one to its right and the two
// below them; '.' is anything else. The grid is the board area of the game screen at scale 1
// (see coverage.h), so a drawing that fits the grid is shown with full-size cards. Cards of one
// layer may not overlap; a card of a higher layer lies on every card below it that it overlaps,
// and must overlap at least one (a card on nothing belongs on a lower layer). The whole layout
// holds a multiple of 3 cards. When played, the pile's box is centred on the board.

namespace levels {

// 15 x 13 half cards: 750 x 715 layout units, the most that fits 793.7 x 761.9.
inline constexpr int kLayoutColumns = 15;
inline constexpr int kLayoutRows = 13;

struct LayoutError {
    std::string file;
    int line = 0;
    int column = 0;
    std::string message;
    // "file:line:column: message"
    std::string Text() const;
};

struct Layout {
    std::string name;
    std::string title;
    int layers = 0;
    // The drawn layer of each card (1 for the bottom), indexed by node id.
    std::vector<int> cardLayer;
    game::LevelAsset level;
};

struct LayoutResult {
    std::optional<Layout> layout;
    // In the order of the text; empty when the layout compiled.
    std::vector<LayoutError> errors;
};

// Compiles layout text; `fileName` names the file in errors and gives the default name.
LayoutResult CompileLayout(std::string_view text, const std::string& fileName);
// Reads and compiles a layout file.
// A layout file is text of a few kilobytes; anything this big is not one.
inline constexpr size_t kMaxLayoutFileBytes = size_t(1) << 20;
LayoutResult CompileLayoutFile(const std::string& path);
// The layout files (*.txt) of a folder, sorted by name.
std::vector<std::string> LayoutFiles(const std::string& folder);

}  // namespace levels
