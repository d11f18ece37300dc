#include "engine/backend/sdl/sdl_renderer.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "engine/backend/sdl/sdl_bars.h"
#include "engine/backend/sdl/sdl_fonts.h"
#include "engine/core/logger.h"
#include "engine/render/shape_raster.h"
#include "engine/render/text_layout.h"
#include "engine/ui/text.h"

namespace engine {
namespace {

constexpr size_t kCacheHighWater = 48u << 20;
constexpr size_t kCacheLowWater = 32u << 20;
enum TextureKind { kShape, kEmoji, kSparkle };

Uint8 Byte(float v) {
    return Uint8(std::clamp(std::lround(v * 255.0f), 0L, 255L));
}

void Tint(SDL_Texture* t, const Color& c) {
    SDL_SetTextureColorMod(t, Byte(c.r), Byte(c.g), Byte(c.b));
    SDL_SetTextureAlphaMod(t, Byte(c.a));
}

// Where a command's area lands on the target: its centre, size in pixels and rotation.
struct Placement {
    float cx = 0, cy = 0, width = 0, height = 0;
    float angle = 0;  // degrees clockwise on screen, as SDL turns
    float ppu = 1;    // pixels per layout unit of the object
    bool axisAligned = true;
};

Placement Place(const DrawCommand& c, float dx, float dy) {
    Placement p;
    const Affine& w = c.world;
    const float sx = w.ScaleX();
    const float det = w.a * w.d - w.b * w.c;
    const float sy = sx != 0 ? std::abs(det) / sx : 0;
    const Vec2 centre = w.Apply(c.local.Center());
    p.cx = centre.x + dx;
    p.cy = dy - centre.y;
    p.width = c.local.width * sx;
    p.height = c.local.height * sy;
    p.ppu = std::sqrt(std::abs(det));
    float deg = w.RotationDegrees();
    if (std::abs(deg) < 0.01f)
        deg = 0;
    p.angle = -deg;
    p.axisAligned = deg == 0;
    return p;
}

// The integer rectangle of an axis-aligned placement, so cached pictures blit one to one.
SDL_Rect Snap(const Placement& p) {
    const int w = std::max(0, int(std::lround(p.width)));
    const int h = std::max(0, int(std::lround(p.height)));
    return {int(std::lround(p.cx - p.width * 0.5f)), int(std::lround(p.cy - p.height * 0.5f)), w,
            h};
}

std::string ShapeKey(const ShapeStyle& s) {
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "%d|%g|%g,%g,%g,%g|%g,%g,%g,%g|%g|%g,%g,%g,%g|%g|%g,%g|%g,%g,%g,%g", s.circle,
                  s.cornerRadius, s.top.r, s.top.g, s.top.b, s.top.a, s.bottom.r, s.bottom.g,
                  s.bottom.b, s.bottom.a, s.borderWidth, s.border.r, s.border.g, s.border.b,
                  s.border.a, s.shadowBlur, s.shadowOffset.x, s.shadowOffset.y, s.shadowColor.r,
                  s.shadowColor.g, s.shadowColor.b, s.shadowColor.a);
    return buf;
}

std::string ShapeTextureKey(int width, int height, float ppu, const ShapeStyle& shape) {
    return "s|" + std::to_string(width) + "x" + std::to_string(height) + "|" + std::to_string(ppu) +
           "|" + ShapeKey(shape);
}

std::string EmojiTextureKey(int width, int height, const std::string& emoji) {
    return "e|" + std::to_string(width) + "x" + std::to_string(height) + "|" + emoji;
}

// The cache key of a text picture and the family of its other sizes.
void TextKeys(const std::vector<std::string>& lines, int pixels, int outline, int align,
              std::string* key, std::string* family) {
    std::string content = "|" + std::to_string(align) + "|";
    for (const std::string& line : lines)
        content += line + "\n";
    *key = "t|" + std::to_string(pixels) + "|" + std::to_string(outline) + content;
    *family = (outline > 0 ? "t|rim" : "t|body") + content;
}

bool Covers(const SDL_Rect& r, const Viewport& v) {
    return r.x <= v.x && r.y <= v.y && r.x + r.w >= v.x + v.width && r.y + r.h >= v.y + v.height;
}

}  // namespace

void SdlRenderer::Bounds::Add(float x, float y, float w, float h) {
    x0 = std::min(x0, int(std::floor(x)));
    y0 = std::min(y0, int(std::floor(y)));
    x1 = std::max(x1, int(std::ceil(x + w)));
    y1 = std::max(y1, int(std::ceil(y + h)));
}

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, SdlFonts& fonts, const TextMetrics& metrics)
    : renderer_(renderer), fonts_(fonts), metrics_(metrics) {
    // Layer pictures hold premultiplied colour; where the renderer can compose that directly it
    // saves reading the picture back.
    const SDL_BlendMode premultiplied = SDL_ComposeCustomBlendMode(
        SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
        SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    if (SDL_Texture* probe = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                               SDL_TEXTUREACCESS_TARGET, 4, 4)) {
        premultipliedBlend_ = SDL_SetTextureBlendMode(probe, premultiplied) == 0;
        SDL_DestroyTexture(probe);
    }
    premultipliedMode_ = int(premultiplied);
}

SdlRenderer::~SdlRenderer() {
    for (auto& [key, c] : cache_)
        SDL_DestroyTexture(c.texture);
    for (auto& [id, l] : layers_) {
        if (l.target)
            SDL_DestroyTexture(l.target);
        if (l.picture && l.picture != l.target)
            SDL_DestroyTexture(l.picture);
    }
}

SDL_Texture* SdlRenderer::Upload(const PixelImage& image) {
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_STATIC, image.width, image.height);
    if (!t)
        return nullptr;
    SDL_UpdateTexture(t, nullptr, image.pixels.data(), image.width * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return t;
}

const SdlRenderer::Cached* SdlRenderer::Store(const std::string& key, SDL_Texture* texture, int w,
                                              int h, int pad, const std::string& family,
                                              float innerWidth, float innerHeight) {
    if (!texture)
        return nullptr;
    Cached c;
    c.texture = texture;
    c.width = w;
    c.height = h;
    c.pad = pad;
    c.bytes = size_t(w) * size_t(h) * 4;
    c.lastUsed = frame_;
    c.innerWidth = innerWidth;
    c.innerHeight = innerHeight;
    c.family = family;
    cacheBytes_ += c.bytes;
    texturesMade_++;
    families_[family].push_back(key);
    return &(cache_[key] = c);
}

const SdlRenderer::Cached* SdlRenderer::Lookup(const std::string& key, const std::string& family,
                                               float width, float height, bool exact) {
    if (auto it = cache_.find(key); it != cache_.end()) {
        it->second.lastUsed = frame_;
        return &it->second;
    }
    // A size asked for in two drawn frames in a row is resting there and gets its own texture.
    if (exact || wantedLast_.count(key) != 0)
        return nullptr;
    auto fam = families_.find(family);
    if (fam == families_.end())
        return nullptr;
    Cached* best = nullptr;
    for (const std::string& other : fam->second) {
        Cached& c = cache_.at(other);
        // Another aspect would distort corners and borders, a much smaller size would blur.
        // Small sizes are rounded to whole pixels, so a pixel more or less still fits.
        const float scaledHeight = c.innerHeight * width / c.innerWidth;
        if (std::abs(scaledHeight - height) > std::max(1.5f, 0.05f * height) ||
            c.innerWidth < 0.75f * width)
            continue;
        const bool larger = c.innerWidth >= width;
        if (!best || (larger && (best->innerWidth < width || c.innerWidth < best->innerWidth)) ||
            (!larger && best->innerWidth < width && c.innerWidth > best->innerWidth))
            best = &c;
    }
    if (!best)
        return nullptr;
    best->lastUsed = frame_;
    wantedNow_.insert(key);
    provisional_ = true;
    return best;
}

const SdlRenderer::Cached* SdlRenderer::Texture(const std::string& key, int kind,
                                                const DrawCommand& c, int width, int height,
                                                float ppu, bool exact) {
    if (width <= 0 || height <= 0)
        return nullptr;
    const std::string family = kind == kShape   ? "s|" + ShapeKey(*c.shape)
                               : kind == kEmoji ? "e|" + *c.emoji
                                                : "p|";
    if (const Cached* found =
            Lookup(key, family, float(width), float(height), exact || kind == kSparkle))
        return found;
    const float w = float(width), h = float(height);
    switch (kind) {
        case kShape: {
            const ShapePicture shape = RasterizeShape(*c.shape, width, height, ppu);
            return Store(key, Upload(shape.image), shape.image.width, shape.image.height,
                         shape.padLeft, family, w, h);
        }
        case kEmoji: {
            const PixelImage image = Resample(fonts_.Emoji(*c.emoji), width, height);
            return Store(key, Upload(image), image.width, image.height, 0, family, w, h);
        }
        default: {
            const PixelImage image = RasterizeSparkle(std::max(width, height));
            return Store(key, Upload(image), image.width, image.height, 0, family, w, h);
        }
    }
}

const SdlRenderer::Cached* SdlRenderer::TextTexture(const std::vector<std::string>& lines,
                                                    int pixels, int outline, int align,
                                                    bool exact) {
    std::string key, family;
    TextKeys(lines, pixels, outline, align, &key, &family);
    if (const Cached* found = Lookup(key, family, float(pixels), float(pixels), exact))
        return found;
    SDL_Surface* surface = fonts_.RenderLines(lines, pixels, outline, TextAlign(align));
    if (!surface)
        return nullptr;
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, surface);
    const int w = surface->w, h = surface->h;
    SDL_FreeSurface(surface);
    if (t) {
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    }
    return Store(key, t, w, h, outline, family, float(pixels), float(pixels));
}

void SdlRenderer::SetClip(const DrawList& list, int clip, const Mapping& m) {
    if (clip == currentClip_)
        return;
    currentClip_ = clip;
    if (clip < 0) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    const Rect& r = list.clips[size_t(clip)];
    const int x0 = int(std::lround(r.x + m.dx)), x1 = int(std::lround(r.x + r.width + m.dx));
    const int y0 = int(std::lround(m.dy - r.y - r.height)), y1 = int(std::lround(m.dy - r.y));
    // An empty clip must still clip everything, and SDL reads a zero-size rect as "no clip".
    const SDL_Rect rect{x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0)};
    const SDL_Rect nowhere{-10, -10, 1, 1};
    SDL_RenderSetClipRect(renderer_, x1 > x0 && y1 > y0 ? &rect : &nowhere);
}

void SdlRenderer::DrawRadial(const DrawCommand& c, const Mapping& m, const Cached* tex) {
    // A pie from 12 o'clock, clockwise, cut out of the area; the corners are explicit points so
    // the edges stay straight.
    const Rect& r = c.local;
    const Vec2 centre = r.Center();
    const float hw = r.width * 0.5f, hh = r.height * 0.5f;
    const float end = std::clamp(c.fillAmount, 0.0f, 1.0f) * 6.2831853f;
    std::vector<float> angles;
    constexpr int kSteps = 48;
    for (int i = 0; i <= kSteps; ++i)
        angles.push_back(end * float(i) / kSteps);
    const float corners[4] = {std::atan2(hw, hh), std::atan2(hw, -hh),
                              std::atan2(-hw, -hh) + 6.2831853f, std::atan2(-hw, hh) + 6.2831853f};
    for (float a : corners) {
        if (a < end)
            angles.push_back(a);
    }
    std::sort(angles.begin(), angles.end());

    const SDL_Color tint{Byte(c.color.r), Byte(c.color.g), Byte(c.color.b), Byte(c.color.a)};
    auto vertex = [&](Vec2 local) {
        const Vec2 world = c.world.Apply(local);
        SDL_Vertex v;
        v.position = {world.x + m.dx, m.dy - world.y};
        v.color = tint;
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
        const float k = std::min(std::abs(sx) > 1e-6f ? hw / std::abs(sx) : 1e30f,
                                 std::abs(sy) > 1e-6f ? hh / std::abs(sy) : 1e30f);
        vertices.push_back(vertex({centre.x + sx * k, centre.y + sy * k}));
    }
    std::vector<int> indices;
    for (size_t i = 1; i + 1 < vertices.size(); ++i) {
        indices.insert(indices.end(), {0, int(i), int(i + 1)});
    }
    SDL_RenderGeometry(renderer_, tex ? tex->texture : nullptr, vertices.data(),
                       int(vertices.size()), indices.data(), int(indices.size()));
}

void SdlRenderer::Command(const DrawCommand& c, const DrawList& list, const Mapping& m,
                          Bounds* bounds) {
    if (c.kind == DrawKind::Text) {
        if (!bounds)
            SetClip(list, c.clip, m);
        DrawTextCommand(c, m, bounds);
        return;
    }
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
    int padding = 0;
    const int tw = whole.w, th = whole.h;
    if (c.kind == DrawKind::Shape) {
        const float ppu = std::round(full.ppu * 100.0f) / 100.0f;
        const std::string key = ShapeTextureKey(tw, th, ppu, *c.shape);
        if (!bounds)
            tex = Texture(key, kShape, c, tw, th, ppu, m.exact);
        padding = ShapePadding(*c.shape, ppu);
    } else if (c.kind == DrawKind::Emoji) {
        const std::string key = EmojiTextureKey(tw, th, *c.emoji);
        if (!bounds)
            tex = Texture(key, kEmoji, c, tw, th, 1, m.exact);
    } else if (c.kind == DrawKind::Sparkle) {
        const int size = std::max(tw, th);
        if (!bounds)
            tex = Texture("p|" + std::to_string(size), kSparkle, c, size, size, 1);
    }
    const int pad = tex ? tex->pad : padding;

    if (bounds) {
        // A rotated area may reach as far as its diagonal.
        const float reach =
            p.axisAligned
                ? 0.0f
                : (std::hypot(full.width, full.height) - std::min(full.width, full.height)) * 0.5f;
        bounds->Add(float(whole.x - pad) - reach, float(whole.y - pad) - reach,
                    float(whole.w + 2 * pad) + 2 * reach, float(whole.h + 2 * pad) + 2 * reach);
        return;
    }
    SetClip(list, c.clip, m);
    if (radial) {
        DrawRadial(c, m, tex);
        return;
    }
    if (c.kind == DrawKind::Rect) {
        SDL_SetRenderDrawColor(renderer_, Byte(c.color.r), Byte(c.color.g), Byte(c.color.b),
                               Byte(c.color.a));
        SDL_SetRenderDrawBlendMode(renderer_,
                                   c.color.a >= 1.0f ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        if (p.axisAligned) {
            SDL_Rect r = Snap(p);
            r.x = whole.x;
            SDL_RenderFillRect(renderer_, &r);
        } else {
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
        const float shown = crop < 1.0f ? tex->innerWidth * crop + float(pad) : float(tex->width);
        const SDL_Rect src{0, 0, int(std::lround(shown)), tex->height};
        if (p.axisAligned) {
            const SDL_FRect dst{float(whole.x) - float(pad) * kx, float(whole.y) - float(pad) * ky,
                                float(src.w) * kx, float(src.h) * ky};
            SDL_RenderCopyF(renderer_, tex->texture, &src, &dst);
            return;
        }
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
        SDL_RenderCopy(renderer_, tex->texture, &src, &dst);
    } else {
        // Rotate about the centre of the whole area, whatever part of it is shown.
        const float kx = full.width / float(tw), ky = full.height / float(th);
        const SDL_FPoint centre{(float(tw) * 0.5f + float(pad)) * kx,
                                (float(th) * 0.5f + float(pad)) * ky};
        const SDL_FRect dst{full.cx - centre.x, full.cy - centre.y, float(src.w) * kx,
                            float(src.h) * ky};
        SDL_RenderCopyExF(renderer_, tex->texture, &src, &dst, double(full.angle), &centre,
                          SDL_FLIP_NONE);
    }
}

void SdlRenderer::DrawTextCommand(const DrawCommand& c, const Mapping& m, Bounds* bounds) {
    const Text& text = *c.text;
    const Placement box = Place(c, m.dx, m.dy);
    const int pixels = int(std::lround(c.fontSize * box.ppu));
    if (pixels < 1)
        return;
    const std::vector<std::string> lines = LayoutLines(text, c.fontSize, c.local.width, metrics_);
    const int align = int(text.alignment);
    const Cached* body = TextTexture(lines, pixels, 0, align, m.exact || bounds);
    if (!body)
        return;
    const int outline = int(std::lround(text.outlineWidth * box.ppu));
    const Cached* rim =
        outline > 0 ? TextTexture(lines, pixels, outline, align, m.exact || bounds) : nullptr;
    // Above 1 when the texture was made at another size and stretches to this one.
    const float kb = float(pixels) / body->innerWidth;
    const float kr = rim ? float(pixels) / rim->innerWidth : 1.0f;
    const float bodyW = float(body->width) * kb, bodyH = float(body->height) * kb;

    const int col = align % 3, row = align / 3;
    const float left = box.cx - box.width * 0.5f, top = box.cy - box.height * 0.5f;
    const float x = col == 0   ? left
                    : col == 1 ? left + (box.width - bodyW) * 0.5f
                               : left + box.width - bodyW;
    const float y = row == 0   ? top
                    : row == 1 ? top + (box.height - bodyH) * 0.5f
                               : top + box.height - bodyH;
    const float dx = kb == 1.0f ? std::round(x) : x, dy = kb == 1.0f ? std::round(y) : y;
    const SDL_FRect dst{dx, dy, bodyW, bodyH};
    const int sx = int(std::lround(text.shadowOffset.x * box.ppu));
    const int sy = int(std::lround(-text.shadowOffset.y * box.ppu));
    if (bounds) {
        const int grow = outline + (text.shadow ? std::max(std::abs(sx), std::abs(sy)) : 0);
        bounds->Add(dst.x - float(grow), dst.y - float(grow), dst.w + float(2 * grow),
                    dst.h + float(2 * grow));
        return;
    }
    const float rimPad = rim ? float(rim->pad) * kr : 0.0f;
    const SDL_FRect around = rim ? SDL_FRect{dst.x - rimPad, dst.y - rimPad, float(rim->width) * kr,
                                             float(rim->height) * kr}
                                 : dst;
    if (text.shadow) {
        SDL_Texture* under = rim ? rim->texture : body->texture;
        const SDL_FRect shadow{around.x + float(sx), around.y + float(sy), around.w, around.h};
        Tint(under, text.shadowColor);
        SDL_RenderCopyF(renderer_, under, nullptr, &shadow);
    }
    if (rim) {
        Tint(rim->texture, text.outlineColor);
        SDL_RenderCopyF(renderer_, rim->texture, nullptr, &around);
    }
    Tint(body->texture, c.color);
    SDL_RenderCopyF(renderer_, body->texture, nullptr, &dst);
}

void SdlRenderer::UpdateLayer(const DrawList& list, const DrawLayer& layer,
                              const Viewport& viewport) {
    Layer& l = layers_[layer.objectId];
    l.seen = true;
    if (l.hash == layer.hash && l.viewport == viewport && (l.picture || l.empty))
        return;
    layersRedrawn_++;
    l.hash = layer.hash;
    l.viewport = viewport;

    const Mapping window{float(viewport.x), float(viewport.y + viewport.height)};
    Bounds b;
    for (const DrawCommand& c : layer.commands)
        Command(c, list, window, &b);
    b.x0 = std::max(b.x0, viewport.x);
    b.y0 = std::max(b.y0, viewport.y);
    b.x1 = std::min(b.x1, viewport.x + viewport.width);
    b.y1 = std::min(b.y1, viewport.y + viewport.height);
    l.empty = b.Empty();
    if (l.empty)
        return;
    const int w = b.x1 - b.x0, h = b.y1 - b.y0;
    if (l.width != w || l.height != h || !l.target) {
        if (l.target)
            SDL_DestroyTexture(l.target);
        if (l.picture && l.picture != l.target)
            SDL_DestroyTexture(l.picture);
        l.picture = nullptr;
        l.target =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        if (!l.target) {
            Logger::Warning("cannot make a layer texture: ", SDL_GetError());
            l.empty = true;
            return;
        }
        if (premultipliedBlend_) {
            SDL_SetTextureBlendMode(l.target, SDL_BlendMode(premultipliedMode_));
            l.picture = l.target;
        } else {
            l.picture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                          SDL_TEXTUREACCESS_STATIC, w, h);
            SDL_SetTextureBlendMode(l.picture, SDL_BLENDMODE_BLEND);
        }
        l.width = w;
        l.height = h;
    }
    l.x = b.x0;
    l.y = b.y0;

    SDL_SetRenderTarget(renderer_, l.target);
    currentClip_ = -2;
    SetClip(list, -1, {});
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderClear(renderer_);
    const Mapping inLayer{float(viewport.x - b.x0), float(viewport.y + viewport.height - b.y0),
                          true};
    for (const DrawCommand& c : layer.commands)
        Command(c, list, inLayer, nullptr);
    if (!premultipliedBlend_ && l.picture) {
        // Blending into a clear texture leaves premultiplied colour; compose needs it straight.
        std::vector<uint32_t> pixels(size_t(w) * size_t(h));
        SDL_SetRenderTarget(renderer_, l.target);
        if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                                 w * 4) == 0) {
            Unpremultiply(pixels.data(), pixels.size());
            SDL_UpdateTexture(l.picture, nullptr, pixels.data(), w * 4);
        }
    }
    SDL_SetRenderTarget(renderer_, nullptr);
    currentClip_ = -2;
}

bool SdlRenderer::Draw(const DrawList& list, const Viewport& viewport, bool force) {
    if (!force && !provisional_ && drewOnce_ && list.hash == lastHash_ && viewport == lastViewport_)
        return false;
    frame_++;
    provisional_ = false;
    std::swap(wantedLast_, wantedNow_);
    wantedNow_.clear();
    layersRedrawn_ = 0;
    for (auto& [id, l] : layers_)
        l.seen = false;
    for (const DrawLayer& layer : list.layers)
        UpdateLayer(list, layer, viewport);

    SDL_SetRenderTarget(renderer_, nullptr);
    currentClip_ = -2;
    SetClip(list, -1, {});
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, Byte(barColor_.r), Byte(barColor_.g), Byte(barColor_.b), 255);
    SDL_RenderClear(renderer_);
    SDL_SetRenderDrawColor(renderer_, Byte(backgroundColor_.r), Byte(backgroundColor_.g),
                           Byte(backgroundColor_.b), 255);
    const SDL_Rect area{viewport.x, viewport.y, viewport.width, viewport.height};
    SDL_RenderFillRect(renderer_, &area);

    const Mapping window{float(viewport.x), float(viewport.y + viewport.height)};
    for (const DrawCommand& c : list.commands) {
        if (c.kind != DrawKind::Layer) {
            Command(c, list, window, nullptr);
            continue;
        }
        const Layer& l = layers_[list.layers[size_t(c.layer)].objectId];
        if (l.empty || !l.picture)
            continue;
        SetClip(list, c.clip, window);
        const SDL_Rect dst{l.x, l.y, l.width, l.height};
        SDL_RenderCopy(renderer_, l.picture, nullptr, &dst);
    }
    SetClip(list, -1, window);
    int windowWidth = 0, windowHeight = 0;
    SDL_GetRendererOutputSize(renderer_, &windowWidth, &windowHeight);
    SDL_Rect src{};
    SDL_Texture* backdrop = Backdrop(list, viewport, &src);
    DrawBars(renderer_, backdrop, &src, viewport, windowWidth, windowHeight, barColor_);

    for (auto it = layers_.begin(); it != layers_.end();) {
        if (it->second.seen) {
            ++it;
            continue;
        }
        if (it->second.target)
            SDL_DestroyTexture(it->second.target);
        if (it->second.picture && it->second.picture != it->second.target) {
            SDL_DestroyTexture(it->second.picture);
        }
        it = layers_.erase(it);
    }
    Evict();
    lastHash_ = list.hash;
    lastViewport_ = viewport;
    drewOnce_ = true;
    return true;
}

SDL_Texture* SdlRenderer::Backdrop(const DrawList& list, const Viewport& viewport, SDL_Rect* src) {
    if (list.commands.empty())
        return nullptr;
    const DrawCommand& c = list.commands.front();
    if (c.kind == DrawKind::Layer) {
        auto it = layers_.find(list.layers[size_t(c.layer)].objectId);
        if (it == layers_.end() || it->second.empty || !it->second.picture)
            return nullptr;
        const Layer& l = it->second;
        if (!Covers({l.x, l.y, l.width, l.height}, viewport))
            return nullptr;
        *src = {viewport.x - l.x, viewport.y - l.y, viewport.width, viewport.height};
        return l.picture;
    }
    if (c.kind != DrawKind::Shape || c.fillAmount < 1.0f)
        return nullptr;
    const Placement full = Place(c, float(viewport.x), float(viewport.y + viewport.height));
    const SDL_Rect whole = Snap(full);
    if (!full.axisAligned || !Covers(whole, viewport))
        return nullptr;
    const float ppu = std::round(full.ppu * 100.0f) / 100.0f;
    const Cached* tex =
        Texture(ShapeTextureKey(whole.w, whole.h, ppu, *c.shape), kShape, c, whole.w, whole.h, ppu);
    if (!tex)
        return nullptr;
    *src = {tex->pad + viewport.x - whole.x, tex->pad + viewport.y - whole.y, viewport.width,
            viewport.height};
    return tex->texture;
}

void SdlRenderer::Evict() {
    if (cacheBytes_ <= kCacheHighWater)
        return;
    std::vector<std::pair<uint64_t, std::string>> byAge;
    for (const auto& [key, c] : cache_) {
        if (c.lastUsed != frame_ && !c.pinned)
            byAge.emplace_back(c.lastUsed, key);
    }
    std::sort(byAge.begin(), byAge.end());
    for (const auto& [used, key] : byAge) {
        if (cacheBytes_ <= kCacheLowWater)
            break;
        auto it = cache_.find(key);
        std::vector<std::string>& sizes = families_[it->second.family];
        sizes.erase(std::find(sizes.begin(), sizes.end(), key));
        cacheBytes_ -= it->second.bytes;
        SDL_DestroyTexture(it->second.texture);
        cache_.erase(it);
    }
}

void SdlRenderer::Prepare(const DrawList& resting, const Viewport& viewport) {
    jobs_.clear();
    nextJob_ = 0;
    for (auto& [key, c] : cache_)
        c.pinned = false;
    std::unordered_set<std::string> queued;
    const Mapping window{float(viewport.x), float(viewport.y + viewport.height)};
    auto add = [&](Job job) {
        if (auto it = cache_.find(job.key); it != cache_.end()) {
            it->second.pinned = true;
        } else if (queued.insert(job.key).second) {
            jobs_.push_back(std::move(job));
        }
    };
    for (const DrawCommand& c : resting.commands) {
        if (c.kind == DrawKind::Text) {
            const Placement box = Place(c, window.dx, window.dy);
            Job job;
            job.kind = -1;
            job.width = int(std::lround(c.fontSize * box.ppu));
            if (job.width < 1)
                continue;
            job.lines = LayoutLines(*c.text, c.fontSize, c.local.width, metrics_);
            job.align = int(c.text->alignment);
            std::string family;
            TextKeys(job.lines, job.width, 0, job.align, &job.key, &family);
            const int outline = int(std::lround(c.text->outlineWidth * box.ppu));
            if (outline > 0) {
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
            job.ppu = std::round(Place(c, window.dx, window.dy).ppu * 100.0f) / 100.0f;
            job.key = ShapeTextureKey(whole.w, whole.h, job.ppu, job.shape);
        } else {
            job.kind = kEmoji;
            job.emoji = *c.emoji;
            job.key = EmojiTextureKey(whole.w, whole.h, job.emoji);
        }
        add(std::move(job));
    }
}

void SdlRenderer::Run(const Job& job) {
    if (job.kind < 0) {
        TextTexture(job.lines, job.width, job.outline, job.align);
    } else {
        DrawCommand c;
        c.shape = &job.shape;
        c.emoji = &job.emoji;
        Texture(job.key, job.kind, c, job.width, job.height, job.ppu);
    }
    if (auto it = cache_.find(job.key); it != cache_.end())
        it->second.pinned = true;
}

bool SdlRenderer::PrepareSome(double seconds) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    do {
        if (!Preparing())
            break;
        Run(jobs_[nextJob_++]);
    } while (std::chrono::duration<double>(Clock::now() - start).count() < seconds);
    if (!Preparing()) {
        jobs_.clear();
        nextJob_ = 0;
    }
    return Preparing();
}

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
