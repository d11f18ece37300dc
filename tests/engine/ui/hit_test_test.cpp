/*
 * Checks which object a point on the canvas reaches, given drawing order, transforms, masks,
 * disabled buttons and modals. RaycastTarget gives the topmost object that takes taps at the
 * point; HitTest goes on from it to the widget that would handle the press. Tap sends a real press
 * and release, and click counters show who received it. Boxes made with a last argument of false
 * let taps through, so where they appear the result comes from something else.
 */
#include "engine/ui/button.h"
#include "engine/ui/modal.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/text.h"
#include "ui_fixture.h"

namespace engine {
namespace {

class HitTest : public testing::UiFixture {};

TEST_F(HitTest, TopmostTargetWinsInDrawingOrder) {
    GameObject* back = Box(canvas, "Back", {100, 100, 400, 400});
    GameObject* front = Box(canvas, "Front", {300, 300, 400, 400});
    // Positions are relative to the parent, so this covers 100 to 200 on the canvas: (150, 150)
    // hits it, while (250, 250) reaches only "Back".
    GameObject* child = Box(back, "Child", {0, 0, 100, 100});
    // Covers the whole canvas and comes after "Back" and "Front", so it would win at their points
    // if it took taps.
    GameObject* ghost = Box(canvas, "Ghost", {0, 0, 1080, 1920}, false);
    GameObject* label = canvas->CreateChild("Label");
    label->SetSize({100, 50});
    label->SetLocalPosition({900, 1800});
    label->AddComponent<Text>("hi")->raycastTarget = true;
    GameObject* overlay = rt.CreateObject("Overlay");
    overlay->StretchToParent();
    rt.MarkSurvivor(overlay);
    Box(overlay, "Toast", {800, 100, 200, 100});
    GameObject* toastTarget = overlay->FindChild("Toast");
    GameObject* hidden = Box(canvas, "Hidden", {0, 1500, 200, 200});
    hidden->SetActive(false);

    struct Case {
        Vec2 point;
        GameObject* expected;
    };
    const Case cases[] = {
        {{150, 150}, child},  // a child draws over its parent
        {{250, 250}, back},   // only the back box is there
        {{400, 400}, front},  // a later sibling draws over an earlier one
        {{650, 650}, front},     {{900, 150}, toastTarget},  // survivors draw over the scene
        {{950, 1825}, label},                                // a text that asks for taps
        {{100, 1600}, nullptr},  // inactive objects are not there; "Ghost" lets taps through
        {{1000, 1000}, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(input.RaycastTarget(c.point), c.expected) << c.point.x << "," << c.point.y;
    }
    EXPECT_FALSE(ghost->GetComponent<Image>()->raycastTarget);
}

TEST_F(HitTest, RotationAndScaleShapeTheTarget) {
    GameObject* bar = canvas->CreateChild("Bar");
    bar->SetSize({400, 40});
    bar->SetLocalPosition({540, 960});
    // Without the turn the next two answers would swap: (540, 1100) is beyond the bar's height of
    // 40, while (700, 960) is within its width of 400.
    bar->SetLocalRotation(90);  // now tall and thin
    bar->AddComponent<Image>();
    EXPECT_EQ(input.RaycastTarget({540, 1100}), bar);
    EXPECT_EQ(input.RaycastTarget({700, 960}), nullptr);
    // At zero scale the bar covers no area, so even its own position must miss it.
    bar->SetLocalScale({0, 0});  // a popup before its entrance
    EXPECT_EQ(input.RaycastTarget({540, 960}), nullptr);
}

TEST_F(HitTest, MaskClipsTargetsOutsideIt) {
    GameObject* view = Box(canvas, "View", {100, 100, 300, 300}, false);
    view->AddComponent<RectMask>();
    // On the canvas this runs from x 100 to 1000, but the mask ends at 400. So x 200 is inside
    // both and x 600 only inside the box.
    GameObject* wide = Box(view, "Wide", {0, 0, 900, 300});
    EXPECT_EQ(input.RaycastTarget({200, 200}), wide);
    EXPECT_EQ(input.RaycastTarget({600, 200}), nullptr);  // drawn there, but clipped away
}

TEST_F(HitTest, PressGoesToNearestWidgetAndPlainTargetsSwallowIt) {
    // The board takes taps but has no widget, so it is the answer wherever nothing above it is
    // hit.
    GameObject* board = Box(canvas, "Board", {0, 0, 1080, 1920});
    GameObject* button = Box(board, "Button", {100, 100, 300, 150});
    int clicks = 0;
    button->AddComponent<Button>()->AddListener([&] { clicks++; });
    GameObject* icon = Box(button, "Icon", {10, 10, 50, 50});
    GameObject* off = Box(board, "Off", {500, 100, 300, 150});
    off->AddComponent<Button>()->interactable = false;
    Box(off, "OffIcon", {0, 0, 50, 50});

    // The icon covers 110 to 160 on the canvas and has no widget of its own, so the search climbs
    // to its parent button.
    EXPECT_EQ(input.HitTest({30 + 100, 30 + 100}), button);  // via the icon
    EXPECT_EQ(input.RaycastTarget({130, 130}), icon);
    EXPECT_EQ(input.HitTest({510, 110}), off->FindChild("OffIcon"));  // a disabled button swallows
    EXPECT_EQ(input.HitTest({900, 900}), board);
    Tap({130, 130});
    // This press ends at the disabled button's icon, neither clicking "Off" nor falling through to
    // anything below, so the count stays at 1.
    Tap({510, 110});
    EXPECT_EQ(clicks, 1);
}

TEST_F(HitTest, TopModalBlocksEverythingOutsideIt) {
    int boardClicks = 0, okClicks = 0, lowerClicks = 0;
    GameObject* play = Box(canvas, "Play", {100, 100, 300, 150});
    play->AddComponent<Button>()->AddListener([&] { boardClicks++; });

    // Both modal boxes let taps through as images, so any blocking comes from the Modal component.
    GameObject* lower = Box(canvas, "Lower", {0, 0, 1080, 1920}, false);
    lower->AddComponent<Modal>();
    GameObject* lowerButton = Box(lower, "Button", {600, 100, 300, 150});
    lowerButton->AddComponent<Button>()->AddListener([&] { lowerClicks++; });

    GameObject* popup = Box(canvas, "Popup", {200, 600, 680, 700}, false);
    popup->AddComponent<Modal>();
    // On the canvas this spans 390 to 690 by 650 to 800, so the tap at (500, 700) lands on it.
    GameObject* ok = Box(popup, "Ok", {190, 50, 300, 150});
    ok->AddComponent<Button>()->AddListener([&] { okClicks++; });

    EXPECT_EQ(input.TopModal(), popup);
    Tap({200, 150});  // the board under both modals
    Tap({700, 150});  // the lower modal, under the top one
    Tap({500, 700});  // the top modal's button
    EXPECT_EQ(boardClicks, 0);
    EXPECT_EQ(lowerClicks, 0);
    EXPECT_EQ(okClicks, 1);
    // A point outside the top modal resolves to the modal itself, which is how the press is kept
    // from the layers below.
    EXPECT_EQ(input.HitTest({200, 150}), popup);

    // Hiding a modal hands the role to the next active one, so the layers open up one at a time.
    popup->SetActive(false);
    EXPECT_EQ(input.TopModal(), lower);
    Tap({700, 150});
    EXPECT_EQ(lowerClicks, 1);
    lower->SetActive(false);
    Tap({200, 150});
    EXPECT_EQ(boardClicks, 1);
}

}  // namespace
}  // namespace engine
