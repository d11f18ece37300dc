#pragma once

#include "engine/core/object.h"

namespace game {

class GameController;

// Plays the running level by itself at a human pace, through the same taps a player makes.
// It presses no button but cards, so it stops at any popup.
class DemoPlayer : public engine::Component {
public:
    explicit DemoPlayer(GameController& controller) : controller(controller) {}

    // Seconds between two taps.
    float tapInterval = 0.5f;

    // The greedy choice on the board as it stands; false when no card can be tapped now.
    bool TapNext();
    void Update() override;

private:
    GameController& controller;
    float wait = 1.0f;
};

}  // namespace game
