#pragma once

namespace engine {
class Runtime;
class SdlBackend;
}  // namespace engine

namespace platform::web {

// Lets the browser tests read the game: the page gets Module.tiletrayTest.state(), which
// returns the scene, the board's cards, the tray, the open popups and the pressable widgets as
// JSON, every rectangle in CSS pixels of the page. Remove it before the runtime goes.
// The backend tells whether the screen shows the current scene yet (a tap before it is dropped)
// and what its pictures take.
void InstallTestHook(engine::Runtime& runtime, engine::SdlBackend& backend);
void RemoveTestHook();

}  // namespace platform::web
