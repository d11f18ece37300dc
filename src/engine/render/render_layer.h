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
// flies, which keeps its place on screen. Something that moves inside a layer still draws
// correctly, it only costs a full redraw of the layer in each frame it moves. A RenderLayer
// inside another one has no effect of its own: the outermost layer caches the whole subtree. A
// disabled RenderLayer caches nothing.
class RenderLayer : public Component {
public:
    RenderLayer() : Component(DrawRole::Layer) {}
};

}  // namespace engine
