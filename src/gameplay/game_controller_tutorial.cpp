#include <algorithm>
#include <array>

#include "gameplay/descibe_booster.h"
#include "gameplay/game_controller.h"
#include "gameplay/game_scene.h"
#include "gameplay/game_view.h"
#include "gameplay/tutorial_focus.h"
#include "player/player_service.h"

namespace game {

namespace {

constexpr const char* kCoachTap = "Tap a card with nothing on top";
constexpr const char* kCoachTriple = "Three of a kind clear";
constexpr const char* kCoachFull = "A full tray loses";
// The remove lesson's own cards stay on the board for it.
constexpr std::array<int, 3> kLessonCards = rules::Game::kLessonCards;

TutorialFocus* FocusOf(GameView* view) {
    GameScene* hud = view ? view->gameScene : nullptr;
    return hud && hud->focusParent ? hud->focusParent->GetComponent<TutorialFocus>() : nullptr;
}

}  // namespace

void GameController::FocusBooster() {
    if (currentLevel == 0 && coach == Coach::Off && coachSeen.empty() &&
        !(playerService && playerService->IsCoached())) {
        StartCoach();
        return;
    }
    // The last tutorial level leaves the tray empty, whichever booster it teaches.
    if (currentLevel < int(model.levelsTutorial.size()) - 1)
        PreloadTutorialTray();
    FocusBooster(currentLevel);
}

void GameController::PreloadTutorialTray() {
    if (!game)
        return;
    if (currentLevel == 0) {
        // The rules deal the lesson's cards three kinds; they fly in as if tapped.
        Present(Play(rules::MoveKind::Lesson).events);
        for (int id : game->GetBoard().InBoardOrder()) {
            if (std::find(kLessonCards.begin(), kLessonCards.end(), id) != kLessonCards.end())
                cards->StartRoutine(cards->OnClickCardTutorial(cards->CardOf(id)));
        }
        return;
    }
    if (currentLevel == 1) {
        Card* card = cards->CardOf(rules::Game::kUndoLessonCard);
        if (card && game->GetBoard().OnBoard(card->Id) && card->onClick)
            card->onClick(card->Id, card);
    }
}

void GameController::FocusBooster(int levelTutorial) {
    GameScene* hud = view ? view->gameScene : nullptr;
    // Only a level that introduces a booster has a button and a description to focus.
    if (!hud || !KindIntroducedAt(levelTutorial))
        return;
    hud->FocusOnButtonBooster(levelTutorial);
    if (view->descibeBoosterPopups)
        view->descibeBoosterPopups->ChangeContentDescibeBooster(levelTutorial);
    view->OpenPopup(UIPopups::Describe);
}

}  // namespace game

namespace game {

void GameController::StartCoach() {
    TutorialFocus* focus = FocusOf(view);
    // The free card of the lowest number that the lesson does not need, else any free card.
    Card* lit = nullptr;
    const auto lesson = [](const Card* c) {
        return std::find(kLessonCards.begin(), kLessonCards.end(), c->Id) != kLessonCards.end();
    };
    for (int id : game ? game->GetBoard().FreeCards() : std::span<const int>{}) {
        Card* card = cards->CardOf(id);
        if (card && (!lit || (lesson(card) != lesson(lit) ? !lesson(card) : card->Id < lit->Id)))
            lit = card;
    }
    if (!focus || !lit) {
        FocusBooster(currentLevel);
        return;
    }
    coach = Coach::TapFree;
    coachCard = lit;
    coachSeen.push_back(kCoachTap);
    engine::GameObject* layer = &focus->Object();
    layer->SetActive(true);
    coachCardIndex = lit->Object().SiblingIndex();
    lit->Object().SetParent(layer, true);
    focus->Point(&lit->Object(), nullptr);
    focus->Say(kCoachTap, &lit->Object(), 150.0f);
}

void GameController::CoachAfterTap() {
    if (coach != Coach::TapFree)
        return;
    coach = Coach::WaitTriple;
    TutorialFocus* focus = FocusOf(view);
    // A card tapped another way (the demo player) leaves the lit one: it goes back to its pile.
    if (focus && coachCard && coachCard->Object().Parent() == &focus->Object()) {
        coachCard->Object().SetParent(&cards->Object(), true);
        coachCard->Object().SetSiblingIndex(coachCardIndex);
    }
    coachCard = nullptr;
    if (focus) {
        focus->Release();
        focus->Object().SetActive(false);
    }
}

void GameController::CoachAfterTriple() {
    if (coach != Coach::WaitTriple)
        return;
    coach = Coach::Showing;
    StartRoutine(CoachTrayMark(kCoachTriple, model.timeDestroyCard, [this] {
        coach = Coach::WaitFive;
        CoachAfterTrayChange();
    }));
}

void GameController::CoachAfterTrayChange() {
    if (coach != Coach::WaitFive || isLevelEnd || !game)
        return;
    if (size_t(TraySize()) >= kCoachFive) {
        coach = Coach::Showing;
        StartRoutine(CoachTrayMark(kCoachFull, model.timeMovingCard, [this] {
            coach = Coach::Off;
            StartRemoveLesson();
        }));
        return;
    }
    // A tidy player may never hold five: the lesson still comes while the board has cards.
    if (size_t(game->GetBoard().CardsOnBoard()) <= 2 * kLessonCards.size()) {
        coach = Coach::Off;
        StartRemoveLesson();
    }
}

engine::Routine GameController::CoachTrayMark(std::string text, float delay,
                                              std::function<void()> then) {
    co_await engine::Seconds(delay);
    TutorialFocus* focus = FocusOf(view);
    engine::GameObject* tray = firstSlot ? firstSlot->Parent() : nullptr;
    if (isLevelEnd || !focus || !tray) {
        coach = Coach::Off;
        co_return;
    }
    coachSeen.push_back(text);
    engine::GameObject* layer = &focus->Object();
    layer->SetActive(true);
    trayIndexInView = tray->SiblingIndex();
    tray->SetParent(layer, true);
    engine::GameObject* panel = tray->FindChild("Frames/Panel");
    focus->Light(panel ? panel : tray);
    tray->SetSiblingIndex(1);
    // High enough that the points of a triple rise under it.
    focus->Say(text, panel ? panel : tray, 300.0f);
    focus->onTap = [this, then = std::move(then)] {
        CoachLetTrayDown();
        if (then)
            then();
    };
}

void GameController::CoachLetTrayDown() {
    TutorialFocus* focus = FocusOf(view);
    engine::GameObject* tray = firstSlot ? firstSlot->Parent() : nullptr;
    if (tray && focus && tray->Parent() == &focus->Object() && view) {
        tray->SetParent(&view->Object(), true);
        tray->SetSiblingIndex(trayIndexInView);
    }
    if (focus) {
        focus->Release();
        focus->Object().SetActive(false);
    }
}

void GameController::StartRemoveLesson() {
    if (isLevelEnd)
        return;
    // A replay of this level goes straight to its lesson.
    if (playerService)
        playerService->SetCoached();
    if (game && TraySize() + int(kLessonCards.size()) < game->GetTray().Capacity())
        PreloadTutorialTray();
    FocusBooster(currentLevel);
}

}  // namespace game
