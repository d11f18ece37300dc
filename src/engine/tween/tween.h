#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "engine/core/ease.h"
#include "engine/core/math.h"
#include "engine/core/system.h"

namespace engine {

class GameObject;
class Image;
class Runtime;
class Tweener;

enum class TweenProperty : uint8_t { LocalPosition, WorldPosition, Scale, Rotation, Fill };

struct TweenId {
    uint32_t index = UINT32_MAX;
    uint32_t generation = 0;
};

// A handle to a started tween for setting its options; harmless once the tween has ended.
class TweenRef {
public:
    TweenRef(Tweener* tweener, TweenId id) : tweener_(tweener), id_(id) {}
    // The action run once when the tween reaches its end (never when it is stopped).
    TweenRef& OnComplete(std::function<void()> action);
    TweenRef& SetEase(Ease ease);
    // Waits this long (in the tween's own time) before it starts moving from where it is then.
    TweenRef& SetDelay(float seconds);
    // Runs on unscaled time, so it keeps moving while the time scale is 0.
    TweenRef& SetUnscaled(bool unscaled = true);
    bool IsActive() const;
    void Stop();
    TweenId Id() const { return id_; }

private:
    Tweener* tweener_;
    TweenId id_;
};

// The runtime's tweens. They advance on game time after each frame's routines.
//
// Overlap rule: a new tween of the same property on the same target replaces the running one,
// starting from wherever the target is now, so the target comes to rest at the newest
// destination. The replaced tween's completion action is not lost: it runs when its replacement
// completes, before the replacement's own action (and so on down a chain of replacements).
// Stopping a tween, by target or all at once, runs no completion action. Tweens of an object that
// is destroyed end silently.
class Tweener : public System {
public:
    explicit Tweener(Runtime& runtime) : runtime_(runtime) {}

    TweenRef MoveLocal(GameObject* target, Vec2 to, float duration, Ease ease = Ease::OutQuad);
    TweenRef MoveWorld(GameObject* target, Vec2 to, float duration, Ease ease = Ease::OutQuad);
    TweenRef ScaleTo(GameObject* target, Vec2 to, float duration, Ease ease = Ease::OutQuad);
    TweenRef RotateTo(GameObject* target, float degrees, float duration, Ease ease = Ease::OutQuad);
    // Tweens an image's fill amount (0..1); the image's object is the tween's target.
    TweenRef FillTo(Image* image, float to, float duration, Ease ease = Ease::OutQuad);

    // Pause keeps each tween's remaining time; Resume carries on from there.
    void Pause(const GameObject* target);
    void Resume(const GameObject* target);
    void Stop(const GameObject* target);
    void StopAll();
    bool IsTweening(const GameObject* target) const;
    size_t ActiveCount() const { return active_; }

    void Update(const FrameClock& clock) override;
    void OnObjectsDestroying() override;
    bool IsBusy() const override { return running_ > 0; }

private:
    friend class TweenRef;
    struct Tween {
        GameObject* target = nullptr;
        Image* fill = nullptr;
        TweenProperty property = TweenProperty::LocalPosition;
        Ease ease = Ease::OutQuad;
        Vec2 from{};
        Vec2 to{};
        float duration = 0;
        float elapsed = 0;
        float delay = 0;
        bool started = false;
        bool paused = false;
        bool unscaled = false;
        bool live = false;
        uint32_t generation = 0;
        std::function<void()> onComplete;
        std::vector<std::function<void()>> inherited;
    };
    struct Key {
        const void* identity;
        TweenProperty property;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return std::hash<const void*>()(k.identity) * 31u + size_t(k.property);
        }
    };

    TweenRef Begin(GameObject* target, Image* fill, TweenProperty property, Vec2 to, float duration,
                   Ease ease);
    Tween* Get(TweenId id);
    const Tween* Get(TweenId id) const;
    Vec2 Current(const Tween& t) const;
    void Apply(Tween& t, Vec2 value);
    void Free(uint32_t index);
    void SetPaused(const GameObject* target, bool paused);

    Runtime& runtime_;
    std::vector<Tween> slots_;
    std::vector<uint32_t> free_;
    std::unordered_map<Key, uint32_t, KeyHash> byKey_;
    std::vector<uint32_t> finished_;
    size_t active_ = 0;
    size_t running_ = 0;
};

// The tweens of the runtime that owns `object`.
Tweener& Tweens(const GameObject& object);

}  // namespace engine
