#pragma once

#include <array>

#include "engine/ui/widget.h"

namespace engine {

// A horizontally scrolling view. The content object, a child of the viewport (which should carry
// a RectMask), is dragged by the pointer; on release it keeps gliding and slows down, and past
// either end it stretches softly and springs back. Positions are in the viewport's local units.
class ScrollView : public Widget {
public:
    // The visible window; this object when left empty.
    GameObject* viewport = nullptr;
    // The moving child of the viewport, wider than it.
    GameObject* content = nullptr;
    bool inertia = true;
    // The fraction of the glide speed left after one second.
    float decelerationRate = 0.135f;
    // Roughly how many seconds the spring takes to bring an overstretched content back.
    float elasticity = 0.1f;
    // Stops dragging; the content still moves when sent somewhere in code.
    bool locked = false;

    // The content's x position and its allowed range (left end shown at Max, right end at Min).
    float Position() const;
    float MinPosition() const;
    float MaxPosition() const;
    // Moves the content at once, stopping any glide.
    void SetPosition(float x);
    // 0 with the left end shown, 1 with the right end shown.
    float NormalizedPosition() const;
    void SetNormalizedPosition(float t);
    // Slides the content to x over `seconds` (unscaled time).
    void AnimateTo(float x, float seconds);
    float Velocity() const { return velocity_; }
    bool Dragging() const { return dragging_; }
    // True while the content glides, springs back or animates.
    bool Moving() const { return moving_ || animating_; }

    void Update() override;
    void OnDisable() override;
    bool IsDragSurface() const override { return !locked && Enabled() && content; }
    void PointerDown(Vec2 world) override;
    void PointerDrag(Vec2 world, bool over) override;
    void PointerUp(Vec2 world, bool over) override;
    void PointerCancel() override;

protected:
    // Called when a drag ends, with the pointer's speed over the last moments (units/s).
    virtual void Released(float velocity);
    GameObject& View() const { return viewport ? *viewport : Object(); }
    float ViewWidth() const;

private:
    struct Sample {
        double time;
        float x;
    };
    float PointerX(Vec2 world) const;
    void AddSample(float x);
    float ReleaseVelocity() const;
    void EndDrag(Vec2 world, bool withPoint);

    bool dragging_ = false;
    bool moving_ = false;
    bool animating_ = false;
    float velocity_ = 0.0f;
    float dragStartPointer_ = 0.0f;
    float dragStartContent_ = 0.0f;
    float animFrom_ = 0.0f;
    float animTo_ = 0.0f;
    float animTime_ = 0.0f;
    float animDuration_ = 0.0f;
    std::array<Sample, 8> samples_{};
    size_t sampleCount_ = 0;
    size_t sampleHead_ = 0;
};

}  // namespace engine
