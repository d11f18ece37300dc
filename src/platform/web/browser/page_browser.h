#pragma once

#include "platform/web/browser.h"

namespace platform {

// The browser page, through the functions of page.js.
class PageBrowser : public Browser {
public:
    // Mounts the browser's storage at `folder` and starts reading it in (StorageReady tells when
    // it is done), asks for storage that is kept, takes over the Back gesture and adds the text box
    // a phone's keyboard types into.
    explicit PageBrowser(const char* folder);
    bool StorageReady() const;

    void Vibrate(int milliseconds) override;
    void OpenTab(const std::string& url) override;
    CssInsets SafeAreaInsets() override;
    int CanvasWidth() override;
    int CanvasHeight() override;
    float PixelsPerCssPixel() override;
    bool Online() override;
    bool TouchFirst() override;
    void FlushStorage() override;
    bool KeepMirror(std::string_view bytes) override;
    std::string ReadMirror() override;
    void DropMirror() override;
    void SyncTextBox(bool open, const std::string& text) override;
    Typed TakeTyped() override;
    int TakeBackPresses() override;
    // The page's origin ("https://host:port"), empty when it has none (a file).
    std::string PageOrigin();
    // A parameter of the page's address (?name=value), empty when it is not there.
    std::string PageParameter(const std::string& name);
    // The canvas's size in CSS pixels.
    float CssWidth();
    float CssHeight();

private:
    struct Canvas {
        float width, height, cssWidth, cssHeight;
    };
    static Canvas ReadCanvas();
};

}  // namespace platform
