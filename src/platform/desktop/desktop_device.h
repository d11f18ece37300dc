#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device.h"

namespace engine {
class Runtime;
}

namespace platform {

// How the desktop pretends to be a phone, from the command line.
struct DeviceOptions {
    // Pixels, origin bottom-left; the whole screen when not given.
    std::optional<PixelRect> safeArea;
    std::vector<PixelRect> cutouts;
    // Forces "no connection".
    bool offline = false;
    // The program that opens addresses; it gets the address as its only argument.
    std::string urlOpener = "xdg-open";
};

// The desktop's screen and device queries. The screen is the runtime's drawable area.
class DesktopDevice : public Device {
public:
    explicit DesktopDevice(engine::Runtime& runtime, DeviceOptions options = {});

    float ScreenWidth() const override;
    float ScreenHeight() const override;
    PixelRect SafeArea() const override;
    std::vector<PixelRect> Cutouts() const override { return options_.cutouts; }
    // True unless offline, when a network interface other than loopback is up.
    bool IsNetworkReachable() const override;
    bool IsMobile() const override { return false; }
    // Starts the opener on an http, https or mailto address, never through a shell; anything
    // else, or an opener that fails, logs a warning.
    void OpenUrl(const std::string& url) override;
    void Quit() override;
    LocalDate Today() const override;

    // Whether OpenUrl would hand this address to the opener.
    static bool IsOpenableUrl(std::string_view url);

private:
    engine::Runtime& runtime_;
    DeviceOptions options_;
};

// Parses "X,Y,W,H" in pixels (non-negative, width and height above 0). False with a message in
// `error` that quotes the text.
bool ParsePixelRect(std::string_view text, PixelRect& rect, std::string& error);
// Parses rectangles separated by ';' ("0,2300,400,100;680,2300,400,100"); empty text is none.
bool ParsePixelRectList(std::string_view text, std::vector<PixelRect>& rects, std::string& error);

}  // namespace platform
