#pragma once

#include "engine/core/object.h"

namespace engine {

// Marks a subtree whose drawing is cached in a texture. The renderer draws the subtree into the
// layer's texture once and re-composes that texture every frame; it draws the subtree afresh only
// in a frame where something inside it changed (a transform, size, active flag, sprite, tint,
// fill, text or particle of any object below the layer, including the layer object itself).
//
// The rule for game code: put content that rests for many frames (the board's tiles, static
// panels, backgrounds) under a RenderLayer, and keep whatever moves every frame (a flying tile, a
// draining bar, particles) outside of it; move a tile out with SetParent(other, true) before it
// flies, which keeps its place on screen. An effect that animates in place on something inside
// (a glow fading on a tile) carries a DrawOverLayer. Something that changes inside a layer still
// draws correctly, it only costs a redraw of the area it covers in each frame it changes. A
// RenderLayer inside another one has no effect of its own: the outermost layer caches the whole
// subtree. A disabled RenderLayer caches nothing.
class RenderLayer : public Component {
public:
    RenderLayer() : Component(DrawRole::Layer) {}
};

// Marks a subtree under a RenderLayer that animates while the rest of the layer rests: it is
// drawn over the layer's cached picture in each frame, not inside it, so the layer stays as it
// was. It then lies above the whole layer, parts that come later in the tree included. Disabled,
// or outside any layer, it changes nothing.
class DrawOverLayer : public Component {};

}  // namespace engine
