#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/ui/ui_input.h"
#include "platform/web/browser.h"

namespace engine {
class Runtime;
}

namespace platform {

// A phone has no keys until a text box of the page has focus, and a canvas is no text box: the
// page's hidden box stands in for the game's focused text field. It holds the field's text, and
// what the player types in it reaches the field as the keys a keyboard would press, so the field
// edits, limits and submits as it does on the desktop.
class WebTextBox {
public:
    struct Hooks {
        // One key press, and typed text, as the game's keyboard input.
        std::function<void(engine::Key)> key;
        std::function<void(const std::string&)> type;
    };

    WebTextBox(engine::Runtime& runtime, Browser& browser, Hooks hooks)
        : runtime_(runtime), browser_(browser), hooks_(std::move(hooks)) {}

    // Once a frame while the page shows, before the game's own: the box follows the focused field,
    // then the field gets what was typed in the box.
    void Frame();
    // Whether a tap at this point of the page (CSS pixels from its top-left) lands on a text field
    // of the game, which the page asks in the tap itself: only then may it bring up a keyboard.
    bool FieldAt(float cssX, float cssY) const;

private:
    // The focused field's text while the game takes text.
    std::optional<std::string> FieldText() const;

    engine::Runtime& runtime_;
    Browser& browser_;
    Hooks hooks_;
    bool open_ = false;
    std::string text_;
};

}  // namespace platform
