/*
 * Scrolls `content` by dragging, lets it glide after release, and passes sideways drags to another
 * widget. PointerDown records the press, the first PointerDrag fixes the axis for the rest of the
 * gesture, and PointerUp leaves a velocity that Update then wears down. All movement goes through
 * SetOffset, which clamps it to the content.
 */
#include "home/vertical_scroll.h"

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.h"

namespace game {

engine::Vec2 VerticalScroll::Local(engine::Vec2 world) const {
    return Object().WorldToLocal(world);
}

float VerticalScroll::Offset() const {
    return content ? content->rect.anchoredPosition.y : 0.0f;
}

float VerticalScroll::MaxOffset() const {
    if (!content)
        return 0.0f;
    // Content shorter than the viewport gives 0, so it cannot be scrolled at all.
    return std::max(0.0f, content->Size().y - Object().Size().y);
}

void VerticalScroll::SetOffset(float offset) {
    if (content)
        content->SetAnchoredPosition(
            {content->rect.anchoredPosition.x, std::clamp(offset, 0.0f, MaxOffset())});
}

void VerticalScroll::PointerDown(engine::Vec2 world) {
    axis_ = Axis::Undecided;
    pressWorld_ = world;
    startOffset_ = Offset();
    lastY_ = Local(world).y;
    lastTime_ = GetRuntime().Clock().unscaledTime;
    // A press also stops a glide that is still running.
    velocity_ = 0.0f;
    dragging_ = true;
}

void VerticalScroll::PointerDrag(engine::Vec2 world, bool over) {
    if (axis_ == Axis::Undecided) {
        const engine::Vec2 moved = world - pressWorld_;
        // A tie, or a missing crossAxis, goes to Vertical: a move of (6, -4) turns sideways, (5,
        // 5) scrolls.
        if (std::abs(moved.x) > std::abs(moved.y) && crossAxis) {
            axis_ = Axis::Sideways;
            // The other widget gets the original press point, so it sees the whole drag and not
            // just the part after the decision.
            crossAxis->PointerDown(pressWorld_);
        } else {
            axis_ = Axis::Vertical;
        }
    }
    if (axis_ == Axis::Sideways) {
        crossAxis->PointerDrag(world, over);
        return;
    }
    const float y = Local(world).y;
    const double now = GetRuntime().Clock().unscaledTime;
    // Two events with the same time stamp keep the earlier velocity; dividing by their difference
    // would be a division by zero.
    if (now > lastTime_)
        velocity_ = float((y - lastY_) / (now - lastTime_));
    lastY_ = y;
    lastTime_ = now;
    // Measured from the press and not summed from steps, so what clamping cuts off at an end does
    // not build up as drift.
    SetOffset(startOffset_ + (y - Local(pressWorld_).y));
}

void VerticalScroll::PointerUp(engine::Vec2 world, bool over) {
    if (axis_ == Axis::Sideways && crossAxis)
        crossAxis->PointerUp(world, over);
    // This must read `axis_` before the reset below; only a vertical drag may leave a glide.
    if (axis_ != Axis::Vertical)
        velocity_ = 0.0f;
    axis_ = Axis::Undecided;
    dragging_ = false;
}

void VerticalScroll::PointerCancel() {
    if (axis_ == Axis::Sideways && crossAxis)
        crossAxis->PointerCancel();
    axis_ = Axis::Undecided;
    dragging_ = false;
    velocity_ = 0.0f;
}

void VerticalScroll::Update() {
    if (dragging_ || velocity_ == 0.0f)
        return;
    const float dt = float(GetRuntime().Clock().unscaledDeltaTime);
    const float before = Offset();
    SetOffset(before + velocity_ * dt);
    // Raising the rate to `dt` makes the decay independent of frame rate: at 0.135, a speed of
    // 1000 falls to 135 after one second, however many frames that took.
    velocity_ *= std::pow(decelerationRate, dt);
    // An unchanged offset means the content has hit an end, so the glide stops there.
    if (std::abs(velocity_) < 10.0f || Offset() == before)
        velocity_ = 0.0f;
    GetRuntime().RequestFrame();
}

}  // namespace game
