#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The safe area's insets from each edge, in CSS pixels: the page's env(safe-area-inset-*).
struct CssInsets {
    float top = 0, right = 0, bottom = 0, left = 0;
};

// What the web platform asks of the browser page. The page's own script answers
// (browser/page_browser.cpp); tests answer with a fake.
class Browser {
public:
    virtual ~Browser() = default;
    // navigator.vibrate, where the browser has it.
    virtual void Vibrate(int milliseconds) = 0;
    // The address in a new tab; this page stays.
    virtual void OpenTab(const std::string& url) = 0;
    virtual CssInsets SafeAreaInsets() = 0;
    // The canvas's drawing buffer in pixels, and its pixels per CSS pixel.
    virtual int CanvasWidth() = 0;
    virtual int CanvasHeight() = 0;
    virtual float PixelsPerCssPixel() = 0;
    // navigator.onLine.
    virtual bool Online() = 0;
    // A touch screen is the main pointer (a phone or a tablet).
    virtual bool TouchFirst() = 0;
    // Copies the files of the persistent folder to the browser's storage; a copy asked for while
    // one runs follows it.
    virtual void FlushStorage() = 0;
    // The page's copy of the whole store, kept at once (local storage), which a reload finds
    // even when the copy of the files has not reached the browser's storage. False when the page
    // cannot keep it (full, or turned off); the copy kept before is left as it was.
    virtual bool KeepMirror(std::string_view bytes) = 0;
    // The copy kept last, empty when there is none.
    virtual std::string ReadMirror() = 0;
    virtual void DropMirror() = 0;
    // The page's own text box, which a phone's keyboard types into: open while a field of the
    // game takes text, and holding that field's text. The page focuses it on a tap on the field
    // (a keyboard comes up only for a tap) and lets it go when it closes.
    virtual void SyncTextBox(bool open, const std::string& text) = 0;
    struct Typed {
        // The box's whole text, when the player changed it.
        std::optional<std::string> text;
        // Enter (a keyboard's Done or Go) pressed after it.
        int enters = 0;
    };
    // What the player did in the text box since the last call.
    virtual Typed TakeTyped() = 0;
    // How many times the Back gesture (or button) was used since the last call.
    virtual int TakeBackPresses() = 0;
};

}  // namespace platform
