/*
 * Holds the setters that change what an image draws. A setter returns early when the value is
 * unchanged, so only real changes are reported through NoteVisualChange.
 */
#include "engine/ui/image.h"

namespace engine {

void Image::SetSprite(Sprite sprite) {
    if (sprite == sprite_)
        return;
    sprite_ = std::move(sprite);
    // SpriteHash() returns this stored value, so it must be recomputed wherever sprite_ changes.
    spriteHash_ = HashSprite(sprite_);
    NoteVisualChange();
}

void Image::SetColor(Color color) {
    if (color == color_)
        return;
    color_ = color;
    NoteVisualChange();
}

void Image::SetAlpha(float alpha) {
    Color c = color_;
    // Goes through SetColor so the comparison and the change report stay in one place.
    c.a = alpha;
    SetColor(c);
}

void Image::SetFillAmount(float amount) {
    if (amount == fillAmount_)
        return;
    fillAmount_ = amount;
    NoteVisualChange();
}

void Image::SetFillMethod(FillMethod method) {
    if (method == fillMethod_)
        return;
    fillMethod_ = method;
    NoteVisualChange();
}

void Image::SetPreserveAspect(bool preserve) {
    if (preserve == preserveAspect_)
        return;
    preserveAspect_ = preserve;
    NoteVisualChange();
}

void Image::SetNativeSize() {
    if (sprite_.kind == Sprite::Kind::Emoji)
        Object().SetSize({136.0f, 128.0f});
}

}  // namespace engine
