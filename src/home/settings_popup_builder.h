#pragma once

#include <functional>

#include "engine/core/object.h"
#include "home/settings_popup.h"

namespace game {

// The settings popup as the home and game screens show it, hidden, with its widgets wired to
// the component; the screen binds the component's events. `onClose` serves the close button.
SettingsPopup* BuildSettingsPopup(engine::GameObject* parent, std::function<void()> onClose);

}  // namespace game
