/*
 * Feeds pointer presses, moves and releases to the UI input system at screen coordinates and
 * checks how a button, a toggle and a slider answer. One fixture puts a button on the canvas and
 * counts its clicks; the other wires a slider to a fill and a handle and records the values it
 * reports. Input calls take effect at once, whereas image tints are read after a frame has run.
 * Layout units equal pixels here, so the expected numbers can be worked out from the boxes'
 * rectangles.
 */
#include "engine/ui/button.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "ui_fixture.h"

namespace engine {
namespace {

// The initialisers run in declaration order: the base class has made `canvas` by then, and
// `buttonObject` must exist before `MakeButton` adds a component to it. The button covers x 100 to
// 400 and y 100 to 250.
class Pointer : public testing::UiFixture {
protected:
    int clicks = 0;
    GameObject* buttonObject = Box(canvas, "Button", {100, 100, 300, 150});
    Button* button = MakeButton();

    Button* MakeButton() {
        auto* b = buttonObject->AddComponent<Button>();
        b->AddListener([this] { clicks++; });
        return b;
    }
};

TEST_F(Pointer, PressHoldsAndReleaseOverTheButtonClicks) {
    input.PointerDown({200, 150});
    EXPECT_TRUE(button->Held());
    EXPECT_TRUE(input.PointerHeld());
    EXPECT_FLOAT_EQ(buttonObject->rect.localScale.x, button->pressScale);
    // The press scale is checked straight after the event, but the tint needs a frame before the
    // image shows it.
    driver.Frames(1);
    EXPECT_EQ(buttonObject->GetComponent<Image>()->color, button->pressedColor);
    input.PointerMove({210, 160});
    input.PointerUp({210, 160});
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->Held());
    EXPECT_FLOAT_EQ(buttonObject->rect.localScale.x, 1.0f);
    driver.Frames(1);
    EXPECT_EQ(buttonObject->GetComponent<Image>()->color, Color::White());
}

TEST_F(Pointer, MovingOffLetsGoAndReleasingOffDoesNotClick) {
    input.PointerDown({200, 150});
    // (700, 900) lies outside the button, so the hold ends on the move itself, before the release.
    input.PointerMove({700, 900});
    EXPECT_FALSE(button->Held());
    input.PointerUp({700, 900});
    EXPECT_EQ(clicks, 0);
    // Sliding back on before lifting counts, as on a phone.
    input.PointerDown({200, 150});
    input.PointerMove({700, 900});
    input.PointerMove({200, 150});
    EXPECT_TRUE(button->Held());
    input.PointerUp({200, 150});
    EXPECT_EQ(clicks, 1);
    // A press that starts elsewhere never clicks the button it ends on.
    input.PointerDown({700, 900});
    input.PointerUp({200, 150});
    EXPECT_EQ(clicks, 1);
}

TEST_F(Pointer, HiddenOrDestroyedMidPressDoesNothing) {
    input.PointerDown({200, 150});
    buttonObject->SetActive(false);
    driver.Frames(1);
    EXPECT_FALSE(button->Held());
    // Showing the button again before the release proves that hiding it ended the press; otherwise
    // this release, over a visible button, would click.
    buttonObject->SetActive(true);
    input.PointerUp({200, 150});
    EXPECT_EQ(clicks, 0);

    input.PointerDown({200, 150});
    buttonObject->Destroy();
    driver.Frames(1);
    input.PointerUp({200, 150});  // must not touch the freed button
    EXPECT_EQ(clicks, 0);
}

TEST_F(Pointer, PressSoundPlaysPerButtonOrFromTheDefault) {
    int defaultSounds = 0, ownSounds = 0;
    input.SetDefaultPressSound([&] { defaultSounds++; });
    Tap({200, 150});
    // A button's own sound replaces the default one: after this tap the default count is still 1.
    // Turning `playPressSound` off silences both, yet the third tap still clicks.
    button->onPressSound = [&] { ownSounds++; };
    Tap({200, 150});
    button->playPressSound = false;
    Tap({200, 150});
    EXPECT_EQ(defaultSounds, 1);
    EXPECT_EQ(ownSounds, 1);
    EXPECT_EQ(clicks, 3);
}

TEST_F(Pointer, TintMultipliesTheImageColourTheGameSet) {
    Image* image = buttonObject->GetComponent<Image>();
    image->SetColor(Color::Hex(0xff8080));
    button->interactable = false;
    driver.Frames(1);
    // The shown colour is a product, so the colour the game set has to be kept apart from it;
    // otherwise enabling the button again could not bring back exactly 0xff8080.
    EXPECT_EQ(image->color, Color::Hex(0xff8080) * button->disabledColor);
    button->interactable = true;
    driver.Frames(1);
    EXPECT_EQ(image->color, Color::Hex(0xff8080));
}

TEST_F(Pointer, ToggleFlipsOnTapAndShowsItsCheckmark) {
    GameObject* t = Box(canvas, "Toggle", {600, 100, 120, 120});
    auto* toggle = t->AddComponent<Toggle>();
    // The checkmark covers x 610 to 710 and y 110 to 210, right where the taps land. It is no
    // raycast target, so they reach the toggle's own box.
    toggle->checkmark = Box(t, "Check", {10, 10, 100, 100}, false);
    std::vector<bool> seen;
    toggle->onValueChanged.AddListener([&](bool on) { seen.push_back(on); });
    driver.Frames(1);
    EXPECT_FALSE(toggle->checkmark->ActiveSelf());
    Tap({650, 150});
    EXPECT_TRUE(toggle->IsOn());
    EXPECT_TRUE(toggle->checkmark->ActiveSelf());
    EXPECT_TRUE(driver.Press("Canvas/Toggle"));
    // The tap reported true and the driver's press false. This silent change adds nothing to
    // `seen`, and a flip by the next press would show up as a third entry.
    toggle->SetIsOnWithoutNotify(true);
    input.PointerDown({650, 150});
    input.PointerUp({900, 900});  // released off: no change
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    EXPECT_TRUE(toggle->checkmark->ActiveSelf());
}

class SliderPointer : public testing::UiFixture {
protected:
    GameObject* track = Box(canvas, "Slider", {140, 900, 800, 60});
    Slider* slider = track->AddComponent<Slider>();
    GameObject* fill = track->CreateChild("Fill");
    GameObject* handle = track->CreateChild("Handle");
    std::vector<float> values;

    void SetUp() override {
        // Both anchors sit on the track's left edge and span its height, and the pivot is on that
        // edge too, so a growing width extends the fill to the right.
        fill->SetAnchors({0, 0}, {0, 1});
        fill->SetPivot({0, 0.5f});
        handle->SetSize({80, 80});
        handle->AddComponent<Image>();
        slider->fill = fill;
        slider->handle = handle;
        slider->onValueChanged.AddListener([this](float v) { values.push_back(v); });
    }
};

TEST_F(SliderPointer, PressJumpsAndDragFollowsWithFillAndHandle) {
    // The track runs from x 140 to 940, so 340 gives (340 - 140) / 800 = 0.25.
    input.PointerDown({340, 930});  // a quarter along the track
    EXPECT_NEAR(slider->Value(), 0.25f, 1e-4f);
    input.PointerMove({740, 990});  // three quarters; height does not matter
    EXPECT_NEAR(slider->Value(), 0.75f, 1e-4f);
    EXPECT_NEAR(fill->WorldRect().width, 600.0f, 1e-2f);
    EXPECT_NEAR(handle->WorldRect().Center().x, 740.0f, 1e-2f);
    input.PointerMove({2000, 930});  // past the end clamps
    input.PointerUp({2000, 930});
    EXPECT_FLOAT_EQ(slider->Value(), 1.0f);
    // One value for the press and one for each of the two moves; the release at the same point
    // reports nothing more.
    EXPECT_EQ(values.size(), 3u);
    // A press on the handle, off the track's own image, still drags.
    input.PointerDown({140 + 800 + 30, 930});
    input.PointerMove({540, 930});
    input.PointerUp({540, 930});
    EXPECT_NEAR(slider->Value(), 0.5f, 1e-4f);
}

TEST_F(SliderPointer, KeepsItsDragInsideAScrollView) {
    GameObject* view = Box(canvas, "View", {0, 0, 1080, 1920}, false);
    view->AddComponent<RectMask>();
    GameObject* content = Box(view, "Content", {0, 0, 3240, 1920});
    auto* scroll = view->AddComponent<ScrollView>();
    scroll->content = content;
    // The content starts at the canvas's corner, so the track stays at x 140 on screen and the
    // drag's end gives (840 - 140) / 800. The content is three screens wide, which leaves the
    // scroll view room to move if it took the drag.
    track->SetParent(content);
    const float before = scroll->Position();
    Drag({540, 930}, {840, 930}, 5);
    EXPECT_NEAR(slider->Value(), 700.0f / 800.0f, 1e-3f);
    EXPECT_FLOAT_EQ(scroll->Position(), before);
}

}  // namespace
}  // namespace engine
