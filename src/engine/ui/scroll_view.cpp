/*
 * Moves a content object sideways by drag, glide, spring or timed slide. A press starts a drag,
 * moves place the content and record pointer samples, and the release turns recent samples into a
 * speed for Released, which subclasses may override. Update then advances either a timed slide or
 * the glide and spring, and does nothing during a drag. The flags dragging_, animating_ and
 * moving_ decide who owns the position, so code that takes over must clear the others. Frames are
 * requested only while motion remains.
 */
#include "engine/ui/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ease.h"
#include "engine/core/runtime.h"

namespace engine {
namespace {

constexpr double kVelocityWindow = 0.1;
constexpr float kRubber = 0.55f;

// How far content shows when dragged `over` units past an end: less and less as it goes.
float Rubber(float over, float view) {
    if (view <= 0.0f)
        return 0.0f;
    // The result approaches the view's width without passing it: in a view 1000 wide, a pull of
    // 1000 shows about 355.
    const float d = (1.0f - 1.0f / (std::fabs(over) * kRubber / view + 1.0f)) * view;
    return over < 0 ? -d : d;
}

// The inverse of Rubber: about 355 shown in a view 1000 wide gives back a pull of about 1000. The
// cap keeps the divisor above zero when the stretch nears the full view.
float Unrubber(float shown, float view) {
    if (view <= 0.0f)
        return 0.0f;
    const float d = std::min(std::fabs(shown), view * 0.999f);
    const float over = view / kRubber * (1.0f / (1.0f - d / view) - 1.0f);
    return shown < 0 ? -over : over;
}

// A critically damped approach towards a target that carries the incoming velocity.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    // Approximates exp(-x); at x = 1 it gives 1 / 2.715, about 0.368.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    return target + (change + temp) * decay;
}

}  // namespace

float ScrollView::ViewWidth() const {
    return View().LocalRect().width;
}

float ScrollView::Position() const {
    return content ? content->LocalPosition().x : 0.0f;
}

float ScrollView::MaxPosition() const {
    if (!content)
        return 0.0f;
    const Rect view = View().LocalRect();
    const Rect c = content->LocalRect();
    // Lines up the scaled left edges. With the view starting at -500 and the content at -1500,
    // both in local units at scale 1, the result is 1000.
    return view.x - c.x * content->rect.localScale.x;
}

float ScrollView::MinPosition() const {
    if (!content)
        return 0.0f;
    const Rect view = View().LocalRect();
    const Rect c = content->LocalRect();
    const float min = view.x + view.width - (c.x + c.width) * content->rect.localScale.x;
    // Content narrower than the view would put the minimum above the maximum. Both then become the
    // same position, which keeps it at the left edge.
    return std::min(min, MaxPosition());
}

void ScrollView::SetPosition(float x) {
    if (!content)
        return;
    moving_ = false;
    animating_ = false;
    velocity_ = 0.0f;
    content->SetLocalPosition({x, content->LocalPosition().y});
}

float ScrollView::NormalizedPosition() const {
    const float range = MaxPosition() - MinPosition();
    return range > 0.0f ? (MaxPosition() - Position()) / range : 0.0f;
}

void ScrollView::SetNormalizedPosition(float t) {
    SetPosition(MaxPosition() - std::clamp(t, 0.0f, 1.0f) * (MaxPosition() - MinPosition()));
}

void ScrollView::AnimateTo(float x, float seconds) {
    if (!content)
        return;
    moving_ = false;
    velocity_ = 0.0f;
    // SetPosition also ends a slide already under way, and returning here keeps a zero duration
    // out of the division in Update.
    if (seconds <= 0.0f || std::fabs(x - Position()) < 0.01f) {
        SetPosition(x);
        return;
    }
    animating_ = true;
    animFrom_ = Position();
    animTo_ = x;
    animTime_ = 0.0f;
    animDuration_ = seconds;
    GetRuntime().RequestFrame();
}

float ScrollView::PointerX(Vec2 world) const {
    return View().WorldToLocal(world).x;
}

void ScrollView::AddSample(float x) {
    const double now = GetRuntime().Clock().unscaledTime;
    if (sampleCount_ > 0) {
        // sampleHead_ is the next slot to write, so the newest sample sits one behind it. Adding
        // the size first keeps the unsigned index from wrapping: head 0 gives slot 7.
        Sample& last = samples_[(sampleHead_ + samples_.size() - 1) % samples_.size()];
        // Several moves within one frame share its time: keep the latest.
        if (last.time == now) {
            last.x = x;
            return;
        }
    }
    samples_[sampleHead_] = {now, x};
    sampleHead_ = (sampleHead_ + 1) % samples_.size();
    sampleCount_ = std::min(sampleCount_ + 1, samples_.size());
}

float ScrollView::ReleaseVelocity() const {
    if (sampleCount_ < 2)
        return 0.0f;
    const size_t n = samples_.size();
    const Sample& newest = samples_[(sampleHead_ + n - 1) % n];
    const double now = GetRuntime().Clock().unscaledTime;
    // A finger that stopped before lifting throws nothing.
    if (now - newest.time > kVelocityWindow)
        return 0.0f;
    // Walks back to the oldest sample within the window and divides the distance by the time. From
    // 60 to 120 in 0.05 seconds is 1200 units per second.
    const Sample* oldest = &newest;
    for (size_t i = 2; i <= sampleCount_; ++i) {
        const Sample& s = samples_[(sampleHead_ + n - i) % n];
        if (newest.time - s.time > kVelocityWindow)
            break;
        oldest = &s;
    }
    const double dt = newest.time - oldest->time;
    return dt > 0 ? float((newest.x - oldest->x) / dt) : 0.0f;
}

void ScrollView::PointerDown(Vec2 world) {
    if (locked || !content)
        return;
    dragging_ = true;
    moving_ = false;
    animating_ = false;
    velocity_ = 0.0f;
    // Forgets the previous drag's samples. The head can stay where it is, since only the count
    // says how many are valid.
    sampleCount_ = 0;
    dragStartPointer_ = PointerX(world);
    // Grabbed while overstretched: continue from the stretch it shows.
    const float x = Position();
    const float view = ViewWidth();
    if (x > MaxPosition()) {
        // PointerDrag applies Rubber to this value again, so it must be the unsoftened distance,
        // or the content would jump at the first move.
        dragStartContent_ = MaxPosition() + Unrubber(x - MaxPosition(), view);
    } else if (x < MinPosition()) {
        dragStartContent_ = MinPosition() + Unrubber(x - MinPosition(), view);
    } else {
        dragStartContent_ = x;
    }
    AddSample(dragStartPointer_);
}

void ScrollView::PointerDrag(Vec2 world, bool) {
    if (!dragging_)
        return;
    const float pointer = PointerX(world);
    AddSample(pointer);
    // Measured from the start of the drag, not from the last move, so softened positions are never
    // fed back in.
    const float raw = dragStartContent_ + (pointer - dragStartPointer_);
    const float max = MaxPosition(), min = MinPosition();
    float x = raw;
    if (raw > max)
        x = max + Rubber(raw - max, ViewWidth());
    if (raw < min)
        x = min + Rubber(raw - min, ViewWidth());
    content->SetLocalPosition({x, content->LocalPosition().y});
}

void ScrollView::PointerUp(Vec2 world, bool) {
    EndDrag(world, true);
}

void ScrollView::PointerCancel() {
    EndDrag({}, false);
}

void ScrollView::EndDrag(Vec2 world, bool withPoint) {
    if (!dragging_)
        return;
    // The last point must be applied while dragging_ is still set, because PointerDrag ignores it
    // otherwise. A cancel has no point but still reaches Released, so the content does not stay
    // overstretched.
    if (withPoint)
        PointerDrag(world, true);
    dragging_ = false;
    Released(ReleaseVelocity());
}

void ScrollView::Released(float velocity) {
    velocity_ = inertia ? velocity : 0.0f;
    // Set even at zero speed, so that Update gets a pass to spring overstretched content back; it
    // clears the flag if there is nothing to do.
    moving_ = true;
    GetRuntime().RequestFrame();
}

void ScrollView::OnDisable() {
    dragging_ = false;
    // Finishes an interrupted slide at its target instead of leaving the content halfway.
    if (animating_)
        SetPosition(animTo_);
    moving_ = false;
    velocity_ = 0.0f;
}

void ScrollView::Update() {
    if (!content || dragging_)
        return;
    const float dt = float(GetRuntime().Clock().unscaledDeltaTime);
    if (animating_) {
        animTime_ += dt;
        const float t = std::min(1.0f, animTime_ / animDuration_);
        content->SetLocalPosition(
            {Lerp(animFrom_, animTo_, Evaluate(Ease::OutQuad, t)), content->LocalPosition().y});
        if (t >= 1.0f) {
            animating_ = false;
        } else {
            GetRuntime().RequestFrame();
        }
        return;
    }
    if (!moving_)
        return;
    float x = Position();
    const float max = MaxPosition(), min = MinPosition();
    if (x > max + 0.01f || x < min - 0.01f) {
        const float target = x > max ? max : min;
        x = SmoothDamp(x, target, velocity_, elasticity, dt);
        // The approach only creeps closer, so it is ended by hand. Speed is tested too, so content
        // still moving fast near the end is not stopped dead.
        if (std::fabs(x - target) < 0.5f && std::fabs(velocity_) < 10.0f) {
            x = target;
            velocity_ = 0.0f;
        }
    } else {
        // Raising the rate to the elapsed time makes the slowdown independent of frame rate: at
        // 0.135, a speed of 1000 is 135 after one second.
        velocity_ *= std::pow(decelerationRate, dt);
        x += velocity_ * dt;
        if (std::fabs(velocity_) < 1.0f)
            velocity_ = 0.0f;
    }
    content->SetLocalPosition({x, content->LocalPosition().y});
    const bool outside = x > max + 0.01f || x < min - 0.01f;
    // A glide that ran past an end keeps moving even at zero speed, so the next update takes the
    // spring branch.
    moving_ = velocity_ != 0.0f || outside;
    if (moving_)
        GetRuntime().RequestFrame();
}

}  // namespace engine
