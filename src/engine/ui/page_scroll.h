#pragma once

#include "engine/ui/scroll_view.h"
#include "engine/ui/ui_event.h"

namespace engine {

// A scroll view whose content is a row of equal pages. On release it snaps to the nearest page,
// or to the next or previous one after a quick flick; ChangePage sends it to a page in code.
class PageScroll : public ScrollView {
public:
    int pageCount = 1;
    // Width of one page in viewport units; the viewport's width when 0.
    float pageWidth = 0.0f;
    // Release speed (viewport units per second) from which a drag counts as a flick.
    float flickVelocity = 700.0f;
    float snapDuration = 0.3f;
    // Raised with the new page whenever the current page changes.
    UiEvent<int> onPageChanged;

    int CurrentPage() const { return currentPage_; }
    // Makes `page` (clamped to the pages there are) current and slides to it, or jumps there at
    // once when not animated.
    void ChangePage(int page, bool animate = true);
    // The content position that shows a page.
    float PagePosition(int page) const;
    // Where the content is, in pages from the first (fractional while moving).
    float PageProgress() const;

    void Start() override;

protected:
    void Released(float velocity) override;

private:
    float PageStep() const;
    int currentPage_ = 0;
};

}  // namespace engine
