#pragma once

#include "engine/core/object.h"
#include "engine/core/runtime.h"

namespace game {

class Sounds;

// Stands in for the home screen until it exists: shows "Home", plays the music, and falls back
// to the entry scene when opened without the services.
class HomePlaceholder : public engine::Component {
public:
    explicit HomePlaceholder(Sounds* scenePlayer) : sounds(scenePlayer) {}
    void Awake() override;

private:
    Sounds* sounds;
};

void BuildHomePlaceholder(engine::Runtime& runtime);

}  // namespace game
