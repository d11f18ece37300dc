#pragma once

#include "engine/backend/sdl/sdl_renderer.h"
#include "engine/core/math.h"

union SDL_Event;

namespace engine {

class InputListener;
class Runtime;

// Turns SDL mouse, touch and keyboard events into UI input. Window points are scaled to drawable
// pixels, moved into the viewport and flipped to y up.
class SdlInput {
public:
    void SetListener(InputListener* listener) { listener_ = listener; }
    // Handles one event; false when it is not input.
    bool Handle(const SDL_Event& event, Runtime& runtime, const Viewport& viewport,
                Vec2 pixelsPerPoint);
    // Starts or stops SDL text input as the UI asks for it.
    void SyncTextInput(Runtime& runtime);
    bool PointerHeld() const { return held_; }

private:
    void Down(Runtime& runtime, Vec2 p);
    void Move(Runtime& runtime, Vec2 p);
    void Up(Runtime& runtime, Vec2 p);

    InputListener* listener_ = nullptr;
    bool held_ = false;
    bool textInput_ = false;
    long long finger_ = -1;
};

}  // namespace engine
