#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/core/system.h"

namespace engine {

class GameObject;
class Runtime;

enum class Key { Tab, Enter, Space, Escape, Left, Right, Up, Down, Backspace, Delete, Home, End };

// Routes pointer and keyboard input to the UI. Positions are screen pixels with the origin at the
// bottom-left, y up (world space). The topmost interactable widget under the pointer takes a
// press; while a modal panel is open, nothing under it is reached. Tab/Shift-Tab and the arrows
// move a visible focus between interactable widgets, Enter/Space press the focused one, Escape
// runs the back action.
class UiInput : public System {
public:
    explicit UiInput(Runtime& runtime);

    void PointerDown(Vec2 screen);
    void PointerMove(Vec2 screen);
    void PointerUp(Vec2 screen);
    void KeyDown(Key key, bool shift);
    // Text typed into the focused input field (UTF-8), and pasted text.
    void TextTyped(const std::string& utf8);
    void Paste(const std::string& utf8);
    // What Escape does on this screen; scenes bind it, a scene change clears it.
    void SetBackAction(std::function<void()> action);
    // The object that would take a press at this point, or nullptr.
    GameObject* HitTest(Vec2 screen) const;
    GameObject* Focused() const;
    // True while a text field has focus, so the backend turns text input on.
    bool WantsTextInput() const;
    // True while the pointer is held or a drag is in progress.
    bool PointerHeld() const;

    void Update(const FrameClock& clock) override;
    void OnObjectsDestroying() override;
    bool IsBusy() const override;

    ~UiInput() override;

private:
    struct State;
    Runtime& runtime_;
    std::unique_ptr<State> state_;
};

}  // namespace engine
