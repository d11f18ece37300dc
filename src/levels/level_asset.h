#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Level files are JSON objects:
//
//   {
//     "rect":  {"x": -250, "y": -275, "width": 500, "height": 550},
//     "root":  [ids of the cards nothing lies on],
//     "nodes": [{"id": 0, "position": [x, y], "parentCount": n, "children": [ids]}, ...]
//   }
//
// "nodes" is in drawing order (a later card is drawn over an earlier one), "id" is the index,
// "children" are the ids of the cards this card lies on, and "parentCount" is the number of
// cards lying on it. A card covered only through the cards between them need not be listed:
// it is freed at the same tap either way, so generated piles list the direct covers alone. A card
// lying on several cards is one node shared by all of them, both in the file (by id) and in memory
// (by reference). Unknown keys are ignored.

namespace game {

// A card's place and the pile's box, in the file's own units. Plain values, so what reads level
// files needs nothing of the runtime; the game scene turns them into its own vectors.
struct LevelPoint {
    float x = 0.0f;
    float y = 0.0f;
    bool operator==(const LevelPoint&) const = default;
};

struct LevelRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr LevelPoint Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool operator==(const LevelRect&) const = default;
};

struct Node;
using NodeRef = std::shared_ptr<Node>;

struct Node {
    int32_t Id = 0;
    LevelPoint Position;
    // Number of nodes lying on this one; 0 for a free node.
    int32_t ParentCount = 0;
    // The nodes this node lies on, directly.
    std::vector<NodeRef> Childrens;
};

struct LevelAsset {
    // Its Childrens are the free nodes at the start; its own fields are not read.
    Node Root;
    // One node per card, in drawing order; Nodes[i]->Id == i.
    std::vector<NodeRef> Nodes;
    // Bounding box of the card centres, in the coordinates of Position.
    LevelRect rect;

    LevelAsset() = default;
    // Copies are deep and keep the sharing, so a game never changes the stored level.
    LevelAsset(const LevelAsset& other);
    LevelAsset& operator=(const LevelAsset& other);
    LevelAsset(LevelAsset&&) noexcept = default;
    LevelAsset& operator=(LevelAsset&&) noexcept = default;

    // A private copy whose graph shares nothing with this one but has the same shape.
    LevelAsset Clone() const;
};

// Either a level or the reasons it was refused; each error names the file, the node and the rule.
struct LevelLoadResult {
    std::optional<LevelAsset> level;
    std::vector<std::string> errors;
};

// The largest level file that is read; shipped levels are a few tens of kilobytes.
inline constexpr size_t kMaxLevelFileBytes = size_t(16) << 20;

// Reads and validates a level file; never throws. Only a regular file of at most
// kMaxLevelFileBytes is read. In tiletray_levels (level_file.cpp), which reads through the
// runtime's bounded file reader; the loader itself parses text only.
LevelLoadResult LoadLevelFile(const std::string& path);
// Parses and validates level JSON; `name` starts every error message.
LevelLoadResult ParseLevelJson(std::string_view text, const std::string& name);
// The file form of a level, with ids standing for the shared references.
std::string WriteLevelJson(const LevelAsset& level);
// Writes WriteLevelJson to `path`; false with `error` set when the file cannot be written.
bool SaveLevelFile(const LevelAsset& level, const std::string& path, std::string* error = nullptr);

}  // namespace game
