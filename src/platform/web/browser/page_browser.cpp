/*
 * Forwards each request of the game to a C function of the page and turns the raw results into C++
 * values. Constructing the object mounts the storage and installs the Back and text box handling
 * that the later calls draw on. Nothing is cached here, so each query asks the page afresh.
 * Strings come over in two calls, one for the size and one to fill a buffer of that size.
 */
#include "platform/web/browser/page_browser.h"

extern "C" {
void tiletray_storage_mount(const char* folder);
int tiletray_storage_ready();
void tiletray_storage_flush();
int tiletray_mirror_keep(const char* data, int size);
// With a null buffer and capacity 0 it gives the size of the copy, otherwise the bytes read.
int tiletray_mirror_read(char* out, int capacity);
void tiletray_mirror_drop();
void tiletray_vibrate(int milliseconds);
void tiletray_open_tab(const char* url);
int tiletray_online();
int tiletray_touch_first();
void tiletray_safe_area(float* out);
void tiletray_canvas_size(float* out);
void tiletray_back_install();
void tiletray_text_box_install();
void tiletray_text_box_sync(int open, const char* text);
// Negative when there is no typed text to take.
int tiletray_text_box_typed_size();
int tiletray_text_box_take(char* out, int capacity);
int tiletray_back_take();
int tiletray_page_origin(char* out, int capacity);
int tiletray_page_parameter(const char* name, char* out, int capacity);
}

namespace platform {

PageBrowser::PageBrowser(const char* folder) {
    tiletray_storage_mount(folder);
    tiletray_back_install();
    tiletray_text_box_install();
}

bool PageBrowser::StorageReady() const {
    return tiletray_storage_ready() != 0;
}

void PageBrowser::Vibrate(int milliseconds) {
    tiletray_vibrate(milliseconds);
}

void PageBrowser::OpenTab(const std::string& url) {
    tiletray_open_tab(url.c_str());
}

CssInsets PageBrowser::SafeAreaInsets() {
    float sides[4] = {0, 0, 0, 0};
    tiletray_safe_area(sides);
    return {sides[0], sides[1], sides[2], sides[3]};
}

// The page fills the array in the order of Canvas's fields: width, height, then both in CSS
// pixels.
PageBrowser::Canvas PageBrowser::ReadCanvas() {
    float size[4] = {0, 0, 0, 0};
    tiletray_canvas_size(size);
    return {size[0], size[1], size[2], size[3]};
}

int PageBrowser::CanvasWidth() {
    return int(ReadCanvas().width);
}

int PageBrowser::CanvasHeight() {
    return int(ReadCanvas().height);
}

// A canvas 2400 pixels wide shown at 800 CSS pixels gives 3; a CSS width of 0 gives 1 instead of a
// division by zero.
float PageBrowser::PixelsPerCssPixel() {
    const Canvas c = ReadCanvas();
    return c.cssWidth > 0 ? c.width / c.cssWidth : 1.0f;
}

float PageBrowser::CssWidth() {
    return ReadCanvas().cssWidth;
}

float PageBrowser::CssHeight() {
    return ReadCanvas().cssHeight;
}

bool PageBrowser::Online() {
    return tiletray_online() != 0;
}

bool PageBrowser::TouchFirst() {
    return tiletray_touch_first() != 0;
}

void PageBrowser::FlushStorage() {
    tiletray_storage_flush();
}

// The size goes along because a string_view need not end in a zero.
bool PageBrowser::KeepMirror(std::string_view bytes) {
    return tiletray_mirror_keep(bytes.data(), int(bytes.size())) != 0;
}

// All or nothing: a second read that differs in size from the first yields an empty string, the
// same result as having no copy.
std::string PageBrowser::ReadMirror() {
    std::string bytes(size_t(tiletray_mirror_read(nullptr, 0)), '\0');
    if (!bytes.empty() &&
        size_t(tiletray_mirror_read(bytes.data(), int(bytes.size()))) != bytes.size())
        return {};
    return bytes;
}

void PageBrowser::DropMirror() {
    tiletray_mirror_drop();
}

void PageBrowser::SyncTextBox(bool open, const std::string& text) {
    tiletray_text_box_sync(open ? 1 : 0, text.c_str());
}

Browser::Typed PageBrowser::TakeTyped() {
    Typed typed;
    const int size = tiletray_text_box_typed_size();
    if (size < 0) {
        // Enter presses are collected even when there is no text to take.
        typed.enters = tiletray_text_box_take(nullptr, 0);
        return typed;
    }
    // A size of 0 still counts as typed text and sets an empty string. The buffer has one byte
    // more than the text, cut off after the read: 5 bytes are read into 6.
    std::string text(size_t(size) + 1, '\0');
    typed.enters = tiletray_text_box_take(text.data(), int(text.size()));
    text.resize(size_t(size));
    typed.text = std::move(text);
    return typed;
}

std::string PageBrowser::PageOrigin() {
    std::string text(size_t(tiletray_page_origin(nullptr, 0)) + 1, '\0');
    // The second call's result, not the first's, sets the final length.
    text.resize(size_t(tiletray_page_origin(text.data(), int(text.size()))));
    return text;
}

std::string PageBrowser::PageParameter(const std::string& name) {
    std::string text(size_t(tiletray_page_parameter(name.c_str(), nullptr, 0)) + 1, '\0');
    text.resize(size_t(tiletray_page_parameter(name.c_str(), text.data(), int(text.size()))));
    return text;
}

int PageBrowser::TakeBackPresses() {
    return tiletray_back_take();
}

}  // namespace platform
