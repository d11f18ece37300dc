#pragma once

#include <functional>

namespace engine {
class Runtime;
}

namespace platform::web {

// Lets the browser tests read the game: the page gets Module.tiletrayTest.state(), which
// returns the scene, the board's cards, the tray, the open popups and the pressable widgets as
// JSON, every rectangle in CSS pixels of the page. Remove it before the runtime goes.
// `shown` tells whether the screen shows the current scene (a tap before it is dropped).
void InstallTestHook(engine::Runtime& runtime, std::function<bool()> shown);
void RemoveTestHook();

}  // namespace platform::web
