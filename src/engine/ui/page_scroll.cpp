/*
 * Turns a scroll view's free position into whole pages. A release picks a page from progress and
 * speed, and ChangePage clamps it, moves the content and reports a change of page.
 */
#include "engine/ui/page_scroll.h"

#include <algorithm>
#include <cmath>

namespace engine {

void PageScroll::Start() {
    ChangePage(currentPage_, false);
}

float PageScroll::PageStep() const {
    return pageWidth > 0.0f ? pageWidth : ViewWidth();
}

float PageScroll::PagePosition(int page) const {
    // Higher pages lie at lower positions: with a maximum of 0 and a step of 400, page 2 is at
    // -800. The lower bound stops a short last page from scrolling past the content's end.
    return std::max(MinPosition(), MaxPosition() - float(page) * PageStep());
}

float PageScroll::PageProgress() const {
    const float step = PageStep();
    return step > 0.0f ? (MaxPosition() - Position()) / step : 0.0f;
}

void PageScroll::ChangePage(int page, bool animate) {
    page = std::clamp(page, 0, std::max(0, pageCount - 1));
    const bool changed = page != currentPage_;
    currentPage_ = page;
    if (animate) {
        AnimateTo(PagePosition(page), snapDuration);
    } else {
        SetPosition(PagePosition(page));
    }
    if (changed)
        onPageChanged.Invoke(page);
}

void PageScroll::Released(float velocity) {
    const float progress = PageProgress();
    int page = int(std::lround(progress));
    // Content moving left (negative speed) brings the next page in.
    if (velocity <= -flickVelocity)
        page = int(std::floor(progress + 0.001f)) + 1;
    if (velocity >= flickVelocity)
        page = int(std::ceil(progress - 0.001f)) - 1;
    ChangePage(page, true);
}

}  // namespace engine
