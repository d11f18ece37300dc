#pragma once

#include <string>

#include "engine/core/math.h"
#include "engine/ui/ui_input.h"

namespace engine {

// Hears every input a window hands to the UI, in world pixels, after it was delivered; a recorder
// writes it down.
class InputListener {
public:
    virtual ~InputListener() = default;
    virtual void OnPointerDown(Vec2 screen) = 0;
    virtual void OnPointerMove(Vec2 screen) = 0;
    virtual void OnPointerUp(Vec2 screen) = 0;
    virtual void OnKey(Key key, bool shift) = 0;
    virtual void OnText(const std::string& utf8) = 0;
    virtual void OnPaste(const std::string& utf8) = 0;
};

}  // namespace engine
