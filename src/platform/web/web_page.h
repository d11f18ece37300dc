#pragma once

#include <functional>

#include "platform/web/browser.h"

namespace engine {
class FrameLoop;
}

namespace platform {

// The page's comings and goings, for the game. Hidden (another tab, another app, a locked phone),
// the loop is suspended and the sound paused; shown again, both go on with no game time lost. The
// Back gesture acts as the Escape key: it closes the top popup and never leaves the page.
class WebPage {
public:
    struct Hooks {
        // Pauses (true) or resumes every sound.
        std::function<void(bool)> pauseSound;
        // Hands the game one Escape key press.
        std::function<void()> escape;
    };

    WebPage(Browser& browser, engine::FrameLoop& loop, Hooks hooks)
        : browser_(browser), loop_(loop), hooks_(std::move(hooks)) {}

    // From the page's visibilitychange; a repeat of the same state changes nothing.
    void SetHidden(bool hidden);
    bool Hidden() const { return hidden_; }
    // One display frame: Back presses first, then the loop's frame when one is due. False once
    // the game has ended.
    bool Frame();

private:
    Browser& browser_;
    engine::FrameLoop& loop_;
    Hooks hooks_;
    bool hidden_ = false;
};

}  // namespace platform
