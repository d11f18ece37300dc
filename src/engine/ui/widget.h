#pragma once

#include <string>

#include "engine/core/object.h"
#include "engine/ui/ui_input.h"

namespace engine {

// A component that takes pointer and keyboard input from UiInput. Points are in world space
// (screen pixels). The input router calls these; game code usually does not.
class Widget : public Component {
public:
    // Whether a press reaching this widget is taken (a disabled button swallows it instead).
    virtual bool AcceptsPointer() const { return Enabled(); }
    // Whether keyboard focus may rest here.
    virtual bool Focusable() const { return false; }
    // A drag surface (a scroll view) takes over a press from a widget inside it once the pointer
    // has travelled past the drag threshold.
    virtual bool IsDragSurface() const { return false; }
    // A widget that keeps drags for itself (a slider) is never taken over by a drag surface.
    virtual bool KeepsDrag() const { return false; }

    virtual void PointerDown(Vec2 /*world*/) {}
    // `over` tells whether the pointer is still over this widget.
    virtual void PointerDrag(Vec2 /*world*/, bool /*over*/) {}
    virtual void PointerUp(Vec2 /*world*/, bool /*over*/) {}
    // The press ended without a release: taken by a drag surface, destroyed or deactivated.
    virtual void PointerCancel() {}

    // A key while focused; returns true when the widget used it.
    virtual bool KeyDown(Key /*key*/, bool /*shift*/) { return false; }
    virtual bool WantsText() const { return false; }
    virtual void InsertText(const std::string& /*utf8*/) {}
    virtual void FocusChanged(bool /*focused*/) {}
    bool HasFocus() const { return focused_; }

private:
    friend class UiInput;
    bool focused_ = false;
};

}  // namespace engine
