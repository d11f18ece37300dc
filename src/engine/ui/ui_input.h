#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/core/system.h"

namespace engine {

class GameObject;
class Runtime;
class Widget;

enum class Key { Tab, Enter, Space, Escape, Left, Right, Up, Down, Backspace, Delete, Home, End };

// Routes pointer and keyboard input to the UI. Positions are screen pixels with the origin at the
// bottom-left, y up (world space). The topmost interactable widget under the pointer takes a
// press; while a modal panel is open, nothing under it is reached. Tab/Shift-Tab and the arrows
// move a visible focus between interactable widgets, Enter/Space press the focused one, Escape
// runs the back action.
//
// Hit testing walks the active tree from the top of the drawing order down (survivors over the
// scene, later siblings over earlier ones, children over their parent) and stops at the first
// object whose Image or Text is a raycast target and whose rectangle (rotation and scale
// included) holds the point inside every RectMask above it. The press goes to the nearest widget
// at or above that object; a target with no widget swallows the press. A drag that travels past
// a small threshold inside a scroll view is handed to the scroll view.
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
    // The widget object that would take a press at this point; else the raycast target (or modal)
    // that would swallow it; nullptr when the press would reach nothing.
    GameObject* HitTest(Vec2 screen) const;
    // The topmost raycast target at this point, ignoring modals and widgets.
    GameObject* RaycastTarget(Vec2 screen) const;
    GameObject* Focused() const;
    // Moves keyboard focus to a focusable widget on this object (nullptr clears it). The ring
    // shows only once the keyboard is used.
    void SetFocus(GameObject* object);
    // Where the first Tab or arrow lands while nothing has focus (else the first widget in tree
    // order); scenes bind it, a scene change clears it.
    void SetDefaultFocus(GameObject* object);
    // The active modal drawn on top, if any.
    GameObject* TopModal() const;
    // The outline drawn around the focused widget after keyboard use (made on first need).
    GameObject* FocusRing() const;
    bool FocusRingVisible() const;
    // The sound every button plays on a click unless it has its own (game code provides it).
    void SetDefaultPressSound(std::function<void()> sound);
    void PlayDefaultPressSound() const;
    // How far, in screen pixels, a press must travel before a scroll view takes it over.
    float DragThreshold() const;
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
    Widget* PressWidgetAt(Vec2 screen, Widget** dragSurface) const;
    void SetFocusWidget(Widget* widget);
    void CollectFocusable(GameObject* root) const;
    void MoveFocus(Key key, bool shift);
    void DropStaleFocus(bool checkModal);
    // Keeps focus inside its focus group when the focused widget leaves it.
    void KeepFocusInGroup();
    Widget* NearestInDirection(Vec2 from, Vec2 dir, const GameObject* within) const;
    void UpdateRing();
    Runtime& runtime_;
    std::unique_ptr<State> state_;
};

}  // namespace engine
