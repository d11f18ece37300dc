/*
 * Breaks text into lines, measures the resulting block and searches for a font size that fits.
 * LayoutLines chooses the width for WrapLines, and MeasureBlock adds up the result. FitFontSize
 * repeats this at each size it tries, because the break positions move with the font size.
 */
#include "engine/ui/text_layout.h"

#include <algorithm>

#include "engine/ui/text.h"
#include "engine/ui/text_metrics.h"

namespace engine {

std::vector<std::string> WrapLines(const std::string& utf8, float fontSize, float width,
                                   const TextMetrics& metrics) {
    std::vector<std::string> lines;
    size_t start = 0;
    // With <=, a trailing newline still yields its empty last line: "a\n" gives "a" and "". Empty
    // text gives one empty line.
    while (start <= utf8.size()) {
        size_t end = utf8.find('\n', start);
        if (end == std::string::npos)
            end = utf8.size();
        const std::string paragraph = utf8.substr(start, end - start);
        std::string line;
        size_t pos = 0;
        while (pos <= paragraph.size()) {
            size_t space = paragraph.find(' ', pos);
            if (space == std::string::npos)
                space = paragraph.size();
            const std::string word = paragraph.substr(pos, space - pos);
            // An empty line takes the word without a space, so leading spaces vanish: " a" becomes
            // "a".
            const std::string candidate = line.empty() ? word : line + " " + word;
            if (!line.empty() && metrics.MeasureLine(candidate, fontSize).x > width) {
                lines.push_back(line);
                line = word;
            } else {
                line = candidate;
            }
            pos = space + 1;
        }
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

Vec2 MeasureBlock(const std::vector<std::string>& lines, float fontSize,
                  const TextMetrics& metrics) {
    Vec2 size{0, 0};
    for (const std::string& line : lines) {
        const Vec2 s = metrics.MeasureLine(line, fontSize);
        size.x = std::max(size.x, s.x);
        size.y += s.y;
    }
    return size;
}

std::vector<std::string> LayoutLines(const Text& text, float fontSize, float width,
                                     const TextMetrics& metrics) {
    if (text.wrap)
        return WrapLines(text.text, fontSize, width, metrics);
    // The huge width leaves only newlines to break lines.
    return WrapLines(text.text, fontSize, 1e30f, metrics);
}

float FitFontSize(const Text& text, Vec2 area, const TextMetrics& metrics) {
    if (!text.bestFit || text.text.empty())
        return text.fontSize;
    // The min covers a minFontSize above fontSize: the loop is skipped and fontSize returned.
    const float lowest = std::min(text.minFontSize, text.fontSize);
    // Steps of 2 units are finer than the eye notices and keep the search short.
    for (float size = text.fontSize; size > lowest; size -= 2.0f) {
        const Vec2 block = MeasureBlock(LayoutLines(text, size, area.x, metrics), size, metrics);
        if (block.x <= area.x && block.y <= area.y)
            return size;
    }
    // Returned without measuring, so the text may still overflow. From 48 down to 45, the sizes
    // tried are 48 and 46, then 45 is the answer.
    return lowest;
}

}  // namespace engine
