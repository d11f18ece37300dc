#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"

namespace engine {

class GameObject;
class Runtime;
class Text;

enum class DrawKind : uint8_t { Rect, Shape, Emoji, Text, Sparkle, Layer };

// One thing to draw: an area of an object's local space placed in world space (screen pixels,
// y up) by the object's transform. The pointed-to data belongs to the components and stays
// valid until the next frame's update.
struct DrawCommand {
    DrawKind kind = DrawKind::Rect;
    Affine world;
    Rect local;
    Color color = Color::White();
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1.0f;
    const ShapeStyle* shape = nullptr;
    const std::string* emoji = nullptr;
    // HashSprite of the shape or emoji drawn, kept by its component since it last changed.
    uint64_t spriteHash = 0;
    const Text* text = nullptr;
    // The font size chosen for the text, in layout units (after best fit).
    float fontSize = 0.0f;
    // Index into DrawList::clips, or -1 for no clipping.
    int clip = -1;
    // For a Layer command: index into DrawList::layers.
    int layer = -1;
};

// A cached subtree (see RenderLayer): its commands and a hash of everything they draw.
struct DrawLayer {
    uint64_t objectId = 0;
    std::vector<DrawCommand> commands;
    uint64_t hash = 0;
};

// What a frame draws, in order: later commands over earlier ones.
struct DrawList {
    std::vector<DrawCommand> commands;
    std::vector<DrawLayer> layers;
    // World-space clip rectangles of RectMasks, already intersected with enclosing masks.
    std::vector<Rect> clips;
    // Hash of the whole frame: equal hashes draw equal pictures.
    uint64_t hash = 0;
    // The runtime (Runtime::Serial) and its visual version this list was built at; 0 when it was
    // not built by BuildDrawList.
    uint64_t builtBy = 0;
    uint64_t builtAt = 0;

    void Clear();
};

// Builds the frame's draw list from the active objects: the scene's top-level objects in order,
// then the survivors on top; an object draws before its children, later siblings over earlier.
// A list this runtime built when nothing drawn has changed since is left as it is.
void BuildDrawList(Runtime& runtime, DrawList& out);

// Every picture the scene may draw, hidden and transparent objects included, at each object's
// current transform and without layers: what a renderer can make ahead of its first use.
void BuildRestingDrawList(Runtime& runtime, DrawList& out);

// The rectangle an emoji fills inside `area` when it keeps its 136:128 aspect ratio.
Rect FitEmoji(const Rect& area);

}  // namespace engine
