#pragma once

#include <string>

#include "engine/core/routine.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace engine {

class Text;

// A one-line text input. It takes typed and pasted text while focused, edits at a blinking caret
// (Backspace, Delete, Home, End, Left, Right), and raises onSubmit on Enter. The content shows in
// its text component; the placeholder shows while the content is empty.
class InputField : public Selectable {
public:
    Text* textComponent = nullptr;
    Text* placeholder = nullptr;
    // The most code points the content may hold; 0 for no limit. Longer input is cut.
    int characterLimit = 0;
    Color caretColor = Color::Hex(0x3b2f4a);
    float caretWidth = 4.0f;
    // Seconds the caret stays lit, then dark.
    float caretBlinkHalfPeriod = 0.5f;
    UiEvent<const std::string&> onValueChanged;
    UiEvent<const std::string&> onSubmit;

    const std::string& Value() const { return value_; }
    // Replaces the content (cut to the limit), puts the caret at its end and notifies.
    void SetValue(const std::string& utf8);
    void SetValueWithoutNotify(const std::string& utf8);
    // Caret position as a byte offset into Value(), always on a code point boundary.
    size_t CaretPosition() const { return caret_; }
    void SetCaretPosition(size_t bytes);
    // The caret object (a child of the text object), made on first focus.
    GameObject* CaretObject() const { return caretObject_; }
    bool CaretVisible() const;

    void Start() override;
    void OnDisable() override;
    bool Focusable() const override { return interactable && Enabled(); }
    bool WantsText() const override { return interactable; }
    void InsertText(const std::string& utf8) override;
    bool KeyDown(Key key, bool shift) override;
    void FocusChanged(bool focused) override;
    void PointerDown(Vec2 world) override;

private:
    void Refresh();
    void PlaceCaret();
    void RestartBlink();
    Routine Blink();
    // Content width up to a byte offset, in the text's layout units.
    float WidthTo(size_t bytes) const;
    // Where the content's first glyph starts, in the text object's local space.
    float PlaceCaretOrigin() const;

    std::string value_;
    size_t caret_ = 0;
    GameObject* caretObject_ = nullptr;
    RoutineId blink_{};
    bool blinking_ = false;
    bool caretLit_ = false;
};

}  // namespace engine
