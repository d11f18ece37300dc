/*
 * Holds a fixed table of pile pictures and looks them up by name. The entries made with Art draw
 * the bottom layer alone and say how the layers above it shift and wear; the two tutorial entries
 * at the end draw each layer by hand instead. The table is built on the first call of AllShapes
 * and does not change afterwards. FindShape searches that same table, so the pointers it returns
 * stay good until the program ends.
 */
#include "levels/shapes.h"

namespace levels {
namespace {

// The first offset belongs to the layer right above the bottom one, the second to the next, and
// then the pair repeats. Here the first, third and fifth layers above the bottom sit half a card
// off on both axes, while the second and fourth line up with the bottom again.
const GridOffset kDiagonal[] = {{1, 1}, {0, 0}};
// Shifted along x only, a card overlaps at most two neighbours of one row in the layer below,
// where a diagonal shift lets it overlap up to four cards.
const GridOffset kSideways[] = {{1, 0}, {0, 0}};
const GridOffset kUpwards[] = {{0, 1}, {0, 0}};

// Fills a Shape by position, so the values have to follow the order in which Shape declares its
// fields. The last pair of braces leaves `layers` empty, because a picture is given either by its
// art or by its layers.
Shape Art(std::string name, std::vector<std::string> art, std::vector<GridOffset> offsets,
          int wearEvery) {
    return {std::move(name), std::move(art), std::move(offsets), wearEvery, {}};
}

// The length is part of the parameter's type, so an array of one or three offsets does not compile
// here. Each shape gets its own copy of the list.
std::vector<GridOffset> Offsets(const GridOffset (&o)[2]) {
    return {o[0], o[1]};
}

// Entries keep the order in which they are added here. A new picture needs a name of its own,
// since a lookup stops at the first match and would not reach a second entry of the same name. The
// rows of one art picture are padded with dots to the same width.
std::vector<Shape> MakeShapes() {
    const auto diagonal = Offsets(kDiagonal);
    const auto sideways = Offsets(kSideways);
    const auto upwards = Offsets(kUpwards);
    std::vector<Shape> shapes;
    shapes.push_back(Art(
        "pyramid", {"....X....", "...XXX...", "..XXXXX..", ".XXXXXXX.", "XXXXXXXXX"}, sideways, 2));
    shapes.push_back(Art(
        "diamond", {"...X...", "..XXX..", ".XXXXX.", "XXXXXXX", ".XXXXX.", "..XXX..", "...X..."},
        diagonal, 0));
    shapes.push_back(Art("heart",
                         {".XX...XX.", "XXXX.XXXX", "XXXXXXXXX", "XXXXXXXXX", ".XXXXXXX.",
                          "..XXXXX..", "...XXX...", "....X...."},
                         diagonal, 0));
    shapes.push_back(Art(
        "ring",
        {"..XXXXX..", ".XX...XX.", "XX.....XX", "XX.....XX", "XX.....XX", ".XX...XX.", "..XXXXX.."},
        diagonal, 0));
    shapes.push_back(
        Art("tower", {"X.X.X", "XXXXX", ".XXX.", ".XXX.", ".XXX.", ".XXX.", "XXXXX"}, upwards, 0));
    shapes.push_back(Art(
        "bridge", {"XXXXXXXXX", "XXXXXXXXX", "XXX...XXX", "XX.....XX", "XX.....XX"}, sideways, 0));
    shapes.push_back(Art("butterfly",
                         {"XX.....XX", "XXXX.XXXX", "XXXXXXXXX", ".XXXXXXX.", "...XXX...",
                          ".XXXXXXX.", "XXXXXXXXX", "XXXX.XXXX", "XX.....XX"},
                         diagonal, 0));
    shapes.push_back(Art("flower",
                         {"...XXX...", "..XXXXX..", "XX.XXX.XX", "XXXXXXXXX", "XX.XXX.XX",
                          "..XXXXX..", "...XXX...", "....X....", "...XXX..."},
                         diagonal, 0));
    shapes.push_back(Art("arrow",
                         {"....X....", "...XXX...", "..XXXXX..", ".XXXXXXX.", "XXXXXXXXX",
                          "...XXX...", "...XXX...", "...XXX..."},
                         diagonal, 0));
    shapes.push_back(Art("cross",
                         {"...XXX...", "...XXX...", "XXXXXXXXX", "XXXXXXXXX", "XXXXXXXXX",
                          "...XXX...", "...XXX...", "...XXX..."},
                         diagonal, 0));
    shapes.push_back(Art(
        "staircase", {"X......", "XX.....", "XXX....", "XXXX...", "XXXXX..", "XXXXXX.", "XXXXXXX"},
        sideways, 0));
    // With a wear count of 2, two layers grow before the block loses a card on each edge: 7 by 7
    // (49 cards) becomes 5 by 5 (25), and the next wearing leaves 3 by 3 (9).
    shapes.push_back(
        Art("square", {"XXXXXXX", "XXXXXXX", "XXXXXXX", "XXXXXXX", "XXXXXXX", "XXXXXXX", "XXXXXXX"},
            diagonal, 2));
    shapes.push_back(Art("star",
                         {"....X....", "....X....", "...XXX...", "XXXXXXXXX", ".XXXXXXX.",
                          "..XXXXX..", "..XX.XX..", ".XX...XX."},
                         diagonal, 0));
    shapes.push_back(Art(
        "house",
        {"....X....", "...XXX...", "..XXXXX..", ".XXXXXXX.", "..XXXXX..", "..XX.XX..", "..XX.XX.."},
        diagonal, 0));
    shapes.push_back(Art("tree",
                         {"....X....", "...XXX...", "..XXXXX..", "...XXX...", "..XXXXX..",
                          ".XXXXXXX.", "XXXXXXXXX", "....X....", "....X...."},
                         diagonal, 0));
    shapes.push_back(
        Art("fish",
            {"..XXXX....", ".XXXXXX.XX", "XXXXXXXXXX", "XXXXXXXXXX", ".XXXXXX.XX", "..XXXX...."},
            diagonal, 0));
    shapes.push_back(Art(
        "hourglass", {"XXXXXXX", ".XXXXX.", "..XXX..", "...X...", "..XXX..", ".XXXXX.", "XXXXXXX"},
        diagonal, 0));
    // The upward offsets leave x alone, so the shift does not push either half into the empty
    // column between them.
    shapes.push_back(Art(
        "twins", {"XXX.XXX", "XXX.XXX", "XXX.XXX", "XXX.XXX", "XXX.XXX", "XXX.XXX"}, upwards, 0));

    // Larger bottom layers start here: castle draws 66 cards, cat 70, valentine 56 and crown 50,
    // against 25 for the pyramid.
    shapes.push_back(Art("castle",
                         {"X.XX..XX.X", "XXXX..XXXX", "XXXXXXXXXX", "XXXXXXXXXX", "XXXXXXXXXX",
                          "XXXXXXXXXX", "XXX....XXX", "XXX....XXX"},
                         diagonal, 0));
    shapes.push_back(Art("cat",
                         {"XX......XX", "XXX....XXX", "XXXXXXXXXX", "XXXXXXXXXX", "XX.XXXX.XX",
                          "XXXXXXXXXX", "XXXX..XXXX", ".XXXXXXXX.", "..XXXXXX.."},
                         diagonal, 0));
    shapes.push_back(Art("valentine",
                         {".XXX..XXX.", "XXXXXXXXXX", "XXXXXXXXXX", "XXXXXXXXXX", ".XXXXXXXX.",
                          "..XXXXXX..", "...XXXX...", "....XX...."},
                         diagonal, 0));
    shapes.push_back(
        Art("crown",
            {"X...XX...X", "XX.XXXX.XX", "XXXXXXXXXX", "XXXXXXXXXX", "XXXXXXXXXX", ".XXXXXXXX."},
            sideways, 0));

    // Broad pictures filling the whole 10 x 10 field: wide layers keep many cards free, so the
    // large late piles stay playable without stacking high.
    shapes.push_back(Art("sun",
                         {"...XXXX...", ".XXXXXXXX.", ".XXXXXXXX.", "XXXXXXXXXX", "XXXXXXXXXX",
                          "XXXXXXXXXX", "XXXXXXXXXX", ".XXXXXXXX.", ".XXXXXXXX.", "...XXXX..."},
                         diagonal, 0));
    shapes.push_back(Art("window",
                         {"XXXXXXXXXX", "XXXX..XXXX", "XXXX..XXXX", "XXXXXXXXXX", "X..XXXX..X",
                          "X..XXXX..X", "XXXXXXXXXX", "XXXX..XXXX", "XXXX..XXXX", "XXXXXXXXXX"},
                         diagonal, 0));
    shapes.push_back(Art("shield",
                         {"XXXXXXXXXX", "XXXXXXXXXX", "XXXXXXXXXX", "XXXXXXXXXX", "XXXXXXXXXX",
                          ".XXXXXXXX.", ".XXXXXXXX.", "..XXXXXX..", "...XXXX...", "....XX...."},
                         diagonal, 0));
    shapes.push_back(Art("clover",
                         {".XXX..XXX.", "XXXXXXXXXX", "XXXXXXXXXX", ".XXXXXXXX.", "...XXXX...",
                          ".XXXXXXXX.", "XXXXXXXXXX", "XXXXXXXXXX", ".XXX..XXX.", "....XX...."},
                         diagonal, 0));
    shapes.push_back(Art("owl",
                         {"XX......XX", "XXXXXXXXXX", "XX.XXXX.XX", "XXXXXXXXXX", ".XXXXXXXX.",
                          "XXXXXXXXXX", "XXXXXXXXXX", "XXXXXXXXXX", ".XXXXXXXX.", "..XX..XX.."},
                         diagonal, 0));
    shapes.push_back(Art("leaf",
                         {"....XX....", "...XXXX...", "..XXXXXX..", ".XXXXXXXX.", "XXXXXXXXXX",
                          "XXXXXXXXXX", ".XXXXXXXX.", "..XXXXXX..", "...XXXX...", "....XX...."},
                         diagonal, 0));
    // The fullest picture, with 100 cards in its bottom layer. It wears after three layers rather
    // than two, going from 10 by 10 to 8 by 8, or 64 cards.
    shapes.push_back(Art("quilt",
                         {"XXXXXXXXXX", "XXXXXXXXXX", "XXXXXXXXXX", "XXXXXXXXXX", "XXXXXXXXXX",
                          "XXXXXXXXXX", "XXXXXXXXXX", "XXXXXXXXXX", "XXXXXXXXXX", "XXXXXXXXXX"},
                         sideways, 3));

    // Pictures between the narrow and the broad ones, for the middle of the difficulty range.
    shapes.push_back(Art("bell",
                         {"....XX....", "...XXXX...", "..XXXXXX..", "..XXXXXX..", "..XXXXXX..",
                          ".XXXXXXXX.", ".XXXXXXXX.", "XXXXXXXXXX", "XXXXXXXXXX", "....XX...."},
                         diagonal, 0));
    shapes.push_back(Art("mushroom",
                         {"...XXXX...", ".XXXXXXXX.", "XXXXXXXXXX", "XXXXXXXXXX", "XXXXXXXXXX",
                          "...XXXX...", "...XXXX...", "...XXXX...", "..XXXXXX.."},
                         diagonal, 0));
    shapes.push_back(Art("apple",
                         {".....XX...", "....XX....", ".XXX..XXX.", "XXXXXXXXXX", "XXXXXXXXXX",
                          "XXXXXXXXXX", "XXXXXXXXXX", ".XXXXXXXX.", "..XXXXXX..", "...XX.XX.."},
                         diagonal, 0));
    shapes.push_back(Art("kite",
                         {"....XX....", "...XXXX...", "..XXXXXX..", ".XXXXXXXX.", "XXXXXXXXXX",
                          ".XXXXXXXX.", "..XXXXXX..", "...XXXX...", "....XX....", "....XX...."},
                         diagonal, 0));

    // The tutorial piles are drawn layer by layer so that the cards the tutorial taps for the
    // player are free at the start: 5, 8 and 11 for the remove lesson, 12 for the undo lesson.
    Shape remove;
    remove.name = "lesson-remove";
    // Counted from 0 through the layers, row by row, card 5 is at column 2 of row 2. A card spans
    // two half-card steps, so cards overlap only when they are less than two steps apart on both
    // axes. The nearest card above it on that row is at column 0, exactly two steps away, and
    // leaves it free; moved to column 1, it would block the lesson's tap.
    remove.layers = {
        {"X.X.X.X", ".......", "X.X.X.X", ".......", "X.X.X.X"},
        {".X...X.", ".......", "X....X.", ".......", "...X..."},
        {".......", ".....X."},
    };
    shapes.push_back(remove);
    Shape undo;
    undo.name = "lesson-undo";
    // Card 12 is the first of the second layer, at column 1 of row 1. The top layer's card at
    // column 3 is two steps to its right and so does not touch it. Rows are counted from the top,
    // so leading empty rows must stay, while these layers leave out the empty ones at the end.
    undo.layers = {
        {"X.X.X.X", ".......", "X.X.X.X", ".......", "X.X.X.X"},
        {".......", ".X...X.", ".......", ".X...X."},
        {".......", ".......", "...X.X."},
    };
    shapes.push_back(undo);
    return shapes;
}

}  // namespace

const std::vector<Shape>& AllShapes() {
    // A function's static is initialised once, even when several threads make the first call
    // together.
    static const std::vector<Shape> shapes = MakeShapes();
    return shapes;
}

// Compares names exactly, case included, going through the table from the start. Callers have to
// handle nullptr for a name that is not in it.
const Shape* FindShape(const std::string& name) {
    for (const Shape& s : AllShapes()) {
        if (s.name == name)
            return &s;
    }
    return nullptr;
}

}  // namespace levels
