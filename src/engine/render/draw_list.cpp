/*
 * Flattens the object tree into draw commands in painting order and hashes them, so that unchanged
 * layers and frames can be recognised. BuildDrawList has a Builder visit the children of both
 * roots; commands go to the frame's list or to a layer's own, and masks add clip rectangles that
 * commands refer to by index. Layers are hashed after the walk and before the frame, whose hash
 * includes theirs. BuildRestingDrawList uses the same walk with looser filters and computes no
 * hashes.
 */
#include "engine/render/draw_list.h"

#include <algorithm>
#include <cstring>

#include "engine/core/hash.h"
#include "engine/core/runtime.h"
#include "engine/render/render_layer.h"
#include "engine/ui/particle_burst.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/text.h"
#include "engine/ui/text_layout.h"
#include "engine/ui/text_metrics.h"

namespace engine {
namespace {

// Hashes what a command refers to, not its pointers or indices, so the same picture gets the same
// hash after objects move in memory or lists shift. Layer hashes must already be set when a Layer
// command comes through here.
uint64_t HashCommand(const DrawCommand& c, const DrawList& list) {
    Hasher h;
    // The kind fits in one byte, so the fill method starts at bit 8 and the two do not overlap.
    h.U64(uint64_t(c.kind) | uint64_t(c.fillMethod) << 8);
    h.Floats(c.world.a, c.world.b);
    h.Floats(c.world.c, c.world.d);
    h.Floats(c.world.tx, c.world.ty);
    h.Box(c.local);
    h.Col(c.color);
    h.Floats(c.fillAmount, c.fontSize);
    if (c.shape || c.emoji)
        h.U64(c.spriteHash);
    if (c.text)
        h.U64(c.text->ContentHash());
    if (c.clip >= 0)
        h.Box(list.clips[size_t(c.clip)]);
    if (c.layer >= 0)
        h.U64(list.layers[size_t(c.layer)].hash);
    return h.Value();
}

uint64_t HashCommands(const std::vector<DrawCommand>& commands, const DrawList& list) {
    Hasher h;
    for (const DrawCommand& c : commands)
        h.U64(HashCommand(c, list));
    return h.Value();
}

// Spans 0 to 100 and 80 to 130 give x = 80 and width 20. Rectangles that do not meet get a size of
// 0 instead of a negative one, and stay empty when intersected again.
Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width);
    const float y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Walks the tree depth first. The clip index and the sink are passed by value, so a mask, layer or
// overlay changes them for its own subtree and the next sibling gets the old ones back.
class Builder {
public:
    // A resting builder takes inactive and transparent objects too, and makes no layers.
    Builder(Runtime& runtime, DrawList& out, bool resting)
        : out_(out), metrics_(runtime.GetSystem<TextMetrics>()), resting_(resting) {}

    // `sink` is the frame's list, or the commands of the layer being filled.
    void Visit(const GameObject& object, int clip, std::vector<DrawCommand>* sink) {
        // Returning here drops the children as well. Objects being destroyed are left out even of
        // a resting list.
        if ((!object.ActiveSelf() && !resting_) || object.IsDestroying())
            return;
        const Component* cached = FirstWithRole(object, DrawRole::Layer);
        if (!resting_ && sink == &out_.commands && cached && cached->Enabled()) {
            // The Layer command takes the subtree's place in the painting order. It carries no
            // transform, since the commands inside it already hold world transforms.
            DrawCommand layer;
            layer.kind = DrawKind::Layer;
            layer.layer = int(out_.layers.size());
            layer.clip = clip;
            out_.commands.push_back(layer);
            out_.layers.push_back({object.Id(), {}, 0});
            // No layer is added while one is being filled, so this pointer stays valid.
            sink = &out_.layers.back().commands;
        } else if (sink != &out_.commands) {
            // The layer's command is already in the frame's list, so whatever is appended there
            // now lands after it, and no longer affects the layer's hash.
            if (const auto* over = object.GetComponent<DrawOverLayer>(); over && over->Enabled())
                sink = &out_.commands;
        }
        auto emit = [sink](const DrawCommand& c) { sink->push_back(c); };

        const Affine world = object.LocalToWorld();
        const Rect local = object.LocalRect();
        for (size_t i = 0; i < object.ComponentCount(); ++i) {
            const Component* component = object.ComponentAt(i);
            // Disabled components are skipped in a resting list too; only inactive and transparent
            // ones are let through.
            if (!component->Enabled())
                continue;
            switch (component->Role()) {
                case DrawRole::Image:
                    EmitImage(static_cast<const Image&>(*component), world, local, clip, emit);
                    break;
                case DrawRole::Text: {
                    const auto* text = static_cast<const Text*>(component);
                    // Empty text has nothing to draw in either mode. The break leaves the switch
                    // only, so the object's other components still get their turn.
                    if (text->text.empty() || (text->color.a <= 0.0f && !resting_))
                        break;
                    DrawCommand c;
                    c.kind = DrawKind::Text;
                    c.world = world;
                    c.local = local;
                    c.color = text->color;
                    c.text = text;
                    c.fontSize = text->FittedFontSize(local.Size(), metrics_);
                    c.clip = clip;
                    emit(c);
                    break;
                }
                case DrawRole::Particles:
                    EmitParticles(static_cast<const ParticleBurst&>(*component), world, clip, emit);
                    break;
                case DrawRole::None:
                case DrawRole::Layer:
                case DrawRole::Mask:
                    break;
            }
        }

        // Handled after the object's own components, which therefore keep the outer clip.
        // Intersecting with that clip lets a command carry a single index however deeply masks are
        // nested.
        if (const Component* mask = FirstWithRole(object, DrawRole::Mask);
            mask && mask->Enabled()) {
            Rect r = object.WorldRect();
            if (clip >= 0)
                r = Intersect(r, out_.clips[size_t(clip)]);
            clip = int(out_.clips.size());
            out_.clips.push_back(r);
        }
        for (size_t i = 0; i < object.ChildCount(); ++i)
            Visit(*object.Child(i), clip, sink);
    }

private:
    // The first component of the role, as GetComponent finds the first of a type.
    static const Component* FirstWithRole(const GameObject& object, DrawRole role) {
        // Callers check Enabled on this result alone, so a disabled first mask or layer is not
        // replaced by a second one on the same object.
        for (size_t i = 0; i < object.ComponentCount(); ++i) {
            if (object.ComponentAt(i)->Role() == role)
                return object.ComponentAt(i);
        }
        return nullptr;
    }

    template <typename Emit>
    void EmitImage(const Image& image, const Affine& world, const Rect& local, int clip,
                   const Emit& emit) {
        if (image.color.a <= 0.0f && !resting_)
            return;
        // The amount counts only when a fill method is set. A resting list keeps an empty bar,
        // because its picture may be needed once it fills.
        if (image.fillMethod != FillMethod::None && image.fillAmount <= 0.0f && !resting_)
            return;
        DrawCommand c;
        c.world = world;
        c.local = local;
        c.color = image.color;
        c.fillMethod = image.fillMethod;
        // An amount of 1.3 becomes 1, so overfilled images hash the same as full ones.
        c.fillAmount = std::min(1.0f, image.fillAmount);
        c.clip = clip;
        switch (image.sprite.kind) {
            case Sprite::Kind::None:
                c.kind = DrawKind::Rect;
                break;
            case Sprite::Kind::Shape:
                c.kind = DrawKind::Shape;
                c.shape = &image.sprite.shape;
                c.spriteHash = image.SpriteHash();
                break;
            case Sprite::Kind::Emoji:
                if (image.sprite.emoji.empty())
                    return;
                c.kind = DrawKind::Emoji;
                c.emoji = &image.sprite.emoji;
                c.spriteHash = image.SpriteHash();
                if (image.preserveAspect)
                    c.local = FitEmoji(local);
                break;
        }
        emit(c);
    }

    template <typename Emit>
    void EmitParticles(const ParticleBurst& burst, const Affine& world, int clip,
                       const Emit& emit) {
        for (const ParticleBurst::Particle& p : burst.Particles()) {
            DrawCommand c;
            // The particle's own placement applies first and the object's transform after it, so
            // the burst follows its object.
            c.world = world * Affine::Trs(p.position, p.rotation, {1, 1});
            // The square is centred on the origin, so the particle turns about its middle: size 20
            // runs from -10 to 10.
            c.local = {-p.size * 0.5f, -p.size * 0.5f, p.size, p.size};
            c.color = p.color;
            // Sparkles fade over the last third of their life.
            const float left = p.life > 0 ? (p.life - p.age) / p.life : 0.0f;
            // With life 1.2 and age 0.9, a quarter is left, which gives 0.75 of the alpha. Above
            // one third the clamp keeps it full.
            c.color.a *= std::clamp(left * 3.0f, 0.0f, 1.0f);
            c.clip = clip;
            switch (burst.sprite.kind) {
                case Sprite::Kind::Emoji:
                    c.kind = DrawKind::Emoji;
                    c.emoji = &burst.sprite.emoji;
                    c.spriteHash = burst.SpriteHash();
                    break;
                case Sprite::Kind::Shape:
                    c.kind = DrawKind::Shape;
                    c.shape = &burst.sprite.shape;
                    c.spriteHash = burst.SpriteHash();
                    break;
                case Sprite::Kind::None:
                    c.kind = DrawKind::Sparkle;
                    break;
            }
            emit(c);
        }
    }

    DrawList& out_;
    const TextMetrics& metrics_;
    bool resting_;
};

}  // namespace

void DrawList::Clear() {
    commands.clear();
    layers.clear();
    clips.clear();
    hash = 0;
    builtBy = 0;
    builtAt = 0;
}

Rect FitEmoji(const Rect& area) {
    constexpr float kAspect = 136.0f / 128.0f;
    float w = area.width, h = area.height;
    // In a 200 x 100 area the height decides: 106.25 x 100, with 46.875 free on either side. In 68
    // x 100 the width decides: 68 x 64, with 18 free above and below.
    if (w > h * kAspect) {
        w = h * kAspect;
    } else {
        h = w / kAspect;
    }
    return {area.x + (area.width - w) * 0.5f, area.y + (area.height - h) * 0.5f, w, h};
}

// The early return needs the same list passed in again each frame. The serial is compared as well
// because two runtimes may reach equal visual versions.
void BuildDrawList(Runtime& runtime, DrawList& out) {
    // Every change to what is drawn moves the runtime's visual version on.
    if (out.builtBy == runtime.Serial() && out.builtAt == runtime.VisualVersion())
        return;
    out.Clear();
    Builder builder(runtime, out, false);
    // Only the children of the roots are visited, so a component on a root itself is not drawn.
    for (const GameObject* root : {runtime.SceneRoot(), runtime.SurvivorRoot()}) {
        for (size_t i = 0; i < root->ChildCount(); ++i)
            builder.Visit(*root->Child(i), -1, &out.commands);
    }
    // HashCommand reads these values for the frame's Layer commands. Hashing the frame first would
    // mix in 0 for each layer and miss changes inside it.
    for (DrawLayer& layer : out.layers)
        layer.hash = HashCommands(layer.commands, out);
    Hasher frame;
    // The same commands on a screen of another size make a different picture.
    frame.Vec(runtime.ScreenSize());
    frame.U64(HashCommands(out.commands, out));
    out.hash = frame.Value();
    out.builtBy = runtime.Serial();
    out.builtAt = runtime.VisualVersion();
}

void BuildRestingDrawList(Runtime& runtime, DrawList& out) {
    // Clear leaves the hash and build marks at 0, so this list does not pass for one made by
    // BuildDrawList.
    out.Clear();
    Builder builder(runtime, out, true);
    for (const GameObject* root : {runtime.SceneRoot(), runtime.SurvivorRoot()}) {
        for (size_t i = 0; i < root->ChildCount(); ++i)
            builder.Visit(*root->Child(i), -1, &out.commands);
    }
}

}  // namespace engine
