#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class Image;

enum class AnimationKind { Pulse, Bounce, Shake, Spin, Glow };

// Small procedural animations of its own object, started by name: a trigger plays its animation
// once, a bool flag loops its animation while it is true. When the last animation ends or its flag
// is cleared, the object is put back exactly at its resting position, scale and rotation.
//
//   animator->MapTrigger("Click", AnimationKind::Pulse);
//   animator->MapBool("Focus", AnimationKind::Glow);
//   animator->SetTrigger("Click");
class Animator : public Component {
public:
    // What Glow breathes: this object's alpha and scale. When empty, the object's own Image alpha.
    GameObject* glowTarget = nullptr;
    // How far the animations reach, in layout units and scale fractions.
    float pulseScale = 0.12f;
    float bounceHeight = 36.0f;
    float shakeDistance = 16.0f;

    // Maps a trigger to an animation played once over `seconds` (0: the kind's own length).
    void MapTrigger(std::string name, AnimationKind kind, float seconds = 0.0f);
    // Maps a flag to an animation looped every `seconds` (0: the kind's own period).
    void MapBool(std::string name, AnimationKind kind, float seconds = 0.0f);
    // Plays the trigger's animation from its start; unknown names do nothing.
    void SetTrigger(std::string_view name);
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    // True while any animation runs.
    bool Playing() const { return !running_.empty(); }

    void Update() override;
    void OnDisable() override;
    void OnEnable() override;

    // Length of one play (or one loop) of each kind when not given.
    static float DefaultSeconds(AnimationKind kind);

private:
    struct Mapping {
        std::string name;
        AnimationKind kind;
        float seconds;
        bool flag;
        bool value;
    };
    struct Running {
        size_t mapping;
        float time;
    };
    Mapping* FindMapping(std::string_view name, bool flag);
    void Begin(size_t mapping);
    void CaptureRest();
    void Apply();
    void Restore();

    std::vector<Mapping> mappings_;
    std::vector<Running> running_;
    bool haveRest_ = false;
    Vec2 restPosition_{};
    Vec2 restScale_{1, 1};
    float restRotation_ = 0.0f;
    Vec2 restGlowScale_{1, 1};
    float restGlowAlpha_ = 1.0f;
    Image* glowImage_ = nullptr;
};

}  // namespace engine
