#pragma once

#include <functional>

namespace engine {
class Runtime;
}

namespace platform {

// Runs `action` on the main thread from the frame loop once `seconds` of real time have passed,
// and never inside this call: 0 means the next frame. Unaffected by the time scale and by scene
// changes; dropped if the runtime goes first.
void RunLater(engine::Runtime& runtime, double seconds, std::function<void()> action);

}  // namespace platform
