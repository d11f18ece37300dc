#pragma once

namespace engine {
class Runtime;
}

namespace platform::web {

// Lets the browser tests read the game: the page gets Module.tiletrayTest.state(), which
// returns the scene, the board's cards, the tray, the open popups and the pressable widgets as
// JSON, every rectangle in CSS pixels of the page. Remove it before the runtime goes.
void InstallTestHook(engine::Runtime& runtime);
void RemoveTestHook();

}  // namespace platform::web
