/*
 * Answers the game's questions about screen, safe area and date, and passes links and vibration on
 * to the browser once they are checked. Sizes come from two sources, the runtime's screen and the
 * browser's canvas, and SafeArea converts between them.
 */
#include "platform/web/web_device.h"

#include <algorithm>
#include <ctime>

#include "engine/core/logger.h"
#include "engine/core/runtime.h"
#include "engine/render/viewport.h"
#include "platform/desktop/desktop_device.h"

namespace platform {

float WebDevice::ScreenWidth() const {
    return runtime_.ScreenSize().x;
}

float WebDevice::ScreenHeight() const {
    return runtime_.ScreenSize().y;
}

PixelRect WebDevice::SafeArea() const {
    const float width = ScreenWidth(), height = ScreenHeight();
    const int canvasWidth = browser_.CanvasWidth(), canvasHeight = browser_.CanvasHeight();
    const engine::Viewport game = engine::FitPortrait(canvasWidth, canvasHeight);
    // Also keeps the scale below from dividing by zero; the whole screen then counts as safe.
    if (game.width <= 0 || game.height <= 0)
        return {0, 0, width, height};
    const CssInsets insets = browser_.SafeAreaInsets();
    const float ratio = std::max(0.0f, browser_.PixelsPerCssPixel());
    // The safe part of the canvas, from its top-left, cut to the game's part (bars aside).
    const float left = std::max(insets.left * ratio, float(game.x));
    const float top = std::max(insets.top * ratio, float(game.y));
    const float right =
        std::min(float(canvasWidth) - insets.right * ratio, float(game.x + game.width));
    const float bottom =
        std::min(float(canvasHeight) - insets.bottom * ratio, float(game.y + game.height));
    if (right <= left || bottom <= top)
        return {0, 0, width, height};
    // In the game's pixels, which follow the canvas's with a resize still to come.
    const float sx = width / float(game.width), sy = height / float(game.height);
    // The y axis turns here, from down to up. With the game at x 100, y 0, 400 by 800 on a canvas
    // 600 by 800, a top inset of 40 pixels and a screen of 800 by 1600, the scale is 2 and the
    // result is 0, 0, 800, 1520.
    return {(left - float(game.x)) * sx, (float(game.y + game.height) - bottom) * sy,
            (right - left) * sx, (bottom - top) * sy};
}

void WebDevice::OpenUrl(const std::string& url) {
    if (!DesktopDevice::IsOpenableUrl(url)) {
        engine::Logger::Warning("not opening \"", url,
                                "\": only http, https and mailto addresses are opened");
        return;
    }
    browser_.OpenTab(url);
}

LocalDate WebDevice::Today() const {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The C library counts years from 1900 and months from 0.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// Durations of zero or less never reach the browser.
void WebHaptics::Vibrate(int milliseconds) {
    if (milliseconds > 0)
        browser_.Vibrate(milliseconds);
}

}  // namespace platform
