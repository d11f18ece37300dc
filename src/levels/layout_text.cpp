/*
 * Turns a text drawing of a card pile into a level, or into a list of errors with line and column.
 * One Compiler handles one text: ReadLines cuts it into lines, ReadLine and its helpers gather the
 * name, the title and the drawn layers, and CheckCards then tests the geometry across those
 * layers. Reading carries on after a fault, so one run can report several, and they are sorted
 * into text order at the end. The level is assembled only when the error list is empty.
 */
#include "levels/layout_text.h"

#include <algorithm>
#include <array>
#include <filesystem>

#include "levels/generator.h"

namespace levels {
namespace {

// Layout files are a few kilobytes; anything near this is not a layout.

struct DrawnCard {
    int layer = 0;  // from 0
    int column = 0;
    int row = 0;
    // Line number in the text, from 1, so that CheckCards can point back at the drawing.
    int line = 0;
};

struct DrawnLayer {
    int line = 0;
    // Rows read so far, good or bad; reaching kLayoutRows closes the layer.
    int rows = 0;
    std::vector<DrawnCard> cards;
};

bool IsBlank(std::string_view s) {
    return s.find_first_not_of(" \t") == std::string_view::npos;
}

bool IsComment(std::string_view s) {
    const size_t at = s.find_first_not_of(" \t");
    // substr stops at the end of the text, so a lone '/' is compared as one character and is no
    // comment.
    return at != std::string_view::npos && s.substr(at, 2) == "//";
}

bool IsGridCharacter(char c) {
    return c == '#' || c == '.';
}

bool IsNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

std::string Quoted(char c) {
    if (c == '\t')
        return "a tab";
    // The casts matter where char is signed: byte 0xC3 would otherwise be printed as -61 instead
    // of 195.
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f)
        return "byte " + std::to_string(int(static_cast<unsigned char>(c)));
    return std::string("'") + c + "'";
}

std::string Rows(int n) {
    return std::to_string(n) + (n == 1 ? " row" : " rows");
}

std::string Stem(const std::string& fileName) {
    return std::filesystem::path(fileName).stem().string();
}

class Compiler {
public:
    explicit Compiler(const std::string& fileName) : file(fileName) {}

    // Call it once per Compiler, since the layers, name and title it collects stay in the members.
    LayoutResult Run(std::string_view text) {
        ReadLines(text);
        if (layers.empty())
            Fail(1, 1, "no layers: draw the bottom layer after a line \"layer 1\"");
        // Runs even after reading errors, so geometry faults show up in the same run.
        CheckCards();
        LayoutResult result;
        if (!errors.empty()) {
            // CheckCards adds its errors after those from reading, so the list is out of text
            // order here. The stable sort keeps faults at the same position in the order they were
            // found.
            std::stable_sort(errors.begin(), errors.end(),
                             [](const LayoutError& a, const LayoutError& b) {
                                 return a.line != b.line ? a.line < b.line : a.column < b.column;
                             });
            result.errors = std::move(errors);
            return result;
        }
        Layout layout;
        layout.name = name.empty() ? Stem(file) : name;
        layout.title = title;
        layout.layers = int(layers.size());
        std::vector<GridLayer> grid;
        for (const DrawnLayer& l : layers) {
            GridLayer cells;
            for (const DrawnCard& c : l.cards) {
                // The grid holds card centres, a half card right of and below the top-left mark.
                cells.push_back({c.column + 1, c.row + 1});
            }
            // Must come before the push below: grid.size() is still this layer's index, so adding
            // 1 gives its number from 1. Node ids also run through the layers from the bottom, so
            // entry i belongs to node i. Layers of 6 and 3 cards give six 1s, then three 2s.
            layout.cardLayer.insert(layout.cardLayer.end(), l.cards.size(), int(grid.size()) + 1);
            grid.push_back(std::move(cells));
        }
        layout.level = AssembleLayers(std::move(grid));
        result.layout = std::move(layout);
        return result;
    }

private:
    void Fail(int line, int column, std::string message) {
        errors.push_back({file, line, column, std::move(message)});
    }

    void ReadLines(std::string_view text) {
        int number = 0;
        size_t start = 0;
        while (start <= text.size()) {
            size_t end = text.find('\n', start);
            const bool last = end == std::string_view::npos;
            if (last)
                end = text.size();
            std::string_view line = text.substr(start, end - start);
            // Trimmed here so that CRLF line ends and trailing blanks do not count towards a row's
            // width.
            while (!line.empty() &&
                   (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
                line.remove_suffix(1);
            // A final newline leaves an empty piece behind it that is not a line: "a" with one
            // newline is one line, with two newlines it is two.
            if (last && line.empty())
                break;
            ReadLine(line, ++number);
            if (last)
                break;
            start = end + 1;
        }
        // ReadRow clears open at the last row, so a layer still open here was cut short by the end
        // of the text.
        if (open) {
            const DrawnLayer& l = layers.back();
            Fail(number, 1,
                 "the file ends after " + Rows(l.rows) + " of layer " +
                     std::to_string(layers.size()) + "; a layer has " + Rows(kLayoutRows));
        }
    }

    // The open flag decides how a line is read. While a layer is open, a line that is neither
    // comment nor blank counts as a row, so a "layer 2" line that comes too early is reported as a
    // bad row.
    void ReadLine(std::string_view line, int number) {
        // Tested before the open flag, so a comment between rows neither ends the layer nor counts
        // as a row.
        if (IsComment(line))
            return;
        if (open) {
            if (IsBlank(line)) {
                Fail(number, 1,
                     "layer " + std::to_string(layers.size()) + " ends after " +
                         Rows(layers.back().rows) + "; a layer has " + Rows(kLayoutRows));
                // Closing the layer lets the next "layer" line start a new one instead of being
                // read as a row.
                open = false;
                return;
            }
            ReadRow(line, number);
            return;
        }
        if (IsBlank(line))
            return;
        if (IsGridCharacter(line.front())) {
            if (layers.empty()) {
                Fail(number, 1, "a row before the first layer: start with a line \"layer 1\"");
            } else {
                Fail(number, 1,
                     "a row past the end of layer " + std::to_string(layers.size()) +
                         ", which has its " + Rows(kLayoutRows));
            }
            return;
        }
        // std::min turns "not found" into the line's length, so a word without a value gets an
        // empty rest. For "layer 2", wordEnd is 5, restAt is 6 and restColumn is 7.
        const size_t wordEnd = std::min(line.find_first_of(" \t"), line.size());
        const std::string_view word = line.substr(0, wordEnd);
        const size_t restAt = std::min(line.find_first_not_of(" \t", wordEnd), line.size());
        const std::string_view rest = line.substr(restAt);
        const int restColumn = int(restAt) + 1;
        if (word == "layer") {
            StartLayer(rest, number, restColumn);
        } else if (word == "name" || word == "title") {
            if (!layers.empty()) {
                Fail(number, 1, std::string(word) + " belongs before the first layer");
                return;
            }
            std::string& value = word == "name" ? name : title;
            // An empty string stands for "not given yet", which works because an empty value is
            // refused below.
            if (!value.empty()) {
                Fail(number, 1, std::string(word) + " given twice");
                return;
            }
            if (rest.empty()) {
                Fail(number, restColumn, std::string(word) + " needs a value");
                return;
            }
            if (word == "name") {
                const auto bad = std::find_if(rest.begin(), rest.end(),
                                              [](char c) { return !IsNameCharacter(c); });
                if (bad != rest.end()) {
                    Fail(number, restColumn + int(bad - rest.begin()),
                         "a name is lower-case letters, digits and '-', not " + Quoted(*bad));
                    return;
                }
            }
            value = std::string(rest);
        } else {
            Fail(number, 1,
                 "unknown line \"" + std::string(word) +
                     "\": expected name, title, layer N, a row or a comment (//)");
        }
    }

    void StartLayer(std::string_view rest, int number, int column) {
        const int expected = int(layers.size()) + 1;
        // The digit test keeps std::stoi from throwing on text, and the length limit keeps it from
        // overflowing. Leading zeros pass, so "layer 01" opens the first layer.
        const bool digits =
            !rest.empty() && rest.size() < 4 &&
            std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!digits || std::stoi(std::string(rest)) != expected) {
            Fail(number, column,
                 "expected \"layer " + std::to_string(expected) +
                     "\": layers are numbered from 1, bottom first");
        }
        // The rows that follow are read as this layer either way, so one slip is one error.
        layers.push_back({number, 0, {}});
        open = true;
    }

    // Counts the row before testing it, so a faulty row still takes its place and the cards below
    // it keep their true height.
    void ReadRow(std::string_view line, int number) {
        DrawnLayer& layer = layers.back();
        const int row = layer.rows++;
        if (layer.rows == kLayoutRows)
            open = false;
        const auto bad =
            std::find_if(line.begin(), line.end(), [](char c) { return !IsGridCharacter(c); });
        if (bad != line.end()) {
            Fail(number, int(bad - line.begin()) + 1,
                 "unknown character " + Quoted(*bad) + ": a row is '#' (a card) and '.'");
        }
        if (int(line.size()) != kLayoutColumns) {
            // Points at the first missing or first extra character: a row of 12 gives column 13, a
            // row of 17 gives column 16.
            Fail(number, std::min(int(line.size()), kLayoutColumns) + 1,
                 "the row is " + std::to_string(line.size()) + " characters wide; the board is " +
                     std::to_string(kLayoutColumns));
        }
        // Takes what it can from a faulty row. The bound on i matters: CheckCards uses these
        // columns as array indexes.
        for (size_t i = 0; i < line.size() && int(i) < kLayoutColumns; ++i) {
            if (line[i] == '#')
                layer.cards.push_back({int(layers.size()) - 1, int(i), row, number});
        }
    }

    // Works from the bottom layer up. Cards are two characters wide and two high, so two overlap
    // exactly when their marks are at most one apart in both directions: in the same row, marks at
    // columns 4 and 5 overlap, while 4 and 6 only touch.
    void CheckCards() {
        // The drawn cards so far by their top-left character: the line that drew them, or 0.
        using Grid = std::array<std::array<int, kLayoutColumns>, kLayoutRows>;
        // Gathers the marks of every lower layer, not just the next one down, so a card on layer 3
        // may rest directly on layer 1.
        Grid below{};
        int total = 0;
        const DrawnCard* lastCard = nullptr;
        for (const DrawnLayer& layer : layers) {
            if (layer.cards.empty()) {
                Fail(layer.line, 1,
                     "layer " + std::to_string(&layer - layers.data() + 1) + " has no cards");
            }
            Grid same{};
            for (const DrawnCard& c : layer.cards) {
                const int column = c.column + 1;
                // A mark in the last column leaves no room for the card's right half; the last row
                // is tested the same way for its lower half.
                if (c.column == kLayoutColumns - 1) {
                    Fail(c.line, column,
                         "the card runs off the right edge of the board: a card is two "
                         "characters wide");
                }
                if (c.row == kLayoutRows - 1) {
                    Fail(c.line, column,
                         "the card runs off the bottom of the board: a card is two rows high");
                }
                bool resting = false;
                bool overlapped = false;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int x = c.column + dx, y = c.row + dy;
                        if (x < 0 || y < 0 || x >= kLayoutColumns || y >= kLayoutRows)
                            continue;
                        resting = resting || below[size_t(y)][size_t(x)] != 0;
                        // The grid holds only the cards of this layer already passed, so an
                        // overlapping pair is reported once, at the later card, and a card names
                        // at most one neighbour.
                        if (!overlapped && same[size_t(y)][size_t(x)] != 0) {
                            Fail(c.line, column,
                                 "the card overlaps the card at line " +
                                     std::to_string(same[size_t(y)][size_t(x)]) + ", column " +
                                     std::to_string(x + 1) + " on the same layer");
                            overlapped = true;
                        }
                    }
                }
                if (c.layer > 0 && !resting) {
                    Fail(c.line, column,
                         "the card on layer " + std::to_string(c.layer + 1) +
                             " lies on nothing: draw it on a lower layer");
                }
                // Set after the search above, or the card would find itself and count as
                // overlapping.
                same[size_t(c.row)][size_t(c.column)] = c.line;
                ++total;
                lastCard = &c;
            }
            // Merged only once the layer is finished, so cards of one layer cannot hold each other
            // up.
            for (int y = 0; y < kLayoutRows; ++y) {
                for (int x = 0; x < kLayoutColumns; ++x) {
                    if (same[size_t(y)][size_t(x)])
                        below[size_t(y)][size_t(x)] = same[size_t(y)][size_t(x)];
                }
            }
        }
        if (lastCard && total % 3 != 0) {
            // With 10 cards the remainder is 1, so the message offers taking 1 away or adding 2.
            // The error is placed at the last card drawn.
            const int under = total % 3;
            Fail(lastCard->line, lastCard->column + 1,
                 std::to_string(total) + " cards, not a multiple of 3: take " +
                     std::to_string(under) + " away or add " + std::to_string(3 - under));
        }
    }

    std::string file;
    std::string name;
    std::string title;
    std::vector<DrawnLayer> layers;
    // Inside a layer that has not had all its rows yet.
    bool open = false;
    std::vector<LayoutError> errors;
};

}  // namespace

std::string LayoutError::Text() const {
    if (line == 0)
        return file + ": " + message;
    return file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + message;
}

LayoutResult CompileLayout(std::string_view text, const std::string& fileName) {
    return Compiler(fileName).Run(text);
}

std::vector<std::string> LayoutFiles(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (entry.path().extension() == ".txt")
            files.push_back(entry.path().string());
    }
    // Directory iteration has no set order, so sorting makes the list repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace levels
