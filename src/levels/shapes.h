#pragma once

#include <string>
#include <vector>

namespace levels {

struct GridOffset {
    int x = 0;
    int y = 0;
};

// A pile's picture. Either `art`, the bottom layer drawn with one character per card ('X' a card)
// from which higher layers are grown, or `layers`, every layer drawn by hand on the half-card grid
// (one character per half card, 'X' a card centre, top row first).
struct Shape {
    std::string name;
    std::vector<std::string> art;
    // Offsets in half cards of the layers above the bottom one, repeated in turn.
    std::vector<GridOffset> offsets;
    // Layers grown before the picture is worn down by one card on each edge; 0 never wears.
    int wearEvery = 0;
    std::vector<std::vector<std::string>> layers;
};

const std::vector<Shape>& AllShapes();
// The shape of that name, or nullptr.
const Shape* FindShape(const std::string& name);

}  // namespace levels
