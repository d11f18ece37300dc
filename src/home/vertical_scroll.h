#pragma once

#include "engine/ui/widget.h"

namespace game {

// A vertically scrolling list inside a horizontally paged screen. A drag that starts mostly
// sideways is handed on to `crossAxis` (the page scroll), so the pages still turn over the list.
class VerticalScroll : public engine::Widget {
public:
    // Anchored to the viewport's top edge with its pivot on its own top edge.
    engine::GameObject* content = nullptr;
    engine::Widget* crossAxis = nullptr;
    // The fraction of the glide speed left after one second.
    float decelerationRate = 0.135f;

    // How far the content is scrolled down from its top, and the most it can be.
    float Offset() const;
    float MaxOffset() const;
    void SetOffset(float offset);

    void Update() override;
    bool IsDragSurface() const override { return Enabled() && content; }
    void PointerDown(engine::Vec2 world) override;
    void PointerDrag(engine::Vec2 world, bool over) override;
    void PointerUp(engine::Vec2 world, bool over) override;
    void PointerCancel() override;

private:
    enum class Axis { Undecided, Vertical, Sideways };
    engine::Vec2 Local(engine::Vec2 world) const;

    Axis axis_ = Axis::Undecided;
    engine::Vec2 pressWorld_{};
    float startOffset_ = 0.0f;
    float lastY_ = 0.0f;
    double lastTime_ = 0.0;
    float velocity_ = 0.0f;
    bool dragging_ = false;
};

}  // namespace game
