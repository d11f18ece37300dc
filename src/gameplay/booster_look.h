#pragma once

#include <string>

#include "engine/ui/sprite.h"
#include "player/booster.h"

namespace game {

// A booster's picture as every game screen draws it.
inline engine::Sprite BoosterSprite(Booster booster) {
    return engine::Sprite::Emoji(std::string(KindOf(booster).picture));
}

}  // namespace game
