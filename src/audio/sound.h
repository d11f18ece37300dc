#pragma once

#include <memory>
#include <string>

#include "engine/audio/audio.h"

namespace game {

// One clip of a player's list. The effective volume is the master volume times Volume.
struct Sound {
    std::string Name;
    std::shared_ptr<const engine::AudioClip> AudioClip;
    float Volume = 1.0f;
};

}  // namespace game
