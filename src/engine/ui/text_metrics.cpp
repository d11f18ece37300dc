#include "engine/ui/text_metrics.h"

#include <atomic>

#include "engine/core/runtime.h"

namespace engine {
namespace {

uint64_t NextGeneration() {
    static std::atomic<uint64_t> last{0};
    return ++last;
}

}  // namespace

TextMetrics::TextMetrics(Runtime& runtime) : runtime_(runtime), generation_(NextGeneration()) {}

void TextMetrics::SetMeasurer(const TextMeasurer* measurer) {
    if (measurer == measurer_)
        return;
    measurer_ = measurer;
    generation_ = NextGeneration();
    runtime_.NoteVisualChange();
}

Vec2 TextMetrics::MeasureLine(const std::string& utf8, float fontSize) const {
    if (measurer_)
        return measurer_->MeasureLine(utf8, fontSize);
    // Count code points, not bytes: a rough average glyph is 0.55 of the font size wide.
    int codePoints = 0;
    for (unsigned char c : utf8) {
        if ((c & 0xC0) != 0x80)
            codePoints++;
    }
    return {0.55f * fontSize * float(codePoints), 1.2f * fontSize};
}

}  // namespace engine
