/*
 * Edits one line of UTF-8 text and shows it through a text component with a blinking caret. Typed
 * text, keys and presses act on value_ and caret_, a byte offset into it. A content change passes
 * through Refresh, which brings the text, the placeholder and the caret into line, before
 * listeners are told. Edits and caret moves also call RestartBlink, which replaces the Blink
 * routine while the field has focus. Losing focus or being disabled stops that routine and hides
 * the caret.
 */
#include "engine/ui/input_field.h"

#include <cmath>

#include "engine/core/runtime.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/text_metrics.h"
#include "engine/ui/utf8.h"

namespace engine {

void InputField::Start() {
    Refresh();
}

void InputField::OnDisable() {
    if (blinking_)
        StopRoutine(blink_);
    blinking_ = false;
    caretLit_ = false;
    if (caretObject_)
        caretObject_->SetActive(false);
}

void InputField::SetValue(const std::string& utf8) {
    // The comparison is made after cleaning and cutting, so input that ends up as the same content
    // raises no event.
    const std::string before = value_;
    SetValueWithoutNotify(utf8);
    if (value_ != before)
        onValueChanged.Invoke(value_);
}

void InputField::SetValueWithoutNotify(const std::string& utf8) {
    const std::string line = utf8::SingleLine(utf8);
    value_ = characterLimit > 0 ? std::string(utf8::Prefix(line, size_t(characterLimit))) : line;
    caret_ = value_.size();
    Refresh();
}

void InputField::SetCaretPosition(size_t bytes) {
    if (bytes > value_.size())
        bytes = value_.size();
    // An offset inside a multi-byte character moves back to its first byte: in a value holding one
    // two-byte character, 1 becomes 0.
    while (bytes > 0 && bytes < value_.size() && utf8::IsContinuation((unsigned char)value_[bytes]))
        --bytes;
    caret_ = bytes;
    PlaceCaret();
    RestartBlink();
}

bool InputField::CaretVisible() const {
    return caretObject_ && caretObject_->ActiveInHierarchy() && caretLit_;
}

void InputField::InsertText(const std::string& utf8) {
    if (!interactable)
        return;
    std::string add = utf8::SingleLine(utf8);
    if (characterLimit > 0) {
        const size_t have = utf8::Count(value_);
        // The content can already exceed the limit if the limit was lowered later; the test keeps
        // the unsigned subtraction from wrapping. With limit 10 and 8 code points present, 2 more
        // fit.
        const size_t room = have >= size_t(characterLimit) ? 0 : size_t(characterLimit) - have;
        add = std::string(utf8::Prefix(add, room));
    }
    if (add.empty())
        return;
    value_.insert(caret_, add);
    caret_ += add.size();
    Refresh();
    RestartBlink();
    // Raised last, so listeners find the content, the caret and the shown text in agreement.
    onValueChanged.Invoke(value_);
}

bool InputField::KeyDown(Key key, bool) {
    if (!interactable)
        return false;
    // Backspace and Delete each move one end of this range; the shared code below erases it. With
    // the caret at byte 3 after a two-byte character, Backspace erases bytes 1 to 3 and leaves the
    // caret at 1.
    size_t from = caret_, to = caret_;
    switch (key) {
        case Key::Backspace:
            from = utf8::Prev(value_, caret_);
            break;
        case Key::Delete:
            to = utf8::Next(value_, caret_);
            break;
        case Key::Left:
            SetCaretPosition(utf8::Prev(value_, caret_));
            return true;
        case Key::Right:
            SetCaretPosition(utf8::Next(value_, caret_));
            return true;
        case Key::Home:
            SetCaretPosition(0);
            return true;
        case Key::End:
            SetCaretPosition(value_.size());
            return true;
        case Key::Enter:
            onSubmit.Invoke(value_);
            return true;
        case Key::Space:
            // Typed spaces arrive as text; the key itself must not press anything.
            return true;
        default:
            return false;
    }
    // Nothing to erase at this end of the text. The key still counts as handled, but no event is
    // raised.
    if (from == to)
        return true;
    value_.erase(from, to - from);
    caret_ = from;
    Refresh();
    RestartBlink();
    onValueChanged.Invoke(value_);
    return true;
}

void InputField::FocusChanged(bool focused) {
    if (focused) {
        RestartBlink();
        return;
    }
    if (blinking_)
        StopRoutine(blink_);
    blinking_ = false;
    caretLit_ = false;
    if (caretObject_)
        caretObject_->SetActive(false);
}

void InputField::PointerDown(Vec2 world) {
    if (!textComponent)
        return;
    // Put the caret at the boundary nearest the press.
    GameObject& t = textComponent->Object();
    const float x = t.WorldToLocal(world).x;
    const float start = PlaceCaretOrigin();
    size_t best = 0;
    float bestDistance = std::fabs(start - x);
    for (size_t i = utf8::Next(value_, 0); i <= value_.size(); i = utf8::Next(value_, i)) {
        const float d = std::fabs(start + WidthTo(i) - x);
        // The strict comparison keeps the earlier boundary on a tie. With boundaries at 0, 20 and
        // 40, a press at 27 picks 20, and so does one at 30.
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
        // Ends the loop at the last boundary without relying on what Next returns there.
        if (i == value_.size())
            break;
    }
    SetCaretPosition(best);
}

float InputField::WidthTo(size_t bytes) const {
    if (!textComponent || bytes == 0)
        return 0.0f;
    return GetRuntime()
        .GetSystem<TextMetrics>()
        .MeasureLine(value_.substr(0, bytes), textComponent->fontSize)
        .x;
}

// Reads textComponent unchecked, so callers must test it first. For a rectangle from -200 to 200
// and content 100 wide, centred text starts at -50 and right-aligned text at 100.
float InputField::PlaceCaretOrigin() const {
    const GameObject& t = textComponent->Object();
    const Rect r = t.LocalRect();
    const float width = WidthTo(value_.size());
    switch (textComponent->alignment) {
        case TextAlign::Top:
        case TextAlign::Center:
        case TextAlign::Bottom:
            return r.Center().x - width * 0.5f;
        case TextAlign::TopRight:
        case TextAlign::Right:
        case TextAlign::BottomRight:
            return r.x + r.width - width;
        default:
            return r.x;
    }
}

void InputField::Refresh() {
    if (textComponent)
        textComponent->SetText(value_);
    if (placeholder && !placeholder->Object().IsDestroying()) {
        placeholder->Object().SetActive(value_.empty());
    }
    if (caret_ > value_.size())
        caret_ = value_.size();
    PlaceCaret();
}

// Must run again after a change to the content, caret or font size, since the position is measured
// rather than tracked. Before the caret object exists it does nothing.
void InputField::PlaceCaret() {
    if (!textComponent || !caretObject_)
        return;
    const Rect r = textComponent->Object().LocalRect();
    caretObject_->SetSize({caretWidth, textComponent->fontSize * 1.15f});
    caretObject_->SetLocalPosition({PlaceCaretOrigin() + WidthTo(caret_), r.Center().y});
    if (Image* image = caretObject_->GetComponent<Image>())
        image->SetColor(caretColor);
}

void InputField::RestartBlink() {
    if (!HasFocus() || !textComponent || !Object().ActiveInHierarchy())
        return;
    if (!caretObject_) {
        caretObject_ = textComponent->Object().CreateChild("Caret");
        // The caret lies over the text, so it must not take presses meant for the field.
        caretObject_->AddComponent<Image>(Sprite{}, caretColor)->raycastTarget = false;
    }
    PlaceCaret();
    // The old routine has to stop first, or two loops would switch the same caret on and off out
    // of step.
    if (blinking_)
        StopRoutine(blink_);
    blinking_ = true;
    blink_ = StartRoutine(Blink());
}

// Never finishes by itself; whoever hides the caret must stop it. The period is read once, so a
// new value applies from the next restart, and anything below 0.05 seconds is raised to that.
Routine InputField::Blink() {
    // Timed waits let the frame loop sleep between blinks instead of asking for every frame.
    const double half = caretBlinkHalfPeriod > 0.05f ? caretBlinkHalfPeriod : 0.05;
    for (;;) {
        caretLit_ = true;
        caretObject_->SetActive(true);
        co_await SecondsRealtime(half);
        caretLit_ = false;
        caretObject_->SetActive(false);
        co_await SecondsRealtime(half);
    }
}

}  // namespace engine
