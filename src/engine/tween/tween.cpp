/*
 * Runs property animations out of a pool of reusable slots. The public starters all lead to Begin,
 * which fills a slot and registers it in byKey_ under its target and property. Update then
 * advances the slots, writes the eased values and retires the tweens that reached their end.
 * Handles find their slot through Get, so one that outlived its tween does nothing. active_ counts
 * the live slots and running_ the live ones that are not paused, so both must change together with
 * those flags.
 */
#include "engine/tween/tween.h"

#include <algorithm>

#include "engine/core/clock.h"
#include "engine/core/runtime.h"
#include "engine/ui/image.h"

namespace engine {

Tweener& Tweens(const GameObject& object) {
    return object.GetRuntime().GetSystem<Tweener>();
}

// Setting an action again replaces the earlier one; actions inherited from replaced tweens are
// kept apart and still run.
TweenRef& TweenRef::OnComplete(std::function<void()> action) {
    if (auto* t = tweener_->Get(id_))
        t->onComplete = std::move(action);
    return *this;
}

TweenRef& TweenRef::SetEase(Ease ease) {
    if (auto* t = tweener_->Get(id_))
        t->ease = ease;
    return *this;
}

// A negative delay counts as none. On a tween already moving, a delay holds it where it is and
// elapsed carries on afterwards.
TweenRef& TweenRef::SetDelay(float seconds) {
    if (auto* t = tweener_->Get(id_))
        t->delay = std::max(0.0f, seconds);
    return *this;
}

TweenRef& TweenRef::SetUnscaled(bool unscaled) {
    if (auto* t = tweener_->Get(id_))
        t->unscaled = unscaled;
    return *this;
}

// A paused or still delayed tween counts as active too.
bool TweenRef::IsActive() const {
    return tweener_->Get(id_) != nullptr;
}

void TweenRef::Stop() {
    if (tweener_->Get(id_))
        tweener_->Free(id_.index);
}

// Finds the slot only while it is live and of the same generation. An empty id has index
// UINT32_MAX and fails the bounds check, which makes the handle for a missing target inert. The
// pointer reaches into slots_, so it must not be kept across Begin, which may grow the vector.
Tweener::Tween* Tweener::Get(TweenId id) {
    if (id.index >= slots_.size())
        return nullptr;
    Tween& t = slots_[id.index];
    return t.live && t.generation == id.generation ? &t : nullptr;
}

const Tweener::Tween* Tweener::Get(TweenId id) const {
    return const_cast<Tweener*>(this)->Get(id);
}

TweenRef Tweener::MoveLocal(GameObject* target, Vec2 to, float duration, Ease ease) {
    return Begin(target, nullptr, TweenProperty::LocalPosition, to, duration, ease);
}

TweenRef Tweener::MoveWorld(GameObject* target, Vec2 to, float duration, Ease ease) {
    return Begin(target, nullptr, TweenProperty::WorldPosition, to, duration, ease);
}

TweenRef Tweener::ScaleTo(GameObject* target, Vec2 to, float duration, Ease ease) {
    return Begin(target, nullptr, TweenProperty::Scale, to, duration, ease);
}

TweenRef Tweener::RotateTo(GameObject* target, float degrees, float duration, Ease ease) {
    return Begin(target, nullptr, TweenProperty::Rotation, {degrees, 0}, duration, ease);
}

// The image's object becomes the target, so pausing or stopping by object reaches fill tweens too,
// while the image itself goes into the key.
TweenRef Tweener::FillTo(Image* image, float to, float duration, Ease ease) {
    if (!image)
        return {this, {}};
    return Begin(&image->Object(), image, TweenProperty::Fill, {to, 0}, duration, ease);
}

TweenRef Tweener::Begin(GameObject* target, Image* fill, TweenProperty property, Vec2 to,
                        float duration, Ease ease) {
    if (!target || target->IsDestroying())
        return {this, {}};
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = uint32_t(slots_.size());
        slots_.emplace_back();
    }
    Tween& t = slots_[index];
    t.target = target;
    t.fill = fill;
    t.property = property;
    t.ease = ease;
    t.to = to;
    t.duration = std::max(0.0f, duration);
    t.elapsed = 0;
    t.delay = 0;
    t.started = false;
    t.paused = false;
    t.unscaled = false;
    t.live = true;
    // Marks the reused slot as a new tween, so handles to its former one no longer match.
    t.generation++;
    t.onComplete = nullptr;
    t.inherited.clear();
    active_++;
    running_++;

    // Local and world position are different properties and so different keys: neither move
    // replaces the other.
    const Key key{fill ? static_cast<const void*>(fill) : target, property};
    auto [it, inserted] = byKey_.try_emplace(key, index);
    if (!inserted) {
        Tween& old = slots_[it->second];
        // The replaced tween's completions run when this one completes.
        t.inherited = std::move(old.inherited);
        // Appended after the inherited ones, so when A is replaced by B and B by C, the actions
        // run in the order A, B, C.
        if (old.onComplete)
            t.inherited.push_back(std::move(old.onComplete));
        const uint32_t oldIndex = it->second;
        // The key stays and now names the new slot. The old slot is retired by hand below, with
        // the counters adjusted as Free would do.
        it->second = index;
        Tween& replaced = slots_[oldIndex];
        replaced.live = false;
        replaced.onComplete = nullptr;
        replaced.inherited.clear();
        if (!replaced.paused)
            running_--;
        active_--;
        free_.push_back(oldIndex);
        // A replacement takes over a paused tween's state too.
        t.paused = replaced.paused;
        // The new tween was counted as running above, which a paused one must not be.
        if (t.paused)
            running_--;
    }
    return {this, {index, t.generation}};
}

Vec2 Tweener::Current(const Tween& t) const {
    switch (t.property) {
        case TweenProperty::LocalPosition:
            return t.target->LocalPosition();
        case TweenProperty::WorldPosition:
            return t.target->WorldPosition();
        case TweenProperty::Scale:
            return t.target->rect.localScale;
        case TweenProperty::Rotation:
            return {t.target->rect.localRotation, 0};
        case TweenProperty::Fill:
            return {t.fill->fillAmount, 0};
    }
    return {};
}

void Tweener::Apply(Tween& t, Vec2 value) {
    switch (t.property) {
        case TweenProperty::LocalPosition:
            t.target->SetLocalPosition(value);
            break;
        case TweenProperty::WorldPosition:
            t.target->SetWorldPosition(value);
            break;
        case TweenProperty::Scale:
            t.target->SetLocalScale(value);
            break;
        case TweenProperty::Rotation:
            t.target->SetLocalRotation(value.x);
            break;
        case TweenProperty::Fill:
            t.fill->SetFillAmount(value.x);
            break;
    }
}

// Drops the completion actions unrun, so a caller that wants them must move them out first. The
// slot stays in slots_ for reuse, which lets loops by index call this as they go.
void Tweener::Free(uint32_t index) {
    Tween& t = slots_[index];
    if (!t.live)
        return;
    const Key key{t.fill ? static_cast<const void*>(t.fill) : t.target, t.property};
    auto it = byKey_.find(key);
    // Erases the key only while it names this slot, so an entry belonging to another tween is left
    // alone.
    if (it != byKey_.end() && it->second == index)
        byKey_.erase(it);
    t.live = false;
    t.onComplete = nullptr;
    t.inherited.clear();
    t.target = nullptr;
    t.fill = nullptr;
    if (!t.paused)
        running_--;
    active_--;
    free_.push_back(index);
}

void Tweener::Update(const FrameClock& clock) {
    if (running_ == 0)
        return;
    finished_.clear();
    for (uint32_t i = 0; i < slots_.size(); ++i) {
        Tween& t = slots_[i];
        if (!t.live || t.paused)
            continue;
        float dt = float(t.unscaled ? clock.unscaledDeltaTime : clock.deltaTime);
        if (t.delay > 0) {
            // Time left over when the delay runs out goes into the motion: with 0.25 s still to
            // wait and a 0.5 s frame, delay becomes -0.25 and the tween advances by 0.25 s.
            t.delay -= dt;
            if (t.delay > 0)
                continue;
            dt = -t.delay;
            t.delay = 0;
        }
        // The start value is read once, at the first movement; later steps interpolate from it and
        // not from the current value.
        if (!t.started) {
            t.started = true;
            t.from = Current(t);
        }
        t.elapsed += dt;
        // A zero duration would divide by zero, so it counts as complete at the first step.
        const float progress = t.duration > 0 ? std::min(1.0f, t.elapsed / t.duration) : 1.0f;
        Apply(t, Lerp(t.from, t.to, Evaluate(t.ease, progress)));
        if (progress >= 1.0f)
            finished_.push_back(i);
    }
    if (finished_.empty())
        return;
    // Completion actions run after the sweep, so they may start tweens freely.
    std::vector<std::function<void()>> actions;
    for (uint32_t index : finished_) {
        Tween& t = slots_[index];
        if (!t.live)
            continue;
        for (auto& a : t.inherited)
            actions.push_back(std::move(a));
        if (t.onComplete)
            actions.push_back(std::move(t.onComplete));
        // Comes after the moves above because it clears the actions, and before they run, so that
        // an action tweening the same property starts afresh instead of replacing this tween.
        Free(index);
    }
    for (auto& action : actions)
        action();
}

void Tweener::SetPaused(const GameObject* target, bool paused) {
    for (Tween& t : slots_) {
        // Skipping tweens already in the wanted state keeps running_ from being adjusted twice.
        if (!t.live || t.target != target || t.paused == paused)
            continue;
        t.paused = paused;
        if (paused) {
            running_--;
        } else {
            running_++;
        }
    }
}

void Tweener::Pause(const GameObject* target) {
    SetPaused(target, true);
}
void Tweener::Resume(const GameObject* target) {
    SetPaused(target, false);
}

void Tweener::Stop(const GameObject* target) {
    for (uint32_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i].live && slots_[i].target == target)
            Free(i);
    }
}

void Tweener::StopAll() {
    for (uint32_t i = 0; i < slots_.size(); ++i)
        Free(i);
}

bool Tweener::IsTweening(const GameObject* target) const {
    for (const Tween& t : slots_) {
        if (t.live && t.target == target)
            return true;
    }
    return false;
}

// Has to run while the destroyed objects can still be queried, since it asks each live tween's
// target. That target is not null, because Begin refuses null.
void Tweener::OnObjectsDestroying() {
    if (active_ == 0)
        return;
    for (uint32_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i].live && slots_[i].target->IsDestroying())
            Free(i);
    }
}

}  // namespace engine
