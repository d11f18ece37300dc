/*
 * Holds the player's attention on one object by dimming the rest of the view. BuildFocusParent
 * makes the hidden layer with its ring, hand and coach line; the owner shows it and moves the
 * target in, then Point or Light marks the target and Say adds words. Update repeats the button's
 * pulse while one is set, and Release ends it all. The layer takes presses itself only while onTap
 * is set, and every kind of press ends in Tapped.
 */
#include "gameplay/tutorial_focus.h"

#include <algorithm>

#include "engine/core/runtime.h"
#include "engine/ui/animator.h"
#include "engine/ui/image.h"
#include "engine/ui/modal.h"
#include "engine/ui/text.h"
#include "gameplay/ui_build.h"
#include "ui_kit/style.h"

namespace game {

void TutorialFocus::Point(engine::GameObject* button, engine::Animator* animator) {
    pulsing = animator;
    // A full period passes before the first pulse, whatever was left of an earlier countdown.
    untilClick = clickPeriod;
    if (!hand || !button)
        return;
    hand->SetActive(true);
    hand->SetAsLastSibling();
    // On the button's top edge, right of its icon, pointing down at it; the tray is close above.
    hand->SetWorldPosition(button->LocalToWorld().Apply({55.0f, 0.5f * button->Size().y + 15.0f}));
    if (auto* bounce = hand->GetComponent<engine::Animator>())
        bounce->SetBool("Point", true);
    if (ring) {
        // A soft light around the button, drawn under it so the dim reads as a spotlight.
        ring->SetActive(true);
        // The ring is 18 units larger than the button on each side. It is a child of this layer,
        // so its size must be in the layer's units.
        ring->SetSize(SizeInLayer(button) + engine::Vec2{36.0f, 36.0f});
        ring->SetWorldPosition(button->LocalToWorld().Apply({0.0f, 0.0f}));
        ring->SetSiblingIndex(0);
        if (auto* glow = ring->GetComponent<engine::Animator>())
            glow->SetBool("Point", true);
    }
}

void TutorialFocus::Light(engine::GameObject* target) {
    // Ends the pulse of a button pointed at earlier, since Light has none of its own.
    pulsing = nullptr;
    if (!ring || !target)
        return;
    ring->SetActive(true);
    ring->SetSize(SizeInLayer(target) + engine::Vec2{36.0f, 36.0f});
    ring->SetWorldPosition(target->LocalToWorld().Apply({0.0f, 0.0f}));
    ring->SetSiblingIndex(0);
    if (auto* glow = ring->GetComponent<engine::Animator>())
        glow->SetBool("Point", true);
}

void TutorialFocus::Say(const std::string& text, engine::GameObject* target, float above) {
    if (!coach || !coachText)
        return;
    coach->SetActive(!text.empty());
    if (text.empty() || !target)
        return;
    coachText->SetText(text);
    coach->SetAsLastSibling();
    const engine::Vec2 centre = target->LocalToWorld().Apply({0.0f, 0.0f});
    // World units per layer unit; 1 when the layer has no width yet, to avoid dividing by zero.
    const float k = Object().Size().x > 0 ? Object().WorldRect().width / Object().Size().x : 1.0f;
    const float half = 0.5f * SizeInLayer(target).y;
    // With k at 0.5, a target 200 layer units high and `above` at 40, the line sits (100 + 40) *
    // 0.5 = 70 world units over the target's centre.
    coach->SetWorldPosition(centre + engine::Vec2{0.0f, (half + above) * k});
    // Centred across the screen: a line as wide as the pill stays whole over any card.
    coach->SetLocalPosition({0.0f, coach->LocalPosition().y});
}

engine::Vec2 TutorialFocus::SizeInLayer(const engine::GameObject* target) const {
    const float layerWidth = Object().WorldRect().width;
    // Taken from the width alone and used for both axes, so it counts on the layer being scaled
    // evenly. With k at 0.5, a target 100 world units wide is 200 units wide here.
    const float k = layerWidth > 0 && Object().Size().x > 0 ? layerWidth / Object().Size().x : 1.0f;
    const engine::Rect r = target->WorldRect();
    return {r.width / k, r.height / k};
}

void TutorialFocus::PointerUp(engine::Vec2, bool over) {
    // A press that slides off before it is let go does not count as a tap.
    if (over)
        Tapped();
}

bool TutorialFocus::KeyDown(engine::Key key, bool) {
    if (key != engine::Key::Enter && key != engine::Key::Space)
        return false;
    Tapped();
    return true;
}

bool TutorialFocus::TryPress() {
    if (!onTap)
        return false;
    Tapped();
    return true;
}

void TutorialFocus::Tapped() {
    if (!onTap)
        return;
    // Taken out and cleared before it runs, so the callback can set onTap for the next coach mark
    // without that being wiped on return, and the same callback cannot run twice.
    std::function<void()> tap = std::move(onTap);
    onTap = nullptr;
    tap();
}

void TutorialFocus::Release() {
    pulsing = nullptr;
    onTap = nullptr;
    if (coach)
        coach->SetActive(false);
    if (!hand)
        return;
    if (auto* bounce = hand->GetComponent<engine::Animator>())
        bounce->SetBool("Point", false);
    hand->SetActive(false);
    if (ring) {
        if (auto* glow = ring->GetComponent<engine::Animator>())
            glow->SetBool("Point", false);
        ring->SetActive(false);
    }
}

void TutorialFocus::Update() {
    if (!pulsing)
        return;
    // Unscaled time keeps the pulse at its pace when game time is slowed or stopped.
    untilClick -= float(GetRuntime().Clock().unscaledDeltaTime);
    if (untilClick <= 0.0f) {
        untilClick = clickPeriod;
        pulsing->SetTrigger("Click");
    }
    // Asks for another frame each time, so the countdown goes on while the player does nothing.
    GetRuntime().RequestFrame();
}

engine::GameObject* BuildFocusParent(engine::GameObject* view) {
    using namespace ui_build;
    GameObject* layer = view->CreateChild("FocusParent");
    layer->StretchToParent();
    // The dim is a raycast target, so presses outside the focused button stop here.
    layer->AddComponent<engine::Image>(engine::Sprite{}, ui_kit::kDim);
    layer->AddComponent<engine::Modal>();
    auto* focus = layer->AddComponent<TutorialFocus>();

    // Made with no size; Point and Light measure their target and size it before it is seen.
    GameObject* ring = Place(layer->CreateChild("Ring"), {0.5f, 0.5f}, {0, 0}, {0, 0});
    ShapeStyle light = Rounded(48.0f, Color::Hex(0xfff6d6, 0.55f), Color::Hex(0xffe08a, 0.35f),
                               6.0f, Color::Hex(0xffffff, 0.95f));
    light.shadowBlur = 26.0f;
    // No offset, unlike the drop shadow Rounded sets, so the glow spreads evenly on all sides.
    light.shadowOffset = {0.0f, 0.0f};
    light.shadowColor = Color::Hex(0xffe08a, 0.9f);
    Panel(ring, light);
    auto* glow = ring->AddComponent<engine::Animator>();
    glow->pulseScale = 0.06f;
    glow->MapBool("Point", engine::AnimationKind::Pulse, 0.9f);
    ring->SetActive(false);
    focus->ring = ring;

    engine::Image* hand = Emoji(layer, "Hand", "👇", {0, 0}, {124, 117});
    auto* bounce = hand->Object().AddComponent<engine::Animator>();
    bounce->bounceHeight = 18.0f;
    bounce->MapBool("Point", engine::AnimationKind::Bounce, 0.9f);
    hand->Object().SetActive(false);
    focus->hand = &hand->Object();

    GameObject* coach = Place(layer->CreateChild("Coach"), {0.5f, 0.5f}, {0, 0}, {900, 150});
    ShapeStyle pill =
        Rounded(75.0f, ui_kit::kPanelTop, ui_kit::kPanelBottom, 5.0f, ui_kit::kAccentLight, 20.0f);
    Panel(coach, pill);
    focus->coachText =
        Label(coach, "Text", "", ui_kit::kBodySize, ui_kit::kInk, {0, 0}, {840, 120});
    coach->SetActive(false);
    focus->coach = coach;

    // Hidden last, once every part is in place; the parts that start hidden are switched on by
    // Point, Light and Say.
    layer->SetActive(false);
    return layer;
}

}  // namespace game
