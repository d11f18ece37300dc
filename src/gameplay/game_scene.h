#pragma once

#include <array>
#include <functional>
#include <string>

#include "common/event.h"
#include "common/game_mode.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "player/booster.h"
#include "rules/game.h"

namespace engine {
class Animator;
}

namespace game {

// The game screen's HUD: level number, score, the star bar, the combo badges and timeline, the
// booster buttons and the full-tray effects.
class GameScene : public engine::Component {
public:
    engine::Text* txtScore = nullptr;
    engine::Text* txtCurrentLevel = nullptr;
    engine::GameObject* areaLevel = nullptr;
    engine::GameObject* starArea = nullptr;
    // A ranked run's note in the star bar's place: its boosters are not adventure's.
    engine::GameObject* rankNote = nullptr;
    // The bar's fill; its width is set by code, its height stays 32.
    engine::GameObject* fillScore = nullptr;
    // The lit stars, in order one, two, three, and the markers that carry them along the bar.
    std::array<engine::GameObject*, 3> stars{};
    std::array<engine::GameObject*, 3> starMarkers{};
    // Entry n - 1 stands for combo level n.
    std::array<engine::GameObject*, 4> combo{};
    // Each badge's own animations; "Rise" plays when the combo level goes up to it.
    std::array<engine::Animator*, 4> animatorCombo{};
    // The combo level whose badge shows.
    int comboShown = 1;
    engine::Image* fillTimeline = nullptr;
    // The timeline's tint while full, and the warning tint it eases to over its last stretch.
    engine::Color timelineColor = engine::Color::White();
    engine::Color timelineWarmColor = engine::Color::Hex(0xff5a2e);
    float timelineWarmFrom = 0.25f;
    // One button per kind, indexed by Booster.
    std::array<engine::Button*, kBoosterCount> buttonBooster{};
    // Each button's own animations; the tutorial fires "Click" on the focused one.
    std::array<engine::Animator*, kBoosterCount> animatorBooster{};
    // How far the booster buttons spread at most, the widest step between two of them, a
    // button's widest size, and the room its count badge takes past its corner; layout units.
    static constexpr float kBoosterSpread = 1000.0f;
    static constexpr float kBoosterSpacing = 250.0f;
    static constexpr float kBoosterWidth = 190.0f;
    static constexpr float kBadgeRoom = 30.0f;
    // The buttons' normal container, and the tutorial's focus layer over the rest of the screen.
    engine::GameObject* boosterArea = nullptr;
    engine::GameObject* focusParent = nullptr;
    std::array<engine::Text*, kBoosterCount> textQuantityBooster{};
    // The badge's disc when it shows "+" and when it shows a count.
    engine::Sprite badgeEmptyLook;
    engine::Sprite badgeStockLook;
    std::array<engine::GameObject*, kBoosterCount> areaQuantityBooster{};
    // The padlock on the eighth tray cell; it goes once that cell is open.
    engine::GameObject* slotLock = nullptr;
    // The tutorial's short messages, and where the floating scores rise.
    engine::GameObject* message = nullptr;
    engine::Text* txtMessage = nullptr;
    engine::GameObject* effects = nullptr;
    float floatRise = 150.0f;
    float floatSeconds = 0.9f;
    engine::GameObject* full7Slot = nullptr;
    engine::GameObject* full8Slot = nullptr;
    // Shake the tray's frames and its full-tray outlines together when the tray fills; the cards
    // stay still, their own tweens are the game's.
    std::array<engine::Animator*, 3> fullTrayShake{};

    int numberStar = -1;
    float fillMax = 300.0f;
    float posX = -150.0f;
    float posY = 0.0f;
    float currentfill = 0.0f;
    float targetfill = 0.0f;
    float timeFill = 0.005f;
    game::GameMode GameMode = game::GameMode::Adventure;

    // A booster button was pressed.
    Event<Booster> OnButtonBooster;
    Event<> OnButtonSetting;
    // A popup began to hold the combo timeline (true), or the popups closed (false).
    Event<bool> OnPopupHold;

    // Prepares the screen for a level; `level` is the number shown.
    void Initialize(game::GameMode mode, float timeFillScore, int level, int score);
    // Bar, stars, badges, timeline and full-tray effects back to their start.
    void ResetLevel();
    void ShowScore(int score);
    // Moves star marker i to fraction fill[i] of the bar.
    void SetPositionStar(const std::array<float, 3>& fill);
    // Lights the next star marker.
    void GetStar();
    // Restarts the combo timeline at combo level `numberCombo`, to drain over `seconds`.
    void ChangeTimeline(int numberCombo, double seconds);
    // The rules' combo chain ended: badge 1 shows, unless the timeline was stopped meanwhile.
    void EndCombo();
    // Shows badge `number` only.
    void ShowCombo(int number);
    // A popup opened over the timeline, or the popups closed; OnPopupHold tells of each change.
    void Pause();
    void ContinueCombo();
    // The timeline stands still while the rules hold it (a popup, a booster's animation).
    void HoldTimeline(bool held);
    bool TimelineHeld() const { return timelineHeld; }
    // Empties the timeline without its end action.
    void ResetTimeline();
    // Stops the timeline where it stands, without its end action.
    void StopTimeline();
    // Spreads the buttons of the kinds a mode has along the row; the tutorial has only the kinds
    // it teaches, the other modes all of them.
    void LayOutBoosters(game::GameMode mode);
    // Redraws the booster counts and button states.
    void ChangeQuantityBooster(const BoosterStock& quantityBooster);
    void TurnOffInteractableButton(Booster booster);
    // Hides the slot button and the eighth cell's padlock.
    void UnlockSlot();
    // Shows buttons 0 to levelTutorial and lifts that one into the focus layer, pulsing.
    void FocusOnButtonBooster(int levelTutorial);
    // Puts the focused button back into boosterArea and hides the focus layer.
    void HideFocusParent(int levelTutorial);
    // The full-tray look for 7 or 8 slots.
    void ShowVFXFullSlotOnBar(int maxCardOnBar);
    // A short word in the middle of the screen, over everything but the popups, until the scene
    // ends.
    void ShowMessage(const std::string& text);
    // "+N" rising from a cleared triple at `world`, with the combo level it scored at.
    void FloatScore(engine::Vec2 world, int points, int comboLevel);

    void ButtonBooster(Booster booster) {
        OnButtonBooster.Raise(booster);
        if (booster == Booster::slot && GameMode == game::GameMode::Tutorial)
            UnlockSlot();
    }
    void ButtonSetting() { OnButtonSetting.Raise(); }

    // Gives the tray's frames and outlines their shake.
    void Start() override;
    // Grows the drawn bar towards targetfill and tints the timeline; allocates nothing.
    void Update() override;
    // The timeline's tint at a fill amount.
    engine::Color TimelineColorAt(float fill) const;

private:
    engine::GameObject* TimelineObject() const;
    // Pauses or resumes the timeline's tween to match the hold.
    void ApplyHolds();
    void UpdateScoreBar();
    engine::Routine Rise(engine::GameObject* label);
    // The badge's text and disc: `count` when above zero, else "+".
    void ShowBadge(size_t booster, int count);

    bool popupHold = false;
    bool timelineHeld = false;
    // The timeline drains for a chain; stopping it ends that without badge 1.
    bool timelineRunning = false;
};

}  // namespace game
