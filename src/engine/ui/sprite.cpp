/*
 * Hashes the kind first and then just the fields that kind uses, so leftover emoji text in a shape
 * leaves its hash unchanged. A field added to ShapeStyle must be hashed here too, or styles
 * differing only in it would collide.
 */
#include "engine/ui/sprite.h"

#include "engine/core/hash.h"

namespace engine {

uint64_t HashSprite(const Sprite& sprite) {
    Hasher h;
    h.U64(uint64_t(sprite.kind));
    switch (sprite.kind) {
        case Sprite::Kind::None:
            break;
        case Sprite::Kind::Emoji:
            h.Str(sprite.emoji);
            break;
        case Sprite::Kind::Shape: {
            const ShapeStyle& s = sprite.shape;
            h.U64(s.circle);
            h.Floats(s.cornerRadius, s.borderWidth);
            h.Col(s.top);
            h.Col(s.bottom);
            h.Col(s.border);
            h.Float(s.shadowBlur);
            h.Vec(s.shadowOffset);
            h.Col(s.shadowColor);
            break;
        }
    }
    return h.Value();
}

}  // namespace engine
