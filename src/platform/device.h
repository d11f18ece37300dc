#pragma once

#include <string>
#include <vector>

namespace platform {

// A rectangle in screen pixels, origin at the bottom-left corner.
struct PixelRect {
    float x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PixelRect&) const = default;
};

struct LocalDate {
    int year = 1;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    bool operator==(const LocalDate&) const = default;
};

// Screen and device queries.
class Device {
public:
    virtual ~Device() = default;
    virtual float ScreenWidth() const = 0;   // pixels
    virtual float ScreenHeight() const = 0;  // pixels
    virtual PixelRect SafeArea() const = 0;
    virtual std::vector<PixelRect> Cutouts() const = 0;
    virtual bool IsNetworkReachable() const = 0;
    virtual bool IsMobile() const = 0;
    // Opens the address in the system browser.
    virtual void OpenUrl(const std::string& url) = 0;
    virtual void Quit() = 0;
    // Today's date in the local time zone.
    virtual LocalDate Today() const = 0;
};

class Haptics {
public:
    virtual ~Haptics() = default;
    virtual void Vibrate(int milliseconds) = 0;
};

}  // namespace platform
