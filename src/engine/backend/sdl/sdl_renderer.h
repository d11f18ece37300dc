#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/render/draw_list.h"
#include "engine/render/pixel_image.h"
#include "engine/render/shape_raster.h"
#include "engine/render/viewport.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
struct SDL_Rect;
struct SDL_FRect;
struct SDL_FPoint;

namespace engine {

class SdlFonts;
class TextMetrics;

// Draws draw lists with an SDL renderer. Shapes, emoji and text are made at their final size in
// pixels and cached as textures, so nearly every blit is unscaled; sparkles, which spin every
// frame, are drawn afresh at their angle. What cannot land on the target is neither drawn nor
// made. Each RenderLayer's picture is kept in a texture of the size of what it covers; when
// something inside changes, only the area of what changed is drawn afresh. Where the renderer
// cannot compose premultiplied colour (SDL's software renderer), a layer's picture also holds what
// lies under it, in the window's pixel format, so it is composed by a plain copy of its rows and
// never read back. A frame whose hash equals the last one drawn is not drawn at all. A picture
// seen at a new size outside any layer (a popup scaling in) is drawn scaled from a cached size of
// the same content; the exact one is made once that size holds for a second frame. Where the window
// keeps its picture between frames (the software renderer), only the areas where the frame differs
// from the last one are drawn afresh; a scaled or turned copy that reaches into such an area is
// drawn whole. There, too, a tinted copy into the window is blended by this class itself, as SDL
// would blend it but several pixels at a time.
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
    // How many layer pictures the last drawn frame had to redraw, in whole or in part, and how
    // many of their pixels it drew afresh.
    int LayersRedrawn() const { return layersRedrawn_; }
    int64_t LayerPixelsRedrawn() const { return layerPixelsRedrawn_; }
    // How many pixels of the window the last drawn frame drew afresh, and where (x, y, width,
    // height in window pixels): the whole window, or only what changed since the frame before.
    int64_t WindowPixelsRedrawn() const { return windowPixelsRedrawn_; }
    const std::vector<std::array<int, 4>>& WindowAreasRedrawn() const { return windowAreas_; }
    // Every layer pixel drawn so far, in frames or ahead of them (FillSome).
    int64_t LayerPixelsDrawn() const { return layerPixelsDrawn_; }
    size_t CachedTextureBytes() const { return cacheBytes_; }
    // What the shapes kept as strips take.
    size_t StripBytes() const { return stripBytes_; }
    // How many pictures have been made so far (a texture widened from a strip is none).
    uint64_t TexturesMade() const { return texturesMade_; }
    // How many turned pictures inside layers have been turned once and kept.
    uint64_t PicturesTurned() const { return picturesTurned_; }

    // Queues the pictures of a resting draw list (see BuildRestingDrawList), or of a frame's, that
    // are not cached yet, to be made by PrepareSome before they are first drawn. They stay until
    // the next Prepare, whatever the cache's size: shapes as strips, whose textures are widened
    // from them when drawn and go as any other.
    // With `shownOnly`, only the pictures that show in the viewport (texts all the same).
    void Prepare(const DrawList& resting, const Viewport& viewport, bool shownOnly = false);
    // Makes queued pictures for about `seconds`: a large picture is made a band of rows at a
    // time, so the time is kept; true while some remain. With a helper, the queue goes to it
    // and this takes what it has made, waiting up to `seconds` for the rest.
    bool PrepareSome(double seconds);
    bool Preparing() const { return nextJob_ < jobs_.size() || batch_ != nullptr; }
    // Queued pictures are made on a thread of their own from now on, so a frame spends nothing
    // on them and they are done in the time they take rather than in slices of frames.
    void PrepareOnHelper(bool on) { useHelper_ = on; }
    bool PreparesOnHelper() const { return useHelper_; }
    // Makes the pictures `list` draws now, as Draw would make them, with `helpers` on threads of
    // their own: shapes and emoji straight into their textures on several, the emoji's glyphs and
    // the texts on one (the fonts take one caller at a time), while this one makes the textures.
    // Only where textures are memory (SDL's software renderer), and for many pictures: for a
    // first frame, which has them all to make. Otherwise Draw makes them as it meets them.
    void MakeAll(const DrawList& list, const Viewport& viewport, bool helpers);
    // Draws the layer pictures of the frame `list` ahead of the Draw that shows it, in the
    // frame's order, a band of rows at a time for about `seconds` (at least one band); true
    // while some remain; `drew` tells whether it drew anything. Draw then redraws only what
    // changed since, and draws what is left.
    bool FillSome(const DrawList& list, const Viewport& viewport, double seconds,
                  bool* drew = nullptr);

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
        uint64_t family = 0;
        // A picture turned ahead: where it lies from the rectangle it was turned in.
        int ox = 0;
        int oy = 0;
    };
    // A picture to make ahead of its first use; owns what it is made from.
    struct Job {
        uint64_t key = 0;
        int kind = 0;
        ShapeStyle shape;
        std::string emoji;
        int width = 0;
        int height = 0;
        float ppu = 1;
        std::vector<std::string> lines;
        int outline = 0;
        int align = 0;
        // A shape in the making: its rows so far.
        PixelStrip strip;
        int rowsDone = 0;
    };
    // A picture kept small; see PixelStrip.
    struct Strip {
        PixelStrip pixels;
        int pad = 0;
        uint64_t family = 0;
        float innerWidth = 0;
        float innerHeight = 0;
        // Part of the current scene's resting pictures.
        bool pinned = false;
    };
    // A rectangle of target pixels, x1 and y1 exclusive.
    struct Bounds {
        int x0 = 1 << 30, y0 = 1 << 30, x1 = -(1 << 30), y1 = -(1 << 30);
        void Add(float x, float y, float w, float h);
        void Add(const Bounds& o);
        bool Empty() const { return x1 <= x0 || y1 <= y0; }
        bool Overlaps(const Bounds& o) const {
            return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
        }
        bool Contains(const Bounds& o) const {
            return o.x0 >= x0 && o.y0 >= y0 && o.x1 <= x1 && o.y1 <= y1;
        }
        Bounds Intersect(const Bounds& o) const;
        int64_t Area() const { return Empty() ? 0 : int64_t(x1 - x0) * int64_t(y1 - y0); }
    };
    // One thing a layer's picture shows: what it draws and where, in window pixels.
    struct Item {
        uint64_t hash = 0;
        Bounds bounds;
        // What draws it in this frame: a command of the layer (>= 0), or of the frame under the
        // layer (-1 - index).
        int source = 0;
        // In the window: a copy that lands on other pixels when cut at an edge (scaled, turned).
        bool whole = false;
        // In the window: measured in this frame, not kept from the last.
        bool fresh = false;
    };
    struct Layer {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        int x = 0;  // window position of the picture
        int y = 0;
        uint64_t hash = 0;
        // What lay under it when it was drawn, for pictures that hold it.
        uint64_t under = 0;
        // Changes whenever the picture does.
        uint64_t version = 0;
        Viewport viewport;
        bool seen = false;
        bool empty = true;
        // What the picture shows, in drawing order: the layer's own commands, and first what
        // lies under it when it holds that.
        std::vector<Item> items;
        // The areas drawn afresh in frame `redrawnAt` (window pixels).
        std::vector<Bounds> redrawn;
        uint64_t redrawnAt = 0;
        // Areas a fill ahead of the frame has not drawn yet (window pixels).
        std::vector<Bounds> unfilled;
        Bounds Area() const { return {x, y, x + width, y + height}; }
    };
    // World (y up, origin at the viewport's bottom-left) to pixels of the current target.
    struct Mapping {
        float dx = 0;
        float dy = 0;
        // Layer pictures persist, so they are always drawn from exact textures.
        bool exact = false;
        // The target's top-left in window pixels.
        int ox = 0;
        int oy = 0;
        // Where a text is only measured: as drawn from its exact texture, or from the one the
        // frame would draw it from.
        bool measureExact = true;
    };
    // What the commands of the frame before the current one draw, found as needed.
    struct Under {
        std::vector<uint64_t> hashes;
        std::vector<Bounds> bounds;
        std::vector<bool> known;
    };

    using Clock = std::chrono::steady_clock;
    // How long a fill ahead of the frame may draw; it draws at least one band.
    struct Deadline {
        Clock::time_point until;
        bool drewAny = false;
    };
    // Brings the frame's layer pictures up to date in its order, or with `ahead` as far as the
    // time allows; true when all are.
    bool UpdateLayers(const DrawList& list, const Viewport& viewport, Deadline* ahead,
                      Under& under);
    // True when the picture is whole (with `ahead` it may be left in part).
    bool UpdateLayer(const DrawList& list, size_t index, uint64_t underKey, Under& under,
                     const Viewport& viewport, Deadline* ahead);
    // Draws the area `region` (window pixels) of a layer's picture afresh from its items.
    void Redraw(const DrawList& list, const DrawLayer& layer, const Layer& l, const Bounds& region,
                const Viewport& viewport);
    const Bounds& UnderBounds(const DrawList& list, size_t index, Under& under,
                              const Viewport& viewport);
    uint64_t ItemHash(const DrawList& list, const DrawCommand& c) const;
    // Where a command of the frame draws, in window pixels inside the viewport; a text measured
    // as `exact` says (see Mapping::measureExact).
    Bounds ItemBounds(const DrawList& list, const DrawCommand& c, const Viewport& viewport,
                      bool exact = true);
    // The frame's commands as the window shows them, by what they draw and where; the areas the
    // layers redrew in this frame go into `damage`.
    std::vector<Item> WindowItems(const DrawList& list, const Under& under,
                                  const Viewport& viewport, std::vector<Bounds>* damage);
    // The areas of the window to draw afresh so that it shows `items`, grown to hold whole every
    // copy that cannot be cut; false when the whole window is to be drawn.
    bool WindowDamage(const std::vector<Item>& items, const Viewport& viewport, bool bars,
                      std::vector<Bounds>* damage) const;
    // Draws the area `region` of the window afresh from the frame's commands.
    void RedrawWindow(const DrawList& list, std::vector<Item>& items, const Bounds& region,
                      const Viewport& viewport, bool covered);
    // Draws one command of the window; `item` notes whether it was drawn from another size.
    void DrawWindowCommand(const DrawList& list, const DrawCommand& c, const Mapping& m,
                           Item* item);
    static Bounds ClipArea(const DrawList& list, int clip, const Mapping& m);
    // The pixels of the target a command clipped to `clip` may draw on.
    Bounds Visible(const DrawList& list, int clip, const Mapping& m) const;
    // Adds `b` to areas that never overlap; `tight` joins areas only where that draws few more
    // pixels, else any that lie near.
    static void AddDamage(std::vector<Bounds>& damage, Bounds b, bool tight = false);
    // The areas where `before` and `after` draw differently; false when it cannot tell them
    // apart from everything (what both draw came in another order).
    static bool Damage(const std::vector<Item>& before, const std::vector<Item>& after,
                       std::vector<Bounds>* damage, bool tight = false);
    // Draws one command, or with `bounds` only notes where it would draw.
    void Command(const DrawCommand& c, const DrawList& list, const Mapping& m, Bounds* bounds);
    void DrawPicture(const DrawCommand& c, const DrawList& list, const Mapping& m);
    void SetClip(const DrawList& list, int clip, const Mapping& m);
    void DrawTextCommand(const DrawCommand& c, const DrawList& list, const Mapping& m,
                         Bounds* bounds);
    // The window's pixels of 0x00RRGGBB while it is drawn into and its pixels are memory, for
    // drawing into them here; else null.
    SDL_Surface* WindowSurface() const;
    // How pictures' textures are made: readable where textures are memory.
    int PictureAccess() const;
    // A tinted copy of `tex` at its own size into the window, blended here exactly as SDL's
    // software renderer would blend it; false when SDL is to draw it (not tinted, not into the
    // window, or no window surface to draw in).
    bool BlendTinted(const Cached& tex, const SDL_Rect& src, const SDL_Rect& dst, const Color& tint,
                     const Bounds& visible);
    // Where a sparkle made `size` pixels wide, stretched over `width` x `height` target pixels
    // about (cx, cy) and turned by `angle` degrees clockwise, draws; and the sparkle itself, only
    // inside `area`.
    static Bounds SparkleArea(float cx, float cy, float width, float height, float angle, int size);
    void DrawSparkle(const DrawCommand& c, const DrawList& list, const Mapping& m, float cx,
                     float cy, float width, float height, float angle, int size,
                     const Bounds& area);
    void DrawRadial(const DrawCommand& c, const Mapping& m, const Cached* tex);
    const Cached* Texture(uint64_t key, uint64_t family, int kind, const DrawCommand& c, int width,
                          int height, float ppu, bool exact = true);
    const Cached* TextTexture(const std::vector<std::string>& lines, int pixels, int outline,
                              int align, bool exact = true);
    // Uploads and keeps a text's picture (and frees the surface); null without one.
    const Cached* StoreText(uint64_t key, uint64_t family, SDL_Surface* surface, int pixels,
                            int outline);
    // The cached texture for `key`; otherwise, unless `exact`, and while this size is new, the
    // nearest larger (or a little smaller) cached size of the same content and aspect. Null
    // when it has to be made.
    const Cached* Lookup(uint64_t key, uint64_t family, float width, float height, bool exact);
    // Makes some of a job; true when it is done.
    bool Run(Job& job, double seconds);
    // A text's or an emoji's strip, or a shape's whole; nothing for a text that draws nothing.
    // Any thread may make one: the fonts take one caller at a time.
    std::optional<Strip> MakeStrip(const Job& job) const;
    // Adds bands of a shape job's rows to `strip` from row `done` on, until every row is in or
    // `seconds` have passed; true once every row is in.
    static bool AddShapeRows(const Job& job, PixelStrip& strip, int& done, double seconds);
    // The queue handed to the helper, and what it has made of it so far.
    struct Batch {
        std::vector<Job> jobs;
        std::atomic<bool> cancelled{false};
        std::mutex mutex;
        std::condition_variable changed;
        // Guarded by `mutex`: the jobs made, by index, and whether the helper is done.
        std::vector<std::pair<size_t, std::optional<Strip>>> made;
        bool finished = false;
    };
    void HandToHelper();
    void Helper();
    void StopHelper();
    // The strip of a shape job from its rows, or of an emoji job from its glyph's picture; any
    // thread may make them.
    static Strip ShapeStrip(const Job& job, PixelStrip pixels);
    // Textures for the layers of `list` not drawn yet, of the size each will take, kept as spares
    // for the frame to take.
    void MakeLayerTextures(const DrawList& list, const Viewport& viewport);
    static Strip EmojiStrip(const Job& job, const PixelImage& native);
    void Keep(const Job& job, Strip strip);
    // How long a whole job (a text or an emoji) should take, by the pace of the last of its
    // kind: its work is its pixels, or a text's size squared times its letters.
    static double Work(const Job& job);
    double Estimate(const Job& job) const;
    void Learn(const Job& job, double seconds);
    // `made` is false for a texture widened from a strip, which is no new picture.
    const Cached* Store(uint64_t key, SDL_Texture* texture, int w, int h, int pad, uint64_t family,
                        float innerWidth, float innerHeight, bool made = true);
    SDL_Texture* Upload(const PixelImage& image);
    // A texture of a shape made a band of rows at a time, never whole in memory.
    SDL_Texture* UploadShape(const ShapeStyle& style, int width, int height, float ppu);
    SDL_Texture* Upload(const PixelStrip& strip);
    const Cached* Widen(uint64_t key, const Strip& strip);
    // The strip of a shape, made now when there is none.
    const Strip& StripOf(uint64_t key, const ShapeStyle& style, int width, int height, float ppu);
    void KeepStrip(uint64_t key, Strip strip);
    // Draws a big shape of a layer from its strip, a band of rows at a time (pixels of the
    // target), so it needs no texture of its own.
    void DrawBanded(const Strip& strip, const Color& tint, int x, int y);
    // `tex` turned by `angle` about `centre` in `dst`, as SDL's software renderer turns it on
    // each copy, made once and kept; null where a copy could not land on the same pixels.
    const Cached* Turned(uint64_t key, const Cached& tex, const SDL_FRect& dst, float angle,
                         const SDL_FPoint& centre);
    void Evict();
    void Drop(uint64_t key);
    bool Idle(const Cached& c, uint64_t key) const;
    void DropJobs();
    void DestroyLayer(Layer& l);
    // The layers the last update did not meet.
    void DropUnseenLayers();
    // The layers `list` has not: their textures are kept to be reused, until DropSpares.
    void SpareAbsentLayers(const DrawList& list);
    SDL_Texture* TakeSpare(int width, int height);
    void DropSpares();
    // The frame's background picture and the part of it under the viewport, or null.
    SDL_Texture* Backdrop(const DrawList& list, const Viewport& viewport, SDL_Rect* src);

    SDL_Renderer* renderer_;
    SdlFonts& fonts_;
    const TextMetrics& metrics_;
    std::unordered_map<uint64_t, Cached> cache_;
    // Content at any size -> the keys of its cached sizes.
    std::unordered_map<uint64_t, std::vector<uint64_t>> families_;
    std::unordered_map<uint64_t, Strip> strips_;
    // Content at any size -> the keys of its strips.
    std::unordered_map<uint64_t, std::vector<uint64_t>> stripFamilies_;
    size_t stripBytes_ = 0;
    // Sizes drawn scaled in the last frame and in this one.
    std::unordered_set<uint64_t> wantedLast_;
    std::unordered_set<uint64_t> wantedNow_;
    std::vector<Job> jobs_;
    size_t nextJob_ = 0;
    bool useHelper_ = false;
    // The batch the helper works on, until all it made is kept.
    std::shared_ptr<Batch> batch_;
    std::thread helper_;
    std::mutex helperMutex_;
    std::condition_variable helperWake_;
    // Guarded by `helperMutex_`.
    std::shared_ptr<Batch> handed_;
    bool stopHelper_ = false;
    uint64_t texturesMade_ = 0;
    uint64_t picturesTurned_ = 0;
    // SDL turns a picture afresh on every copy (its software renderer).
    bool turnsOnCopy_ = false;
    // Textures are plain memory that helper threads may fill (the same renderer).
    bool memoryTextures_ = false;
    // The last frame drew something scaled, so the next must draw even if unchanged.
    bool provisional_ = false;
    std::unordered_map<uint64_t, Layer> layers_;
    // Where a sparkle into a layer is drawn before SDL copies it.
    PixelImage sparkle_;
    SDL_Texture* sparkleTexture_ = nullptr;
    int sparkleWidth_ = 0;
    int sparkleHeight_ = 0;
    struct Spare {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
    };
    std::vector<Spare> spare_;
    size_t cacheBytes_ = 0;
    uint64_t frame_ = 0;
    uint64_t lastHash_ = 0;
    Viewport lastViewport_;
    bool drewOnce_ = false;
    bool premultipliedBlend_ = false;
    // The pixel format of layer pictures.
    uint32_t layerFormat_ = 0x16362004;  // SDL_PIXELFORMAT_ARGB8888
    int premultipliedMode_ = 0;
    int currentClip_ = -2;
    // The pixels of the current target.
    Bounds target_{-(1 << 30), -(1 << 30), 1 << 30, 1 << 30};
    // While a part of a picture is redrawn, every drawing is clipped to it (target pixels).
    Bounds region_;
    bool inRegion_ = false;
    // How long a fill ahead took per pixel of its last band.
    double fillSecondsPerPixel_ = 1e-8;
    // The pace of the last emoji and text made ahead.
    double emojiSecondsPerUnit_ = 2e-8;
    double textSecondsPerUnit_ = 1e-9;
    int layersRedrawn_ = 0;
    int64_t layerPixelsRedrawn_ = 0;
    // The window keeps its picture between frames, so a frame draws only what changed.
    bool keepsWindow_ = false;
    // What the window shows: the last frame's commands, the window's size, what its bars show
    // and the colours it was drawn with.
    std::vector<Item> shown_;
    int shownWidth_ = 0;
    int shownHeight_ = 0;
    uint64_t shownBars_ = 0;
    Color shownBackground_;
    Color shownBarColor_;
    // While an unchanged command is redrawn in part, its pictures come at their exact size, as
    // they were when it was drawn whole.
    bool exactOnly_ = false;
    // The last picture looked up was another size of it, stretched.
    bool stretched_ = false;
    int64_t windowPixelsRedrawn_ = 0;
    std::vector<std::array<int, 4>> windowAreas_;
    int64_t layerPixelsDrawn_ = 0;
    uint64_t versions_ = 0;
    Color barColor_ = Color::Hex(0x17131f);
    Color backgroundColor_ = Color::Hex(0x2a2238);
};

}  // namespace engine
