/*
 * Routes SDL events to the UiInput system and then to an optional listener, with mouse and touch
 * merged into one pointer. Handle() converts positions to viewport coordinates and passes them to
 * Down, Move and Up, which share held_; finger_ remembers which touch is the pointer. Keys and
 * typed text depend on textInput_, which SyncTextInput() copies from the UI, so it has to be
 * called regularly for typing to follow the focus.
 */
#include "engine/backend/sdl/sdl_input.h"

#include <SDL.h>

#include <optional>

#include "engine/backend/input_listener.h"
#include "engine/core/runtime.h"
#include "engine/ui/ui_input.h"

namespace engine {
namespace {

// Keys without an entry give nullopt, and Handle() then drops them. Android's back button acts as
// Escape.
std::optional<Key> MapKey(SDL_Keycode code) {
    switch (code) {
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Enter;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return Key::Escape;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_DELETE:
            return Key::Delete;
        case SDLK_HOME:
            return Key::Home;
        case SDLK_END:
            return Key::End;
        default:
            return std::nullopt;
    }
}

Vec2 ToWorld(float px, float py, const Viewport& v) {
    // With v.y = 40 and v.height = 600, a pixel row of 40 becomes 600 (the top) and 640 becomes 0
    // (the bottom). Points outside the viewport are not clamped.
    return {px - float(v.x), float(v.y + v.height) - py};
}

}  // namespace

void SdlInput::Down(Runtime& runtime, Vec2 p) {
    held_ = true;
    runtime.GetSystem<UiInput>().PointerDown(p);
    if (listener_)
        listener_->OnPointerDown(p);
}

void SdlInput::Move(Runtime& runtime, Vec2 p) {
    runtime.GetSystem<UiInput>().PointerMove(p);
    // The UI hears of each move, pressed or not, while the listener gets only drags.
    if (listener_ && held_)
        listener_->OnPointerMove(p);
}

void SdlInput::Up(Runtime& runtime, Vec2 p) {
    held_ = false;
    runtime.GetSystem<UiInput>().PointerUp(p);
    if (listener_)
        listener_->OnPointerUp(p);
}

bool SdlInput::Handle(const SDL_Event& e, Runtime& runtime, const Viewport& viewport,
                      Vec2 pixelsPerPoint) {
    UiInput& ui = runtime.GetSystem<UiInput>();
    auto mouse = [&](int x, int y) {
        return ToWorld(float(x) * pixelsPerPoint.x, float(y) * pixelsPerPoint.y, viewport);
    };
    auto finger = [&](float x, float y) {
        // Touch positions are fractions of the window.
        const float w = float(viewport.x * 2 + viewport.width),
                    h = float(viewport.y * 2 + viewport.height);
        return ToWorld(x * w, y * h, viewport);
    };
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            // Touches come as finger events; SDL's mouse copies of them are skipped.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                return true;
            Down(runtime, mouse(e.button.x, e.button.y));
            return true;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID)
                return true;
            Move(runtime, mouse(e.motion.x, e.motion.y));
            return true;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                return true;
            // A release without a press seen here is not passed on.
            if (held_)
                Up(runtime, mouse(e.button.x, e.button.y));
            return true;
        case SDL_FINGERDOWN:
            if (finger_ >= 0)
                return true;  // one pointer at a time
            finger_ = e.tfinger.fingerId;
            Down(runtime, finger(e.tfinger.x, e.tfinger.y));
            return true;
        case SDL_FINGERMOTION:
            // Other fingers are ignored until the first one lifts.
            if (e.tfinger.fingerId == finger_)
                Move(runtime, finger(e.tfinger.x, e.tfinger.y));
            return true;
        case SDL_FINGERUP:
            if (e.tfinger.fingerId != finger_)
                return true;
            finger_ = -1;
            Up(runtime, finger(e.tfinger.x, e.tfinger.y));
            return true;
        case SDL_KEYDOWN: {
            const SDL_Keycode code = e.key.keysym.sym;
            // KMOD_GUI is the Command key on a Mac, so both paste shortcuts work.
            const bool ctrl = (e.key.keysym.mod & (KMOD_CTRL | KMOD_GUI)) != 0;
            if (ctrl && code == SDLK_v) {
                if (char* clip = SDL_GetClipboardText()) {
                    const std::string text = clip;
                    // SDL allocates the clipboard text and the caller must free it, so it is
                    // copied first.
                    SDL_free(clip);
                    if (!text.empty()) {
                        ui.Paste(text);
                        if (listener_)
                            listener_->OnPaste(text);
                    }
                }
                return true;
            }
            const std::optional<Key> key = MapKey(code);
            // While typing, a space is text, not a press.
            if (!key || (textInput_ && *key == Key::Space))
                return true;
            const bool shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
            // Repeats of a held key are not filtered out, so holding Backspace sends it again and
            // again.
            ui.KeyDown(*key, shift);
            if (listener_)
                listener_->OnKey(*key, shift);
            return true;
        }
        case SDL_TEXTINPUT:
            // Text that arrives while the UI does not want any is dropped.
            if (!textInput_)
                return true;
            ui.TextTyped(e.text.text);
            if (listener_)
                listener_->OnText(e.text.text);
            return true;
        default:
            return false;
    }
}

void SdlInput::SyncTextInput(Runtime& runtime) {
    const bool wanted = runtime.GetSystem<UiInput>().WantsTextInput();
    // SDL is called only on a change, which makes this cheap to call often.
    if (wanted == textInput_)
        return;
    textInput_ = wanted;
    if (wanted) {
        SDL_StartTextInput();
    } else {
        SDL_StopTextInput();
    }
}

}  // namespace engine
