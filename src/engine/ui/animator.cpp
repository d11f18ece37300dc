/*
 * Computes an object's pose from a captured rest pose plus the effects of the animations now
 * running. Mappings tie names to kinds and lengths, and each running entry holds the index of its
 * mapping and its own time. Begin captures the rest pose when the first animation starts, Update
 * advances the times and calls Apply, and Restore puts the pose back once nothing runs. Since each
 * pose is built from the rest values, errors don't pile up, but position, scale or rotation set
 * from elsewhere meanwhile is overwritten.
 */
#include "engine/ui/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ease.h"
#include "engine/core/runtime.h"
#include "engine/ui/image.h"

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;

}  // namespace

float Animator::DefaultSeconds(AnimationKind kind) {
    switch (kind) {
        case AnimationKind::Pulse:
            return 0.3f;
        case AnimationKind::Bounce:
            return 0.45f;
        case AnimationKind::Shake:
            return 0.4f;
        case AnimationKind::Spin:
            return 0.6f;
        case AnimationKind::Glow:
            return 1.2f;
    }
    return 0.5f;
}

// Mapping a name again changes its entry in place, so indices in running_ stay right and a play
// under way takes on the new kind and length. The stored length is positive either way, which the
// divisions in Apply rely on.
void Animator::MapTrigger(std::string name, AnimationKind kind, float seconds) {
    if (Mapping* m = FindMapping(name, false)) {
        m->kind = kind;
        m->seconds = seconds > 0 ? seconds : DefaultSeconds(kind);
        return;
    }
    mappings_.push_back(
        {std::move(name), kind, seconds > 0 ? seconds : DefaultSeconds(kind), false, false});
}

void Animator::MapBool(std::string name, AnimationKind kind, float seconds) {
    if (Mapping* m = FindMapping(name, true)) {
        m->kind = kind;
        m->seconds = seconds > 0 ? seconds : DefaultSeconds(kind);
        return;
    }
    mappings_.push_back(
        {std::move(name), kind, seconds > 0 ? seconds : DefaultSeconds(kind), true, false});
}

// A trigger and a flag may share a name, as both must match. The pointer holds only until another
// mapping is added.
Animator::Mapping* Animator::FindMapping(std::string_view name, bool flag) {
    for (Mapping& m : mappings_) {
        if (m.flag == flag && m.name == name)
            return &m;
    }
    return nullptr;
}

void Animator::SetTrigger(std::string_view name) {
    Mapping* m = FindMapping(name, false);
    // A trigger fired while inactive or disabled is dropped, not kept for later.
    if (!m || !Object().ActiveInHierarchy() || !Enabled())
        return;
    Begin(size_t(m - mappings_.data()));
}

void Animator::SetBool(std::string_view name, bool value) {
    Mapping* m = FindMapping(name, true);
    if (!m || m->value == value)
        return;
    // Recorded even while the object is inactive, so that OnEnable can start the loop.
    m->value = value;
    const size_t index = size_t(m - mappings_.data());
    if (value) {
        if (Object().ActiveInHierarchy() && Enabled())
            Begin(index);
        return;
    }
    std::erase_if(running_, [index](const Running& r) { return r.mapping == index; });
    if (running_.empty()) {
        Restore();
    } else {
        // Other animations still run, so the pose is rebuilt without this loop at once and the
        // rest pose is kept.
        Apply();
    }
}

bool Animator::GetBool(std::string_view name) const {
    for (const Mapping& m : mappings_) {
        if (m.flag && m.name == name)
            return m.value;
    }
    return false;
}

void Animator::Begin(size_t mapping) {
    // Captured only when nothing runs yet; in the middle of an animation the displaced pose would
    // be taken for the resting one.
    if (!haveRest_)
        CaptureRest();
    for (Running& r : running_) {
        if (r.mapping == mapping) {
            // Starting again rewinds the entry instead of adding a second, which would double the
            // effect.
            r.time = 0.0f;
            return;
        }
    }
    running_.push_back({mapping, 0.0f});
    GetRuntime().RequestFrame();
}

void Animator::CaptureRest() {
    GameObject& o = Object();
    restPosition_ = o.rect.anchoredPosition;
    restScale_ = o.rect.localScale;
    restRotation_ = o.rect.localRotation;
    glowImage_ = glowTarget ? glowTarget->GetComponent<Image>() : o.GetComponent<Image>();
    restGlowScale_ = glowTarget ? glowTarget->rect.localScale : Vec2{1, 1};
    restGlowAlpha_ = glowImage_ ? glowImage_->color.a : 1.0f;
    haveRest_ = true;
}

void Animator::Restore() {
    if (!haveRest_)
        return;
    GameObject& o = Object();
    o.SetAnchoredPosition(restPosition_);
    o.SetLocalScale(restScale_);
    o.SetLocalRotation(restRotation_);
    if (glowTarget && !glowTarget->IsDestroying())
        glowTarget->SetLocalScale(restGlowScale_);
    if (glowImage_)
        glowImage_->SetAlpha(restGlowAlpha_);
    // Makes the next Begin capture afresh, so a move made between animations becomes the new
    // resting place.
    haveRest_ = false;
}

void Animator::Apply() {
    Vec2 offset{};
    float scale = 1.0f, rotation = 0.0f, glow = 0.0f;
    for (const Running& r : running_) {
        const Mapping& m = mappings_[r.mapping];
        // Flags wrap around and triggers stop at 1: a 1.2 s loop at 1.5 s gives 1.25, wrapped to
        // 0.25, where wave is 0.5.
        const float p =
            m.flag ? std::fmod(r.time / m.seconds, 1.0f) : std::min(1.0f, r.time / m.seconds);
        const float hump = std::sin(kPi * p);                       // 0 -> 1 -> 0
        const float wave = 0.5f - 0.5f * std::cos(2.0f * kPi * p);  // 0 -> 1 -> 0, smooth ends
        switch (m.kind) {
            case AnimationKind::Pulse:
                // With pulseScale 0.12 a trigger peaks at 1.12 times the resting scale and a loop
                // at 1.06.
                scale *= 1.0f + (m.flag ? pulseScale * 0.5f * wave : pulseScale * hump);
                break;
            case AnimationKind::Bounce:
                offset.y += bounceHeight * hump;
                break;
            case AnimationKind::Shake: {
                const float fade = m.flag ? 1.0f : 1.0f - p;
                // Whole numbers of swings, four per play or two per loop, bring the offset back to
                // 0 at the end.
                offset.x +=
                    shakeDistance * std::sin(2.0f * kPi * (m.flag ? 2.0f : 4.0f) * p) * fade;
                break;
            }
            case AnimationKind::Spin:
                // A loop turns at constant speed, so its seam doesn't show; a single turn eases in
                // and out.
                rotation -= 360.0f * (m.flag ? p : Evaluate(Ease::InOutQuad, p));
                break;
            case AnimationKind::Glow:
                // Overlapping glows take the strongest, which keeps the value within 0 to 1 and
                // the alpha at no less than half its resting value.
                glow = std::max(glow, m.flag ? wave : hump);
                break;
        }
    }
    GameObject& o = Object();
    o.SetAnchoredPosition(restPosition_ + offset);
    o.SetLocalScale(restScale_ * scale);
    o.SetLocalRotation(restRotation_ + rotation);
    if (glowTarget && !glowTarget->IsDestroying()) {
        glowTarget->SetLocalScale(restGlowScale_ * (1.0f + 0.08f * glow));
    }
    if (glowImage_)
        glowImage_->SetAlpha(restGlowAlpha_ * (1.0f - 0.5f * glow));
}

void Animator::Update() {
    if (running_.empty())
        return;
    // Unscaled time keeps these animations moving while the time scale is 0.
    const float dt = float(GetRuntime().Clock().unscaledDeltaTime);
    for (Running& r : running_)
        r.time += dt;
    // Finished triggers leave before the pose is built; flags stay until cleared or disabled.
    std::erase_if(running_, [this](const Running& r) {
        const Mapping& m = mappings_[r.mapping];
        return !m.flag && r.time >= m.seconds;
    });
    if (running_.empty()) {
        Restore();
        return;
    }
    Apply();
    GetRuntime().RequestFrame();
}

// Flag values survive, so OnEnable starts their loops again from the beginning, while interrupted
// triggers are not resumed.
void Animator::OnDisable() {
    running_.clear();
    Restore();
}

void Animator::OnEnable() {
    for (size_t i = 0; i < mappings_.size(); ++i) {
        if (mappings_[i].flag && mappings_[i].value)
            Begin(i);
    }
}

}  // namespace engine
