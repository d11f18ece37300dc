#pragma once

#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class Text;
class TextMetrics;

// Breaks text into lines no wider than `width` at spaces (and at explicit newlines); a word wider
// than the width stays whole on its own line.
std::vector<std::string> WrapLines(const std::string& utf8, float fontSize, float width,
                                   const TextMetrics& metrics);

// The size of the text block at a font size: the widest line by the line count.
Vec2 MeasureBlock(const std::vector<std::string>& lines, float fontSize,
                  const TextMetrics& metrics);

// The font size a Text draws at inside a rectangle: its fontSize, or with bestFit the largest size
// from fontSize down to minFontSize at which the text fits.
float FitFontSize(const Text& text, Vec2 area, const TextMetrics& metrics);

// The lines a Text draws at a font size inside a rectangle of the given width.
std::vector<std::string> LayoutLines(const Text& text, float fontSize, float width,
                                     const TextMetrics& metrics);

}  // namespace engine
