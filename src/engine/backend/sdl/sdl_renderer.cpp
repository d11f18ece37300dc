/*
 * Turns a draw list into pixels through an SDL renderer and redraws as little as it can. Draw
 * brings the layer pictures up to date in list order, then paints the window whole or only where
 * it is damaged; in both cases Command finds or makes the pictures in a texture cache and copies
 * them. Prepare queues pictures and PrepareSome makes them, on a helper thread or in slices, as
 * strips that are widened to textures when drawn. FillSome draws layers before the frame that
 * needs them. Drawing shares target_, region_, inRegion_ and currentClip_, so whoever switches the
 * target or region must reset them.
 */
#include "engine/backend/sdl/sdl_renderer.h"

#include <SDL.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>

#include "engine/backend/sdl/sdl_bars.h"
#include "engine/backend/sdl/sdl_fonts.h"
#include "engine/core/logger.h"
#include "engine/render/shape_raster.h"
#include "engine/ui/text.h"
#include "engine/ui/text_layout.h"

namespace engine {
namespace {

// Evict starts dropping by age only above this mark and then goes on down to the lower one. The 16
// MiB between them keep a cache that hovers at the limit from evicting a little in each frame.
constexpr size_t kCacheHighWater = 48u << 20;
constexpr size_t kCacheLowWater = 32u << 20;
// A shape of a layer this big is drawn from its strip in bands rather than from a texture.
constexpr int64_t kBandedPixels = 1 << 18;
// A layer drawn ahead of its frame starts with a band this high, and at most doubles it.
constexpr int64_t kFirstFillRows = 8;
// Hashed first into keys and families, so a shape and an emoji of one size do not feed the same
// words. A Job stores kShape or kEmoji as its kind but marks a text with -1, not with kText.
enum TextureKind { kShape, kEmoji, kText };

// Rounds to the nearest step: 0.5 becomes 127.5 and so 128. A channel outside 0 to 1 is clamped,
// since the narrowing to Uint8 would otherwise wrap it round to an unrelated value.
Uint8 Byte(float v) {
    return Uint8(std::clamp(std::lround(v * 255.0f), 0L, 255L));
}

// The tint is state of the texture and stays until it is set again. Cached textures are shared by
// many commands, so a copy that relies on the tint has to set it first, even to plain white.
void Tint(SDL_Texture* t, const Color& c) {
    SDL_SetTextureColorMod(t, Byte(c.r), Byte(c.g), Byte(c.b));
    SDL_SetTextureAlphaMod(t, Byte(c.a));
}

// x / 255 rounded down, for x up to 255 * 255.
constexpr uint32_t Div255(uint32_t x) {
    // Avoids a division and stays exact in that range: 65025 gives (65025 + 1 + 254) >> 8 = 255,
    // where a bare shift by 8 would give 254, and 254 gives 255 >> 8 = 0.
    return (x + 1 + (x >> 8)) >> 8;
}

// SDL's software blend of a tinted copy into a window of 0x00RRGGBB pixels, step for step: the
// tint, the alpha, then the colour over what lies under, each rounded down as SDL rounds it.
void BlendTintedRow(const uint32_t* from, uint32_t* to, int count, uint32_t mr, uint32_t mg,
                    uint32_t mb, uint32_t ma) {
    // The vector loop takes groups of four and leaves x where the scalar loop goes on: a row of 10
    // pixels is 8 and then 2. Both must round alike, or the last pixels of a row would show
    // another colour than the rest.
    int x = 0;
#if defined(__SSE2__)
    // Four pixels at a time, two to a register of 16-bit lanes: B, G, R, A.
    const __m128i zero = _mm_setzero_si128();
    // The intrinsic takes its highest lane first, so this puts blue in lanes 0 and 4 and alpha in
    // lanes 3 and 7, the order in which the unpacked pixels lie.
    const __m128i tint = _mm_set_epi16(short(ma), short(mr), short(mg), short(mb), short(ma),
                                       short(mr), short(mg), short(mb));
    const __m128i one = _mm_set1_epi16(1), full = _mm_set1_epi16(255);
    // The sum of Div255 in 16-bit lanes. Its largest case, 65025 + 1 + 254 = 65280, still fits an
    // unsigned lane. The shifts are logical because products above 32767 would count as negative
    // in an arithmetic one.
    auto div255 = [&](__m128i v) {
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(v, one), _mm_srli_epi16(v, 8)), 8);
    };
    // Takes two source and two target pixels widened to 16 bits. The shuffles copy each pixel's
    // tinted alpha over its four lanes, so its colours are weighted by it and the target by 255
    // minus it. The two rounded-down parts add up to 255 at most, so the packing later has nothing
    // to saturate.
    auto blend = [&](__m128i s, __m128i d) {
        const __m128i tinted = div255(_mm_mullo_epi16(s, tint));
        const __m128i alpha = _mm_shufflehi_epi16(
            _mm_shufflelo_epi16(tinted, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
        const __m128i over = div255(_mm_mullo_epi16(tinted, alpha));
        const __m128i under = div255(_mm_mullo_epi16(d, _mm_sub_epi16(full, alpha)));
        return _mm_add_epi16(over, under);
    };
    // The blend leaves a value in the top byte too. It is cleared because the window's pixels have
    // no alpha there, and because the scalar loop also writes zero.
    const __m128i rgb = _mm_set1_epi32(0x00ffffff);
    for (; x + 4 <= count; x += 4) {
        // Unaligned loads and stores, since a row starts at the left edge of whatever area is
        // visible, which can be at any pixel.
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + x));
        const __m128i low = blend(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
        const __m128i high = blend(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x),
                         _mm_and_si128(_mm_packus_epi16(low, high), rgb));
    }
#endif
    for (; x < count; ++x) {
        const uint32_t s = from[x], d = to[x];
        // The pixel's alpha is tinted before the colours are weighted. With 128 in the pixel and
        // 128 in the tint, 16384 becomes 64, so keep is 191 and about three quarters of what lies
        // under stays.
        const uint32_t a = Div255((s >> 24) * ma), keep = 255 - a;
        const uint32_t r = Div255(((s >> 16) & 0xff) * mr), g = Div255(((s >> 8) & 0xff) * mg),
                       b = Div255((s & 0xff) * mb);
        // An opaque pixel keeps its colour (times 255 / 255), a clear one what lies under.
        to[x] = (Div255(r * a) + Div255(keep * ((d >> 16) & 0xff))) << 16 |
                (Div255(g * a) + Div255(keep * ((d >> 8) & 0xff))) << 8 |
                (Div255(b * a) + Div255(keep * (d & 0xff)));
    }
}

// Where a command's area lands on the target: its centre, size in pixels and rotation.
struct Placement {
    // In pixels of the target with y downwards. Width and height are those before the rotation and
    // are not rounded yet; Snap does that.
    float cx = 0, cy = 0, width = 0, height = 0;
    float angle = 0;  // degrees clockwise on screen, as SDL turns
    float ppu = 1;    // pixels per layout unit of the object
    bool axisAligned = true;
};

// dx and dy say where the layout's origin lands on the target. Layout y runs up and target y down,
// hence dy minus y: with a viewport 600 high at the top of the window dy is 600, and a centre at y
// 100 lands in row 500.
Placement Place(const DrawCommand& c, float dx, float dy) {
    Placement p;
    const Affine& w = c.world;
    const float sx = w.ScaleX();
    // The determinant is the factor by which areas grow, so dividing it by the x scale gives the y
    // scale whatever the rotation: 6 over an x scale of 2 is 3. A zero x scale yields a zero
    // height instead of a division by zero, and Command then draws nothing.
    const float det = w.a * w.d - w.b * w.c;
    const float sy = sx != 0 ? std::abs(det) / sx : 0;
    const Vec2 centre = w.Apply(c.local.Center());
    p.cx = centre.x + dx;
    p.cy = dy - centre.y;
    p.width = c.local.width * sx;
    p.height = c.local.height * sy;
    // One resolution for an area scaled unevenly, the geometric mean of both scales: 2 and 8 give
    // 4.
    p.ppu = std::sqrt(std::abs(det));
    // A trace of rotation left by float arithmetic counts as none, so that upright areas keep to
    // the path that copies pixels one to one. The sign turns with the y axis.
    float deg = w.RotationDegrees();
    if (std::abs(deg) < 0.01f)
        deg = 0;
    p.angle = -deg;
    p.axisAligned = deg == 0;
    return p;
}

// The integer rectangle of an axis-aligned placement, so cached pictures blit one to one.
SDL_Rect Snap(const Placement& p) {
    // Size and corner are rounded separately. The size goes into the cache key, so it must not
    // change while an area slides by fractions of a pixel: a width of 10.4 is 10 pixels
    // everywhere, where rounding both edges would give 10 or 11 and a new picture each time.
    const int w = std::max(0, int(std::lround(p.width)));
    const int h = std::max(0, int(std::lround(p.height)));
    return {int(std::lround(p.cx - p.width * 0.5f)), int(std::lround(p.cy - p.height * 0.5f)), w,
            h};
}

// A 64-bit mix of words: cache keys of pictures, and what tells one drawing from another.
class Hash {
public:
    // Each word is mixed into all the words before it, so the order of calls counts. Code that
    // must arrive at the same key goes through the shared key functions below rather than building
    // its own chain.
    Hash& U64(uint64_t v) {
        h_ = (h_ ^ v) * 0x9e3779b97f4a7c15ULL;
        h_ ^= h_ >> 29;
        return *this;
    }
    // Hashes the bits and not the number, so floats that differ in the last place, or 0 and -0,
    // give different hashes. Scales are therefore rounded to hundredths before they enter a key.
    Hash& F(float f) {
        uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        return U64(bits);
    }
    Hash& Col(const Color& c) { return F(c.r).F(c.g).F(c.b).F(c.a); }
    // std::hash is only promised to be stable within one run of the program, so these values must
    // not be written out and compared in a later run.
    Hash& Str(std::string_view s) { return U64(std::hash<std::string_view>{}(s)).U64(s.size()); }
    // The last mixing works on a copy and leaves h_ as it was, so more words can be added after
    // reading a value. UpdateLayers relies on that: it reads the hash at each layer and goes on
    // feeding it.
    uint64_t Value() const {
        uint64_t x = h_;
        x ^= x >> 33;
        x *= 0xff51afd7ed558ccdULL;
        x ^= x >> 33;
        return x;
    }

private:
    uint64_t h_ = 0x6a09e667f3bcc909ULL;
};

// Whatever in a style changes the pixels of a shape has to be fed in here, as two styles with the
// same hash share one texture. Size and scale stay out; ShapeTextureKey adds them.
uint64_t StyleHash(const ShapeStyle& s) {
    return Hash()
        .U64(s.circle)
        .F(s.cornerRadius)
        .Col(s.top)
        .Col(s.bottom)
        .F(s.borderWidth)
        .Col(s.border)
        .F(s.shadowBlur)
        .F(s.shadowOffset.x)
        .F(s.shadowOffset.y)
        .Col(s.shadowColor)
        .Value();
}

// Pictures that differ only in size or scale belong to one family. Lookup searches it for another
// size to stretch while the right one is missing.
uint64_t ShapeFamily(uint64_t style) {
    return Hash().U64(kShape).U64(style).Value();
}

// Width and height are the area without the padding for the shadow. The scale is a part of the key
// because the same size in pixels at another scale has other corners and borders.
uint64_t ShapeTextureKey(int width, int height, float ppu, uint64_t style) {
    return Hash().U64(kShape).U64(uint64_t(width)).U64(uint64_t(height)).F(ppu).U64(style).Value();
}

uint64_t EmojiFamily(const std::string& emoji) {
    return Hash().U64(kEmoji).Str(emoji).Value();
}

// Takes no scale, unlike the key of a shape: an emoji is one picture resampled to the size in
// pixels, with no border or corner of its own to scale.
uint64_t EmojiTextureKey(int width, int height, const std::string& emoji) {
    return Hash().U64(kEmoji).U64(uint64_t(width)).U64(uint64_t(height)).Str(emoji).Value();
}

// The cache key of a text picture and the family of its other sizes.
void TextKeys(const std::vector<std::string>& lines, int pixels, int outline, int align,
              uint64_t* key, uint64_t* family) {
    // The key holds the outline's width, the family only whether there is one. A rim of 3 pixels
    // may thus be stretched from one of 2, but not from a body without a rim. No colour goes in,
    // as that comes with the tint when the picture is copied.
    Hash content;
    content.U64(uint64_t(align)).U64(lines.size());
    for (const std::string& line : lines)
        content.Str(line);
    const uint64_t text = content.Value();
    *key = Hash().U64(kText).U64(uint64_t(pixels)).U64(uint64_t(outline)).U64(text).Value();
    *family = Hash().U64(kText).U64(outline > 0).U64(text).Value();
}

// A text's picture as a strip, as SDL_CreateTextureFromSurface would upload it.
PixelStrip SurfaceStrip(SDL_Surface* surface) {
    // The caller keeps the surface it passed; only a converted copy is freed here. If the
    // conversion fails, the result is a strip without rows.
    SDL_Surface* argb = surface->format->format == SDL_PIXELFORMAT_ARGB8888
                            ? surface
                            : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb)
        return PixelStrip();
    PixelStrip strip(argb->w);
    SDL_LockSurface(argb);
    // Rows lie pitch bytes apart, which may be more than width times 4, so each row is found from
    // the pitch rather than by walking on.
    for (int y = 0; y < argb->h; ++y)
        strip.AddRow(reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) +
                                                       size_t(y) * size_t(argb->pitch)));
    SDL_UnlockSurface(argb);
    if (argb != surface)
        SDL_FreeSurface(argb);
    return strip;
}

bool Covers(const SDL_Rect& r, const Viewport& v) {
    return r.x <= v.x && r.y <= v.y && r.x + r.w >= v.x + v.width && r.y + r.h >= v.y + v.height;
}

}  // namespace

// Rounds outwards so that partly covered pixels belong to the box: from 1.2 with a width of 2.5 it
// spans 1 to 4. The right and bottom ends are exclusive, so x1 - x0 is the width.
void SdlRenderer::Bounds::Add(float x, float y, float w, float h) {
    x0 = std::min(x0, int(std::floor(x)));
    y0 = std::min(y0, int(std::floor(y)));
    x1 = std::max(x1, int(std::ceil(x + w)));
    y1 = std::max(y1, int(std::ceil(y + h)));
}

// The smallest box around both, which may hold pixels that neither had. AddDamage weighs that
// extra area before it joins two boxes.
void SdlRenderer::Bounds::Add(const Bounds& o) {
    x0 = std::min(x0, o.x0);
    y0 = std::min(y0, o.y0);
    x1 = std::max(x1, o.x1);
    y1 = std::max(y1, o.y1);
}

// Boxes that do not meet give crossed ends, with x1 below x0, rather than zeros. Ask Empty before
// taking a width or height from the result.
SdlRenderer::Bounds SdlRenderer::Bounds::Intersect(const Bounds& o) const {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
}

// Asks the renderer once what it can do, and the answers steer the whole class. With the
// premultiplied blend a layer picture is transparent and holds only its own commands; without it
// the picture is opaque, holds everything below it as well, and has to be redrawn when that
// changes.
SdlRenderer::SdlRenderer(SDL_Renderer* renderer, SdlFonts& fonts, const TextMetrics& metrics)
    : renderer_(renderer), fonts_(fonts), metrics_(metrics) {
    // Layer pictures hold premultiplied colour; where the renderer can compose that directly it
    // saves reading the picture back.
    const SDL_BlendMode premultiplied = SDL_ComposeCustomBlendMode(
        SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
        SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    // SDL refuses a composed blend mode that the renderer does not support when it is set on a
    // texture, so a tiny render target is enough to find out.
    if (SDL_Texture* probe = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                               SDL_TEXTUREACCESS_TARGET, 4, 4)) {
        premultipliedBlend_ = SDL_SetTextureBlendMode(probe, premultiplied) == 0;
        SDL_DestroyTexture(probe);
    }
    premultipliedMode_ = int(premultiplied);
    // The name is read only after the call has succeeded, as info is not filled in otherwise. The
    // software renderer then gets three things: turned pictures kept as their own textures, a
    // window redrawn in parts, and pixels blended directly in memory.
    SDL_RendererInfo info;
    turnsOnCopy_ =
        SDL_GetRendererInfo(renderer_, &info) == 0 && std::strcmp(info.name, "software") == 0;
    // The software renderer draws into the window's own surface, which keeps its pixels from one
    // present to the next; a GPU's back buffer does not.
    keepsWindow_ = turnsOnCopy_;
    memoryTextures_ = turnsOnCopy_;
    // A layer that holds what lies under it is opaque: in the window's own format it is composed
    // by copying its rows rather than converting each pixel.
    SDL_Window* window = SDL_RenderGetWindow(renderer_);
    // Only for layers that hold what lies under them, because this format stores no alpha and a
    // transparent picture would lose its own.
    if (!premultipliedBlend_ && window &&
        SDL_GetWindowPixelFormat(window) == SDL_PIXELFORMAT_RGB888)
        layerFormat_ = SDL_PIXELFORMAT_RGB888;
}

// The helper is joined before anything is freed, since it runs on members of this object. The SDL
// renderer is not destroyed here and must still exist, as the textures are given back to it.
SdlRenderer::~SdlRenderer() {
    StopHelper();
    if (sparkleTexture_)
        SDL_DestroyTexture(sparkleTexture_);
    DropJobs();
    DropSpares();
    for (auto& [key, c] : cache_)
        SDL_DestroyTexture(c.texture);
    for (auto& [id, l] : layers_)
        DestroyLayer(l);
}

// Draw clears seen on the layers it has and UpdateLayer sets it again, so what is still unset
// after a frame is not in the list any more. This must run only after the layers were updated.
void SdlRenderer::DropUnseenLayers() {
    for (auto it = layers_.begin(); it != layers_.end();) {
        if (it->second.seen) {
            ++it;
            continue;
        }
        DestroyLayer(it->second);
        it = layers_.erase(it);
    }
}

// Leaves the entry in the map and only empties it. The pointer is cleared so that a second call
// frees nothing twice, and so that SpareAbsentLayers can take the texture out first.
void SdlRenderer::DestroyLayer(Layer& l) {
    if (l.texture)
        SDL_DestroyTexture(l.texture);
    l.texture = nullptr;
    l.items.clear();
    l.unfilled.clear();
}

// The caller owns the returned texture and normally passes it straight to Store. Null means that
// SDL could not make it, and Store hands that null on.
SDL_Texture* SdlRenderer::Upload(const PixelImage& image) {
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, PictureAccess(),
                                       image.width, image.height);
    if (!t)
        return nullptr;
    SDL_UpdateTexture(t, nullptr, image.pixels.data(), image.width * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    // Filtered, because a cached picture may be stretched to another size for a frame or turned.
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return t;
}

// Width and height are the inner area, and the texture is larger by the padding on each side: 100
// by 40 with a padding of 6 becomes 112 by 52. Store has to be given the same outer size.
SDL_Texture* SdlRenderer::UploadShape(const ShapeStyle& style, int width, int height, float ppu) {
    const int pad = ShapePadding(style, ppu);
    const int w = width + 2 * pad, h = height + 2 * pad;
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, PictureAccess(), w, h);
    if (!t)
        return nullptr;
    // Bands of about 16k pixels, so the picture is never whole in memory besides the texture.
    const int band = std::max(1, (1 << 14) / w);
    // With 300 pixels in a row a band is 16384 / 300 = 54 rows, and a very wide picture still gets
    // one row at a time. The last band may have fewer rows left than the buffer holds, so area
    // limits the upload to them.
    PixelImage rows(w, std::min(band, h));
    for (int y = 0; y < h; y += band) {
        RasterizeShapeRows(style, width, height, ppu, y, rows);
        const SDL_Rect area{0, y, w, std::min(band, h - y)};
        SDL_UpdateTexture(t, &area, rows.pixels.data(), w * 4);
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return t;
}

SDL_Texture* SdlRenderer::Upload(const PixelStrip& strip) {
    const int w = strip.Width(), h = strip.Height();
    // SDL makes no texture of zero width, so an empty strip leaves at the null check and the
    // division by w below does not meet a zero.
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, PictureAccess(), w, h);
    if (!t)
        return nullptr;
    const int band = std::max(1, (1 << 14) / w);
    PixelImage rows(w, std::min(band, h));
    for (int y = 0; y < h; y += band) {
        const int n = std::min(band, h - y);
        for (int i = 0; i < n; ++i)
            strip.ExpandRow(y + i, &rows.At(0, i));
        const SDL_Rect area{0, y, w, n};
        SDL_UpdateTexture(t, &area, rows.pixels.data(), w * 4);
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return t;
}

// Makes a texture from a strip and keeps the strip, so the texture can be dropped and made again
// cheaply. The picture was counted when its strip was made, hence the false at the end:
// texturesMade_ would count it twice.
const SdlRenderer::Cached* SdlRenderer::Widen(uint64_t key, const Strip& strip) {
    return Store(key, Upload(strip.pixels), strip.pixels.Width(), strip.pixels.Height(), strip.pad,
                 strip.family, strip.innerWidth, strip.innerHeight, false);
}

// A texture last used in frame 7 goes once frame_ is 9. The new strip's bytes are added first and
// those of a replaced one taken off afterwards, so stripBytes_ stays the sum. The key enters its
// family only when it is new, since Prepare takes out a single entry when it erases a strip.
void SdlRenderer::KeepStrip(uint64_t key, Strip strip) {
    // A texture drawn before its strip was made and idle since goes now.
    if (auto it = cache_.find(key); it != cache_.end() && it->second.lastUsed + 1 < frame_)
        Drop(key);
    stripBytes_ += strip.pixels.Bytes();
    auto [it, added] = strips_.try_emplace(key);
    if (added) {
        stripFamilies_[strip.family].push_back(key);
    } else {
        stripBytes_ -= it->second.pixels.Bytes();
    }
    it->second = std::move(strip);
}

// Gives the strip of a shape and rasterizes it on first use, without a texture. The reference
// points into the map and holds until the strip is erased, so do not keep it across a call to
// Prepare.
const SdlRenderer::Strip& SdlRenderer::StripOf(uint64_t key, const ShapeStyle& style, int width,
                                               int height, float ppu) {
    if (auto it = strips_.find(key); it != strips_.end())
        return it->second;
    Strip strip;
    strip.pad = ShapePadding(style, ppu);
    const int w = width + 2 * strip.pad, h = height + 2 * strip.pad;
    strip.pixels = PixelStrip(w);
    const int band = std::max(1, (1 << 14) / w);
    PixelImage rows(w, std::min(band, h));
    for (int y = 0; y < h; y += band) {
        RasterizeShapeRows(style, width, height, ppu, y, rows);
        strip.pixels.AddRows(rows, std::min(band, h - y));
    }
    strip.pixels.Finish();
    strip.family = ShapeFamily(StyleHash(style));
    strip.innerWidth = float(width);
    strip.innerHeight = float(height);
    // Counted here because a picture was really rasterized; a strip that was found above returned
    // before this.
    texturesMade_++;
    KeepStrip(key, std::move(strip));
    return strips_.at(key);
}

// x and y are where the padded corner of the picture lands on the target. One small texture is
// refilled for each band, so a shape the size of the window never needs a texture of that size.
void SdlRenderer::DrawBanded(const Strip& strip, const Color& tint, int x, int y) {
    const int w = strip.pixels.Width(), h = strip.pixels.Height();
    // Only the rows inside the area being drawn afresh.
    int from = 0, to = h;
    // Region and position are both in pixels of the target, so their difference is a row of the
    // strip. At y -50 with a region of rows 100 to 200, rows 150 to 250 are expanded and the rest
    // is skipped.
    if (inRegion_) {
        from = std::clamp(region_.y0 - y, 0, h);
        to = std::clamp(region_.y1 - y, 0, h);
    }
    if (from >= to || w <= 0)
        return;
    // Up to 65536 pixels at a time: 128 rows for a width of 512, and fewer if the region needs
    // fewer, so a small repair makes only a small texture.
    const int band = std::max(1, std::min(to - from, (1 << 16) / w));
    SDL_Texture* t =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, band);
    if (!t)
        return;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    Tint(t, tint);
    PixelImage rows(w, band);
    for (int row = from; row < to; row += band) {
        const int n = std::min(band, to - row);
        for (int i = 0; i < n; ++i)
            strip.pixels.ExpandRow(row + i, &rows.At(0, i));
        const SDL_Rect area{0, 0, w, n};
        SDL_UpdateTexture(t, &area, rows.pixels.data(), w * 4);
        const SDL_Rect dst{x, y + row, w, n};
        SDL_RenderCopy(renderer_, t, &area, &dst);
    }
    SDL_DestroyTexture(t);
}

// Turns a picture once and keeps the result, so later copies are plain ones. The position is not
// in the key, only the size, angle and centre. When the result is null, Command lets SDL turn the
// picture as it copies it.
const SdlRenderer::Cached* SdlRenderer::Turned(uint64_t key, const Cached& tex,
                                               const SDL_FRect& dst, float angle,
                                               const SDL_FPoint& centre) {
    // SDL copies to the whole pixels its float rectangle truncates to and lays the turned
    // picture at a whole offset from them: the same pixels wherever the rectangle lies.
    const SDL_Rect at{int(dst.x), int(dst.y), int(dst.w), int(dst.h)};
    // Turned about a point inside it, no corner gets farther away than the diagonal, and two
    // pixels are added for rounding. An area of 30 by 40 has a reach of 52 and a scratch picture
    // of 40 + 2 * 52 = 144 on each side.
    const int reach = int(std::ceil(std::hypot(float(at.w), float(at.h)))) + 2;
    if (at.w <= 0 || at.h <= 0)
        return nullptr;
    const uint64_t turnedKey = Hash()
                                   .U64(key)
                                   .U64(uint64_t(at.w))
                                   .U64(uint64_t(at.h))
                                   .F(angle)
                                   .F(centre.x)
                                   .F(centre.y)
                                   .Value();
    if (auto it = cache_.find(turnedKey); it != cache_.end()) {
        it->second.lastUsed = frame_;
        return &it->second;
    }
    // Turned by SDL itself into a clear picture of its own: copied with no blending, the turned
    // pixels land there as they are.
    const int side = std::max(at.w, at.h) + 2 * reach;
    // Remembered because this runs in the middle of drawing a layer, whose texture is the current
    // target. It is set again before the result is even looked at.
    SDL_Texture* target = SDL_GetRenderTarget(renderer_);
    SDL_Texture* scratch = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_TARGET, side, side);
    if (!scratch)
        return nullptr;
    SDL_SetRenderTarget(renderer_, scratch);
    SDL_RenderSetClipRect(renderer_, nullptr);
    // -2 is no clip index, not even the -1 for "no clip", so the next SetClip cannot take the clip
    // as already set. SDL changes its clip along with the target, which makes the remembered one
    // worthless.
    currentClip_ = -2;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderClear(renderer_);
    const SDL_FRect there{float(reach), float(reach), float(at.w), float(at.h)};
    const SDL_Rect src{0, 0, tex.width, tex.height};
    // The pixels are wanted as they are, untinted and with their own alpha, so that one turned
    // picture can serve copies in different colours.
    SDL_SetTextureColorMod(tex.texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex.texture, 255);
    SDL_SetTextureBlendMode(tex.texture, SDL_BLENDMODE_NONE);
    PixelImage turned(side, side);
    const bool ok = SDL_RenderCopyExF(renderer_, tex.texture, &src, &there, double(angle), &centre,
                                      SDL_FLIP_NONE) == 0 &&
                    SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888,
                                         turned.pixels.data(), side * 4) == 0;
    // The source is a shared entry of the cache and other commands expect it to blend, so this is
    // put back whether or not the copy worked.
    SDL_SetTextureBlendMode(tex.texture, SDL_BLENDMODE_BLEND);
    SDL_SetRenderTarget(renderer_, target);
    SDL_DestroyTexture(scratch);
    if (!ok)
        return nullptr;
    // Only what the turn covers; a clear pixel changes nothing where it is copied.
    Bounds covered;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            if (AlphaOf(turned.At(x, y)) != 0)
                covered.Add(float(x), float(y), 1, 1);
        }
    }
    // A picture turned to nothing visible is not stored, since a texture without pixels cannot be
    // made.
    if (covered.Empty())
        return nullptr;
    PixelImage picture(covered.x1 - covered.x0, covered.y1 - covered.y0);
    for (int y = 0; y < picture.height; ++y) {
        std::memcpy(&picture.At(0, y), &turned.At(covered.x0, covered.y0 + y),
                    size_t(picture.width) * 4);
    }
    // Its own key is also its family, so Lookup does not find a turned picture when it searches
    // the other sizes of an upright one.
    const Cached* made = Store(turnedKey, Upload(picture), picture.width, picture.height, 0,
                               turnedKey, float(at.w), float(at.h));
    if (!made)
        return nullptr;
    // Store returns a pointer to const, so the entry is fetched again to add the offset. The
    // picture was laid at reach in the scratch texture: if the covered part starts at 40 with a
    // reach of 52, ox is -12, and the copy begins 12 pixels left of the area.
    Cached& kept = cache_.at(turnedKey);
    kept.ox = covered.x0 - reach;
    kept.oy = covered.y0 - reach;
    picturesTurned_++;
    return made;
}

// Takes over the texture. The entry, cacheBytes_ and the family list change together, and Drop
// undoes all three. The key must not be cached yet: storing over an entry would lose its texture
// and list the key twice.
const SdlRenderer::Cached* SdlRenderer::Store(uint64_t key, SDL_Texture* texture, int w, int h,
                                              int pad, uint64_t family, float innerWidth,
                                              float innerHeight, bool made) {
    if (!texture)
        return nullptr;
    Cached c;
    c.texture = texture;
    c.width = w;
    c.height = h;
    c.pad = pad;
    // Counts 4 bytes a pixel from the outer size with padding. Drop subtracts this stored number,
    // so the sum cannot drift.
    c.bytes = size_t(w) * size_t(h) * 4;
    c.lastUsed = frame_;
    c.innerWidth = innerWidth;
    c.innerHeight = innerHeight;
    c.family = family;
    cacheBytes_ += c.bytes;
    if (made)
        texturesMade_++;
    families_[family].push_back(key);
    return &(cache_[key] = c);
}

// Tries the cached texture, then the strip of the same key, then another size of the family. Null
// tells the caller to make the picture at the right size. Layers ask with exact, because a
// stretched picture would stay in theirs; exactOnly_ does the same for a window item that is
// repainted unchanged.
const SdlRenderer::Cached* SdlRenderer::Lookup(uint64_t key, uint64_t family, float width,
                                               float height, bool exact) {
    if (auto it = cache_.find(key); it != cache_.end()) {
        it->second.lastUsed = frame_;
        return &it->second;
    }
    if (auto it = strips_.find(key); it != strips_.end())
        return Widen(key, it->second);
    // A size asked for in two drawn frames in a row is resting there and gets its own texture.
    if (exact || exactOnly_ || wantedLast_.count(key) != 0)
        return nullptr;
    // The nearest of the sizes cached or kept as strips.
    bool found = false;
    float bestWidth = 0;
    uint64_t bestKey = 0;
    auto consider = [&](uint64_t other, float innerWidth, float innerHeight) {
        // Another aspect would distort corners and borders, a much smaller size would blur.
        // Small sizes are rounded to whole pixels, so a pixel more or less still fits.
        const float scaledHeight = innerHeight * width / innerWidth;
        // For an area of 200 by 100, a picture of 160 by 82 scales to a height of 102.5. That is
        // within the 5 allowed, so it fits. One 140 wide is below the 150 needed and is passed
        // over.
        if (std::abs(scaledHeight - height) > std::max(1.5f, 0.05f * height) ||
            innerWidth < 0.75f * width)
            return;
        // The smallest picture that is large enough wins, since shrinking a little looks better
        // than enlarging. Only without one does the largest of the smaller ones win. For 200, with
        // 180, 220 and 260 at hand, it is 220.
        const bool larger = innerWidth >= width;
        if (!found || (larger && (bestWidth < width || innerWidth < bestWidth)) ||
            (!larger && bestWidth < width && innerWidth > bestWidth)) {
            found = true;
            bestWidth = innerWidth;
            bestKey = other;
        }
    };
    if (auto fam = families_.find(family); fam != families_.end()) {
        for (uint64_t other : fam->second) {
            const Cached& c = cache_.at(other);
            consider(other, c.innerWidth, c.innerHeight);
        }
    }
    // A strip whose texture is cached as well was already weighed in the loop above, so only
    // strips without a texture count here.
    if (auto fam = stripFamilies_.find(family); fam != stripFamilies_.end()) {
        for (uint64_t other : fam->second) {
            const Strip& strip = strips_.at(other);
            if (cache_.count(other) == 0)
                consider(other, strip.innerWidth, strip.innerHeight);
        }
    }
    if (!found)
        return nullptr;
    // Both branches end with the entry in cache_. Widen returns a pointer to const, so the entry
    // is looked up again to mark it as used.
    Cached* best = nullptr;
    if (auto it = cache_.find(bestKey); it != cache_.end()) {
        best = &it->second;
    } else if (Widen(bestKey, strips_.at(bestKey))) {
        best = &cache_.at(bestKey);
    } else {
        return nullptr;
    }
    best->lastUsed = frame_;
    // Draw swaps this set into wantedLast_ for the next frame, where the same key is no longer
    // stretched but made. provisional_ makes that frame happen even if the list does not change,
    // and stretched_ tells DrawWindowCommand which command it was.
    wantedNow_.insert(key);
    provisional_ = true;
    stretched_ = true;
    return best;
}

// Finds or makes the picture of a shape or an emoji; texts go through TextTexture. The scale
// matters to shapes only. Null means an empty area or that SDL could not make the texture, so
// callers have to check.
const SdlRenderer::Cached* SdlRenderer::Texture(uint64_t key, uint64_t family, int kind,
                                                const DrawCommand& c, int width, int height,
                                                float ppu, bool exact) {
    if (width <= 0 || height <= 0)
        return nullptr;
    if (const Cached* found = Lookup(key, family, float(width), float(height), exact))
        return found;
    const float w = float(width), h = float(height);
    switch (kind) {
        case kShape: {
            const int pad = ShapePadding(*c.shape, ppu);
            return Store(key, UploadShape(*c.shape, width, height, ppu), width + 2 * pad,
                         height + 2 * pad, pad, family, w, h);
        }
        default: {
            // Resampled from the font's own picture to the exact size each time, not from another
            // cached size, so blur does not add up.
            const PixelImage image = Resample(fonts_.Emoji(*c.emoji), width, height);
            return Store(key, Upload(image), image.width, image.height, 0, family, w, h);
        }
    }
}

// The size of a text is its font size in pixels, given as both width and height. The aspect test
// in Lookup is therefore met by each member of the family, and only the limit on enlarging can
// rule one out.
const SdlRenderer::Cached* SdlRenderer::TextTexture(const std::vector<std::string>& lines,
                                                    int pixels, int outline, int align,
                                                    bool exact) {
    uint64_t key = 0, family = 0;
    TextKeys(lines, pixels, outline, align, &key, &family);
    if (const Cached* found = Lookup(key, family, float(pixels), float(pixels), exact))
        return found;
    return StoreText(key, family, fonts_.RenderLines(lines, pixels, outline, TextAlign(align)),
                     pixels, outline);
}

// Takes over the surface and frees it, also when no texture could be made. The outline's width is
// stored as the padding, which DrawTextCommand uses to lay the rim around the body.
const SdlRenderer::Cached* SdlRenderer::StoreText(uint64_t key, uint64_t family,
                                                  SDL_Surface* surface, int pixels, int outline) {
    if (!surface)
        return nullptr;
    // As SDL_CreateTextureFromSurface would copy it, but readable where textures are memory.
    SDL_Texture* t = nullptr;
    if (memoryTextures_ && surface->format->format == SDL_PIXELFORMAT_ARGB8888 &&
        !SDL_MUSTLOCK(surface)) {
        t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, PictureAccess(), surface->w,
                              surface->h);
        // If the upload fails, the texture is thrown away and SDL's own conversion below gets a
        // try. The surface's pitch is passed because its rows may be longer than its width.
        if (t && SDL_UpdateTexture(t, nullptr, surface->pixels, surface->pitch) != 0) {
            SDL_DestroyTexture(t);
            t = nullptr;
        }
    }
    if (!t)
        t = SDL_CreateTextureFromSurface(renderer_, surface);
    // Read before the surface is freed, since Store needs the size afterwards.
    const int w = surface->w, h = surface->h;
    SDL_FreeSurface(surface);
    if (t) {
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    }
    return Store(key, t, w, h, outline, family, float(pixels), float(pixels));
}

// Sets SDL's clip only when the index differs from the one in force. The index says nothing about
// the region or the target, so code that changes either, or touches SDL's clip itself, must first
// set currentClip_ to -2.
void SdlRenderer::SetClip(const DrawList& list, int clip, const Mapping& m) {
    if (clip == currentClip_)
        return;
    currentClip_ = clip;
    if (clip < 0 && !inRegion_) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    // While a region is redrawn the clip never gets wider than that region, even for a command
    // with no clip of its own. Otherwise pixels outside it, which are still right, would be drawn
    // over a second time.
    Bounds r = clip >= 0 ? ClipArea(list, clip, m) : region_;
    if (inRegion_)
        r = r.Intersect(region_);
    // An empty clip must still clip everything, and SDL reads a zero-size rect as "no clip".
    const SDL_Rect rect{r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0};
    const SDL_Rect nowhere{-10, -10, 1, 1};
    SDL_RenderSetClipRect(renderer_, r.Empty() ? &nowhere : &rect);
}

void SdlRenderer::DrawRadial(const DrawCommand& c, const Mapping& m, const Cached* tex) {
    // A pie from 12 o'clock, clockwise, cut out of the area; the corners are explicit points so
    // the edges stay straight.
    const Rect& r = c.local;
    const Vec2 centre = r.Center();
    const float hw = r.width * 0.5f, hh = r.height * 0.5f;
    // Radians from 12 o'clock: a quarter filled gives about 1.57. The amount is clamped, so the
    // pie cannot wrap over itself.
    const float end = std::clamp(c.fillAmount, 0.0f, 1.0f) * 6.2831853f;
    std::vector<float> angles;
    constexpr int kSteps = 48;
    for (int i = 0; i <= kSteps; ++i)
        angles.push_back(end * float(i) / kSteps);
    // The arguments of atan2 are swapped to measure clockwise from the top. It returns negative
    // angles for the two left corners, and adding a full turn puts them behind the right ones: for
    // a square 45, 135, 225 and 315 degrees. Only the corners the pie has passed become points.
    const float corners[4] = {std::atan2(hw, hh), std::atan2(hw, -hh),
                              std::atan2(-hw, -hh) + 6.2831853f, std::atan2(-hw, hh) + 6.2831853f};
    for (float a : corners) {
        if (a < end)
            angles.push_back(a);
    }
    // The triangles below join neighbours in the list, so the corners must stand between the steps
    // they fall between.
    std::sort(angles.begin(), angles.end());

    const SDL_Color tint{Byte(c.color.r), Byte(c.color.g), Byte(c.color.b), Byte(c.color.a)};
    auto vertex = [&](Vec2 local) {
        const Vec2 world = c.world.Apply(local);
        SDL_Vertex v;
        v.position = {world.x + m.dx, m.dy - world.y};
        v.color = tint;
        // Texture rows run down while local y runs up, hence the 1 minus. With a picture, the
        // coordinates are squeezed into the part inside the padding: 112 wide with a padding of 6
        // maps 0 to 6/112 and 1 to 106/112, so the shadow around it is left out.
        float u = (local.x - r.x) / r.width, t = 1.0f - (local.y - r.y) / r.height;
        if (tex) {
            const float inner = float(tex->width - 2 * tex->pad);
            const float innerH = float(tex->height - 2 * tex->pad);
            u = (tex->pad + u * inner) / float(tex->width);
            t = (tex->pad + t * innerH) / float(tex->height);
        }
        v.tex_coord = {u, t};
        return v;
    };
    std::vector<SDL_Vertex> vertices{vertex(centre)};
    for (float a : angles) {
        const float sx = std::sin(a), sy = std::cos(a);
        // The distance from the centre along the ray to the side it meets first. A side the ray
        // runs almost parallel to counts as infinitely far, which also avoids dividing by zero. In
        // an area of 100 by 60 the ray to the right ends after 50.
        const float k = std::min(std::abs(sx) > 1e-6f ? hw / std::abs(sx) : 1e30f,
                                 std::abs(sy) > 1e-6f ? hh / std::abs(sy) : 1e30f);
        vertices.push_back(vertex({centre.x + sx * k, centre.y + sy * k}));
    }
    std::vector<int> indices;
    // A fan: each pair of neighbouring points makes a triangle with vertex 0, the centre.
    for (size_t i = 1; i + 1 < vertices.size(); ++i) {
        indices.insert(indices.end(), {0, int(i), int(i + 1)});
    }
    // The colour travels in the vertices. SDL_RenderGeometry ignores the tint of the texture, so
    // no call to Tint is needed before it.
    SDL_RenderGeometry(renderer_, tex ? tex->texture : nullptr, vertices.data(),
                       int(vertices.size()), indices.data(), int(indices.size()));
}

// With bounds it only measures: the area the command would touch is added to them and nothing is
// drawn. Measuring a text still lays it out and makes its picture. Without bounds it draws into
// the current target, which target_ and, in a partial redraw, region_ must already describe.
void SdlRenderer::Command(const DrawCommand& c, const DrawList& list, const Mapping& m,
                          Bounds* bounds) {
    if (c.kind == DrawKind::Text) {
        if (!bounds)
            SetClip(list, c.clip, m);
        DrawTextCommand(c, list, m, bounds);
        return;
    }
    // A copy whose width shrinks while its left edge stays, so its centre moves left with the
    // fill. The world matrix is the same, which keeps a turned bar on its axis.
    DrawCommand cropped = c;
    float crop = 1.0f;
    if (c.fillMethod == FillMethod::Horizontal && c.fillAmount < 1.0f) {
        crop = c.fillAmount;
        cropped.local.width *= crop;
    }
    // The picture is made for the whole area; a horizontal fill shows its left part.
    const Placement full = Place(c, m.dx, m.dy);
    const Placement p = Place(cropped, m.dx, m.dy);
    const bool radial = c.fillMethod == FillMethod::Radial360 && c.fillAmount < 1.0f;
    const SDL_Rect whole = Snap(full);
    if (whole.w <= 0 || whole.h <= 0)
        return;

    const Cached* tex = nullptr;
    uint64_t pictureKey = 0;
    const int tw = whole.w, th = whole.h;
    // Rounded so that almost equal scales share a picture: 1.3333 and 1.3334 are both 1.33.
    // Prepare, MakeAll and Backdrop round in the same way; otherwise their keys would miss what is
    // made here.
    const float ppu = c.kind == DrawKind::Shape ? std::round(full.ppu * 100.0f) / 100.0f : 1.0f;
    const int padding = c.kind == DrawKind::Shape ? ShapePadding(*c.shape, ppu) : 0;
    // A rotated area may reach as far as its diagonal.
    const float reach =
        p.axisAligned
            ? 0.0f
            : (std::hypot(full.width, full.height) - std::min(full.width, full.height)) * 0.5f;
    Bounds area;
    if (c.kind == DrawKind::Sparkle) {
        area = SparkleArea(full.cx, full.cy, full.width, full.height, full.angle, std::max(tw, th));
    } else {
        area.Add(float(whole.x - padding) - reach, float(whole.y - padding) - reach,
                 float(whole.w + 2 * padding) + 2 * reach,
                 float(whole.h + 2 * padding) + 2 * reach);
    }
    if (bounds) {
        bounds->Add(area);
        return;
    }
    // What cannot land on the target is not drawn, and its picture not even made; the pixel of
    // slack is the one ItemBounds gives for rounding in the blits.
    if (!Bounds{area.x0 - 1, area.y0 - 1, area.x1 + 1, area.y1 + 1}.Overlaps(
            Visible(list, c.clip, m)))
        return;
    if (c.kind == DrawKind::Sparkle) {
        DrawSparkle(c, list, m, full.cx, full.cy, full.width, full.height, full.angle,
                    std::max(tw, th), area);
        return;
    }
    if (c.kind == DrawKind::Shape) {
        const uint64_t style = StyleHash(*c.shape);
        const uint64_t key = ShapeTextureKey(tw, th, ppu, style);
        // An area of 512 by 512, padding included, is the limit at 262144 pixels. Such a shape in
        // a layer goes from its strip, where only the rows inside the region are expanded. A
        // texture that is cached already is used instead. MakeAll decides by the same limit which
        // strips to make ahead.
        if (inRegion_ && m.exact && p.axisAligned && crop >= 1.0f && !radial &&
            int64_t(tw + 2 * padding) * int64_t(th + 2 * padding) >= kBandedPixels &&
            cache_.count(key) == 0) {
            SetClip(list, c.clip, m);
            DrawBanded(StripOf(key, *c.shape, tw, th, ppu), c.color, whole.x - padding,
                       whole.y - padding);
            return;
        }
        tex = Texture(key, ShapeFamily(style), kShape, c, tw, th, ppu, m.exact);
        pictureKey = key;
    } else if (c.kind == DrawKind::Emoji) {
        pictureKey = EmojiTextureKey(tw, th, *c.emoji);
        tex = Texture(pictureKey, EmojiFamily(*c.emoji), kEmoji, c, tw, th, 1, m.exact);
    }
    const int pad = tex ? tex->pad : padding;
    SetClip(list, c.clip, m);
    if (radial) {
        DrawRadial(c, m, tex);
        return;
    }
    if (c.kind == DrawKind::Rect) {
        SDL_SetRenderDrawColor(renderer_, Byte(c.color.r), Byte(c.color.g), Byte(c.color.b),
                               Byte(c.color.a));
        // A solid rectangle overwrites, which gives the same pixels as blending at full alpha
        // without reading the target.
        SDL_SetRenderDrawBlendMode(renderer_,
                                   c.color.a >= 1.0f ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        if (p.axisAligned) {
            // The filled part rounds its own width but takes its left edge from the whole area, so
            // that edge stands still while the bar grows.
            SDL_Rect r = Snap(p);
            r.x = whole.x;
            SDL_RenderFillRect(renderer_, &r);
        } else {
            // SDL fills only upright rectangles. A radial fill of the whole turn draws the same
            // area as triangles, which can be rotated; cropped already has the width of the
            // visible part.
            DrawCommand fullFill = cropped;
            fullFill.fillAmount = 1.0f;
            fullFill.fillMethod = FillMethod::Radial360;
            DrawRadial(fullFill, m, nullptr);
        }
        return;
    }
    if (!tex)
        return;
    Tint(tex->texture, c.color);
    if (tex->innerWidth != float(tw) || tex->innerHeight != float(th)) {
        // Another size of the same picture, stretched over this area for now.
        const float kx = full.width / tex->innerWidth, ky = full.height / tex->innerHeight;
        // What is shown of the source is the left padding and the filled share of the inner width:
        // 100 wide, 0.4 filled and a padding of 6 shows 46 columns. A full one shows the right
        // padding too.
        const float shown = crop < 1.0f ? tex->innerWidth * crop + float(pad) : float(tex->width);
        const SDL_Rect src{0, 0, int(std::lround(shown)), tex->height};
        if (p.axisAligned) {
            const SDL_FRect dst{float(whole.x) - float(pad) * kx, float(whole.y) - float(pad) * ky,
                                float(src.w) * kx, float(src.h) * ky};
            SDL_RenderCopyF(renderer_, tex->texture, &src, &dst);
            return;
        }
        // SDL wants the pivot relative to the corner of dst. It is the centre of the whole area,
        // not of the part shown, so a filling bar does not swing as it grows.
        const SDL_FPoint centre{(tex->innerWidth * 0.5f + float(pad)) * kx,
                                (tex->innerHeight * 0.5f + float(pad)) * ky};
        const SDL_FRect dst{full.cx - centre.x, full.cy - centre.y, float(src.w) * kx,
                            float(src.h) * ky};
        SDL_RenderCopyExF(renderer_, tex->texture, &src, &dst, double(full.angle), &centre,
                          SDL_FLIP_NONE);
        return;
    }
    const int shownWidth = int(std::lround(float(tw) * crop));
    const SDL_Rect src{0, 0, crop < 1.0f ? shownWidth + pad : tex->width, tex->height};
    if (p.axisAligned) {
        const SDL_Rect dst{whole.x - pad, whole.y - pad, src.w, src.h};
        // BlendTinted writes the pixels itself and returns true, or does nothing and returns
        // false, and then SDL copies.
        if (!BlendTinted(*tex, src, dst, c.color, Visible(list, c.clip, m)))
            SDL_RenderCopy(renderer_, tex->texture, &src, &dst);
    } else {
        // Rotate about the centre of the whole area, whatever part of it is shown.
        const float kx = full.width / float(tw), ky = full.height / float(th);
        const SDL_FPoint centre{(float(tw) * 0.5f + float(pad)) * kx,
                                (float(th) * 0.5f + float(pad)) * ky};
        const SDL_FRect dst{full.cx - centre.x, full.cy - centre.y, float(src.w) * kx,
                            float(src.h) * ky};
        // A layer's picture is redrawn in place, so what it turns is turned once and kept.
        const Cached* turned = turnsOnCopy_ && m.exact && crop >= 1.0f && pictureKey != 0
                                   ? Turned(pictureKey, *tex, dst, full.angle, centre)
                                   : nullptr;
        if (turned) {
            // Turned switched the render target and so forgot the clip, which has to be set again
            // before the copy.
            Tint(turned->texture, c.color);
            SetClip(list, c.clip, m);
            // Truncated like the rectangle inside Turned, not rounded: the offsets ox and oy were
            // measured from that corner.
            const SDL_Rect at{int(dst.x) + turned->ox, int(dst.y) + turned->oy, turned->width,
                              turned->height};
            SDL_RenderCopy(renderer_, turned->texture, nullptr, &at);
            return;
        }
        SDL_RenderCopyExF(renderer_, tex->texture, &src, &dst, double(full.angle), &centre,
                          SDL_FLIP_NONE);
    }
}

// The upright box around the turned diamond: in each direction the farther of its two tips counts.
// For a size, width and height of 20 at no angle, half is 10, reach is 10 * 1.1 * 1.1 = 12.1, and
// the box goes 13.1 to each side. An area without width or height is turned away before the
// division.
SdlRenderer::Bounds SdlRenderer::SparkleArea(float cx, float cy, float width, float height,
                                             float angle, int size) {
    if (width <= 0 || height <= 0)
        return {};
    // The star lies inside the diamond |u| + |v| < reach of its picture, turned with it; a
    // pixel more for the edge.
    const float turn = angle * 0.017453292f;
    const float cs = std::cos(turn), sn = std::sin(turn);
    const float kx = float(size) / width, ky = float(size) / height;
    const float half = std::max(2.0f, float(size)) * 0.5f;
    const float reach = half * (1.0f + 1.0f / half) * (1.0f + 1.0f / half);
    const float ex = std::max(std::abs(reach / kx * cs), std::abs(reach / ky * sn)) + 1.0f;
    const float ey = std::max(std::abs(reach / kx * sn), std::abs(reach / ky * cs)) + 1.0f;
    Bounds box;
    box.Add(cx - ex, cy - ey, 2.0f * ex, 2.0f * ey);
    return box;
}

// Computes the star's coverage pixel by pixel inside the visible part of area. It writes straight
// into the window where that is possible; otherwise it fills a small texture and copies it.
void SdlRenderer::DrawSparkle(const DrawCommand& c, const DrawList& list, const Mapping& m,
                              float cx, float cy, float width, float height, float angle, int size,
                              const Bounds& area) {
    // Each sparkle spins every frame: it is drawn afresh for each copy, turned and tinted, rather
    // than turned and tinted by SDL as it is copied.
    const Bounds box = area.Intersect(Visible(list, c.clip, m));
    if (box.Empty() || width <= 0 || height <= 0)
        return;
    // Target pixels to the picture's: turned back about the centre, then scaled to its size.
    const float turn = angle * 0.017453292f;
    const float cs = std::cos(turn), sn = std::sin(turn);
    const float kx = float(size) / width, ky = float(size) / height;
    const int w = box.x1 - box.x0, h = box.y1 - box.y0;
    // The star lies inside the diamond |u| + |v| < reach: in each row, the pixels between where
    // its four sides cross the row.
    const SparkleShape star{float(size)};
    const float reach = star.half * star.reach;
    // Finds the columns of a row, given by its height ry from the centre, that can hold the star.
    // Each side of the diamond is a limit k * x < r: a positive k bounds the row on the right, a
    // negative one on the left. A side parallel to the row bounds nothing, or shuts the row out
    // when r is not above zero.
    auto span = [&](float ry, int* from, int* to) {
        float lo = -1e30f, hi = 1e30f;
        for (const float su : {-1.0f, 1.0f}) {
            for (const float sv : {-1.0f, 1.0f}) {
                const float k = su * cs * kx - sv * sn * ky;
                const float r = reach - (su * ry * sn * kx + sv * ry * cs * ky);
                if (k > 1e-6f) {
                    hi = std::min(hi, r / k);
                } else if (k < -1e-6f) {
                    lo = std::max(lo, r / k);
                } else if (r <= 0) {
                    hi = lo;
                }
            }
        }
        // The centre of the box's first pixel measured from the star's centre. The ends are then
        // widened by a pixel and clamped to the box, so to is not below from, and coverage settles
        // the edge itself.
        const float base = float(box.x0) + 0.5f - cx;
        *from = int(std::clamp(std::floor(lo - base), 0.0f, float(w)));
        *to = int(std::clamp(std::ceil(hi - base) + 1.0f, float(*from), float(w)));
    };
    // Across a row the star's coordinates, in half sizes, move by a step each pixel.
    const float ux = cs * kx / star.half, vx = -sn * ky / star.half;
    const float uy = sn * kx / star.half, vy = cs * ky / star.half;
    const float opacity = c.color.a * 255.0f;
    // Opacity from 0 to 255, rounded to nearest by the added half. It is limited to 255, since a
    // larger value would make 255 - a wrap round in the unsigned blend.
    auto coverage = [&](int x, float ry) {
        const float rx = float(box.x0 + x) + 0.5f - cx;
        return std::min(
            255u, uint32_t(star.Cover(rx * ux + ry * uy, rx * vx + ry * vy) * opacity + 0.5f));
    };
    const uint32_t red = Byte(c.color.r), green = Byte(c.color.g), blue = Byte(c.color.b);
    // Into the window, it is blended here over what the frame drew so far.
    if (SDL_Surface* out = WindowSurface()) {
        // SDL queues its drawing. Without the flush, what lies under the star would not be in the
        // surface yet, and would be drawn over the star later.
        SDL_RenderFlush(renderer_);
        for (int y = 0; y < h; ++y) {
            const float ry = float(box.y0 + y) + 0.5f - cy;
            int from = 0, to = 0;
            span(ry, &from, &to);
            uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out->pixels) +
                                                        size_t(box.y0 + y) * size_t(out->pitch)) +
                            box.x0;
            for (int x = from; x < to; ++x) {
                const uint32_t a = coverage(x, ry);
                if (a == 0)
                    continue;
                // Both products are added before the division, so each channel is rounded once.
                // Their sum is at most 255 * 255, the limit up to which Div255 is exact.
                const uint32_t d = row[x], keep = 255 - a;
                row[x] = Div255(red * a + ((d >> 16) & 0xff) * keep) << 16 |
                         Div255(green * a + ((d >> 8) & 0xff) * keep) << 8 |
                         Div255(blue * a + (d & 0xff) * keep);
            }
        }
        return;
    }
    // The texture grows to the largest width and height met so far and is kept, so sparkles of
    // changing size do not need a new one each time. Only its top left part is filled and copied.
    if (!sparkleTexture_ || sparkleWidth_ < w || sparkleHeight_ < h) {
        if (sparkleTexture_)
            SDL_DestroyTexture(sparkleTexture_);
        sparkleWidth_ = std::max(sparkleWidth_, w);
        sparkleHeight_ = std::max(sparkleHeight_, h);
        sparkleTexture_ =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                              sparkleWidth_, sparkleHeight_);
        if (!sparkleTexture_)
            return;
        SDL_SetTextureBlendMode(sparkleTexture_, SDL_BLENDMODE_BLEND);
    }
    // The buffer keeps its memory from one star to the next. It is cleared, because only the
    // columns found by span are written and the others must be transparent.
    sparkle_.width = w;
    sparkle_.height = h;
    sparkle_.pixels.assign(size_t(w) * size_t(h), 0);
    const uint32_t rgb = red << 16 | green << 8 | blue;
    for (int y = 0; y < h; ++y) {
        const float ry = float(box.y0 + y) + 0.5f - cy;
        int from = 0, to = 0;
        span(ry, &from, &to);
        uint32_t* row = &sparkle_.At(0, y);
        for (int x = from; x < to; ++x) {
            const uint32_t a = coverage(x, ry);
            row[x] = a > 0 ? a << 24 | rgb : 0;
        }
    }
    const SDL_Rect src{0, 0, w, h};
    SDL_UpdateTexture(sparkleTexture_, &src, sparkle_.pixels.data(), w * 4);
    SetClip(list, c.clip, m);
    const SDL_Rect dst{box.x0, box.y0, w, h};
    SDL_RenderCopy(renderer_, sparkleTexture_, &src, &dst);
}

// Gives the window's pixels if they can be written directly: textures in memory, no layer as
// target, 32-bit pixels without alpha and no locking. Callers go through SDL when it is null. The
// surface belongs to SDL and may be replaced when the window is resized, so it is asked for at
// each use and not stored.
SDL_Surface* SdlRenderer::WindowSurface() const {
    if (!memoryTextures_ || SDL_GetRenderTarget(renderer_))
        return nullptr;
    SDL_Window* window = SDL_RenderGetWindow(renderer_);
    SDL_Surface* out = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!out || out->format->format != SDL_PIXELFORMAT_RGB888 || SDL_MUSTLOCK(out))
        return nullptr;
    return out;
}

int SdlRenderer::PictureAccess() const {
    // Where textures are memory, a picture can be read to be blended here (BlendTinted).
    return memoryTextures_ ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC;
}

// Returns true when nothing is left to draw, which includes a copy wholly outside the visible
// part. On false nothing was written and the caller must copy. src and dst must have the same
// size, as pixels go over one to one.
bool SdlRenderer::BlendTinted(const Cached& tex, const SDL_Rect& src, const SDL_Rect& dst,
                              const Color& tint, const Bounds& visible) {
    const Uint8 mr = Byte(tint.r), mg = Byte(tint.g), mb = Byte(tint.b), ma = Byte(tint.a);
    // Untinted, SDL's own blend is the quick one.
    if ((mr & mg & mb & ma) == 255)
        return false;
    SDL_Surface* out = WindowSurface();
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    if (!out || SDL_GetTextureBlendMode(tex.texture, &mode) != 0 || mode != SDL_BLENDMODE_BLEND)
        return false;
    Bounds area{dst.x, dst.y, dst.x + dst.w, dst.y + dst.h};
    // SDL's clip does not apply to pixels written directly. The visible part takes its place, and
    // the surface's own size keeps the rows inside its memory.
    area = area.Intersect(visible).Intersect({0, 0, out->w, out->h});
    if (area.Empty())
        return true;
    void* pixels = nullptr;
    int pitch = 0;
    // What was drawn before lies under it.
    SDL_RenderFlush(renderer_);
    if (SDL_LockTexture(tex.texture, nullptr, &pixels, &pitch) != 0)
        return false;
    for (int y = area.y0; y < area.y1; ++y) {
        // The offset into the picture is how far the visible part starts inside dst: with dst.y at
        // 10 and the first visible row at 12, reading begins 2 rows below src.y.
        const uint32_t* from =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(pixels) +
                                              size_t(src.y + y - dst.y) * size_t(pitch)) +
            (src.x + area.x0 - dst.x);
        uint32_t* to = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out->pixels) +
                                                   size_t(y) * size_t(out->pitch)) +
                       area.x0;
        BlendTintedRow(from, to, area.x1 - area.x0, mr, mg, mb, ma);
    }
    SDL_UnlockTexture(tex.texture);
    return true;
}

// Draws a text from up to two pictures, the body and a wider rim behind it, or measures it when
// bounds is given. Measuring needs the body's picture too, because its width is known only from
// there.
void SdlRenderer::DrawTextCommand(const DrawCommand& c, const DrawList& list, const Mapping& m,
                                  Bounds* bounds) {
    const Text& text = *c.text;
    const Placement box = Place(c, m.dx, m.dy);
    const int pixels = int(std::lround(c.fontSize * box.ppu));
    if (pixels < 1)
        return;
    const std::vector<std::string> lines = LayoutLines(text, c.fontSize, c.local.width, metrics_);
    const int align = int(text.alignment);
    // A layer measures with measureExact, so the bounds come from the very picture it will draw.
    // WindowItems passes false and accepts the bounds of a stretched one.
    const bool exact = m.exact || (bounds && m.measureExact);
    const Cached* body = TextTexture(lines, pixels, 0, align, exact);
    if (!body)
        return;
    const int outline = int(std::lround(text.outlineWidth * box.ppu));
    const Cached* rim = outline > 0 ? TextTexture(lines, pixels, outline, align, exact) : nullptr;
    // Above 1 when the texture was made at another size and stretches to this one.
    const float kb = float(pixels) / body->innerWidth;
    const float kr = rim ? float(pixels) / rim->innerWidth : 1.0f;
    const float bodyW = float(body->width) * kb, bodyH = float(body->height) * kb;

    // Nine positions in reading order: 5 has remainder 2 and quotient 1, so it is right aligned
    // and in the middle row.
    const int col = align % 3, row = align / 3;
    const float left = box.cx - box.width * 0.5f, top = box.cy - box.height * 0.5f;
    const float x = col == 0   ? left
                    : col == 1 ? left + (box.width - bodyW) * 0.5f
                               : left + box.width - bodyW;
    const float y = row == 0   ? top
                    : row == 1 ? top + (box.height - bodyH) * 0.5f
                               : top + box.height - bodyH;
    // At its own size a picture starts on a whole pixel, which keeps the letters sharp. A
    // stretched one is filtered anyway and keeps the fraction, so it moves smoothly.
    const float dx = kb == 1.0f ? std::round(x) : x, dy = kb == 1.0f ? std::round(y) : y;
    const SDL_FRect dst{dx, dy, bodyW, bodyH};
    // Layout y runs up, hence the minus. Both offsets are whole pixels, so a shadow falls as
    // sharply as its text.
    const int sx = int(std::lround(text.shadowOffset.x * box.ppu));
    const int sy = int(std::lround(-text.shadowOffset.y * box.ppu));
    if (bounds) {
        // The same margin on all sides, simpler than following the shadow's direction and never
        // too small: an outline of 2 and a shadow offset of 3 and 4 pixels give 6.
        const int grow = outline + (text.shadow ? std::max(std::abs(sx), std::abs(sy)) : 0);
        bounds->Add(dst.x - float(grow), dst.y - float(grow), dst.w + float(2 * grow),
                    dst.h + float(2 * grow));
        return;
    }
    // The rim's picture is larger than the body's by the outline on each side, so it starts that
    // much up and to the left, and the letters of both coincide.
    const float rimPad = rim ? float(rim->pad) * kr : 0.0f;
    const SDL_FRect around = rim ? SDL_FRect{dst.x - rimPad, dst.y - rimPad, float(rim->width) * kr,
                                             float(rim->height) * kr}
                                 : dst;
    // At its own size a copy lands on whole pixels, so a tinted one may be blended here.
    const bool whole = kb == 1.0f && kr == 1.0f;
    const Bounds visible = whole ? Visible(list, c.clip, m) : Bounds{};
    // The tint is set even when BlendTinted takes over, because the SDL copy after it reads the
    // tint from the texture. The casts to int lose nothing when whole is true, as both corners
    // were rounded.
    auto copy = [&](const Cached& tex, const SDL_FRect& at, const Color& tint) {
        Tint(tex.texture, tint);
        const SDL_Rect src{0, 0, tex.width, tex.height};
        const SDL_Rect to{int(at.x), int(at.y), tex.width, tex.height};
        if (!whole || !BlendTinted(tex, src, to, tint, visible))
            SDL_RenderCopyF(renderer_, tex.texture, nullptr, &at);
    };
    // From back to front. The shadow is cast by the rim if there is one, since that is the outer
    // shape, and the body goes last so the rim shows only around the letters.
    if (text.shadow) {
        const SDL_FRect shadow{around.x + float(sx), around.y + float(sy), around.w, around.h};
        copy(rim ? *rim : *body, shadow, text.shadowColor);
    }
    if (rim)
        copy(*rim, around, text.outlineColor);
    copy(*body, dst, c.color);
}

// Two commands with equal hashes are taken to draw the same pixels, and Damage skips them.
// Anything new that changes how a command looks must be added here, or the old drawing stays on
// the screen.
uint64_t SdlRenderer::ItemHash(const DrawList& list, const DrawCommand& c) const {
    Hash h;
    h.U64(uint64_t(c.kind));
    if (c.kind == DrawKind::Layer) {
        // Its picture, by the version it is at.
        auto it = layers_.find(list.layers[size_t(c.layer)].objectId);
        h.U64(it == layers_.end() || it->second.empty ? 0 : it->second.version);
    } else {
        const Affine& w = c.world;
        h.F(w.a).F(w.b).F(w.c).F(w.d).F(w.tx).F(w.ty);
        h.F(c.local.x).F(c.local.y).F(c.local.width).F(c.local.height);
        h.Col(c.color).U64(uint64_t(c.fillMethod)).F(c.fillAmount).F(c.fontSize);
        if (c.shape)
            h.U64(StyleHash(*c.shape));
        if (c.emoji)
            h.Str(*c.emoji);
        if (const Text* t = c.text) {
            // Alignment, wrap and shadow share one word in separate bits, alignment in the low
            // eight.
            h.Str(t->text).U64(uint64_t(t->alignment) | uint64_t(t->wrap) << 8 |
                               uint64_t(t->shadow) << 9);
            h.F(t->outlineWidth).Col(t->outlineColor).Col(t->shadowColor);
            h.F(t->shadowOffset.x).F(t->shadowOffset.y);
        }
    }
    // The rectangle itself and not its index: a clip added earlier in the list shifts the indices
    // of the others without changing what they show.
    if (c.clip >= 0) {
        const Rect& r = list.clips[size_t(c.clip)];
        h.F(r.x).F(r.y).F(r.width).F(r.height);
    }
    return h.Value();
}

// Without a clip the box is huge but far from the limits of int, so a margin can be added without
// overflow. Each edge is rounded by itself. The top row comes from the upper edge r.y + r.height:
// with dy 600, a clip at y 100 and 50 high covers rows 450 to 500.
SdlRenderer::Bounds SdlRenderer::ClipArea(const DrawList& list, int clip, const Mapping& m) {
    if (clip < 0)
        return {-(1 << 30), -(1 << 30), 1 << 30, 1 << 30};
    const Rect& r = list.clips[size_t(clip)];
    return {int(std::lround(r.x + m.dx)), int(std::lround(m.dy - r.y - r.height)),
            int(std::lround(r.x + r.width + m.dx)), int(std::lround(m.dy - r.y))};
}

// What a command with this clip can still reach on the current target. It depends on target_,
// which must be set together with SDL's render target.
SdlRenderer::Bounds SdlRenderer::Visible(const DrawList& list, int clip, const Mapping& m) const {
    Bounds area = target_.Intersect(ClipArea(list, clip, m));
    if (inRegion_)
        area = area.Intersect(region_);
    return area;
}

// The pixels of the window that a command may touch, cut to the viewport and its clip, whatever
// target is current. For a layer it is the area of its picture, so that layer has to be updated
// first.
SdlRenderer::Bounds SdlRenderer::ItemBounds(const DrawList& list, const DrawCommand& c,
                                            const Viewport& viewport, bool exact) {
    // The origin of the layout is the lower left corner of the viewport, hence the viewport's y
    // plus its height.
    Mapping window{float(viewport.x), float(viewport.y + viewport.height)};
    window.measureExact = exact;
    Bounds b;
    if (c.kind == DrawKind::Layer) {
        auto it = layers_.find(list.layers[size_t(c.layer)].objectId);
        if (it == layers_.end() || it->second.empty)
            return {};
        b = it->second.Area();
    } else {
        Command(c, list, window, &b);
        if (b.Empty())
            return {};
        // A pixel of slack for rounding in the blits.
        b = {b.x0 - 1, b.y0 - 1, b.x1 + 1, b.y1 + 1};
    }
    const Bounds screen{viewport.x, viewport.y, viewport.x + viewport.width,
                        viewport.y + viewport.height};
    return b.Intersect(screen).Intersect(ClipArea(list, c.clip, window));
}

// Adds an area and joins it with those it meets, so that no two areas in the list overlap and no
// pixel is drawn twice. Tight joins only what overlaps or wastes little; otherwise 16 pixels of
// nearness suffice.
void SdlRenderer::AddDamage(std::vector<Bounds>& damage, Bounds b, bool tight) {
    if (b.Empty())
        return;
    // Nearby areas are drawn as one: fewer passes over the commands.
    constexpr int kNear = 16;
    // What one more pass over the window's commands costs, in pixels drawn.
    constexpr int64_t kPassPixels = 4096;
    for (size_t i = 0; i < damage.size();) {
        const Bounds& d = damage[i];
        const Bounds grown{d.x0 - kNear, d.y0 - kNear, d.x1 + kNear, d.y1 + kNear};
        Bounds both = d;
        both.Add(b);
        // The cost is the area the joined box adds. Two boxes of 100 by 10 in the same rows, 20
        // apart, become 220 by 10: 200 pixels more, well below the price of another pass.
        const bool join = tight ? d.Overlaps(b) || both.Area() - d.Area() - b.Area() <= kPassPixels
                                : grown.Overlaps(b);
        if (join) {
            // d points into the vector, so it is taken in before the erase. The search then starts
            // over, because the grown box may now meet areas that it had passed.
            b.Add(d);
            damage.erase(damage.begin() + std::ptrdiff_t(i));
            i = 0;
            continue;
        }
        ++i;
    }
    damage.push_back(b);
}

// Collects where two drawings of the same place differ: the areas of items that left and of those
// that came. False means that the items in both changed their order, which areas cannot express,
// so the caller must redraw everything.
bool SdlRenderer::Damage(const std::vector<Item>& before, const std::vector<Item>& after,
                         std::vector<Bounds>* damage, bool tight) {
    // Cuts off the equal start and end first. Mostly little changes between frames, and then the
    // maps below hold only a few items.
    size_t start = 0;
    while (start < before.size() && start < after.size() && before[start].hash == after[start].hash)
        ++start;
    size_t endBefore = before.size(), endAfter = after.size();
    while (endBefore > start && endAfter > start &&
           before[endBefore - 1].hash == after[endAfter - 1].hash) {
        --endBefore;
        --endAfter;
    }
    // Between the common start and end: what is in both stays, the rest left or came.
    std::unordered_map<uint64_t, std::pair<int, int>> counts;
    // Counted rather than just noted, since the same drawing may occur more than once.
    for (size_t i = start; i < endBefore; ++i)
        counts[before[i].hash].first++;
    for (size_t i = start; i < endAfter; ++i)
        counts[after[i].hash].second++;
    std::vector<uint64_t> stayedBefore, stayedAfter;
    std::unordered_map<uint64_t, int> used;
    for (size_t i = start; i < endBefore; ++i) {
        // Of a hash found three times before and twice after, the first two count as having
        // stayed, and the area of the third is damaged.
        const auto& [inBefore, inAfter] = counts[before[i].hash];
        if (used[before[i].hash]++ < std::min(inBefore, inAfter))
            stayedBefore.push_back(before[i].hash);
        else
            AddDamage(*damage, before[i].bounds, tight);
    }
    used.clear();
    for (size_t i = start; i < endAfter; ++i) {
        const auto& [inBefore, inAfter] = counts[after[i].hash];
        if (used[after[i].hash]++ < std::min(inBefore, inAfter))
            stayedAfter.push_back(after[i].hash);
        else
            AddDamage(*damage, after[i].bounds, tight);
    }
    // Outside the damage every pixel shows the same drawings in the same order, unless the
    // order of what stayed changed.
    return stayedBefore == stayedAfter;
}

// Brings the picture of one layer up to date; index is the place of its command in the list.
// Returns false only when ahead is given and something is left to draw. The commands before index
// must have been handled already, as their hashes and layer pictures are used here.
bool SdlRenderer::UpdateLayer(const DrawList& list, size_t index, uint64_t underKey, Under& under,
                              const Viewport& viewport, Deadline* ahead) {
    const DrawLayer& layer = list.layers[size_t(list.commands[index].layer)];
    Layer& l = layers_[layer.objectId];
    l.seen = true;
    const bool holdsUnder = !premultipliedBlend_;
    // The layer's own commands are the same as when it was last drawn. An empty layer has no
    // texture but counts as drawn, so it is not measured again in each frame.
    const bool sameOwn = l.hash == layer.hash && l.viewport == viewport && (l.texture || l.empty);
    if (sameOwn && (!holdsUnder || l.under == underKey) && l.unfilled.empty())
        return true;

    // What the layer's own commands draw.
    std::vector<Item> own;
    Bounds extent;
    if (sameOwn) {
        // A source of 0 or more is an index into the layer's own commands. A negative one is a
        // command under the layer, with k stored as -1 - k. Own items whose layer did not change
        // are reused without measuring them again.
        for (const Item& item : l.items) {
            if (item.source >= 0)
                own.push_back(item);
        }
    } else {
        for (size_t j = 0; j < layer.commands.size(); ++j) {
            const Bounds b = ItemBounds(list, layer.commands[j], viewport);
            if (!b.Empty())
                own.push_back({ItemHash(list, layer.commands[j]), b, int(j)});
        }
    }
    for (const Item& item : own)
        extent.Add(item.bounds);
    l.hash = layer.hash;
    l.under = underKey;
    // The entry stays and is marked empty, so the next call with the same hash returns at the top.
    if (extent.Empty()) {
        DestroyLayer(l);
        l.empty = true;
        l.viewport = viewport;
        return true;
    }

    // A picture that still holds everything keeps its place, so only what changed is redrawn.
    const Bounds area = l.Area();
    // The picture stays if the new contents lie inside it and fill at least half of it. In one of
    // 100 by 100, contents of 100 by 50 keep it and contents of 100 by 40 get a smaller one, which
    // frees the memory.
    const bool keep = l.texture && !l.empty && l.viewport == viewport && area.Contains(extent) &&
                      extent.Area() * 2 >= area.Area();
    const Bounds rect = keep ? area : extent;
    std::vector<Item> items;
    if (holdsUnder) {
        // Only what reaches into the picture is listed. Each item is cut to it, so a change under
        // the layer but outside its picture does not count as damage.
        for (size_t k = 0; k < index; ++k) {
            const Bounds b = UnderBounds(list, k, under, viewport).Intersect(rect);
            if (!b.Empty())
                items.push_back({under.hashes[k], b, -1 - int(k)});
        }
    }
    // The own commands come last because Redraw paints the items in this order.
    items.insert(items.end(), own.begin(), own.end());

    std::vector<Bounds> damage;
    bool full = !keep;
    if (keep) {
        full = !Damage(l.items, items, &damage);
        // The areas do not overlap, so their sum is the number of pixels to redraw. The limit is
        // three fifths: 7000 pixels of a picture of 10000 make it full.
        int64_t damaged = 0;
        for (Bounds& d : damage) {
            d = d.Intersect(rect);
            damaged += d.Area();
        }
        // Past this much, one pass over everything is cheaper than several partial ones.
        full = full || damaged * 5 > area.Area() * 3;
        // What a fill ahead has not drawn yet.
        for (const Bounds& d : l.unfilled) {
            if (!full)
                AddDamage(damage, d.Intersect(rect));
        }
    }
    l.viewport = viewport;
    if (full) {
        const int w = rect.x1 - rect.x0, h = rect.y1 - rect.y0;
        if (!l.texture || l.width != w || l.height != h) {
            // A texture of the same size left by an absent layer saves making one. Its old
            // contents do no harm, since the damage set below covers the whole picture and Redraw
            // clears what it draws.
            SDL_Texture* spare = TakeSpare(w, h);
            // A new texture's memory is cleared as it is made, which takes a share of a frame
            // of its own: ahead of a frame, it waits for the next fill unless it comes first.
            if (!spare && ahead && ahead->drewAny) {
                // The hash was already set to the layer's above. Resetting it keeps the next call
                // from taking the layer for finished.
                l.hash = 0;
                return false;
            }
            // Frees the old picture only now that its replacement is certain to be tried. This
            // clears l.items as well, but the new list is still in items.
            DestroyLayer(l);
            l.texture =
                spare ? spare
                      : SDL_CreateTexture(renderer_, layerFormat_, SDL_TEXTUREACCESS_TARGET, w, h);
            // The layer is left out of the frame rather than failing it. Since it is marked as
            // empty, it is tried again only when something compared at the top has changed.
            if (!l.texture) {
                Logger::Warning("cannot make a layer texture: ", SDL_GetError());
                l.empty = true;
                return true;
            }
            // A picture that holds what lies under it is opaque and replaces that.
            SDL_SetTextureBlendMode(
                l.texture, holdsUnder ? SDL_BLENDMODE_NONE : SDL_BlendMode(premultipliedMode_));
            l.width = w;
            l.height = h;
        }
        l.x = rect.x0;
        l.y = rect.y0;
        damage.assign(1, rect);
    }
    l.empty = false;
    // Stored before the drawing, because Redraw walks through l.items.
    l.items = std::move(items);
    l.unfilled.clear();
    damage.erase(
        std::remove_if(damage.begin(), damage.end(), [](const Bounds& d) { return d.Empty(); }),
        damage.end());
    if (damage.empty())
        return true;
    // target_ goes with the render target: Visible would otherwise cut the commands to the size of
    // the window.
    SDL_SetRenderTarget(renderer_, l.texture);
    target_ = {0, 0, l.width, l.height};
    bool drew = false;
    for (const Bounds& d : damage) {
        if (!ahead) {
            Redraw(list, layer, l, d, viewport);
            layerPixelsRedrawn_ += d.Area();
            layerPixelsDrawn_ += d.Area();
            drew = true;
            continue;
        }
        // Ahead of its frame: bands of rows while the time lasts, each as many rows as the last
        // ones' pace says fit, growing slowly since parts of a picture differ in cost; what is
        // left waits for the next fill or for the frame.
        int y = d.y0;
        int64_t most = kFirstFillRows;
        // The first band is drawn even if the time is already up, so repeated fills get on however
        // short their time is.
        while (y < d.y1 && (!ahead->drewAny || Clock::now() < ahead->until)) {
            const Clock::time_point start = Clock::now();
            const double left = std::chrono::duration<double>(ahead->until - start).count();
            // Uses four fifths of what is left. With 4 ms, 10 ns a pixel and a width of 1000 this
            // gives 320000 pixels or 320 rows, but the first band is held to 8 rows, the next to
            // 16 and then 32, so a wrong pace cannot cost much.
            const int64_t pixels = int64_t(std::max(0.0, left) * 0.8 / fillSecondsPerPixel_);
            const int rows = int(
                std::clamp<int64_t>(pixels / (d.x1 - d.x0), 1, std::min<int64_t>(most, d.y1 - y)));
            most = int64_t(rows) * 2;
            const Bounds band{d.x0, y, d.x1, y + rows};
            Redraw(list, layer, l, band, viewport);
            // The software renderer draws when its queue is flushed: the time is taken then.
            SDL_RenderFlush(renderer_);
            const double took = std::chrono::duration<double>(Clock::now() - start).count();
            // The floor keeps the pace above zero when the clock did not advance, as it is the
            // divisor for the next band.
            fillSecondsPerPixel_ = std::max(1e-10, took / double(band.Area()));
            layerPixelsRedrawn_ += band.Area();
            layerPixelsDrawn_ += band.Area();
            ahead->drewAny = drew = true;
            y += rows;
        }
        // The rows below the last band. UpdateLayer adds them to the damage next time, and until
        // then the layer does not count as up to date.
        if (y < d.y1)
            l.unfilled.push_back({d.x0, y, d.x1, d.y1});
    }
    // Back to the window, with the clip marked as unknown since the target has changed.
    SDL_SetRenderTarget(renderer_, nullptr);
    currentClip_ = -2;
    if (drew) {
        layersRedrawn_++;
        // The counter is shared by the layers, so no two pictures get the same version. It goes
        // into ItemHash, and a layer above that holds this one sees it as changed.
        l.version = ++versions_;
        // The areas are kept for WindowItems, which in this same frame repaints only them if the
        // picture stayed in its place.
        l.redrawn = std::move(damage);
        l.redrawnAt = frame_;
    }
    return l.unfilled.empty();
}

// Measures a command the first time a layer above asks for it and remembers the result for the
// pass, as several layers may lie over the same command. The arrays are sized only when layers
// hold what lies under them, so call it only then.
const SdlRenderer::Bounds& SdlRenderer::UnderBounds(const DrawList& list, size_t index,
                                                    Under& under, const Viewport& viewport) {
    if (!under.known[index]) {
        under.bounds[index] = ItemBounds(list, list.commands[index], viewport);
        under.known[index] = true;
    }
    return under.bounds[index];
}

// Repaints one area of the layer's picture; the target must already be that picture. region comes
// in window pixels, while region_ is relative to the picture: an area at 120 in a layer at 100
// starts at 20.
void SdlRenderer::Redraw(const DrawList& list, const DrawLayer& layer, const Layer& l,
                         const Bounds& region, const Viewport& viewport) {
    region_ = {region.x0 - l.x, region.y0 - l.y, region.x1 - l.x, region.y1 - l.y};
    inRegion_ = true;
    currentClip_ = -2;
    SetClip(list, -1, {});
    // The old pixels are replaced and not blended with, or transparent parts would keep what was
    // there before. The ground is clear for a premultiplied picture and the background colour for
    // an opaque one.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    if (premultipliedBlend_) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    } else {
        SDL_SetRenderDrawColor(renderer_, Byte(backgroundColor_.r), Byte(backgroundColor_.g),
                               Byte(backgroundColor_.b), 255);
    }
    const SDL_Rect clear{region_.x0, region_.y0, region_.x1 - region_.x0, region_.y1 - region_.y0};
    SDL_RenderFillRect(renderer_, &clear);
    // The same mapping as the window's, shifted by the picture's corner. The true asks for exact
    // pictures, because what is drawn here may stay for many frames.
    const Mapping inLayer{float(viewport.x - l.x), float(viewport.y + viewport.height - l.y), true,
                          l.x, l.y};
    for (const Item& item : l.items) {
        if (!item.bounds.Overlaps(region))
            continue;
        if (item.source >= 0) {
            Command(layer.commands[size_t(item.source)], list, inLayer, nullptr);
            continue;
        }
        // Undoes the packing of sources: -3 is the command 2 of the frame's list. A layer among
        // them is copied from its finished picture and not drawn again command by command.
        const DrawCommand& c = list.commands[size_t(-1 - item.source)];
        if (c.kind == DrawKind::Layer)
            DrawPicture(c, list, inLayer);
        else
            Command(c, list, inLayer, nullptr);
    }
    inRegion_ = false;
    currentClip_ = -2;
}

// Copies a layer's picture without scaling. m.ox and m.oy are the window position of the target's
// corner, so one layer can be copied into another. A layer with nothing to show is passed over.
void SdlRenderer::DrawPicture(const DrawCommand& c, const DrawList& list, const Mapping& m) {
    auto it = layers_.find(list.layers[size_t(c.layer)].objectId);
    if (it == layers_.end() || it->second.empty || !it->second.texture)
        return;
    const Layer& l = it->second;
    SetClip(list, c.clip, m);
    // The position comes from the layer, not from the command, as the picture was cut to its
    // contents when it was made.
    const SDL_Rect dst{l.x - m.ox, l.y - m.oy, l.width, l.height};
    SDL_RenderCopy(renderer_, l.texture, nullptr, &dst);
}

// The texture moves to the spares and its pointer is cleared before DestroyLayer, which would
// otherwise destroy it. Textures kept here are either taken by UpdateLayer or freed by DropSpares.
void SdlRenderer::SpareAbsentLayers(const DrawList& list) {
    std::unordered_set<uint64_t> present;
    for (const DrawLayer& layer : list.layers)
        present.insert(layer.objectId);
    for (auto it = layers_.begin(); it != layers_.end();) {
        if (present.count(it->first) != 0) {
            ++it;
            continue;
        }
        if (it->second.texture)
            spare_.push_back({it->second.texture, it->second.width, it->second.height});
        it->second.texture = nullptr;
        DestroyLayer(it->second);
        it = layers_.erase(it);
    }
}

// Only the exact size will do, since the picture is copied whole. The caller becomes the owner, so
// the entry leaves the list at once.
SDL_Texture* SdlRenderer::TakeSpare(int width, int height) {
    for (auto it = spare_.begin(); it != spare_.end(); ++it) {
        if (it->width == width && it->height == height) {
            SDL_Texture* t = it->texture;
            spare_.erase(it);
            return t;
        }
    }
    return nullptr;
}

void SdlRenderer::DropSpares() {
    for (const Spare& s : spare_)
        SDL_DestroyTexture(s.texture);
    spare_.clear();
}

// Updates the layers from the bottom up and fills under on the way. Returns false as soon as one
// is unfinished, which happens only with ahead; the ones above are then left for later.
bool SdlRenderer::UpdateLayers(const DrawList& list, const Viewport& viewport, Deadline* ahead,
                               Under& under) {
    // The pictures of layers gone (the last scene's) are drawn no more; one of the same size
    // takes the place of a new one.
    SpareAbsentLayers(list);
    const bool holdsUnder = !premultipliedBlend_;
    under = {};
    if (holdsUnder) {
        under.hashes.resize(list.commands.size());
        under.bounds.resize(list.commands.size());
        under.known.assign(list.commands.size(), false);
    }
    // A running hash of what lies below the command at hand. Its value at a layer is that layer's
    // underKey, so a change in anything lower makes the layer compare its items again. Layers that
    // do not hold what lies under them ignore it.
    Hash below;
    below.Col(backgroundColor_).U64(uint64_t(viewport.x)).U64(uint64_t(viewport.y));
    below.U64(uint64_t(viewport.width)).U64(uint64_t(viewport.height));
    for (size_t i = 0; i < list.commands.size(); ++i) {
        const DrawCommand& c = list.commands[i];
        // A layer drawn in part is not yet what lies under the next ones.
        if (c.kind == DrawKind::Layer &&
            !UpdateLayer(list, i, below.Value(), under, viewport, ahead))
            return false;
        if (holdsUnder) {
            // Has to come after UpdateLayer: the hash of a layer contains the version of its
            // picture, which the update may just have raised.
            under.hashes[i] = ItemHash(list, c);
            below.U64(under.hashes[i]);
        }
    }
    return true;
}

// Draws layers ahead of a frame for about the given time. Returns true while something is left, so
// it can be called again with the same list. The spare textures are kept until the end, since an
// unfinished layer may still take one.
bool SdlRenderer::FillSome(const DrawList& list, const Viewport& viewport, double seconds,
                           bool* drew) {
    Deadline ahead;
    ahead.until = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                     std::chrono::duration<double>(std::max(0.0, seconds)));
    Under under;
    const bool done = UpdateLayers(list, viewport, &ahead, under);
    if (done)
        DropSpares();
    if (drew)
        *drew = ahead.drewAny;
    return !done;
}

// Draws a frame if something changed or if force is set. Returns whether the window has something
// new to show; a partial pass that finds no damage returns false too, though the frame was
// counted.
bool SdlRenderer::Draw(const DrawList& list, const Viewport& viewport, bool force) {
    // A provisional frame showed a stretched picture, so the next one is drawn even for the same
    // list, to replace it by the right size.
    if (!force && !provisional_ && drewOnce_ && list.hash == lastHash_ && viewport == lastViewport_)
        return false;
    // Counts only frames that are drawn. The ages in the cache therefore stand still while the
    // screen does, and nothing is dropped meanwhile.
    frame_++;
    provisional_ = false;
    // What this frame's predecessor had to stretch is now in wantedLast_, where Lookup finds it
    // and lets the exact size be made.
    std::swap(wantedLast_, wantedNow_);
    wantedNow_.clear();
    layersRedrawn_ = 0;
    layerPixelsRedrawn_ = 0;
    for (auto& [id, l] : layers_)
        l.seen = false;
    // Layers first, in the frame's order, so that a picture holding what lies under it finds
    // the pictures below it up to date.
    const bool holdsUnder = !premultipliedBlend_;
    Under under;
    UpdateLayers(list, viewport, nullptr, under);

    // From here on the window is the target, and clip and target_ have to follow before anything
    // is drawn.
    SDL_SetRenderTarget(renderer_, nullptr);
    currentClip_ = -2;
    SetClip(list, -1, {});
    int windowWidth = 0, windowHeight = 0;
    SDL_GetRendererOutputSize(renderer_, &windowWidth, &windowHeight);
    target_ = {0, 0, windowWidth, windowHeight};
    // A first picture that holds the background and covers the viewport replaces it.
    const SDL_Rect area{viewport.x, viewport.y, viewport.width, viewport.height};
    bool covered = false;
    if (holdsUnder && !list.commands.empty() && list.commands.front().kind == DrawKind::Layer &&
        list.commands.front().clip < 0) {
        auto it = layers_.find(list.layers[size_t(list.commands.front().layer)].objectId);
        covered =
            it != layers_.end() && !it->second.empty && it->second.texture &&
            Covers({it->second.x, it->second.y, it->second.width, it->second.height}, viewport);
    }

    // Where the window still shows the last frame, only what changed is drawn.
    const bool bars = viewport.x > 0 || viewport.y > 0 ||
                      viewport.x + viewport.width < windowWidth ||
                      viewport.y + viewport.height < windowHeight;
    std::vector<Item> items;
    std::vector<Bounds> damage;
    bool partial = false;
    uint64_t barsShow = 0;
    if (keepsWindow_) {
        // The window still holds the last frame only if nothing moved or recoloured it as a whole.
        // Otherwise the list of what it shows is cleared, and each command counts as new.
        const bool same = !force && drewOnce_ && viewport == lastViewport_ &&
                          windowWidth == shownWidth_ && windowHeight == shownHeight_ &&
                          backgroundColor_ == shownBackground_ && barColor_ == shownBarColor_;
        if (!same)
            shown_.clear();
        // Also collects into damage what was redrawn inside layers. WindowDamage then adds the
        // commands that came or went, so this must run first.
        items = WindowItems(list, under, viewport, &damage);
        // The bars continue the first picture.
        if (bars && !list.commands.empty())
            barsShow = holdsUnder ? under.hashes.front() : ItemHash(list, list.commands.front());
        // The bars are painted only in the whole pass, so a change in the picture they continue
        // rules out a partial one. The order of the conditions matters: WindowDamage is asked only
        // when shown_ describes the window.
        partial = same && (!bars || barsShow == shownBars_) &&
                  WindowDamage(items, viewport, bars, &damage);
    }
    windowAreas_.clear();
    windowPixelsRedrawn_ = 0;
    const Mapping window{float(viewport.x), float(viewport.y + viewport.height)};
    if (partial) {
        for (const Bounds& d : damage) {
            RedrawWindow(list, items, d, viewport, covered);
            windowAreas_.push_back({d.x0, d.y0, d.x1 - d.x0, d.y1 - d.y0});
            windowPixelsRedrawn_ += d.Area();
        }
        // Leaves no clip behind for whatever draws into the window next.
        SetClip(list, -1, window);
    } else {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        // The bars fill everything beside a viewport of the window's height.
        if (viewport.width <= 0 || viewport.y > 0 || viewport.y + viewport.height < windowHeight) {
            SDL_SetRenderDrawColor(renderer_, Byte(barColor_.r), Byte(barColor_.g),
                                   Byte(barColor_.b), 255);
            SDL_RenderClear(renderer_);
        }
        if (!covered) {
            SDL_SetRenderDrawColor(renderer_, Byte(backgroundColor_.r), Byte(backgroundColor_.g),
                                   Byte(backgroundColor_.b), 255);
            SDL_RenderFillRect(renderer_, &area);
        }
        // items follows the commands but leaves out layers without a picture, so it is walked with
        // an index of its own and matched by source. It is empty when the window is not kept.
        size_t next = 0;
        for (size_t i = 0; i < list.commands.size(); ++i) {
            Item* item =
                next < items.size() && items[next].source == int(i) ? &items[next++] : nullptr;
            DrawWindowCommand(list, list.commands[i], window, item);
        }
        SetClip(list, -1, window);
        SDL_Rect src{};
        SDL_Texture* backdrop = Backdrop(list, viewport, &src);
        DrawBars(renderer_, backdrop, &src, viewport, windowWidth, windowHeight, barColor_);
        windowAreas_.push_back({0, 0, windowWidth, windowHeight});
        windowPixelsRedrawn_ = int64_t(windowWidth) * int64_t(windowHeight);
    }
    if (keepsWindow_) {
        // Stored after the drawing, since DrawWindowCommand may have changed the hash of an item
        // that was stretched.
        shown_ = std::move(items);
        shownWidth_ = windowWidth;
        shownHeight_ = windowHeight;
        shownBars_ = barsShow;
        shownBackground_ = backgroundColor_;
        shownBarColor_ = barColor_;
    }

    DropUnseenLayers();
    DropSpares();
    // After the drawing, so the textures of this frame carry its number and are spared.
    Evict();
    lastHash_ = list.hash;
    lastViewport_ = viewport;
    drewOnce_ = true;
    // Nothing on the screen changed: nothing to show.
    return !partial || !damage.empty();
}

// Lists what the window is about to show, one item for each command in order. A layer without a
// picture has no item. Items known from the last frame take over their measured bounds.
std::vector<SdlRenderer::Item> SdlRenderer::WindowItems(const DrawList& list, const Under& under,
                                                        const Viewport& viewport,
                                                        std::vector<Bounds>* damage) {
    // What an unchanged command draws is where it was.
    std::vector<std::pair<uint64_t, size_t>> before;
    before.reserve(shown_.size());
    for (size_t k = 0; k < shown_.size(); ++k)
        before.emplace_back(shown_[k].hash, k);
    // Sorted by hash and then by place, so a search with place 0 finds the first item with that
    // hash.
    std::sort(before.begin(), before.end());
    const Mapping window{float(viewport.x), float(viewport.y + viewport.height)};
    const Bounds screen{viewport.x, viewport.y, viewport.x + viewport.width,
                        viewport.y + viewport.height};
    std::vector<Item> items;
    items.reserve(list.commands.size());
    for (size_t i = 0; i < list.commands.size(); ++i) {
        const DrawCommand& c = list.commands[i];
        Item item;
        item.source = int(i);
        if (c.kind == DrawKind::Layer) {
            // A picture that stays in place shows what changed inside it where it was redrawn.
            const uint64_t id = list.layers[size_t(c.layer)].objectId;
            auto it = layers_.find(id);
            if (it == layers_.end() || it->second.empty || !it->second.texture)
                continue;
            const Layer& l = it->second;
            item.bounds = l.Area().Intersect(screen).Intersect(ClipArea(list, c.clip, window));
            Hash h;
            // The place and size of the picture and not its version: a layer redrawn in place
            // counts as having stayed, and only the parts it redrew are damaged. ItemHash uses the
            // version instead, for the layers above.
            h.U64(uint64_t(DrawKind::Layer)).U64(id).U64(uint64_t(l.x)).U64(uint64_t(l.y));
            h.U64(uint64_t(l.width)).U64(uint64_t(l.height));
            if (c.clip >= 0) {
                const Rect& r = list.clips[size_t(c.clip)];
                h.F(r.x).F(r.y).F(r.width).F(r.height);
            }
            item.hash = h.Value();
            // l.redrawn is kept from one frame to the next, so it counts only if the picture was
            // drawn in this frame.
            if (l.redrawnAt == frame_) {
                for (const Bounds& r : l.redrawn)
                    AddDamage(*damage, r.Intersect(item.bounds), true);
            }
        } else {
            // The hashes exist already where layers hold what lies under them. Otherwise under is
            // empty and they are computed here.
            item.hash =
                under.hashes.size() == list.commands.size() ? under.hashes[i] : ItemHash(list, c);
            const auto it = std::lower_bound(before.begin(), before.end(),
                                             std::pair<uint64_t, size_t>{item.hash, 0});
            if (it != before.end() && it->first == item.hash) {
                // Copied rather than measured, which for a text would mean laying out its lines
                // again.
                item.bounds = shown_[it->second].bounds;
                item.whole = shown_[it->second].whole;
            } else {
                item.bounds = ItemBounds(list, c, viewport, false);
                // Marks what the window did not show before. RedrawWindow lets only such items use
                // a stretched picture.
                item.fresh = true;
                const bool radial = c.fillMethod == FillMethod::Radial360 && c.fillAmount < 1.0f;
                item.whole =
                    c.kind != DrawKind::Text && (c.kind == DrawKind::Sparkle || radial ||
                                                 !Place(c, window.dx, window.dy).axisAligned);
            }
        }
        items.push_back(item);
    }
    return items;
}

// Completes the damage for a partial pass. Returns false when the window should be drawn whole
// instead: the order changed, a copy touches the edge where it would be cut differently, or too
// much is damaged.
bool SdlRenderer::WindowDamage(const std::vector<Item>& items, const Viewport& viewport, bool bars,
                               std::vector<Bounds>* damage) const {
    if (!Damage(shown_, items, damage, true))
        return false;
    // Drawn in part, a copy is cut at the viewport's edge, not the window's as when drawn whole,
    // and a scaled one then lands on other pixels.
    auto atEdge = [&](const Item& item) {
        return bars && (item.bounds.x0 <= viewport.x || item.bounds.y0 <= viewport.y ||
                        item.bounds.x1 >= viewport.x + viewport.width ||
                        item.bounds.y1 >= viewport.y + viewport.height);
    };
    if (std::any_of(items.begin(), items.end(),
                    [&](const Item& item) { return item.fresh && atEdge(item); }))
        return false;
    // A scaled or turned copy cut at an edge of the area may land on other pixels than drawn
    // whole, so an area that reaches into one takes it in whole.
    for (bool grew = true; grew;) {
        grew = false;
        for (const Item& item : items) {
            if (!item.whole || item.bounds.Empty())
                continue;
            const bool cut = std::any_of(damage->begin(), damage->end(), [&](const Bounds& d) {
                return d.Overlaps(item.bounds) && !d.Contains(item.bounds);
            });
            if (!cut)
                continue;
            if (atEdge(item))
                return false;
            AddDamage(*damage, item.bounds, true);
            grew = true;
        }
    }
    // The same limit of three fifths as for a layer, measured against the viewport. The areas do
    // not overlap, so their sum counts no pixel twice.
    int64_t damaged = 0;
    for (const Bounds& d : *damage)
        damaged += d.Area();
    // Past this much, one pass over everything is cheaper than several partial ones.
    return damaged * 5 <= int64_t(viewport.width) * int64_t(viewport.height) * 3;
}

// Repaints one area of the window from the bottom up. The region is in window pixels here, which
// are also those of the target, so region_ takes it unchanged.
void SdlRenderer::RedrawWindow(const DrawList& list, std::vector<Item>& items, const Bounds& region,
                               const Viewport& viewport, bool covered) {
    const Mapping window{float(viewport.x), float(viewport.y + viewport.height)};
    region_ = region;
    inRegion_ = true;
    currentClip_ = -2;
    SetClip(list, -1, window);
    // A picture that holds what lies under it replaces that: what comes before it is not drawn.
    size_t first = 0;
    if (!premultipliedBlend_) {
        // Searched from the top, so the highest opaque layer that fills the region is found first.
        // Everything below it would be painted over, so drawing starts there and the background is
        // not needed either.
        for (size_t i = items.size(); i-- > 0;) {
            if (list.commands[size_t(items[i].source)].kind == DrawKind::Layer &&
                items[i].bounds.Contains(region)) {
                first = i;
                covered = true;
                break;
            }
        }
    }
    if (!covered) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, Byte(backgroundColor_.r), Byte(backgroundColor_.g),
                               Byte(backgroundColor_.b), 255);
        const SDL_Rect rect{region.x0, region.y0, region.x1 - region.x0, region.y1 - region.y0};
        SDL_RenderFillRect(renderer_, &rect);
    }
    for (size_t i = first; i < items.size(); ++i) {
        Item& item = items[i];
        if (!item.bounds.Overlaps(region))
            continue;
        // Drawn before, it is drawn again as it was.
        exactOnly_ = !item.fresh;
        // exactOnly_ is set for this one call. An item that did not change must not be drawn from
        // another size, or its repainted part would not match the rest still on the screen.
        DrawWindowCommand(list, list.commands[size_t(item.source)], window, &item);
        exactOnly_ = false;
    }
    inRegion_ = false;
    currentClip_ = -2;
}

void SdlRenderer::DrawWindowCommand(const DrawList& list, const DrawCommand& c, const Mapping& m,
                                    Item* item) {
    // Cleared here and set by Lookup, so after the call it tells about this command alone.
    stretched_ = false;
    if (c.kind == DrawKind::Layer)
        DrawPicture(c, list, m);
    else
        Command(c, list, m, nullptr);
    // Drawn from another size for now: unlike what it shows once its own is made, so the next
    // frame draws it again.
    if (stretched_ && item)
        item->hash = ~item->hash;
}

// Finds the picture that the bars beside the viewport continue: the first command, if it is a
// layer or an unfilled upright shape that covers the viewport. src is the part behind the
// viewport. The texture stays with the renderer, and null leaves DrawBars with the colour only.
SDL_Texture* SdlRenderer::Backdrop(const DrawList& list, const Viewport& viewport, SDL_Rect* src) {
    if (list.commands.empty())
        return nullptr;
    const DrawCommand& c = list.commands.front();
    if (c.kind == DrawKind::Layer) {
        auto it = layers_.find(list.layers[size_t(c.layer)].objectId);
        if (it == layers_.end() || it->second.empty || !it->second.texture)
            return nullptr;
        // src is in the picture's own pixels, hence the differences: with the layer at -10 and the
        // viewport at 40 it starts at 50.
        const Layer& l = it->second;
        if (!Covers({l.x, l.y, l.width, l.height}, viewport))
            return nullptr;
        *src = {viewport.x - l.x, viewport.y - l.y, viewport.width, viewport.height};
        return l.texture;
    }
    if (c.kind != DrawKind::Shape || c.fillAmount < 1.0f)
        return nullptr;
    const Placement full = Place(c, float(viewport.x), float(viewport.y + viewport.height));
    const SDL_Rect whole = Snap(full);
    if (!full.axisAligned || !Covers(whole, viewport))
        return nullptr;
    const float ppu = std::round(full.ppu * 100.0f) / 100.0f;
    const uint64_t style = StyleHash(*c.shape);
    // The same key and rounding as in Command, so the texture is normally the one the frame has
    // just drawn.
    const Cached* tex = Texture(ShapeTextureKey(whole.w, whole.h, ppu, style), ShapeFamily(style),
                                kShape, c, whole.w, whole.h, ppu);
    if (!tex)
        return nullptr;
    *src = {tex->pad + viewport.x - whole.x, tex->pad + viewport.y - whole.y, viewport.width,
            viewport.height};
    return tex->texture;
}

// The counterpart of Store: takes the key out of its family, gives back the bytes and destroys the
// texture. A key that is not cached is ignored. Lookup expects each key in a family list to be in
// cache_, so the two must not come apart.
void SdlRenderer::Drop(uint64_t key) {
    auto it = cache_.find(key);
    if (it == cache_.end())
        return;
    std::vector<uint64_t>& sizes = families_[it->second.family];
    sizes.erase(std::find(sizes.begin(), sizes.end(), key));
    cacheBytes_ -= it->second.bytes;
    SDL_DestroyTexture(it->second.texture);
    cache_.erase(it);
}

bool SdlRenderer::Idle(const Cached& c, uint64_t key) const {
    // Not drawn in this frame nor the one before, and widened again from its strip at little cost:
    // a picture inside a layer is needed again only where the layer is redrawn.
    return c.lastUsed + 1 < frame_ && strips_.count(key) != 0;
}

// Works in two steps. Idle textures that have a strip go in each frame, as they are cheap to bring
// back. The others go only when the cache is too large, the longest unused first.
void SdlRenderer::Evict() {
    // Collected first, because Drop erases from the map the loop is walking through.
    std::vector<uint64_t> idle;
    for (const auto& [key, c] : cache_) {
        if (Idle(c, key))
            idle.push_back(key);
    }
    for (uint64_t key : idle)
        Drop(key);
    if (cacheBytes_ <= kCacheHighWater)
        return;
    std::vector<std::pair<uint64_t, uint64_t>> byAge;
    for (const auto& [key, c] : cache_) {
        // What this frame drew is kept even above the limit; the next frame would only have to
        // make it again.
        if (c.lastUsed != frame_)
            byAge.emplace_back(c.lastUsed, key);
    }
    std::sort(byAge.begin(), byAge.end());
    for (const auto& [used, key] : byAge) {
        if (cacheBytes_ <= kCacheLowWater)
            break;
        Drop(key);
    }
}

// The batch is shared with the helper, so letting go of it here does not free what the helper
// still reads. The flag is set first, while the pointer is still at hand.
void SdlRenderer::DropJobs() {
    jobs_.clear();
    nextJob_ = 0;
    // The helper ends what it is making and leaves the rest.
    if (batch_) {
        batch_->cancelled = true;
        batch_.reset();
    }
}

// Queues the pictures that a list at rest will need, without making them; PrepareSome or MakeAll
// does that. Strips the list needs are pinned and the others are erased, so strips of an earlier
// scene do not pile up. With shownOnly, what lies outside the viewport is left out.
void SdlRenderer::Prepare(const DrawList& resting, const Viewport& viewport, bool shownOnly) {
    DropJobs();
    for (auto& [key, strip] : strips_)
        strip.pinned = false;
    // Keeps a picture used by several commands from being queued more than once.
    std::unordered_set<uint64_t> queued;
    const Mapping window{float(viewport.x), float(viewport.y + viewport.height)};
    auto add = [&](Job job) {
        // Every picture waits as a strip; a texture drawn already may go as any other.
        if (auto it = strips_.find(job.key); it != strips_.end())
            it->second.pinned = true;
        else if (queued.insert(job.key).second)
            jobs_.push_back(std::move(job));
    };
    // A frame's list keeps the commands of its layers apart.
    std::vector<const DrawCommand*> commands;
    for (const DrawCommand& c : resting.commands)
        commands.push_back(&c);
    for (const DrawLayer& layer : resting.layers) {
        for (const DrawCommand& c : layer.commands)
            commands.push_back(&c);
    }
    const Bounds screen{viewport.x, viewport.y, viewport.x + viewport.width,
                        viewport.y + viewport.height};
    for (const DrawCommand* command : commands) {
        const DrawCommand& c = *command;
        // Texts are queued unseen: measuring one would make its picture right here, which is the
        // work to be put off.
        if (shownOnly && c.kind != DrawKind::Text) {
            Bounds b;
            Command(c, resting, window, &b);
            if (b.Intersect(screen).Intersect(ClipArea(resting, c.clip, window)).Empty())
                continue;
        }
        if (c.kind == DrawKind::Text) {
            const Placement box = Place(c, window.dx, window.dy);
            Job job;
            // For a text, width holds the font size in pixels and height is not used.
            job.kind = -1;
            job.width = int(std::lround(c.fontSize * box.ppu));
            if (job.width < 1)
                continue;
            job.lines = LayoutLines(*c.text, c.fontSize, c.local.width, metrics_);
            job.align = int(c.text->alignment);
            uint64_t family = 0;
            TextKeys(job.lines, job.width, 0, job.align, &job.key, &family);
            const int outline = int(std::lround(c.text->outlineWidth * box.ppu));
            if (outline > 0) {
                // The outlined text is a picture of its own with its own key, so it gets a second
                // job. It is copied from the first after the lines are laid out, which saves doing
                // that twice.
                Job rim = job;
                rim.outline = outline;
                TextKeys(rim.lines, rim.width, outline, rim.align, &rim.key, &family);
                add(std::move(rim));
            }
            add(std::move(job));
            continue;
        }
        if (c.kind != DrawKind::Shape && c.kind != DrawKind::Emoji)
            continue;
        const SDL_Rect whole = Snap(Place(c, window.dx, window.dy));
        if (whole.w <= 0 || whole.h <= 0)
            continue;
        Job job;
        job.width = whole.w;
        job.height = whole.h;
        if (c.kind == DrawKind::Shape) {
            job.kind = kShape;
            job.shape = *c.shape;
            // Rounded to hundredths as in Command, so the strip is found under the key that the
            // drawing asks for.
            job.ppu = std::round(Place(c, window.dx, window.dy).ppu * 100.0f) / 100.0f;
            job.key = ShapeTextureKey(whole.w, whole.h, job.ppu, StyleHash(job.shape));
        } else {
            job.kind = kEmoji;
            job.emoji = *c.emoji;
            job.key = EmojiTextureKey(whole.w, whole.h, job.emoji);
        }
        add(std::move(job));
    }
    // The strips of the scene before go.
    for (auto it = strips_.begin(); it != strips_.end();) {
        if (it->second.pinned || queued.count(it->first) != 0) {
            ++it;
            continue;
        }
        // Undoes the bookkeeping of KeepStrip: the family entry and the bytes go together with the
        // strip.
        std::vector<uint64_t>& sizes = stripFamilies_[it->second.family];
        sizes.erase(std::find(sizes.begin(), sizes.end(), it->first));
        stripBytes_ -= it->second.pixels.Bytes();
        it = strips_.erase(it);
    }
}

// Works on one job within the given time and returns whether it is finished. Only a shape can stop
// halfway; its rows so far stay in job.strip and rowsDone, and the next call goes on from there.
bool SdlRenderer::Run(Job& job, double seconds) {
    if (auto it = strips_.find(job.key); it != strips_.end()) {
        // Drawn, and so made, since it was queued.
        it->second.pinned = true;
        return true;
    }
    if (job.kind == kShape) {
        if (!AddShapeRows(job, job.strip, job.rowsDone, seconds))
            return false;
        job.strip.Finish();
        Keep(job, ShapeStrip(job, std::move(job.strip)));
        return true;
    }
    // A text that cannot be rendered also counts as finished, otherwise the queue would stay at it
    // for good.
    if (std::optional<Strip> strip = MakeStrip(job))
        Keep(job, std::move(*strip));
    return true;
}

// Appends rows to a strip until it is complete or the time is up. The clock is read after each
// band, so a call makes at least one and the work always ends. done and strip belong together and
// must be passed on unchanged between calls.
bool SdlRenderer::AddShapeRows(const Job& job, PixelStrip& strip, int& done, double seconds) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const int pad = ShapePadding(job.shape, job.ppu);
    const int w = std::max(1, job.width) + 2 * pad, h = std::max(1, job.height) + 2 * pad;
    // True on the first call, when the strip has no width yet. Later calls keep the rows they
    // find.
    if (strip.Width() != w)
        strip = PixelStrip(w);
    // Bands of about 16k pixels, each made well under a millisecond.
    const int band = std::max(1, (1 << 14) / w);
    PixelImage rows(w, std::min(band, h - done));
    while (done < h) {
        const int n = std::min(band, h - done);
        RasterizeShapeRows(job.shape, job.width, job.height, job.ppu, done, rows);
        strip.AddRows(rows, n);
        done += n;
        if (std::chrono::duration<double>(Clock::now() - start).count() >= seconds)
            break;
    }
    return done >= h;
}

// Makes a whole strip in one go. It reads only the job and the fonts and leaves the maps alone, so
// the helper can run it while the main thread draws from strips_.
std::optional<SdlRenderer::Strip> SdlRenderer::MakeStrip(const Job& job) const {
    if (job.kind == kShape) {
        PixelStrip strip;
        int done = 0;
        AddShapeRows(job, strip, done, std::numeric_limits<double>::infinity());
        strip.Finish();
        return ShapeStrip(job, std::move(strip));
    }
    if (job.kind == kEmoji)
        return EmojiStrip(job, fonts_.Emoji(job.emoji));
    SDL_Surface* surface =
        fonts_.RenderLines(job.lines, job.width, job.outline, TextAlign(job.align));
    if (!surface)
        return std::nullopt;
    Strip strip;
    strip.pixels = SurfaceStrip(surface);
    SDL_FreeSurface(surface);
    uint64_t key = 0;
    TextKeys(job.lines, job.width, job.outline, job.align, &key, &strip.family);
    strip.pad = job.outline;
    // A text's size is its font size both ways, as in StoreText, so texture and strip compare
    // alike in Lookup.
    strip.innerWidth = strip.innerHeight = float(job.width);
    strip.pixels.Finish();
    return strip;
}

// Gives the waiting jobs to the helper and starts its thread on first use; the thread then lives
// until StopHelper. If no thread can be started, batch_ stays empty and PrepareSome goes on with
// the jobs itself.
void SdlRenderer::HandToHelper() {
    if (!helper_.joinable()) {
        try {
            helper_ = std::thread([this] { Helper(); });
        } catch (const std::system_error&) {
            // No thread to be had: frames make them, a slice at a time.
            useHelper_ = false;
            return;
        }
    }
    batch_ = std::make_shared<Batch>();
    // Jobs before nextJob_ are done and stay behind. The others are moved, which leaves empty
    // shells, so the list is cleared afterwards.
    batch_->jobs.assign(std::make_move_iterator(jobs_.begin() + std::ptrdiff_t(nextJob_)),
                        std::make_move_iterator(jobs_.end()));
    jobs_.clear();
    nextJob_ = 0;
    {
        // The lock pairs with the helper's wait: without it the helper could test its condition,
        // miss the batch and then sleep through the notification.
        std::lock_guard<std::mutex> lock(helperMutex_);
        handed_ = batch_;
    }
    helperWake_.notify_one();
}

void SdlRenderer::Helper() {
    while (true) {
        std::shared_ptr<Batch> batch;
        {
            std::unique_lock<std::mutex> lock(helperMutex_);
            // The condition is tested before sleeping and after each wake-up, so neither an early
            // notification nor a spurious one does harm.
            helperWake_.wait(lock, [this] { return stopHelper_ || handed_; });
            if (stopHelper_)
                return;
            // Moving the pointer out empties handed_, so the next wait really waits for a new
            // batch.
            batch = std::move(handed_);
        }
        for (size_t i = 0; i < batch->jobs.size() && !batch->cancelled; ++i) {
            // Made before the lock is taken, so that PrepareSome can collect finished strips while
            // the next one is in the making.
            std::optional<Strip> strip = MakeStrip(batch->jobs[i]);
            std::lock_guard<std::mutex> lock(batch->mutex);
            batch->made.emplace_back(i, std::move(strip));
            batch->changed.notify_all();
        }
        std::lock_guard<std::mutex> lock(batch->mutex);
        // Set after a cancelled batch as well, so a thread waiting for the end of the batch is
        // released.
        batch->finished = true;
        batch->changed.notify_all();
    }
}

// Cancels first, so that the join waits for the picture in hand and not for the rest of the batch.
// Does nothing when the thread was never started.
void SdlRenderer::StopHelper() {
    if (batch_)
        batch_->cancelled = true;
    if (!helper_.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(helperMutex_);
        stopHelper_ = true;
    }
    helperWake_.notify_one();
    helper_.join();
}

// Used for strips made in slices by Run and for those made whole by MakeStrip, so both carry the
// same sizes and family.
SdlRenderer::Strip SdlRenderer::ShapeStrip(const Job& job, PixelStrip pixels) {
    Strip strip;
    strip.pixels = std::move(pixels);
    strip.pad = ShapePadding(job.shape, job.ppu);
    strip.family = ShapeFamily(StyleHash(job.shape));
    strip.innerWidth = float(job.width);
    strip.innerHeight = float(job.height);
    return strip;
}

SdlRenderer::Strip SdlRenderer::EmojiStrip(const Job& job, const PixelImage& native) {
    const PixelImage image = Resample(native, job.width, job.height);
    Strip strip;
    strip.pixels = PixelStrip(image.width);
    strip.pixels.AddRows(image, image.height);
    strip.pixels.Finish();
    strip.family = EmojiFamily(job.emoji);
    strip.innerWidth = float(job.width);
    strip.innerHeight = float(job.height);
    return strip;
}

// Pins the strip because it was asked for by the current list; Prepare clears the pins when it is
// given the next one.
void SdlRenderer::Keep(const Job& job, Strip strip) {
    strip.pinned = true;
    texturesMade_++;
    KeepStrip(job.key, std::move(strip));
}

// Makes textures for layers that have no entry yet, in the size UpdateLayer will work out for
// them, and leaves them among the spares. A size that turns out different is not taken, and Draw
// frees it at the end of the frame.
void SdlRenderer::MakeLayerTextures(const DrawList& list, const Viewport& viewport) {
    for (const DrawLayer& layer : list.layers) {
        if (layers_.count(layer.objectId) != 0)
            continue;
        // Where a text would reach is known only once its picture is made.
        Bounds extent;
        bool texts = false;
        for (const DrawCommand& c : layer.commands) {
            texts = texts || c.kind == DrawKind::Text;
            if (c.kind == DrawKind::Text)
                continue;
            if (const Bounds b = ItemBounds(list, c, viewport); !b.Empty())
                extent.Add(b);
        }
        if (texts || extent.Empty())
            continue;
        const int w = extent.x1 - extent.x0, h = extent.y1 - extent.y0;
        if (SDL_Texture* t =
                SDL_CreateTexture(renderer_, layerFormat_, SDL_TEXTUREACCESS_TARGET, w, h))
            spare_.push_back({t, w, h});
    }
}

// Makes the pictures of a first frame with several threads before it is drawn. This thread alone
// calls the SDL renderer; the helpers only write into pixels it has locked for them. Where
// textures cannot be filled that way nothing is done, and Draw makes the pictures as it meets
// them.
void SdlRenderer::MakeAll(const DrawList& list, const Viewport& viewport, bool helpers) {
    if (!helpers || !memoryTextures_)
        return;
    // What lies outside the window (the other pages of a pager) is made after the first frame.
    Prepare(list, viewport, true);
    // A picture and where its texture's pixels are, locked while helpers fill them; a big shape
    // of a layer is drawn in bands from a strip instead.
    struct Picture {
        const Job* job = nullptr;
        int width = 0;
        int height = 0;
        int pad = 0;
        SDL_Texture* texture = nullptr;
        uint8_t* pixels = nullptr;
        int pitch = 0;
        bool banded = false;
        Strip strip;
        PixelImage native;
    };
    std::vector<Picture> pictures;
    std::vector<const Job*> texts;
    int64_t area = 0;
    // What Command draws in bands from a strip: a big, whole, upright shape of a layer.
    std::unordered_set<uint64_t> banded;
    const Mapping window{float(viewport.x), float(viewport.y + viewport.height)};
    for (const DrawLayer& layer : list.layers) {
        for (const DrawCommand& c : layer.commands) {
            if (c.kind != DrawKind::Shape || c.fillMethod != FillMethod::None)
                continue;
            const Placement full = Place(c, window.dx, window.dy);
            const SDL_Rect whole = Snap(full);
            const float ppu = std::round(full.ppu * 100.0f) / 100.0f;
            const int pad = ShapePadding(*c.shape, ppu);
            if (full.axisAligned &&
                int64_t(whole.w + 2 * pad) * int64_t(whole.h + 2 * pad) >= kBandedPixels)
                banded.insert(ShapeTextureKey(whole.w, whole.h, ppu, StyleHash(*c.shape)));
        }
    }
    for (size_t i = nextJob_; i < jobs_.size(); ++i) {
        // Jobs are referred to by address from here on, so jobs_ must not change until DropJobs at
        // the end.
        const Job& job = jobs_[i];
        if (cache_.count(job.key) != 0 || strips_.count(job.key) != 0)
            continue;
        if (job.kind < 0) {
            texts.push_back(&job);
            continue;
        }
        Picture p;
        p.job = &job;
        p.pad = job.kind == kShape ? ShapePadding(job.shape, job.ppu) : 0;
        p.width = std::max(1, job.width) + 2 * p.pad;
        p.height = std::max(1, job.height) + 2 * p.pad;
        p.banded = job.kind == kShape && banded.count(job.key) != 0;
        area += int64_t(p.width) * p.height;
        pictures.push_back(std::move(p));
    }
    // Below this, starting helpers costs more than it saves: Draw makes them as it meets them.
    constexpr int64_t kWorthHelpers = 1 << 18;
    if (area < kWorthHelpers) {
        DropJobs();
        return;
    }
    // Each face takes one caller at a time: a helper draws the emoji's glyphs and another the
    // texts (nothing here measures text meanwhile), while this thread makes the textures.
    std::atomic<bool> glyphsReady{false};
    std::vector<SDL_Surface*> textSurfaces(texts.size(), nullptr);
    // Fills native for the emoji and only then raises the flag. Whoever has waited for the flag
    // can read each of them without a lock.
    auto glyphWork = [&] {
        for (Picture& p : pictures) {
            if (p.job->kind == kEmoji)
                p.native = fonts_.Emoji(p.job->emoji);
        }
        glyphsReady = true;
        glyphsReady.notify_all();
    };
    // Each text writes to its own slot of a vector that already has its full size, so no lock is
    // needed. The surfaces are read after the join.
    auto textWork = [&] {
        for (size_t i = 0; i < texts.size(); ++i) {
            const Job& t = *texts[i];
            textSurfaces[i] = fonts_.RenderLines(t.lines, t.width, t.outline, TextAlign(t.align));
        }
    };
    std::optional<std::thread> glyphHelper, textHelper;
    try {
        // If no thread can be started, the work is done right here, so the flag is raised in
        // either case and nobody waits for it in vain.
        glyphHelper.emplace(glyphWork);
    } catch (const std::system_error&) {
        glyphWork();
    }
    try {
        textHelper.emplace(textWork);
    } catch (const std::system_error&) {
        textWork();
    }
    // Tasks of a band of a shape's rows, or a whole emoji: first the shapes of layers drawn in
    // bands from a strip, which need no texture, and the emoji last, as they wait for their
    // glyphs.
    struct Task {
        size_t picture = 0;
        int firstRow = 0;
        int rows = 0;
    };
    std::vector<Task> tasks;
    for (size_t i = 0; i < pictures.size(); ++i) {
        // A strip is built by appending rows in order, so it is a single task and not split into
        // bands.
        if (pictures[i].banded)
            tasks.push_back({i, 0, pictures[i].height});
    }
    for (size_t i = 0; i < pictures.size(); ++i) {
        const Picture& p = pictures[i];
        if (p.job->kind == kEmoji || p.banded)
            continue;
        // Bands of one shape go to different helpers. They touch separate rows of the texture: at
        // 300 wide, rows 0 to 53, then 54 to 107 and so on.
        const int band = std::max(1, (1 << 14) / p.width);
        for (int y = 0; y < p.height; y += band)
            tasks.push_back({i, y, std::min(band, p.height - y)});
    }
    for (size_t i = 0; i < pictures.size(); ++i) {
        if (pictures[i].job->kind == kEmoji)
            tasks.push_back({i, 0, pictures[i].height});
    }
    // The textures are made here while helpers begin with the strips.
    std::atomic<bool> texturesReady{false};
    std::atomic<size_t> next{0};
    auto work = [&] {
        // Rows for a band of any shape, made once: a helper allocates as little as it can.
        PixelImage rows;
        rows.pixels.reserve(size_t(1) << 14);
        // The counter hands out each index once, to whichever thread asks next, so fast threads
        // simply take more. An index past the end means that everything has been given out.
        for (size_t t = next++; t < tasks.size(); t = next++) {
            Picture& p = pictures[tasks[t].picture];
            const Job& job = *p.job;
            if (!p.banded) {
                // Blocks until this thread has made and locked the textures below. Strips need no
                // texture and do not wait.
                texturesReady.wait(false);
                // The texture could not be made or locked, so there is nowhere to write; the
                // picture is left to be made when it is drawn.
                if (!p.pixels)
                    continue;
            }
            if (job.kind == kEmoji) {
                glyphsReady.wait(false);
                const PixelImage image = Resample(p.native, job.width, job.height);
                for (int y = 0; y < image.height; ++y)
                    std::memcpy(p.pixels + size_t(y) * size_t(p.pitch),
                                image.pixels.data() + size_t(y) * size_t(image.width),
                                size_t(image.width) * 4);
                continue;
            }
            if (p.banded) {
                // For a shape MakeStrip always returns a strip, so it is taken without asking.
                p.strip = *MakeStrip(job);
                continue;
            }
            rows.width = p.width;
            rows.height = tasks[t].rows;
            // Within the reserved size for a normal band, so the buffer is not allocated again.
            // Only a picture wider than 16384 pixels makes it grow.
            rows.pixels.resize(size_t(p.width) * size_t(tasks[t].rows));
            RasterizeShapeRows(job.shape, job.width, job.height, job.ppu, tasks[t].firstRow, rows);
            for (int y = 0; y < rows.height; ++y)
                std::memcpy(p.pixels + size_t(tasks[t].firstRow + y) * size_t(p.pitch),
                            &rows.At(0, y), size_t(p.width) * 4);
        }
    };
    std::vector<std::thread> running;
    // The number of cores may be reported as 0, so at least 2 are assumed. One is left for this
    // thread: 4 cores give 3 helpers, 16 give 7, and never more than there are tasks.
    const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
    const size_t wanted = std::min<size_t>({cores - 1, 7, tasks.size()});
    for (size_t i = 0; i < wanted; ++i) {
        try {
            running.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // this thread does the rest
        }
    }
    for (Picture& p : pictures) {
        if (p.banded)
            continue;
        p.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                      SDL_TEXTUREACCESS_STREAMING, p.width, p.height);
        // Stays null when the texture or its lock fails, and work passes over such a picture.
        void* pixels = nullptr;
        if (p.texture && SDL_LockTexture(p.texture, nullptr, &pixels, &p.pitch) != 0) {
            SDL_DestroyTexture(p.texture);
            p.texture = nullptr;
        }
        p.pixels = static_cast<uint8_t*>(pixels);
    }
    // Raised only after the last texture, since the helpers read the pointers and pitches without
    // a lock.
    texturesReady = true;
    texturesReady.notify_all();
    // A new texture's memory is cleared as it is made: the layers' are made meanwhile too.
    MakeLayerTextures(list, viewport);
    // This thread takes tasks as well, which also finishes the work when no helper could be
    // started.
    work();
    // The helpers are joined before the results are read, as they write into pictures and textures
    // until then.
    for (std::thread& t : running)
        t.join();
    if (glyphHelper)
        glyphHelper->join();
    if (textHelper)
        textHelper->join();
    for (size_t i = 0; i < texts.size(); ++i) {
        uint64_t key = 0, family = 0;
        const Job& t = *texts[i];
        TextKeys(t.lines, t.width, t.outline, t.align, &key, &family);
        // StoreText takes over the surface and Store wants a key that is not cached, so a surface
        // whose picture exists already is freed here instead.
        if (cache_.count(key) == 0)
            StoreText(key, family, textSurfaces[i], t.width, t.outline);
        else
            SDL_FreeSurface(textSurfaces[i]);
    }
    for (Picture& p : pictures) {
        const Job& job = *p.job;
        if (p.banded) {
            Keep(job, std::move(p.strip));
            continue;
        }
        if (!p.texture)
            continue;
        // The texture must be unlocked before it is drawn with, and it gets the same blend and
        // scale modes as one made by UploadShape or Upload.
        SDL_UnlockTexture(p.texture);
        SDL_SetTextureBlendMode(p.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(p.texture, SDL_ScaleModeLinear);
        Store(job.key, p.texture, p.width, p.height, p.pad,
              job.kind == kEmoji ? EmojiFamily(job.emoji) : ShapeFamily(StyleHash(job.shape)),
              float(job.width), float(job.height));
    }
    DropJobs();
}

// The size of a job in units that its time roughly grows with: pixels for an emoji, and for a text
// the square of the font size for each byte of its lines. Size 20 with 10 bytes is 4000. An empty
// text counts as one byte, so its work is not zero.
double SdlRenderer::Work(const Job& job) {
    if (job.kind == kEmoji)
        return double(job.width) * double(job.height);
    if (job.kind < 0) {
        size_t letters = 0;
        for (const std::string& line : job.lines)
            letters += line.size();
        return double(job.width) * double(job.width) * double(std::max<size_t>(1, letters));
    }
    // A shape is made a band at a time and keeps to its time.
    return 0;
}

// Expected seconds, from the pace of the last job of that kind. For a shape it is 0, so the
// estimate does not keep one from being started.
double SdlRenderer::Estimate(const Job& job) const {
    return Work(job) * (job.kind == kEmoji ? emojiSecondsPerUnit_ : textSecondsPerUnit_);
}

// The latest pace replaces the one before. Shapes have no work and leave it as it is, which also
// avoids a division by zero.
void SdlRenderer::Learn(const Job& job, double seconds) {
    const double work = Work(job);
    if (work <= 0)
        return;
    (job.kind == kEmoji ? emojiSecondsPerUnit_ : textSecondsPerUnit_) = seconds / work;
}

// Goes on with the queued pictures for about the given time and returns whether any are left. With
// a helper it waits for the strips and stores them; without one it makes them here. Either way the
// maps change only on the calling thread.
bool SdlRenderer::PrepareSome(double seconds) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    if (useHelper_ && !batch_ && Preparing())
        HandToHelper();
    if (batch_) {
        const Clock::time_point until =
            start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                        std::max(0.0, seconds)));
        std::vector<std::pair<size_t, std::optional<Strip>>> made;
        bool finished = false;
        {
            std::unique_lock<std::mutex> lock(batch_->mutex);
            // Wakes early only when the batch is finished; single strips do not end the wait. The
            // finished ones are swapped out, which keeps the lock short.
            batch_->changed.wait_until(lock, until, [&] { return batch_->finished; });
            made.swap(batch_->made);
            finished = batch_->finished;
        }
        for (auto& [index, strip] : made) {
            // The index leads back to the job in the batch. The helper does not move its jobs, so
            // the key and the rest are still there.
            const Job& job = batch_->jobs[index];
            // Drawn, and so made, since it was handed over.
            if (auto it = strips_.find(job.key); it != strips_.end())
                it->second.pinned = true;
            else if (strip)
                Keep(job, std::move(*strip));
        }
        // Outside the block that held the lock, because letting go of the batch may free its
        // mutex.
        if (finished)
            batch_.reset();
        return Preparing();
    }
    double spent = 0;
    while (Preparing()) {
        // A text or a picture is made whole; one begun near the end of the time, or that the
        // pace of the last ones says would not fit, would overrun.
        Job& job = jobs_[nextJob_];
        // The first job is begun whatever the estimate says, or a long text would never be made.
        // With 4 ms, no other job starts after 3 ms, nor one expected to end after 4.
        if (spent > 0 && (spent >= seconds * 0.75 || spent + Estimate(job) > seconds))
            break;
        const double before = spent;
        // Gets the time that is left, which only a shape heeds. An unfinished shape stays at
        // nextJob_ and is taken up again in the next call.
        const bool done = Run(job, seconds - spent);
        spent = std::chrono::duration<double>(Clock::now() - start).count();
        if (done) {
            Learn(job, spent - before);
            nextJob_++;
        }
        if (spent >= seconds)
            break;
    }
    // The finished jobs are kept until the queue is through, so that nextJob_ stays a plain index;
    // then both start over.
    if (!Preparing()) {
        jobs_.clear();
        nextJob_ = 0;
    }
    return Preparing();
}

// Copies the viewport from the current render target as ARGB rows without gaps. out is resized
// first, so it has the viewport's size even when reading fails and false is returned.
bool SdlRenderer::ReadPixels(const Viewport& viewport, PixelImage* out) {
    *out = PixelImage(viewport.width, viewport.height);
    const SDL_Rect area{viewport.x, viewport.y, viewport.width, viewport.height};
    if (SDL_RenderReadPixels(renderer_, &area, SDL_PIXELFORMAT_ARGB8888, out->pixels.data(),
                             viewport.width * 4) != 0) {
        Logger::Error("cannot read the frame back: ", SDL_GetError());
        return false;
    }
    return true;
}

}  // namespace engine
