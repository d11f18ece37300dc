/*
 * Stores a text's look and caches two results derived from it, the content hash and the fitted
 * font size. The setters go through Change, which ignores an equal value and otherwise rehashes,
 * drops the fit and reports the change. The fit also depends on the area and the metrics, so
 * FittedFontSize compares those itself.
 */
#include "engine/ui/text.h"

#include "engine/core/hash.h"
#include "engine/ui/text_layout.h"
#include "engine/ui/text_metrics.h"

namespace engine {

template <typename T>
void Text::Change(T& field, T value) {
    if (field == value)
        return;
    field = std::move(value);
    Rehash();
    fitValid_ = false;
    NoteVisualChange();
}

void Text::SetText(std::string text) {
    Change(text_, std::move(text));
}
void Text::SetFontSize(float size) {
    Change(fontSize_, size);
}
void Text::SetColor(Color color) {
    Change(color_, color);
}
void Text::SetAlpha(float alpha) {
    // Edits a copy, so Change can still compare against the old colour.
    Color c = color_;
    c.a = alpha;
    Change(color_, c);
}
void Text::SetAlignment(TextAlign alignment) {
    Change(alignment_, alignment);
}
void Text::SetWrap(bool wrap) {
    Change(wrap_, wrap);
}
void Text::SetBestFit(bool bestFit) {
    Change(bestFit_, bestFit);
}
void Text::SetMinFontSize(float size) {
    Change(minFontSize_, size);
}
void Text::SetOutlineWidth(float width) {
    Change(outlineWidth_, width);
}
void Text::SetOutlineColor(Color color) {
    Change(outlineColor_, color);
}
void Text::SetShadow(bool shadow) {
    Change(shadow_, shadow);
}
void Text::SetShadowColor(Color color) {
    Change(shadowColor_, color);
}
void Text::SetShadowOffset(Vec2 offset) {
    Change(shadowOffset_, offset);
}

void Text::Rehash() {
    Hasher h;
    h.Str(text_);
    h.Col(color_);
    // Each value gets its own bits: the alignment, 0 to 8, fits the low byte, so Center with wrap
    // gives 4 | 256 = 260.
    h.U64(uint64_t(alignment_) | uint64_t(wrap_) << 8 | uint64_t(shadow_) << 9 |
          uint64_t(bestFit_) << 10);
    h.Floats(fontSize_, minFontSize_);
    h.Float(outlineWidth_);
    h.Col(outlineColor_);
    h.Col(shadowColor_);
    h.Vec(shadowOffset_);
    hash_ = h.Value();
}

float Text::FittedFontSize(Vec2 area, const TextMetrics& metrics) const {
    // The address alone is not enough, as the same metrics object takes a new generation when its
    // measurer is swapped.
    if (!fitValid_ || !(fitArea_ == area) || fitMetrics_ != &metrics ||
        fitGeneration_ != metrics.Generation()) {
        fitSize_ = FitFontSize(*this, area, metrics);
        fitArea_ = area;
        fitMetrics_ = &metrics;
        fitGeneration_ = metrics.Generation();
        fitValid_ = true;
    }
    return fitSize_;
}

}  // namespace engine
