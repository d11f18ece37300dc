#pragma once

#include "engine/core/object.h"

namespace game {

// The entrance every popup shares: its frame grows from nothing to full size over 0.1 s.
void PopIn(engine::GameObject* frame);

}  // namespace game
