#pragma once

#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/web/browser.h"

namespace engine {
class Runtime;
}

namespace platform {

// The browser page as the game's device. The screen is the runtime's drawable area, the part of
// the canvas the game draws in; the safe area is the page's, in those pixels.
class WebDevice : public Device {
public:
    WebDevice(engine::Runtime& runtime, Browser& browser) : runtime_(runtime), browser_(browser) {}

    float ScreenWidth() const override;
    float ScreenHeight() const override;
    // The page's safe area within the game's part of the canvas, origin bottom-left.
    PixelRect SafeArea() const override;
    // A browser tells of no cutouts beyond the safe area.
    std::vector<PixelRect> Cutouts() const override { return {}; }
    bool IsNetworkReachable() const override { return browser_.Online(); }
    bool IsMobile() const override { return browser_.TouchFirst(); }
    // http, https and mailto addresses only, in a new tab.
    void OpenUrl(const std::string& url) override;
    // A page cannot close its tab; the game goes on.
    void Quit() override {}
    LocalDate Today() const override;

private:
    engine::Runtime& runtime_;
    Browser& browser_;
};

class WebHaptics : public Haptics {
public:
    explicit WebHaptics(Browser& browser) : browser_(browser) {}
    void Vibrate(int milliseconds) override;

private:
    Browser& browser_;
};

}  // namespace platform
