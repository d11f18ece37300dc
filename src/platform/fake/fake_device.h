#pragma once

#include <string>
#include <vector>

#include "platform/device.h"

namespace platform {

// A scriptable device: set the fields, read what the game asked of it.
class FakeDevice : public Device {
public:
    float screenWidth = 1080;
    float screenHeight = 1920;
    // The whole screen unless a test gives a notch.
    PixelRect safeArea{0, 0, 1080, 1920};
    std::vector<PixelRect> cutouts;
    bool networkReachable = true;
    bool mobile = false;
    LocalDate today{2024, 3, 1};

    std::vector<std::string> openedUrls;
    int quitCount = 0;

    // Sets the screen and a safe area that covers all of it.
    void SetScreen(float width, float height);

    float ScreenWidth() const override { return screenWidth; }
    float ScreenHeight() const override { return screenHeight; }
    PixelRect SafeArea() const override { return safeArea; }
    std::vector<PixelRect> Cutouts() const override { return cutouts; }
    bool IsNetworkReachable() const override { return networkReachable; }
    bool IsMobile() const override { return mobile; }
    void OpenUrl(const std::string& url) override { openedUrls.push_back(url); }
    void Quit() override { quitCount++; }
    LocalDate Today() const override { return today; }
};

// Records every vibration asked for, in milliseconds.
class FakeHaptics : public Haptics {
public:
    std::vector<int> vibrations;
    void Vibrate(int milliseconds) override { vibrations.push_back(milliseconds); }
};

}  // namespace platform
