/*
 * Turns game events into what the player sees during a level: other code pushes score, stars,
 * combo steps and booster counts in, and Update carries on the gradual parts, the bar's growth and
 * the timeline's tint. Initialize comes first, as it stores the mode that later booster redraws
 * branch on. The combo timeline is a tween on the fill image's own object. One flag says whether a
 * chain is running, so that its end may show badge 1; another says whether the tween must stand
 * still.
 */
#include "gameplay/game_scene.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/tween/tween.h"
#include "engine/ui/animator.h"
#include "gameplay/ui_build.h"
#include "ui_kit/pop_in.h"
#include "ui_kit/style.h"

namespace game {

void GameScene::Initialize(game::GameMode mode, float timeFillScore, int level, int score) {
    GameMode = mode;
    timeFill = timeFillScore;
    if (starArea)
        starArea->SetActive(mode != game::GameMode::Rank);
    if (rankNote)
        rankNote->SetActive(mode == game::GameMode::Rank);
    if (areaLevel)
        areaLevel->SetActive(mode != game::GameMode::Tutorial);
    // Runs before the tutorial block because it switches on the buttons the mode has; the other
    // way round, the kinds hidden below would show again.
    LayOutBoosters(mode);
    if (mode == game::GameMode::Tutorial) {
        // A kind kept in stock waits for its lesson; one met after the tutorial is not there.
        for (const BoosterKind& kind : kBoosterKinds) {
            engine::Button* button = buttonBooster[size_t(kind.id)];
            if (button && (kind.stocked || kind.tutorialLevel == kAfterTutorial))
                button->Object().SetActive(false);
        }
        // Tutorial boosters are free: no stock to show.
        for (engine::GameObject* badge : areaQuantityBooster) {
            if (badge)
                badge->SetActive(false);
        }
    }
    if (txtCurrentLevel)
        txtCurrentLevel->SetText(std::to_string(level));
    ShowScore(score);
    ResetLevel();
}

void GameScene::LayOutBoosters(game::GameMode mode) {
    std::vector<engine::Button*> shown;
    for (const BoosterKind& kind : kBoosterKinds) {
        engine::Button* button = buttonBooster[size_t(kind.id)];
        if (!button)
            continue;
        const bool inMode =
            mode != game::GameMode::Tutorial || kind.tutorialLevel != kAfterTutorial;
        button->Object().SetActive(inMode);
        if (inMode)
            shown.push_back(button);
    }
    if (shown.empty())
        return;
    // Up to four buttons stand 250 apart; more share the 1000 units, so five would stand 200 apart
    // and be 170 wide instead of 190.
    const float spacing = std::min(kBoosterSpacing, kBoosterSpread / float(shown.size()));
    // Narrower rather than crowded: each count badge keeps clear of the next button.
    const float width = std::min(kBoosterWidth, spacing - kBadgeRoom);
    for (size_t i = 0; i < shown.size(); ++i) {
        engine::GameObject& object = shown[i]->Object();
        const float x = spacing * (float(i) - 0.5f * float(shown.size() - 1));
        object.SetAnchoredPosition({x, 0.0f});
        object.SetSizeDelta({width, object.rect.sizeDelta.y});
    }
}

void GameScene::ResetLevel() {
    for (engine::GameObject* star : stars) {
        if (star)
            star->SetActive(false);
    }
    numberStar = -1;
    currentfill = 0.0f;
    if (fillScore)
        fillScore->SetSize({0.0f, fillScore->Size().y});
    ResetTimeline();
    if (fillScore)
        posY = fillScore->LocalPosition().y;
    // Also sets comboShown back to 1, so the next step to level 2 counts as a rise.
    ShowCombo(1);
    if (full7Slot)
        full7Slot->SetActive(false);
    if (full8Slot)
        full8Slot->SetActive(false);
}

void GameScene::ShowScore(int score) {
    if (txtScore)
        txtScore->SetText(std::to_string(score));
}

void GameScene::SetPositionStar(const std::array<float, 3>& fill) {
    for (size_t i = 0; i < starMarkers.size(); ++i) {
        engine::GameObject* marker = starMarkers[i];
        if (!marker)
            continue;
        // The same mapping as the right end of the bar in UpdateScoreBar: with posX -150 and
        // fillMax 300, a fill of 0.5 puts the marker at 0.
        marker->SetLocalPosition({posX + fill[i] * fillMax, marker->LocalPosition().y});
    }
}

void GameScene::GetStar() {
    numberStar += 1;
    if (numberStar >= 0 && size_t(numberStar) < stars.size() && stars[size_t(numberStar)])
        stars[size_t(numberStar)]->SetActive(true);
}

engine::GameObject* GameScene::TimelineObject() const {
    return fillTimeline ? &fillTimeline->Object() : nullptr;
}

void GameScene::ChangeTimeline(int numberCombo, double seconds) {
    engine::GameObject* timeline = TimelineObject();
    if (!timeline)
        return;
    engine::Tweener& tweens = engine::Tweens(*timeline);
    // The previous drain must go first, or two tweens would pull at the same fill amount.
    tweens.Stop(timeline);
    // Compared before ShowCombo overwrites comboShown. Going from 2 to 3 fires Rise on entry 2;
    // scoring at 3 again, or starting lower, fires nothing.
    const bool rises = numberCombo > comboShown;
    ShowCombo(numberCombo);
    if (rises && numberCombo >= 1 && size_t(numberCombo) <= animatorCombo.size() &&
        animatorCombo[size_t(numberCombo - 1)])
        animatorCombo[size_t(numberCombo - 1)]->SetTrigger("Rise");
    fillTimeline->SetFillAmount(1.0f);
    tweens.FillTo(fillTimeline, 0.0f, float(seconds), engine::Ease::Linear);
    timelineRunning = true;
    // A score step that lands under an open popup must not start the timeline draining there.
    ApplyHolds();
}

void GameScene::EndCombo() {
    // ResetTimeline and StopTimeline both clear this flag, so a chain end that arrives after
    // either of them leaves the badges alone.
    if (!timelineRunning)
        return;
    timelineRunning = false;
    ShowCombo(1);
}

void GameScene::ShowCombo(int number) {
    comboShown = number;
    for (engine::GameObject* badge : combo) {
        if (badge)
            badge->SetActive(false);
    }
    // A number outside 1 to 4 leaves the badges hidden, though comboShown still records it.
    if (number >= 1 && size_t(number) <= combo.size() && combo[size_t(number - 1)])
        combo[size_t(number - 1)]->SetActive(true);
}

// The flag is not a counter: several calls in a row raise one event, and a single ContinueCombo
// ends the hold. The tween is not touched here; that takes HoldTimeline.
void GameScene::Pause() {
    if (popupHold)
        return;
    popupHold = true;
    OnPopupHold.Raise(true);
}

void GameScene::ContinueCombo() {
    if (!popupHold)
        return;
    popupHold = false;
    OnPopupHold.Raise(false);
}

void GameScene::HoldTimeline(bool held) {
    if (held == timelineHeld)
        return;
    timelineHeld = held;
    ApplyHolds();
}

// Works from the stored flag rather than an argument, so ChangeTimeline can apply a hold that
// began before its new tween existed.
void GameScene::ApplyHolds() {
    engine::GameObject* timeline = TimelineObject();
    if (!timeline)
        return;
    if (TimelineHeld())
        engine::Tweens(*timeline).Pause(timeline);
    else
        engine::Tweens(*timeline).Resume(timeline);
}

void GameScene::ResetTimeline() {
    timelineRunning = false;
    engine::GameObject* timeline = TimelineObject();
    if (!timeline)
        return;
    fillTimeline->SetFillAmount(0.0f);
    engine::Tweens(*timeline).Stop(timeline);
}

void GameScene::StopTimeline() {
    timelineRunning = false;
    if (engine::GameObject* timeline = TimelineObject())
        engine::Tweens(*timeline).Stop(timeline);
}

// Adventure shows each count as it is. The other modes skip kinds without stock and keep a badge
// only for 0, drawn as "+", or 1; another value blanks the text and disables the button.
void GameScene::ChangeQuantityBooster(const BoosterStock& q) {
    if (GameMode == game::GameMode::Adventure) {
        for (size_t i = 0; i < textQuantityBooster.size(); ++i)
            ShowBadge(i, q[i]);
        return;
    }
    for (const BoosterKind& kind : kBoosterKinds) {
        const size_t i = size_t(kind.id);
        if (!kind.stocked || !textQuantityBooster[i])
            continue;
        if (q[i] == 1 || q[i] == 0) {
            ShowBadge(i, q[i]);
        } else {
            textQuantityBooster[i]->SetText({});
            TurnOffInteractableButton(kind.id);
        }
    }
    // A ranked run that bought the extra slot has it on every level.
    if (q[size_t(Booster::slot)] >= 1)
        UnlockSlot();
}

void GameScene::ShowBadge(size_t booster, int count) {
    engine::Text* text = textQuantityBooster[booster];
    if (!text)
        return;
    // Assigned as strings: GCC 12 misreports a short literal assigned here at -O3.
    text->SetText(count > 0 ? std::to_string(count) : std::string(1, '+'));
    // A lone "+" is a small glyph; it takes the large size to read as boldly as a number.
    text->SetFontSize(count > 0 ? ui_kit::kBodySize : ui_kit::kTitleSize);
    engine::GameObject* badge = areaQuantityBooster[booster];
    engine::Image* disc = badge ? badge->GetComponent<engine::Image>() : nullptr;
    const engine::Sprite& look = count > 0 ? badgeStockLook : badgeEmptyLook;
    // The disc is replaced only when its shape differs, so a redraw with an unchanged look leaves
    // it alone. A look that is not a shape is not applied.
    if (disc && look.kind == engine::Sprite::Kind::Shape && !(disc->sprite.shape == look.shape))
        disc->SetSprite(look);
}

void GameScene::TurnOffInteractableButton(Booster booster) {
    const size_t i = size_t(booster);
    if (areaQuantityBooster[i])
        areaQuantityBooster[i]->SetActive(false);
    if (buttonBooster[i])
        buttonBooster[i]->interactable = false;
}

void GameScene::UnlockSlot() {
    if (engine::Button* button = buttonBooster[size_t(Booster::slot)])
        button->Object().SetActive(false);
    if (slotLock)
        slotLock->SetActive(false);
}

void GameScene::ShowVFXFullSlotOnBar(int maxCardOnBar) {
    // Both go off first, so the seven-slot outline does not stay lit along with the eight-slot
    // one.
    if (full7Slot)
        full7Slot->SetActive(false);
    if (full8Slot)
        full8Slot->SetActive(false);
    engine::GameObject* shown = maxCardOnBar < 8 ? full7Slot : full8Slot;
    if (shown)
        shown->SetActive(true);
    for (engine::Animator* shake : fullTrayShake) {
        if (shake)
            shake->SetTrigger("Full");
    }
}

void GameScene::ShowMessage(const std::string& text) {
    if (!message || !txtMessage)
        return;
    txtMessage->SetText(text);
    message->SetActive(true);
    message->SetAsLastSibling();
    PopIn(message);
}

void GameScene::FloatScore(engine::Vec2 world, int points, int comboLevel) {
    if (!effects)
        return;
    using namespace ui_build;
    GameObject* label = Place(effects->CreateChild("FloatScore"), {0.5f, 0.5f}, {0, 0}, {360, 170});
    Title(label, "Points", "+" + std::to_string(points), ui_kit::kTitleSize, {0, 30}, {360, 100},
          Color::Hex(0x7a4a12));
    if (comboLevel > 1)
        Title(label, "Combo", "Combo x" + std::to_string(comboLevel), ui_kit::kCaptionSize,
              {0, -45}, {360, 60}, Color::Hex(0x7a4a12));
    // Must come before the routine starts, because Rise takes the label's position as the start of
    // its climb.
    label->SetWorldPosition(world);
    StartRoutine(Rise(label));
}

// The climb and the fade end together: at 0.9 seconds the label stays at full alpha for 0.6, then
// fades in 12 steps of 0.025 while still rising. The routine destroys the label itself, so
// FloatScore keeps no pointer to it.
engine::Routine GameScene::Rise(engine::GameObject* label) {
    const engine::Vec2 from = label->LocalPosition();
    engine::Tweens(*label).MoveLocal(label, from + engine::Vec2{0, floatRise}, floatSeconds);
    // The last third fades out.
    co_await engine::Seconds(floatSeconds * 2.0f / 3.0f);
    const int fadeFrames = 12;
    for (int i = 1; i <= fadeFrames; ++i) {
        const float alpha = 1.0f - float(i) / float(fadeFrames);
        for (size_t c = 0; c < label->ChildCount(); ++c) {
            if (auto* text = label->Child(c)->GetComponent<engine::Text>())
                text->SetAlpha(alpha);
        }
        co_await engine::Seconds(floatSeconds / 3.0f / float(fadeFrames));
    }
    label->Destroy();
}

void GameScene::Start() {
    // The tray's Frames object is reached as a sibling of full7Slot, so without that outline or
    // its parent nothing gets a shake.
    if (!full7Slot || !full7Slot->Parent())
        return;
    engine::GameObject* shaken[3] = {full7Slot->Parent()->FindChild("Frames"), full7Slot,
                                     full8Slot};
    for (size_t i = 0; i < fullTrayShake.size(); ++i) {
        if (!shaken[i] || fullTrayShake[i])
            continue;
        auto* animator = shaken[i]->AddComponent<engine::Animator>();
        animator->shakeDistance = 12.0f;
        animator->MapTrigger("Full", engine::AnimationKind::Shake, 0.3f);
        fullTrayShake[i] = animator;
    }
}

engine::Color GameScene::TimelineColorAt(float fill) const {
    if (!(timelineWarmFrom > 0.0f))
        return timelineColor;
    // Gives 0 at timelineWarmFrom and above, and 1 when empty. With 0.25, a fill of 0.0625 gives
    // 0.75, and k becomes about 0.84.
    const float t = std::clamp((timelineWarmFrom - fill) / timelineWarmFrom, 0.0f, 1.0f);
    // Smoothstep, so the warning creeps in rather than switching on.
    const float k = t * t * (3.0f - 2.0f * t);
    const engine::Color& a = timelineColor;
    const engine::Color& b = timelineWarmColor;
    const float j = 1.0f - k;
    return {a.r * j + b.r * k, a.g * j + b.g * k, a.b * j + b.b * k, a.a * j + b.a * k};
}

void GameScene::Update() {
    if (fillTimeline)
        fillTimeline->SetColor(TimelineColorAt(fillTimeline->fillAmount));
    UpdateScoreBar();
}

void GameScene::UpdateScoreBar() {
    if (!(currentfill < targetfill) || !fillScore)
        return;
    // A step per update, not per second: 0.005 fills an empty bar in about 200 updates. The
    // minimum stops the last step at the target.
    currentfill = std::min(currentfill + timeFill, targetfill);
    const float width = currentfill * fillMax;
    fillScore->SetSize({width, 32.0f});
    // Adding half the width holds the left end at posX while the bar grows: at 0.5 the width is
    // 150 and the centre is at -75.
    fillScore->SetLocalPosition({posX + width * 0.5f, posY});
    GetRuntime().RequestFrame();
}

}  // namespace game
