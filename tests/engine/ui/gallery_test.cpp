/*
 * Boots the "Gallery" scene on the null test driver and checks it as a user meets it: stable
 * widget paths, a layout without collisions, reactions to taps and the Tab order. The fixture
 * gives each test its own driver and runtime, with the scene booted and one frame run. Tests find
 * objects by path, send pointer and key events through the shared UiInput, then read the outcome
 * back from the components. Animated results need the driver to advance first, while values and
 * page numbers can be read straight after the tap.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/backend/null/test_driver.h"
#include "engine/demo/gallery.h"
#include "engine/demo/gallery_kit.h"
#include "engine/ui/animator.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/page_scroll.h"
#include "engine/ui/particle_burst.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_input.h"

namespace engine {
namespace {

// The 0.01 slack makes rectangles that merely touch count as apart. With a spanning x 0 to 100 and
// b 100 to 200, b.x = 100 is not below 99.99, so the result is false.
bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width - 0.01f && b.x < a.x + a.width - 0.01f &&
           a.y < b.y + b.height - 0.01f && b.y < a.y + a.height - 0.01f;
}

// Here the slack works the other way: an edge may stick out by up to 0.01, so a rectangle that
// fills the outer one exactly still counts as inside in spite of rounding.
bool Inside(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x - 0.01f && inner.y >= outer.y - 0.01f &&
           inner.x + inner.width <= outer.x + outer.width + 0.01f &&
           inner.y + inner.height <= outer.y + outer.height + 0.01f;
}

class Gallery : public ::testing::Test {
protected:
    // The driver must stay declared first, because the two references below are initialised from
    // it in declaration order.
    TestDriver driver;
    Runtime& rt = driver.GetRuntime();
    UiInput& input = rt.GetSystem<UiInput>();

    void SetUp() override {
        rt.SetScreenSize({540, 960});  // half a reference phone: layout scales by 0.5
        // The scene has to be registered before Boot can start it by name.
        RegisterGalleryScene(rt);
        ASSERT_TRUE(driver.Boot("Gallery"));
        driver.Frames(1);
    }
    Vec2 Centre(const char* path) {
        GameObject* o = driver.Find(path);
        // EXPECT_NE records the failure but lets the test run on, so a missing object must still
        // yield some point instead of a null dereference.
        EXPECT_NE(o, nullptr) << path;
        return o ? o->WorldRect().Center() : Vec2{};
    }
    void Tap(const char* path) {
        // The point is worked out once, so the release lands where the press did even if the press
        // moves or scales the widget.
        const Vec2 p = Centre(path);
        input.PointerDown(p);
        input.PointerUp(p);
    }
};

TEST_F(Gallery, EveryWidgetHasAStablePath) {
    EXPECT_NE(driver.Get<Button>("Gallery/Panel/PlayButton"), nullptr);
    EXPECT_NE(driver.Get<Button>("Gallery/Panel/SecondaryButton"), nullptr);
    EXPECT_FALSE(driver.Get<Button>("Gallery/Panel/DisabledButton")->interactable);
    EXPECT_NE(driver.Get<Toggle>("Gallery/Panel/MusicToggle"), nullptr);
    EXPECT_NE(driver.Get<Slider>("Gallery/Panel/Slider"), nullptr);
    EXPECT_NE(driver.Get<InputField>("Gallery/Panel/NameField"), nullptr);
    EXPECT_EQ(driver.Get<PageScroll>("Gallery/Panel/Pages")->pageCount, 3);
    EXPECT_NE(driver.Get<Animator>("Gallery/Panel/PulseButton"), nullptr);
    EXPECT_NE(driver.Get<ParticleBurst>("Gallery/Panel/BurstButton/Burst"), nullptr);
    for (const char* e : {"Apple", "Dango", "Carrot", "Moon", "Star", "Heart", "Grape"}) {
        EXPECT_NE(driver.Find(std::string("Gallery/Panel/EmojiStrip/") + e), nullptr) << e;
    }
}

TEST_F(Gallery, CardsAndWidgetsDoNotOverlapAndStayOnScreen) {
    GameObject* panel = driver.Find("Gallery/Panel");
    const Rect screen{0, 0, 540, 960};
    std::vector<GameObject*> cards, items;
    // Only direct children of the panel are sorted and compared; objects nested deeper, such as
    // the page buttons, are not.
    for (size_t i = 0; i < panel->ChildCount(); ++i) {
        GameObject* c = panel->Child(i);
        // A child is a card if its name ends in "Card" with at least one character before it;
        // everything else is an item that has to sit on a card.
        const std::string& n = c->Name();
        (n.size() > 4 && n.substr(n.size() - 4) == "Card" ? cards : items).push_back(c);
    }
    // A wrong count stops the test here, since the checks below mean little if the cards were not
    // recognised by name.
    ASSERT_EQ(cards.size(), 6u);
    for (size_t i = 0; i < cards.size(); ++i) {
        EXPECT_TRUE(Inside(cards[i]->WorldRect(), screen)) << cards[i]->Name();
        // Starting at i + 1 compares each pair once and never a card with itself: 15 pairs for the
        // 6 cards.
        for (size_t j = i + 1; j < cards.size(); ++j) {
            EXPECT_FALSE(Overlap(cards[i]->WorldRect(), cards[j]->WorldRect()))
                << cards[i]->Name() << " / " << cards[j]->Name();
        }
    }
    for (size_t i = 0; i < items.size(); ++i) {
        const Rect r = items[i]->WorldRect();
        EXPECT_TRUE(Inside(r, screen)) << items[i]->Name();
        // Counts the cards that hold the whole item. One that straddles two cards gets 0 and
        // fails, just as one lying outside them all does.
        int homes = 0;
        for (GameObject* card : cards) {
            if (Inside(r, card->WorldRect()))
                homes++;
        }
        // Everything but the title sits on exactly one card, clear of its heading.
        EXPECT_EQ(homes, items[i]->Name() == "Title" ? 0 : 1) << items[i]->Name();
        // Every card's heading is tested, not just that of the item's own card. Each card
        // therefore needs a child called "Heading", because the lookup is dereferenced.
        for (GameObject* card : cards) {
            EXPECT_FALSE(Overlap(r, card->FindChild("Heading")->WorldRect())) << items[i]->Name();
        }
        for (size_t j = i + 1; j < items.size(); ++j) {
            EXPECT_FALSE(Overlap(r, items[j]->WorldRect()))
                << items[i]->Name() << " / " << items[j]->Name();
        }
    }
}

// The steps share one scene and run in order, so each starts from the state the steps before it
// left.
TEST_F(Gallery, WidgetsWorkThroughTaps) {
    auto* toggle = driver.Get<Toggle>("Gallery/Panel/MusicToggle");
    EXPECT_TRUE(toggle->IsOn());
    Tap("Gallery/Panel/MusicToggle");
    EXPECT_FALSE(toggle->IsOn());
    EXPECT_EQ(driver.Get<Text>("Gallery/Panel/MusicValue")->text, "Off");

    // The slider spans 600 layout units = 300 pixels; press at its 80% mark.
    const Rect track = driver.Find("Gallery/Panel/Slider")->WorldRect();
    // 80% of 300 pixels is 240 pixels from the left edge. Press and release share this point, so
    // the value has to jump to the press without any drag.
    const Vec2 at{track.x + track.width * 0.8f, track.Center().y};
    input.PointerDown(at);
    input.PointerUp(at);
    EXPECT_NEAR(driver.Get<Slider>("Gallery/Panel/Slider")->Value(), 0.8f, 1e-3f);
    EXPECT_EQ(driver.Get<Text>("Gallery/Panel/VolumeValue")->text, "80%");

    // The tap gives the field focus, which is what routes the typed text to it.
    Tap("Gallery/Panel/NameField");
    input.TextTyped("Mika");
    EXPECT_EQ(driver.Get<InputField>("Gallery/Panel/NameField")->Value(), "Mika");

    // The page number changes at once, but the slide takes time. Half a second lets it finish
    // before the dots are compared and the same button is tapped again.
    auto* pages = driver.Get<PageScroll>("Gallery/Panel/Pages");
    Tap("Gallery/Panel/Pages/Content/Page1/Panel/Next");
    EXPECT_EQ(pages->CurrentPage(), 1);
    driver.Advance(0.5);
    EXPECT_EQ(driver.Get<Image>("Gallery/Panel/PageDots/Dot0")->color, gallery_kit::kAccentSoft);
    EXPECT_EQ(driver.Get<Image>("Gallery/Panel/PageDots/Dot1")->color, gallery_kit::kAccent);
    // The first page's button has slid out of the mask and takes no taps now.
    Tap("Gallery/Panel/Pages/Content/Page1/Panel/Next");
    EXPECT_EQ(pages->CurrentPage(), 1);

    Tap("Gallery/Panel/PulseButton");
    // Samples the pulse while it is under way, when the button must be larger than its resting
    // scale of 1.
    driver.Advance(0.1);
    EXPECT_GT(driver.Find("Gallery/Panel/PulseButton")->rect.localScale.x, 1.0f);
    Tap("Gallery/Panel/BurstButton");
    driver.Frames(1);
    EXPECT_TRUE(driver.Get<ParticleBurst>("Gallery/Panel/BurstButton/Burst")->Playing());
}

// Eight widgets take focus, so the ninth Tab has to wrap round to "PlayButton". "DisabledButton"
// is absent from the list because it is not interactable.
TEST_F(Gallery, TabVisitsTheVisibleWidgetsTopToBottom) {
    std::vector<std::string> order;
    for (int i = 0; i < 9; ++i) {
        input.KeyDown(Key::Tab, false);
        // With nothing focused a "-" goes into the list, so the mismatch shows up in the
        // comparison below without reading a null object.
        order.push_back(input.Focused() ? input.Focused()->Name() : "-");
    }
    EXPECT_EQ(order, (std::vector<std::string>{"PlayButton", "SecondaryButton", "MusicToggle",
                                               "Slider", "NameField", "Next", "PulseButton",
                                               "BurstButton", "PlayButton"}));
}

}  // namespace
}  // namespace engine
