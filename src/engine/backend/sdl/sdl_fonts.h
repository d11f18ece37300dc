#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/render/pixel_image.h"
#include "engine/render/shape_raster.h"
#include "engine/ui/text.h"
#include "engine/ui/text_metrics.h"

typedef struct _TTF_Font TTF_Font;
struct SDL_Surface;

namespace engine {

// The game's fonts through SDL2_ttf: the text face (Comfortaa Bold, else DejaVu Sans Bold) opened
// once and resized to each pixel size asked for, and the colour emoji face, whose pictures are
// kept at their native size.
// A missing face is reported once and replaced, never fatal. Any thread may use them: the text
// faces take one caller at a time, and the emoji face another.
class SdlFonts : public TextMeasurer {
public:
    SdlFonts();
    ~SdlFonts() override;
    SdlFonts(const SdlFonts&) = delete;
    SdlFonts& operator=(const SdlFonts&) = delete;

    // False when no text face could be opened at all (text is then not drawn).
    bool HasTextFace() const { return !textData_.empty(); }
    const std::string& TextFacePath() const { return textPath_; }

    Vec2 MeasureLine(const std::string& utf8, float fontSize) const override;

    // White text lines at a pixel size, aligned as a block; with outlinePixels > 0 the outline's
    // picture, which is larger by the outline on every side. nullptr when nothing can be drawn.
    SDL_Surface* RenderLines(const std::vector<std::string>& lines, int pixelSize,
                             int outlinePixels, TextAlign align);

    // The emoji's picture at its native size (about 136 x 128), rendered once; a coloured disc with
    // a letter when the emoji face is missing or lacks the glyph.
    PixelImage Emoji(const std::string& utf8);

private:
    // The face at a size; the fallback face when the main one lacks a glyph of the text.
    TTF_Font* Face(int pixelSize, int outline, const std::string& forText) const;
    TTF_Font* Open(size_t face, int pixelSize, int outline) const;
    PixelImage FallbackEmoji(const std::string& utf8);

    std::string textPath_;
    std::vector<unsigned char> textData_;
    // DejaVu covers symbols (stars, arrows) that Comfortaa lacks.
    const std::vector<unsigned char>& Fallback() const;
    mutable std::vector<unsigned char> fallbackData_;
    mutable bool fallbackRead_ = false;
    // One font a face, set to the size and outline asked for last: a font a size would hold a
    // copy of the face's tables each.
    struct Face_ {
        TTF_Font* font = nullptr;
        bool failed = false;
        int size = 0;
        int outline = 0;
    };
    mutable Face_ faces_[2];
    // Held while the text faces are used: an emoji the emoji face lacks is drawn with them.
    mutable std::mutex textFaces_;
    // Line sizes in pixels by pixel size and text: measuring asks again and again for the same
    // lines, and each change of size starts the font's glyphs afresh.
    mutable std::unordered_map<std::string, std::pair<int, int>> measured_;
    // Held while the emoji face and its pictures are used.
    std::mutex emojiLock_;
    TTF_Font* emojiFace_ = nullptr;
    bool warnedEmoji_ = false;
    bool ttfOpen_ = false;
    // Each picture once, with its clear space kept small.
    std::unordered_map<std::string, PixelStrip> emoji_;
};

// The first code point of a UTF-8 string (0 for an empty or broken one).
char32_t FirstCodePoint(const std::string& utf8);

}  // namespace engine
