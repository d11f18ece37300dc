/*
 * Checks how layout drawings in text become levels, and that the shipped drawings suit the board.
 * Row and Layer assemble text blocks of the board's size, CompileLayout turns them into a Layout
 * or a list of errors, and the first two tests compare those errors by position and wording. A
 * small two-layer drawing is then followed to its card positions and links. The last two tests
 * compile the files of the layouts folder, compare the links with the overlaps of the cards, and
 * measure how much of the board each picture uses.
 */
#include "levels/layout_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "levels/board.h"
#include "levels/coverage.h"
#include "levels/generator.h"
#include "levels/measure.h"
#include "levels/shapes.h"

namespace levels {
namespace {

// A row of the board: `marks` from the left, then '.'.
std::string Row(const std::string& marks) {
    // A row already at or past full width comes back unchanged; without the max, a longer one
    // would give a negative count that turns into a huge size_t.
    return marks + std::string(size_t(std::max(0, kLayoutColumns - int(marks.size()))), '.');
}

// A layer block: its header and every row of the board, the given rows first.
std::string Layer(int number, std::vector<std::string> rows) {
    std::string text = "layer " + std::to_string(number) + "\n";
    // Rows not given become empty ones, and rows beyond the board's height would be dropped. Given
    // rows keep their own width, which lets a case pass in a row that is too short or too long.
    rows.resize(size_t(kLayoutRows), Row(""));
    for (const std::string& r : rows)
        text += r + "\n";
    return text;
}

// The loop demands exactly one error per text, so a new case has to keep the rest of its layout
// valid, including a card count that is a multiple of 3.
TEST(LayoutTextTest, EachFaultIsNamedByFileLineAndColumn) {
    const std::string three = Layer(1, {Row("#.#.#")});
    std::vector<std::string> lastRowCard(size_t(kLayoutRows), Row(""));
    lastRowCard[0] = Row("#.#");
    lastRowCard.back() = Row("#");
    struct Case {
        const char* label;
        std::string text;
        int line, column;
        std::string message;
    };
    const Case cases[] = {
        {"unknown character", Layer(1, {Row("#.#.#.x")}), 2, 7, "unknown character 'x'"},
        {"a tab in a row", Layer(1, {Row("#.#.#\t")}), 2, 6, "unknown character a tab"},
        {"short row", Layer(1, {"#.#.#........."}), 2, 15, "the row is 14 characters wide"},
        {"long row", Layer(1, {"#.#.#..........."}), 2, 16, "the row is 16 characters wide"},
        {"card off the right edge", Layer(1, {Row("#.#"), "..............#"}), 3, 15,
         "runs off the right edge"},
        {"card off the bottom", Layer(1, lastRowCard), 14, 1, "runs off the bottom"},
        {"cards of one layer overlap", Layer(1, {Row("#.#.#.#"), Row("......#.#")}), 3, 7,
         "overlaps the card at line 2, column 7 on the same layer"},
        {"not a multiple of 3", Layer(1, {Row("#.#.#.#")}), 2, 7,
         "4 cards, not a multiple of 3: take 1 away or add 2"},
        {"a card on nothing", Layer(1, {Row("#.#")}) + Layer(2, {Row(""), Row(""), Row("......#")}),
         18, 7, "the card on layer 2 lies on nothing"},
        {"a layer skipped", Layer(1, {Row("#.#")}) + Layer(3, {Row(".#")}), 15, 7,
         "expected \"layer 2\""},
        {"a layer without a number", "layer\n" + three.substr(8), 1, 6, "expected \"layer 1\""},
        {"a layer cut short by a blank line", three.substr(0, three.size() - 16) + "\n", 14, 1,
         "layer 1 ends after 12 rows; a layer has 13 rows"},
        {"the file ends inside a layer", "layer 1\n" + Row("#.#.#") + "\n", 2, 1,
         "the file ends after 1 row of layer 1"},
        {"a row before the first layer", Row("#") + "\n" + three, 1, 1,
         "a row before the first layer"},
        {"a row past the end of a layer", three + Row("") + "\n", 15, 1,
         "a row past the end of layer 1"},
        {"unknown line", "size 3\n" + three, 1, 1, "unknown line \"size\""},
        {"a name in capitals", "name Turtle\n" + three, 1, 6, "not 'T'"},
        {"a name given twice", "name a\nname b\n" + three, 2, 1, "name given twice"},
        {"a title without text", "title\n" + three, 1, 6, "title needs a value"},
        {"a header after a layer", three + "title Late\n", 15, 1,
         "title belongs before the first layer"},
        {"an empty layer", three + Layer(2, {}), 15, 1, "layer 2 has no cards"},
        {"no layers", "title Nothing\n", 1, 1, "no layers"},
        {"an empty file", "", 1, 1, "no layers"},
    };
    for (const Case& c : cases) {
        // All cases run through the same checks, so the label is what tells in a failure which
        // text was compiled.
        SCOPED_TRACE(c.label);
        const LayoutResult r = CompileLayout(c.text, "assets/layouts/case.txt");
        EXPECT_FALSE(r.layout);
        ASSERT_EQ(r.errors.size(), 1u) << r.errors.front().Text();
        const LayoutError& e = r.errors.front();
        EXPECT_EQ(e.file, "assets/layouts/case.txt");
        EXPECT_EQ(e.line, c.line) << e.Text();
        EXPECT_EQ(e.column, c.column) << e.Text();
        EXPECT_NE(e.message.find(c.message), std::string::npos) << e.Text();
    }
}

TEST(LayoutTextTest, EveryFaultIsListedInTheOrderOfTheText) {
    // The overlap is found after the rows are read, the unknown character while reading.
    const std::string text = Layer(1, {Row("#.#"), Row(".#"), Row("..?")});
    const LayoutResult r = CompileLayout(text, "x.txt");
    ASSERT_EQ(r.errors.size(), 2u);
    EXPECT_EQ(r.errors[0].Text(),
              "x.txt:3:2: the card overlaps the card at line 2, column 1 on the same layer");
    EXPECT_EQ(r.errors[1].line, 4);
    EXPECT_EQ(r.errors[1].column, 3);
    // A file that cannot be read names only the file.
    const LayoutResult missing = CompileLayoutFile("/nonexistent/layout.txt");
    ASSERT_EQ(missing.errors.size(), 1u);
    // rfind from position 0 can match only at the start, so this is a prefix check: the colon and
    // space follow the path with no line or column between.
    EXPECT_EQ(missing.errors[0].Text().rfind("/nonexistent/layout.txt: ", 0), 0u);
}

TEST(LayoutTextTest, CardsArePlacedByTheirTopLeftCharacterAndLieOnWhatTheyOverlap) {
    // Comments, blank lines between blocks, CRLF line ends and trailing spaces are all fine.
    const std::string text = "// two layers\r\nname two-rows\r\ntitle Two rows  \r\n\r\n" +
                             Layer(1, {Row("#.#.#")}) + "\n// the top\n" +
                             Layer(2, {Row(""), Row(".#.#.#")});
    // The name header has to win over the file name, which would give "ignored".
    const LayoutResult r = CompileLayout(text, "dir/ignored.txt");
    // gtest evaluates the streamed part only when the check fails, so front() is not called on the
    // empty error list of a good layout.
    ASSERT_TRUE(r.layout) << r.errors.front().Text();
    const Layout& layout = *r.layout;
    EXPECT_EQ(layout.name, "two-rows");
    EXPECT_EQ(layout.title, "Two rows");
    EXPECT_EQ(layout.layers, 2);
    // Ids count through the lower layer before the upper one, so 0 to 2 are the bottom cards in
    // the checks below and 3 to 5 the top ones.
    EXPECT_EQ(layout.cardLayer, (std::vector<int>{1, 1, 1, 2, 2, 2}));
    const game::LevelAsset& level = layout.level;
    // Half a card is 50 x 55; the box of the centres is centred on the origin, y up.
    const std::vector<game::LevelPoint> at = {{-125, 27.5f}, {-25, 27.5f}, {75, 27.5f},
                                              {-75, -27.5f}, {25, -27.5f}, {125, -27.5f}};
    ASSERT_EQ(level.Nodes.size(), at.size());
    for (size_t i = 0; i < at.size(); ++i) {
        EXPECT_EQ(level.Nodes[i]->Id, int(i));
        EXPECT_EQ(level.Nodes[i]->Position, at[i]) << i;
    }
    // The rect spans the centres, not the card edges: five half cards across make 250 and one down
    // makes 55. Half of each is subtracted from the positions, which is how card 0 gets to -125,
    // 27.5.
    EXPECT_EQ(level.rect, (game::LevelRect{-125, -27.5f, 250, 55}));
    const auto ids = [](const std::vector<game::NodeRef>& nodes) {
        std::vector<int> out;
        for (const game::NodeRef& n : nodes)
            out.push_back(n->Id);
        return out;
    };
    // Card 3 at x -75 is 50 away from cards 0 and 1 but 150 from card 2, so it lies on the first
    // two. Card 5 at x 125 reaches only card 2.
    EXPECT_EQ(ids(level.Nodes[3]->Childrens), (std::vector<int>{0, 1}));
    EXPECT_EQ(ids(level.Nodes[4]->Childrens), (std::vector<int>{1, 2}));
    EXPECT_EQ(ids(level.Nodes[5]->Childrens), (std::vector<int>{2}));
    EXPECT_EQ(ids(level.Root.Childrens), (std::vector<int>{3, 4, 5}));
    for (int i : {0, 1, 2})
        EXPECT_EQ(level.Nodes[size_t(i)]->ParentCount, i == 0 ? 1 : 2);
    // Without a name header the file names the layout.
    const LayoutResult unnamed = CompileLayout(Layer(1, {Row("#.#.#")}), "dir/castle.txt");
    ASSERT_TRUE(unnamed.layout);
    EXPECT_EQ(unnamed.layout->name, "castle");
}

// Both tests below take whatever LayoutFiles finds here, so a layout added to the folder is
// checked without a change to the code.
std::string LayoutFolder() {
    return (std::filesystem::path(TILETRAY_ASSET_DIR) / "layouts").string();
}

bool Overlap(const game::Node& a, const game::Node& b) {
    // Centres must be nearer than one card in both directions. The 0.01 margin keeps cards that
    // merely touch edge to edge from counting as overlapping through float rounding.
    return std::abs(a.Position.x - b.Position.x) < kCardWidth - 0.01f &&
           std::abs(a.Position.y - b.Position.y) < kCardHeight - 0.01f;
}

// closure[i][j]: card i lies on card j, directly or through cards in between, by `on`.
template <typename On>
std::vector<std::vector<bool>> Closure(size_t n, On on) {
    // Only pairs with j below i are asked, so the rows must be filled in rising order: row j is
    // complete when card i takes it over. With 2 on 1 and 1 on 0, row 1 holds 0 and row 2 ends up
    // with both.
    std::vector<std::vector<bool>> under(n, std::vector<bool>(n, false));
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = 0; j < i; ++j) {
            if (!on(i, j))
                continue;
            under[i][j] = true;
            for (size_t k = 0; k < j; ++k)
                under[i][k] = under[i][k] || under[j][k];
        }
    }
    return under;
}

TEST(LayoutTextTest, EveryShippedLayoutsGraphIsTheOneItsPictureShows) {
    const std::vector<std::string> files = LayoutFiles(LayoutFolder());
    // Without this an empty folder would pass, as the loop would check nothing.
    ASSERT_FALSE(files.empty());
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const LayoutResult r = CompileLayoutFile(file);
        ASSERT_TRUE(r.layout) << r.errors.front().Text();
        const game::LevelAsset& level = r.layout->level;
        const size_t n = level.Nodes.size();
        // The file a pack would write passes every rule of the loader.
        const game::LevelLoadResult read = game::ParseLevelJson(game::WriteLevelJson(level), file);
        ASSERT_TRUE(read.errors.empty()) << read.errors.front();
        // Layers in rising order, together with the check below that a listed card is on a
        // strictly lower layer, mean that links lead to smaller ids. Closure would silently leave
        // out a link to a larger one.
        ASSERT_TRUE(std::is_sorted(r.layout->cardLayer.begin(), r.layout->cardLayer.end()));
        std::vector<std::vector<bool>> listed(n, std::vector<bool>(n, false));
        for (size_t i = 0; i < n; ++i) {
            for (const game::NodeRef& child : level.Nodes[i]->Childrens) {
                listed[i][size_t(child->Id)] = true;
                EXPECT_TRUE(Overlap(*level.Nodes[i], *child)) << i << " on " << child->Id;
                EXPECT_LT(r.layout->cardLayer[size_t(child->Id)], r.layout->cardLayer[i]);
            }
        }
        // Drawn later and overlapping is lying on: what the player sees is what the graph frees.
        const auto graph = Closure(n, [&](size_t i, size_t j) { return bool(listed[i][j]); });
        // The closures are compared, not the links, because a card that is reached through another
        // listed card need not be listed itself.
        const auto seen = Closure(
            n, [&](size_t i, size_t j) { return Overlap(*level.Nodes[i], *level.Nodes[j]); });
        EXPECT_TRUE(graph == seen);
        for (const game::NodeRef& free : level.Root.Childrens)
            EXPECT_EQ(free->ParentCount, 0);
    }
}

TEST(LayoutTextTest, EveryShippedLayoutFillsTheBoardAtFullCardSize) {
    const std::vector<std::string> files = LayoutFiles(LayoutFolder());
    // Starting from the generator's shape names makes the insert below fail for a layout that
    // repeats either a shape's name or an earlier layout's.
    std::set<std::string> names;
    for (const Shape& s : AllShapes())
        names.insert(s.name);
    std::vector<double> covered;
    // Both start values fail the closing bounds, so those can pass only once layouts have been
    // measured.
    int smallest = 1000, largest = 0;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const LayoutResult r = CompileLayoutFile(file);
        ASSERT_TRUE(r.layout) << r.errors.front().Text();
        // Names pick a level's outline in the packs, among the generator's shapes too.
        EXPECT_TRUE(names.insert(r.layout->name).second) << r.layout->name << " is taken";
        EXPECT_GE(r.layout->layers, 2);
        EXPECT_LE(r.layout->layers, 5);
        const ScreenUse use = MeasureScreenUse(r.layout->level);
        EXPECT_EQ(use.scale, 1.0f);
        EXPECT_GE(use.covered, 0.40);
        EXPECT_GE(use.box, 0.80);
        covered.push_back(use.covered);
        const int cards = int(r.layout->level.Nodes.size());
        smallest = std::min(smallest, cards);
        largest = std::max(largest, cards);
    }
    EXPECT_GE(files.size(), 40u);
    // The 0.40 above is the floor for a single layout; the median asks more of the collection, so
    // some sparser pictures are fine as long as enough fuller ones balance them.
    EXPECT_GE(Median(covered), 0.55);
    EXPECT_LE(smallest, 45);
    EXPECT_GE(largest, 150);
}

}  // namespace
}  // namespace levels
