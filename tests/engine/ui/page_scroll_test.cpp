/*
 * Checks PageScroll, which settles on whole pages, and ScrollView, which glides freely, mostly
 * through simulated drags. Position is 0 at the start of the content and falls as later content
 * comes into view, so dragging left lowers it. The current page and its event change at the moment
 * of release or of the call, while the position follows over time. Tests therefore advance the
 * driver before they check where the content came to rest.
 */
#include "engine/ui/page_scroll.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_mask.h"
#include "ui_fixture.h"

namespace engine {
namespace {

// Three 1000-wide pages in a 1000-wide masked viewport, with a button on the first page.
class PageScrollTest : public testing::UiFixture {
protected:
    GameObject* view = Box(canvas, "View", {40, 400, 1000, 800});
    GameObject* content = Box(view, "Content", {0, 0, 3000, 800});
    // Runs while the fixture is being constructed, so view and content must be declared above it.
    // Its listener writes to changes, which is constructed later, so nothing may change the page
    // before then.
    PageScroll* pages = MakePages();
    // Covers 340 to 740 by 700 to 900 on the canvas, so the drags from (700, 800) begin on the
    // button.
    GameObject* buttonObject = Box(content, "Button", {300, 300, 400, 200});
    int clicks = 0;
    std::vector<int> changes;

    PageScroll* MakePages() {
        view->AddComponent<RectMask>();
        auto* p = view->AddComponent<PageScroll>();
        p->content = content;
        p->pageCount = 3;
        p->onPageChanged.AddListener([this](int page) { changes.push_back(page); });
        return p;
    }
    void SetUp() override {
        buttonObject->AddComponent<Button>()->AddListener([this] { clicks++; });
        driver.Frames(1);
    }
    float PageX(int page) const { return pages->PagePosition(page); }
};

TEST_F(PageScrollTest, ReleaseSnapsToNearestPageOrFlicksToTheNext) {
    struct Case {
        const char* what;
        float dragBy;      // pointer travel in units, negative = towards later pages
        int frames;        // how long the drag takes
        double holdStill;  // seconds the finger rests before lifting
        int page;
    };
    // Percentages are of the 1000-unit page. Resting for 0.3 s removes the speed, so the nearest
    // page decides: -400 is closer to 0, -600 closer to -1000. A quick drag of 150 moves on by its
    // speed alone.
    const Case cases[] = {
        {"slow 40% stays", -400, 30, 0.3, 0},
        {"slow 60% moves on", -600, 30, 0.3, 1},
        {"quick 15% flick moves on", -150, 3, 0.0, 1},
        {"slow 15% stays", -150, 30, 0.3, 0},
        {"flick back from the first page stays", 150, 3, 0.0, 0},
    };
    for (const Case& c : cases) {
        pages->ChangePage(0, false);
        // Going back to page 0 may itself raise a change, so the list is cleared after it.
        changes.clear();
        const Vec2 from{700, 800};
        // The last argument of false leaves the pointer down, so the finger can rest before the
        // release below.
        Drag(from, from + Vec2{c.dragBy, 0}, c.frames, false);
        driver.Advance(c.holdStill);
        input.PointerUp(from + Vec2{c.dragBy, 0});
        EXPECT_EQ(pages->CurrentPage(), c.page) << c.what;
        driver.Advance(1.0);
        EXPECT_NEAR(pages->Position(), PageX(c.page), 0.01f) << c.what;
        EXPECT_FALSE(pages->Moving()) << c.what;
        EXPECT_EQ(changes, c.page ? std::vector<int>{c.page} : std::vector<int>{}) << c.what;
    }
    // Every drag started on the button, yet none may count as a click.
    EXPECT_EQ(clicks, 0);
}

TEST_F(PageScrollTest, ChangePageAnimatesAndNotifiesOnce) {
    pages->ChangePage(2);
    EXPECT_EQ(pages->CurrentPage(), 2);
    EXPECT_EQ(changes, std::vector<int>{2});
    driver.Advance(0.1);
    // Positions fall from 0 to -2000, so part-way through the animation the value lies strictly
    // between the two.
    EXPECT_LT(pages->Position(), PageX(0));
    EXPECT_GT(pages->Position(), PageX(2));
    EXPECT_TRUE(rt.IsBusy());
    driver.Advance(0.5);
    EXPECT_FLOAT_EQ(pages->Position(), PageX(2));
    EXPECT_FLOAT_EQ(PageX(2), -2000.0f);
    pages->ChangePage(7);  // clamped to the last page: no change
    EXPECT_EQ(changes, std::vector<int>{2});
    driver.Frames(1);
    EXPECT_FALSE(rt.IsBusy());  // at rest, the loop may sleep
}

TEST_F(PageScrollTest, TapOnAButtonInsideClicksButADragScrollsInstead) {
    Tap({600, 800});
    EXPECT_EQ(clicks, 1);
    input.PointerDown({600, 800});
    input.PointerMove({595, 800});  // within the threshold: still a tap
    EXPECT_TRUE(buttonObject->GetComponent<Button>()->Held());
    Drag({600, 800}, {100, 800}, 20, false);
    // Once the scroll takes over the drag, the button loses its press, which is why the release
    // below adds no click.
    EXPECT_FALSE(buttonObject->GetComponent<Button>()->Held());
    EXPECT_TRUE(pages->Dragging());
    // The finger went 500 to the left, so passing -400 shows the content following it closely.
    EXPECT_LT(pages->Position(), -400.0f);
    input.PointerUp({100, 800});
    EXPECT_EQ(clicks, 1);
}

TEST_F(PageScrollTest, LockedStopsDraggingButNotChangePage) {
    pages->locked = true;
    // Unlocked, a drag of 600 would be enough to move on to page 1.
    Drag({700, 800}, {100, 800}, 10);
    driver.Advance(0.5);
    EXPECT_EQ(pages->CurrentPage(), 0);
    EXPECT_FLOAT_EQ(pages->Position(), PageX(0));
    Tap({600, 800});
    EXPECT_EQ(clicks, 1);  // buttons inside still work
    pages->ChangePage(1);
    driver.Advance(0.5);
    EXPECT_FLOAT_EQ(pages->Position(), PageX(1));
}

TEST_F(PageScrollTest, DraggingPastTheEndStretchesSoftlyAndSpringsBack) {
    // The first page rests at 0, the top of the range, so any positive position is stretched
    // beyond it.
    Drag({300, 800}, {700, 800}, 10, false);
    const float stretched = pages->Position();
    EXPECT_GT(stretched, 0.0f);
    EXPECT_LT(stretched, 400.0f * 0.5f);  // well short of the finger's 400
    input.PointerUp({700, 800});
    driver.Advance(1.0);
    EXPECT_FLOAT_EQ(pages->Position(), PageX(0));
}

// A plain ScrollView without pages. Content of 5000 in a view of 1000 can travel 4000, so
// positions run from 0 down to -4000.
class ScrollFling : public testing::UiFixture {
protected:
    GameObject* view = Box(canvas, "View", {40, 400, 1000, 800});
    GameObject* content = Box(view, "Content", {0, 0, 5000, 800});
    ScrollView* scroll = MakeScroll();

    ScrollView* MakeScroll() {
        view->AddComponent<RectMask>();
        auto* s = view->AddComponent<ScrollView>();
        s->content = content;
        return s;
    }
};

TEST_F(ScrollFling, ReleaseGlidesSlowerAndSlowerAndStopsInsideTheRange) {
    EXPECT_FLOAT_EQ(scroll->MinPosition(), -4000.0f);
    // Travels 100 units a frame, which at 60 frames a second is about 6000 units a second, well
    // beyond the speed required below.
    Drag({900, 800}, {600, 800}, 3);
    const float released = scroll->Position();
    EXPECT_LT(scroll->Velocity(), -3000.0f);
    driver.Advance(0.1);
    const float step1 = released - scroll->Position();
    driver.Advance(0.1);
    // Taking off step1 leaves just the second interval's distance. If the glide went from -300 to
    // -700 to -900, step1 would be 400 and step2 200.
    const float step2 = released - scroll->Position() - step1;
    EXPECT_GT(step1, 0.0f);
    EXPECT_LT(step2, step1);
    driver.Advance(10.0);
    EXPECT_FALSE(scroll->Moving());
    EXPECT_GE(scroll->Position(), scroll->MinPosition());
    // The glide has to carry the content well past the release point, not just stop within the
    // range.
    EXPECT_LT(scroll->Position(), released - 500.0f);
    // A hard fling towards the end comes to rest exactly at the end.
    for (int i = 0; i < 3; ++i)
        Drag({1000, 800}, {100, 800}, 2);
    driver.Advance(10.0);
    EXPECT_FLOAT_EQ(scroll->Position(), scroll->MinPosition());
    EXPECT_FLOAT_EQ(scroll->NormalizedPosition(), 1.0f);
}

TEST_F(ScrollFling, PressStopsAGlide) {
    Drag({900, 800}, {600, 800}, 3);
    driver.Advance(0.05);
    // Pressed only 0.05 s after the release, while the glide is still running; the position must
    // then hold for as long as the finger stays down.
    input.PointerDown({500, 800});
    const float held = scroll->Position();
    driver.Advance(0.5);
    EXPECT_FLOAT_EQ(scroll->Position(), held);
    input.PointerUp({500, 800});
}

}  // namespace
}  // namespace engine
