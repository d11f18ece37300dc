#include "gameplay/demo_player.h"

#include <vector>

#include "engine/core/runtime.h"
#include "gameplay/game_controller.h"
#include "gameplay/game_view.h"
#include "levels/greedy.h"

namespace game {

bool DemoPlayer::TapNext() {
    GameController& c = controller;
    if (!c.levelLoaded || !c.isClicked || c.isGameOver || !c.cards || !c.cards->root)
        return false;
    if (c.view && c.view->AnyPopupOpen())
        return false;
    std::vector<int> kindById(c.cards->map.size(), -1);
    for (size_t id = 0; id < c.cards->map.size(); ++id) {
        if (const Card* card = c.cards->map[id])
            kindById[id] = int(card->Type);
    }
    std::vector<int> trayKinds;
    for (const Card* card : c.listCardOnTheTray)
        trayKinds.push_back(int(card->Type));
    const int id = levels::ChooseGreedyCard(*c.cards->root, kindById, trayKinds);
    if (id < 0 || size_t(id) >= c.cards->map.size() || !c.cards->map[size_t(id)])
        return false;
    Card* card = c.cards->map[size_t(id)];
    return card->button && card->button->TryPress();
}

void DemoPlayer::Update() {
    wait -= float(GetRuntime().Clock().deltaTime);
    // Keep the frame loop awake while waiting for the next tap.
    GetRuntime().RequestFrame();
    if (wait > 0)
        return;
    wait = tapInterval;
    TapNext();
}

}  // namespace game
