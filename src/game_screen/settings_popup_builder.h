#pragma once

#include <functional>

#include "engine/core/object.h"
#include "game_screen/settings_popup.h"

namespace game {

// The settings popup as the home and game screens show it, hidden, with its widgets wired to
// the component; the screen binds the component's events. `onClose` serves the close button;
// `withQuit` leaves room for the quit button, which only the game screen shows.
SettingsPopup* BuildSettingsPopup(engine::GameObject* parent, std::function<void()> onClose,
                                  bool withQuit);

}  // namespace game
