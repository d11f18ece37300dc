#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/web/browser.h"

namespace platform {

// A browser page whose answers a test sets and whose requests it reads.
class FakeBrowser : public Browser {
public:
    std::vector<int> vibrations;
    std::vector<std::string> tabs;
    CssInsets insets;
    int canvasWidth = 1170, canvasHeight = 2532;
    float ratio = 3;
    bool online = true;
    bool touch = true;
    int flushes = 0;
    int backPresses = 0;
    // The page's copy of the store; a full page keeps no new one.
    std::optional<std::string> mirror;
    bool mirrorFull = false;
    int mirrorWrites = 0;

    void Vibrate(int milliseconds) override { vibrations.push_back(milliseconds); }
    void OpenTab(const std::string& url) override { tabs.push_back(url); }
    CssInsets SafeAreaInsets() override { return insets; }
    int CanvasWidth() override { return canvasWidth; }
    int CanvasHeight() override { return canvasHeight; }
    float PixelsPerCssPixel() override { return ratio; }
    bool Online() override { return online; }
    bool TouchFirst() override { return touch; }
    void FlushStorage() override { flushes++; }
    // The page's text box as the game last set it, and what the player typed in it.
    bool textBoxOpen = false;
    std::string textBoxText;
    int textBoxSyncs = 0;
    Typed typed;

    void SyncTextBox(bool open, const std::string& text) override {
        textBoxOpen = open;
        textBoxText = text;
        textBoxSyncs++;
    }
    Typed TakeTyped() override { return std::exchange(typed, {}); }
    bool KeepMirror(std::string_view bytes) override {
        if (mirrorFull)
            return false;
        mirror = std::string(bytes);
        mirrorWrites++;
        return true;
    }
    std::string ReadMirror() override { return mirror.value_or(""); }
    void DropMirror() override { mirror.reset(); }
    int TakeBackPresses() override {
        const int n = backPresses;
        backPresses = 0;
        return n;
    }
};

}  // namespace platform
