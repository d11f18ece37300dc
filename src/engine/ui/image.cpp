#include "engine/ui/image.h"

namespace engine {

void Image::SetNativeSize() {
    if (sprite.kind == Sprite::Kind::Emoji)
        Object().SetSize({136.0f, 128.0f});
}

}  // namespace engine
