/*
 * Keeps a text box on the page in step with the game's focused text field. Each frame the field's
 * state is compared with what the box was last told, and a difference is sent to the browser; then
 * the text typed in the box is taken and replayed as key presses. A separate query maps a point of
 * the page to the game and reports whether a focusable field lies there.
 */
#include "platform/web/web_text_box.h"

#include "engine/core/object.h"
#include "engine/core/runtime.h"
#include "engine/render/viewport.h"
#include "engine/ui/input_field.h"
#include "engine/ui/utf8.h"

namespace platform {

std::optional<std::string> WebTextBox::FieldText() const {
    const engine::UiInput& input = runtime_.GetSystem<engine::UiInput>();
    const engine::GameObject* focused = input.Focused();
    const auto* field = focused ? focused->GetComponent<engine::InputField>() : nullptr;
    if (!field || !input.WantsTextInput())
        return std::nullopt;
    return field->Value();
}

void WebTextBox::Frame() {
    const std::optional<std::string> field = FieldText();
    // Typed text is not recorded in text_, so once the field has taken the keys its new value
    // differs here and goes back to the box on the next frame.
    if (field.has_value() != open_ || (field && *field != text_)) {
        open_ = field.has_value();
        text_ = field.value_or("");
        browser_.SyncTextBox(open_, text_);
    }
    const Browser::Typed typed = browser_.TakeTyped();
    // Typing that outlived its field goes nowhere.
    if (!field)
        return;
    if (typed.text && *typed.text != *field) {
        // From the end of the part both share: the field's rest goes, the box's rest comes.
        const std::string& now = *typed.text;
        // With "cat" in the field and "car!" in the box, "ca" is shared: End, one Backspace, then
        // "r!".
        size_t same = 0;
        while (same < field->size() && same < now.size() && (*field)[same] == now[same])
            ++same;
        // Equal bytes may end inside a character: é (C3 A9) and è (C3 A8) share C3, so the cut
        // steps back to the character's start.
        while (same > 0 && (engine::utf8::IsContinuation((unsigned char)(*field)[same]) ||
                            engine::utf8::IsContinuation((unsigned char)now[same])))
            --same;
        hooks_.key(engine::Key::End);
        for (size_t n = engine::utf8::Count(std::string_view(*field).substr(same)); n > 0; --n)
            hooks_.key(engine::Key::Backspace);
        if (same < now.size())
            hooks_.type(now.substr(same));
    }
    for (int i = 0; i < typed.enters; ++i)
        hooks_.key(engine::Key::Enter);
}

bool WebTextBox::FieldAt(float cssX, float cssY) const {
    const int width = browser_.CanvasWidth(), height = browser_.CanvasHeight();
    const engine::Viewport game = engine::FitPortrait(width, height);
    if (game.width <= 0 || game.height <= 0)
        return false;
    const float ratio = browser_.PixelsPerCssPixel();
    const float x = cssX * ratio, y = cssY * ratio;
    // In the game's pixels, origin bottom-left, as a touch there reaches the game.
    const engine::Vec2 screen = runtime_.ScreenSize();
    const engine::Vec2 at{(x - float(game.x)) * screen.x / float(game.width),
                          (float(game.y + game.height) - y) * screen.y / float(game.height)};
    const engine::GameObject* hit = runtime_.GetSystem<engine::UiInput>().HitTest(at);
    const auto* field = hit ? hit->GetComponent<engine::InputField>() : nullptr;
    return field && field->Focusable();
}

}  // namespace platform
