#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/render/draw_list.h"
#include "engine/render/pixel_image.h"
#include "engine/render/viewport.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
struct SDL_Rect;

namespace engine {

class SdlFonts;
class TextMetrics;

// Draws draw lists with an SDL renderer. Shapes, emoji, sparkles and text are made at their final
// size in pixels and cached as textures, so nearly every blit is unscaled. Each RenderLayer's
// picture is kept in a texture of the size of what it covers and redrawn only when its hash
// changes. A frame whose hash equals the last one drawn is not drawn at all. A picture seen at a
// new size outside any layer (a popup scaling in) is drawn scaled from a cached size of the same
// content; the exact one is made once that size holds for a second frame.
class SdlRenderer {
public:
    SdlRenderer(SDL_Renderer* renderer, SdlFonts& fonts, const TextMetrics& metrics);
    ~SdlRenderer();
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // Draws the frame into the viewport; the rest of the window continues the frame's background
    // (its first picture, when that covers the viewport), else gets the bar colour. Returns
    // false, and draws nothing, when the frame would look like the last one drawn and `force` is
    // false.
    bool Draw(const DrawList& list, const Viewport& viewport, bool force);
    // Reads back the viewport of the frame just drawn (before it is presented).
    bool ReadPixels(const Viewport& viewport, PixelImage* out);

    void SetBarColor(Color color) { barColor_ = color; }
    void SetBackgroundColor(Color color) { backgroundColor_ = color; }
    // How many layer pictures the last drawn frame had to redraw.
    int LayersRedrawn() const { return layersRedrawn_; }
    size_t CachedTextureBytes() const { return cacheBytes_; }
    // How many cached pictures have been made so far.
    uint64_t TexturesMade() const { return texturesMade_; }

    // Queues the pictures of a resting draw list (see BuildRestingDrawList) that are not cached
    // yet, to be made by PrepareSome before they are first drawn. They stay cached until the
    // next Prepare, whatever the cache's size.
    void Prepare(const DrawList& resting, const Viewport& viewport);
    // Makes queued pictures for about `seconds` (at least one); true while some remain.
    bool PrepareSome(double seconds);
    bool Preparing() const { return nextJob_ < jobs_.size(); }

private:
    struct Cached {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        int pad = 0;
        size_t bytes = 0;
        uint64_t lastUsed = 0;
        // The size it was made for: the body in pixels, or a text's font size in pixels.
        float innerWidth = 0;
        float innerHeight = 0;
        std::string family;
        // Part of the current scene's resting pictures, so never evicted.
        bool pinned = false;
    };
    // A picture to make ahead of its first use; owns what it is made from.
    struct Job {
        std::string key;
        int kind = 0;
        ShapeStyle shape;
        std::string emoji;
        int width = 0;
        int height = 0;
        float ppu = 1;
        std::vector<std::string> lines;
        int outline = 0;
        int align = 0;
    };
    struct Layer {
        SDL_Texture* target = nullptr;
        SDL_Texture* picture = nullptr;  // the target's pixels with straight alpha
        int width = 0;
        int height = 0;
        int x = 0;  // window position of the picture
        int y = 0;
        uint64_t hash = 0;
        Viewport viewport;
        bool seen = false;
        bool empty = true;
    };
    // World (y up, origin at the viewport's bottom-left) to pixels of the current target.
    struct Mapping {
        float dx = 0;
        float dy = 0;
        // Layer pictures persist, so they are always drawn from exact textures.
        bool exact = false;
    };
    struct Bounds {
        int x0 = 1 << 30, y0 = 1 << 30, x1 = -(1 << 30), y1 = -(1 << 30);
        void Add(float x, float y, float w, float h);
        bool Empty() const { return x1 <= x0 || y1 <= y0; }
    };

    void UpdateLayer(const DrawList& list, const DrawLayer& layer, const Viewport& viewport);
    // Draws one command, or with `bounds` only notes where it would draw.
    void Command(const DrawCommand& c, const DrawList& list, const Mapping& m, Bounds* bounds);
    void SetClip(const DrawList& list, int clip, const Mapping& m);
    void DrawTextCommand(const DrawCommand& c, const Mapping& m, Bounds* bounds);
    void DrawRadial(const DrawCommand& c, const Mapping& m, const Cached* tex);
    const Cached* Texture(const std::string& key, int kind, const DrawCommand& c, int width,
                          int height, float ppu, bool exact = true);
    const Cached* TextTexture(const std::vector<std::string>& lines, int pixels, int outline,
                              int align, bool exact = true);
    // The cached texture for `key`; otherwise, unless `exact`, and while this size is new, the
    // nearest larger (or a little smaller) cached size of the same content and aspect. Null
    // when it has to be made.
    const Cached* Lookup(const std::string& key, const std::string& family, float width,
                         float height, bool exact);
    void Run(const Job& job);
    const Cached* Store(const std::string& key, SDL_Texture* texture, int w, int h, int pad,
                        const std::string& family, float innerWidth, float innerHeight);
    SDL_Texture* Upload(const PixelImage& image);
    void Evict();
    // The frame's background picture and the part of it under the viewport, or null.
    SDL_Texture* Backdrop(const DrawList& list, const Viewport& viewport, SDL_Rect* src);

    SDL_Renderer* renderer_;
    SdlFonts& fonts_;
    const TextMetrics& metrics_;
    std::unordered_map<std::string, Cached> cache_;
    // Content at any size -> the keys of its cached sizes.
    std::unordered_map<std::string, std::vector<std::string>> families_;
    // Sizes drawn scaled in the last frame and in this one.
    std::unordered_set<std::string> wantedLast_;
    std::unordered_set<std::string> wantedNow_;
    std::vector<Job> jobs_;
    size_t nextJob_ = 0;
    uint64_t texturesMade_ = 0;
    // The last frame drew something scaled, so the next must draw even if unchanged.
    bool provisional_ = false;
    std::unordered_map<uint64_t, Layer> layers_;
    size_t cacheBytes_ = 0;
    uint64_t frame_ = 0;
    uint64_t lastHash_ = 0;
    Viewport lastViewport_;
    bool drewOnce_ = false;
    bool premultipliedBlend_ = false;
    int premultipliedMode_ = 0;
    int currentClip_ = -2;
    int layersRedrawn_ = 0;
    Color barColor_ = Color::Hex(0x17131f);
    Color backgroundColor_ = Color::Hex(0x2a2238);
};

}  // namespace engine
