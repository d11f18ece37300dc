#pragma once

namespace engine {

class Runtime;

// Registers "RenderCheck": a still screen with every kind of drawing (shapes with gradients,
// borders and shadows, emoji, text with outline and shadow, fills, a clipped list, a rotated
// card, a cached layer) for looking at the renderer and for screenshot tests.
void RegisterRenderCheckScene(Runtime& runtime);

}  // namespace engine
