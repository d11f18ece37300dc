#include "engine/render/draw_list.h"

#include <algorithm>
#include <cstring>

#include "engine/core/runtime.h"
#include "engine/render/render_layer.h"
#include "engine/render/text_layout.h"
#include "engine/render/text_metrics.h"
#include "engine/ui/particle_burst.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/text.h"

namespace engine {
namespace {

// FNV-1a over the bytes of what a command draws.
class Hasher {
public:
    void Bytes(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i)
            value_ = (value_ ^ p[i]) * 0x100000001b3ULL;
    }
    void Float(float f) { Bytes(&f, sizeof f); }
    void U64(uint64_t v) { Bytes(&v, sizeof v); }
    void Vec(Vec2 v) {
        Float(v.x);
        Float(v.y);
    }
    void Col(const Color& c) {
        Float(c.r);
        Float(c.g);
        Float(c.b);
        Float(c.a);
    }
    void Str(const std::string& s) {
        U64(s.size());
        Bytes(s.data(), s.size());
    }
    uint64_t Value() const { return value_; }

private:
    uint64_t value_ = 0xcbf29ce484222325ULL;
};

void HashShape(Hasher& h, const ShapeStyle& s) {
    h.U64(s.circle);
    h.Float(s.cornerRadius);
    h.Col(s.top);
    h.Col(s.bottom);
    h.Float(s.borderWidth);
    h.Col(s.border);
    h.Float(s.shadowBlur);
    h.Vec(s.shadowOffset);
    h.Col(s.shadowColor);
}

void HashText(Hasher& h, const Text& t) {
    h.Str(t.text);
    h.Col(t.color);
    h.U64(uint64_t(t.alignment) | uint64_t(t.wrap) << 8 | uint64_t(t.shadow) << 9);
    h.Float(t.outlineWidth);
    h.Col(t.outlineColor);
    h.Col(t.shadowColor);
    h.Vec(t.shadowOffset);
}

uint64_t HashCommand(const DrawCommand& c, const DrawList& list) {
    Hasher h;
    h.U64(uint64_t(c.kind));
    const float m[6] = {c.world.a, c.world.b, c.world.c, c.world.d, c.world.tx, c.world.ty};
    h.Bytes(m, sizeof m);
    h.Float(c.local.x);
    h.Float(c.local.y);
    h.Float(c.local.width);
    h.Float(c.local.height);
    h.Col(c.color);
    h.U64(uint64_t(c.fillMethod));
    h.Float(c.fillAmount);
    h.Float(c.fontSize);
    if (c.shape)
        HashShape(h, *c.shape);
    if (c.emoji)
        h.Str(*c.emoji);
    if (c.text)
        HashText(h, *c.text);
    if (c.clip >= 0) {
        const Rect& r = list.clips[size_t(c.clip)];
        h.Float(r.x);
        h.Float(r.y);
        h.Float(r.width);
        h.Float(r.height);
    }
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

Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width);
    const float y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

class Builder {
public:
    // A resting builder takes inactive and transparent objects too, and makes no layers.
    Builder(Runtime& runtime, DrawList& out, bool resting)
        : out_(out), metrics_(runtime.GetSystem<TextMetrics>()), resting_(resting) {}

    // `sink` is the frame's list, or the commands of the layer being filled.
    void Visit(const GameObject& object, int clip, std::vector<DrawCommand>* sink) {
        if ((!object.ActiveSelf() && !resting_) || object.IsDestroying())
            return;
        const auto* cached = object.GetComponent<RenderLayer>();
        if (!resting_ && sink == &out_.commands && cached && cached->Enabled()) {
            DrawCommand layer;
            layer.kind = DrawKind::Layer;
            layer.layer = int(out_.layers.size());
            layer.clip = clip;
            out_.commands.push_back(layer);
            out_.layers.push_back({object.Id(), {}, 0});
            // No layer is added while one is being filled, so this pointer stays valid.
            sink = &out_.layers.back().commands;
        } else if (sink != &out_.commands) {
            if (const auto* over = object.GetComponent<DrawOverLayer>(); over && over->Enabled())
                sink = &out_.commands;
        }
        auto emit = [sink](const DrawCommand& c) { sink->push_back(c); };

        const Affine world = object.LocalToWorld();
        const Rect local = object.LocalRect();
        for (size_t i = 0; i < object.ComponentCount(); ++i) {
            const Component* component = object.ComponentAt(i);
            if (!component->Enabled())
                continue;
            if (const auto* image = dynamic_cast<const Image*>(component)) {
                EmitImage(*image, world, local, clip, emit);
            } else if (const auto* text = dynamic_cast<const Text*>(component)) {
                if (text->text.empty() || (text->color.a <= 0.0f && !resting_))
                    continue;
                DrawCommand c;
                c.kind = DrawKind::Text;
                c.world = world;
                c.local = local;
                c.color = text->color;
                c.text = text;
                c.fontSize = FitFontSize(*text, local.Size(), metrics_);
                c.clip = clip;
                emit(c);
            } else if (const auto* burst = dynamic_cast<const ParticleBurst*>(component)) {
                EmitParticles(*burst, world, clip, emit);
            }
        }

        if (const auto* mask = object.GetComponent<RectMask>(); mask && mask->Enabled()) {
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
    template <typename Emit>
    void EmitImage(const Image& image, const Affine& world, const Rect& local, int clip,
                   const Emit& emit) {
        if (image.color.a <= 0.0f && !resting_)
            return;
        if (image.fillMethod != FillMethod::None && image.fillAmount <= 0.0f && !resting_)
            return;
        DrawCommand c;
        c.world = world;
        c.local = local;
        c.color = image.color;
        c.fillMethod = image.fillMethod;
        c.fillAmount = std::min(1.0f, image.fillAmount);
        c.clip = clip;
        switch (image.sprite.kind) {
            case Sprite::Kind::None:
                c.kind = DrawKind::Rect;
                break;
            case Sprite::Kind::Shape:
                c.kind = DrawKind::Shape;
                c.shape = &image.sprite.shape;
                break;
            case Sprite::Kind::Emoji:
                if (image.sprite.emoji.empty())
                    return;
                c.kind = DrawKind::Emoji;
                c.emoji = &image.sprite.emoji;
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
            c.world = world * Affine::Trs(p.position, p.rotation, {1, 1});
            c.local = {-p.size * 0.5f, -p.size * 0.5f, p.size, p.size};
            c.color = p.color;
            // Sparkles fade over the last third of their life.
            const float left = p.life > 0 ? (p.life - p.age) / p.life : 0.0f;
            c.color.a *= std::clamp(left * 3.0f, 0.0f, 1.0f);
            c.clip = clip;
            switch (burst.sprite.kind) {
                case Sprite::Kind::Emoji:
                    c.kind = DrawKind::Emoji;
                    c.emoji = &burst.sprite.emoji;
                    break;
                case Sprite::Kind::Shape:
                    c.kind = DrawKind::Shape;
                    c.shape = &burst.sprite.shape;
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
}

Rect FitEmoji(const Rect& area) {
    constexpr float kAspect = 136.0f / 128.0f;
    float w = area.width, h = area.height;
    if (w > h * kAspect) {
        w = h * kAspect;
    } else {
        h = w / kAspect;
    }
    return {area.x + (area.width - w) * 0.5f, area.y + (area.height - h) * 0.5f, w, h};
}

void BuildDrawList(Runtime& runtime, DrawList& out) {
    out.Clear();
    Builder builder(runtime, out, false);
    for (const GameObject* root : {runtime.SceneRoot(), runtime.SurvivorRoot()}) {
        for (size_t i = 0; i < root->ChildCount(); ++i)
            builder.Visit(*root->Child(i), -1, &out.commands);
    }
    for (DrawLayer& layer : out.layers)
        layer.hash = HashCommands(layer.commands, out);
    Hasher frame;
    frame.Vec(runtime.ScreenSize());
    frame.U64(HashCommands(out.commands, out));
    out.hash = frame.Value();
}

void BuildRestingDrawList(Runtime& runtime, DrawList& out) {
    out.Clear();
    Builder builder(runtime, out, true);
    for (const GameObject* root : {runtime.SceneRoot(), runtime.SurvivorRoot()}) {
        for (size_t i = 0; i < root->ChildCount(); ++i)
            builder.Visit(*root->Child(i), -1, &out.commands);
    }
}

}  // namespace engine
