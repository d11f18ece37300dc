/*
 * Measures and renders text through SDL_ttf and makes emoji pictures, with a lettered disc where
 * the colour face cannot draw one. Text requests go through Face, which picks one face for the
 * whole text, and Open, which keeps one font per face and resizes it on demand. That shared font
 * state is guarded by textFaces_, the emoji cache by emojiLock_. Emoji may render a letter while
 * holding its own lock, so the order is emojiLock_ first, then textFaces_.
 */
#include "engine/backend/sdl/sdl_fonts.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/core/logger.h"
#include "engine/render/shape_raster.h"

namespace engine {
namespace {

// In order of preference. The second entry is also the face Fallback reads for glyphs the main one
// lacks.
constexpr const char* kTextFaces[] = {
    "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
};
constexpr const char* kEmojiFace = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
// The colour emoji face holds bitmaps of one size only.
constexpr int kEmojiPointSize = 109;
constexpr int kEmojiWidth = 136;
constexpr int kEmojiHeight = 128;

// An unreadable file gives an empty vector, which callers take as a missing font.
std::vector<unsigned char> ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The caller still owns `surface`. A failed conversion gives an empty image, whose zero width
// Emoji checks for.
PixelImage FromSurface(SDL_Surface* surface) {
    PixelImage out;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb)
        return out;
    out = PixelImage(argb->w, argb->h);
    SDL_LockSurface(argb);
    // Copied row by row, as a surface's pitch may be wider than its pixels.
    for (int y = 0; y < argb->h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(argb->pixels) + size_t(y) * size_t(argb->pitch));
        std::copy(row, row + argb->w, &out.At(0, y));
    }
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
    return out;
}

// Initials of the pictures the game uses, for the stand-in disc.
char FallbackLetter(char32_t cp) {
    switch (cp) {
        case 0x1F34E:
            return 'A';
        case 0x1F361:
            return 'D';
        case 0x1F955:
            return 'C';
        case 0x1F319:
            return 'M';
        case 0x2B50:
            return 'S';
        case 0x2764:
            return 'H';
        case 0x1F347:
            return 'G';
        case 0x1F9B4:
            return 'B';
        case 0x1F36C:
            return 'C';
        case 0x1F349:
            return 'W';
        case 0x2601:
            return 'C';
        case 0x1F966:
            return 'B';
        case 0x1F42C:
            return 'D';
        case 0x1F366:
            return 'I';
        case 0x1F36A:
            return 'C';
        default:
            return '?';
    }
}

}  // namespace

// Returns 0 for empty text, a bad lead byte, a sequence cut short or a bad continuation byte.
char32_t FirstCodePoint(const std::string& utf8) {
    if (utf8.empty())
        return 0;
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const size_t n = utf8.size();
    if (s[0] < 0x80)
        return s[0];
    int extra = (s[0] & 0xE0) == 0xC0   ? 1
                : (s[0] & 0xF0) == 0xE0 ? 2
                : (s[0] & 0xF8) == 0xF0 ? 3
                                        : -1;
    if (extra < 0 || size_t(extra) >= n)
        return 0;
    // The mask keeps the lead byte's payload: 5, 4 or 3 bits for 1, 2 or 3 bytes to follow. F0 9F
    // 8D 8E starts with 0, then grows to 0x1F, 0x7CD and 0x1F34E.
    char32_t cp = s[0] & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
        if ((s[i] & 0xC0) != 0x80)
            return 0;
        cp = cp << 6 | (s[i] & 0x3F);
    }
    return cp;
}

SdlFonts::SdlFonts() {
    // TTF_Init counts its callers, so each set of fonts holds the library open.
    if (TTF_Init() != 0) {
        Logger::Warning("text fonts unavailable: ", TTF_GetError());
        return;
    }
    // Tells the destructor that there is a TTF_Init to balance.
    ttfOpen_ = true;
    for (const char* path : kTextFaces) {
        textData_ = ReadFile(path);
        if (!textData_.empty()) {
            textPath_ = path;
            break;
        }
    }
    if (textData_.empty()) {
        Logger::Warning("no text font found (looked for Comfortaa and DejaVu Sans Bold)");
    } else if (textPath_ != kTextFaces[0]) {
        Logger::Warning("Comfortaa Bold not found; text uses ", textPath_);
    }
    emojiFace_ = TTF_OpenFont(kEmojiFace, kEmojiPointSize);
    if (!emojiFace_) {
        Logger::Warning("emoji font unavailable (", kEmojiFace, "): pictures are drawn as letters");
        // Already reported here, so Emoji does not warn again for a picture.
        warnedEmoji_ = true;
    }
}

// Fonts are closed before TTF_Quit, and before the members holding the file data they read from
// are destroyed.
SdlFonts::~SdlFonts() {
    for (Face_& face : faces_) {
        if (face.font)
            TTF_CloseFont(face.font);
    }
    if (emojiFace_)
        TTF_CloseFont(emojiFace_);
    if (ttfOpen_)
        TTF_Quit();
}

const std::vector<unsigned char>& SdlFonts::Fallback() const {
    // Read on first need: most text never leaves the main face.
    if (!fallbackRead_) {
        // Set before reading, so a missing file is tried once; Face also reads the flag to skip a
        // fallback known to be empty.
        fallbackRead_ = true;
        fallbackData_ = ReadFile(kTextFaces[1]);
    }
    return fallbackData_;
}

// The caller holds textFaces_. The font returned stays owned by faces_, and a later call may
// change its size or outline.
TTF_Font* SdlFonts::Open(size_t face, int pixelSize, int outline) const {
    const std::vector<unsigned char>& data = face == 0 ? textData_ : Fallback();
    if (data.empty() || pixelSize <= 0)
        return nullptr;
    Face_& f = faces_[face];
    if (f.failed)
        return nullptr;
    if (!f.font) {
        // The font reads `data` in place, so that vector must outlive it and stay unchanged. The 1
        // below makes SDL_ttf close the stream with the font.
        SDL_RWops* rw = SDL_RWFromConstMem(data.data(), int(data.size()));
        f.font = rw ? TTF_OpenFontRW(rw, 1, pixelSize) : nullptr;
        if (!f.font) {
            // Remembered for good, so a broken face is not opened again for every text.
            f.failed = true;
            return nullptr;
        }
        TTF_SetFontHinting(f.font, TTF_HINTING_LIGHT);
        f.size = pixelSize;
        f.outline = 0;
    }
    // A font resized is set up as one opened at that size.
    if (f.size != pixelSize) {
        // Size 0 marks a failed resize; it matches no valid request, so the next call tries again.
        f.size = TTF_SetFontSize(f.font, pixelSize) == 0 ? pixelSize : 0;
        if (f.size == 0)
            return nullptr;
    }
    // Changing the outline flushes the font's cached glyphs, so it is set only when it differs.
    if (f.outline != outline) {
        TTF_SetFontOutline(f.font, outline);
        f.outline = outline;
    }
    return f.font;
}

// One glyph missing from the main face moves the whole text to the fallback, so a line never mixes
// faces. If the fallback cannot be opened, the main face is used anyway.
TTF_Font* SdlFonts::Face(int pixelSize, int outline, const std::string& forText) const {
    TTF_Font* main = Open(0, pixelSize, outline);
    if (!main || (fallbackRead_ && fallbackData_.empty()))
        return main;
    for (size_t i = 0; i < forText.size();) {
        const char32_t cp = FirstCodePoint(forText.substr(i, 4));
        const unsigned char lead = static_cast<unsigned char>(forText[i]);
        i += lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // Malformed bytes decode to 0 and so, like control characters, do not count as missing
        // glyphs.
        if (cp >= 0x20 && cp != '\n' && !TTF_GlyphIsProvided32(main, Uint32(cp))) {
            if (TTF_Font* other = Open(1, pixelSize, outline))
                return other;
        }
    }
    return main;
}

Vec2 SdlFonts::MeasureLine(const std::string& utf8, float fontSize) const {
    const int pixels = std::max(1, int(std::lround(fontSize)));
    const std::lock_guard<std::mutex> lock(textFaces_);
    // The size's digits end at the first space, so two different pairs of size and text cannot
    // share a key.
    std::string key = std::to_string(pixels);
    key += ' ';
    key += utf8;
    auto it = measured_.find(key);
    if (it == measured_.end()) {
        TTF_Font* face = Face(pixels, 0, utf8);
        // Without a font the size is estimated from the byte count and not cached: 10 bytes at
        // size 20 give 110 by 24.
        if (!face)
            return {0.55f * fontSize * float(utf8.size()), 1.2f * fontSize};
        int w = 0, h = 0;
        // Empty text keeps width 0 but still gets the font's height.
        if (!utf8.empty())
            TTF_SizeUTF8(face, utf8.c_str(), &w, &h);
        // Bounded, for texts that keep changing (a clock).
        if (measured_.size() >= 4096)
            measured_.clear();
        it = measured_.emplace(std::move(key), std::make_pair(w, TTF_FontHeight(face))).first;
    }
    const auto [w, h] = it->second;
    // Scale back from the rounded pixel size to the exact size asked for.
    const float k = fontSize / float(pixels);
    return {float(w) * k, float(h) * k};
}

// The caller frees the surface; nullptr means no usable font, no lines or a failed render.
SDL_Surface* SdlFonts::RenderLines(const std::vector<std::string>& lines, int pixelSize,
                                   int outlinePixels, TextAlign align) {
    const std::lock_guard<std::mutex> lock(textFaces_);
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i)
            joined += '\n';
        // A space keeps a blank line's height, since SDL_ttf refuses to render text of zero width.
        joined += lines[i].empty() ? " " : lines[i];
    }
    TTF_Font* face = Face(pixelSize, outlinePixels, joined);
    if (!face || joined.empty())
        return nullptr;
    int wrapAlign = TTF_WRAPPED_ALIGN_CENTER;
    if (align == TextAlign::TopLeft || align == TextAlign::Left || align == TextAlign::BottomLeft) {
        wrapAlign = TTF_WRAPPED_ALIGN_LEFT;
    } else if (align == TextAlign::TopRight || align == TextAlign::Right ||
               align == TextAlign::BottomRight) {
        wrapAlign = TTF_WRAPPED_ALIGN_RIGHT;
    }
    // The alignment stays on the shared font, so it is set for each render.
    TTF_SetFontWrappedAlign(face, wrapAlign);
    const SDL_Color white{255, 255, 255, 255};
    // A wrap width of 0 breaks lines at the newlines only.
    return lines.size() == 1 ? TTF_RenderUTF8_Blended(face, joined.c_str(), white)
                             : TTF_RenderUTF8_Blended_Wrapped(face, joined.c_str(), white, 0);
}

PixelImage SdlFonts::Emoji(const std::string& utf8) {
    const std::lock_guard<std::mutex> lock(emojiLock_);
    if (auto it = emoji_.find(utf8); it != emoji_.end())
        return it->second.Expand();
    PixelImage picture;
    const char32_t cp = FirstCodePoint(utf8);
    if (emojiFace_ && cp && TTF_GlyphIsProvided32(emojiFace_, Uint32(cp))) {
        const SDL_Color white{255, 255, 255, 255};
        if (SDL_Surface* s = TTF_RenderGlyph32_Blended(emojiFace_, Uint32(cp), white)) {
            picture = FromSurface(s);
            SDL_FreeSurface(s);
        }
        // Setting the hinting empties SDL_ttf's cache of the glyph's colour bitmap: each picture
        // is kept here once.
        TTF_SetFontHinting(emojiFace_, TTF_GetFontHinting(emojiFace_));
    }
    // Catches each way to fail: no face, undecodable text, a missing glyph or a failed render.
    if (picture.width == 0) {
        if (!warnedEmoji_) {
            Logger::Warning("emoji ", utf8, " cannot be drawn; showing a letter instead");
            warnedEmoji_ = true;
        }
        picture = FallbackEmoji(utf8);
    }
    PixelStrip strip(picture.width);
    strip.AddRows(picture, picture.height);
    strip.Finish();
    emoji_.emplace(utf8, std::move(strip));
    return picture;
}

PixelImage SdlFonts::FallbackEmoji(const std::string& utf8) {
    const uint32_t h = uint32_t(std::hash<std::string>()(utf8));
    ShapeStyle disc;
    disc.circle = true;
    // The set high bits keep every channel within 128..255, so the disc is never dark; the hash
    // varies the rest by text.
    disc.top = Color::Hex(0x808080 | (h & 0x7f7f7f));
    disc.bottom = disc.top;
    PixelImage out = RasterizeShape(disc, kEmojiWidth, kEmojiHeight, 1.0f).image;
    const char letter[2] = {FallbackLetter(FirstCodePoint(utf8)), 0};
    // Takes textFaces_, which is not recursive, so this must not be called with that lock held.
    SDL_Surface* glyph = RenderLines({letter}, 80, 0, TextAlign::Center);
    if (!glyph)
        return out;
    const PixelImage text = FromSurface(glyph);
    SDL_FreeSurface(glyph);
    // Negative when the letter is larger than the disc; the bounds check below then crops it.
    const int ox = (out.width - text.width) / 2, oy = (out.height - text.height) / 2;
    for (int y = 0; y < text.height; ++y) {
        for (int x = 0; x < text.width; ++x) {
            const int tx = x + ox, ty = y + oy;
            if (tx < 0 || ty < 0 || tx >= out.width || ty >= out.height)
                continue;
            const uint32_t a = AlphaOf(text.At(x, y));
            uint32_t& d = out.At(tx, ty);
            // Blends white over the disc by the letter's coverage: alpha 128 over 100 gives 177.
            // The disc's own alpha is kept.
            auto mix = [a](uint32_t under) { return (255u * a + under * (255u - a)) / 255u; };
            d = (d & 0xff000000u) | mix(RedOf(d)) << 16 | mix(GreenOf(d)) << 8 | mix(BlueOf(d));
        }
    }
    return out;
}

}  // namespace engine
