#pragma once

#include <optional>

#include "common/game_mode.h"
#include "engine/core/object.h"

namespace game {

class PlayerService;

// The launch parameters the home screen leaves for the game scene: an object named
// "GameParameter", tagged "Params", that survives the next scene change and no more.
class GameParameter : public engine::Component {
public:
    GameMode OnGameMode = GameMode::Tutorial;
    int LoadLevel = 0;
    // Today's daily challenge: the adventure level `LoadLevel`, dealt from the day's seed.
    bool Daily = false;

    // Each writer does nothing when a "Params" object already exists.
    static void PassModeTutorial(engine::Runtime& runtime, game::PlayerService& player);
    static void PassModeNormal(engine::Runtime& runtime, int numberLevel);
    static void PassModeRanked(engine::Runtime& runtime);
    static void PassModeDaily(engine::Runtime& runtime, int numberLevel);

    struct Launch {
        GameMode mode;
        int level;
        bool daily = false;
    };
    // For the game scene at its creation: takes the parameters into the player store (mode,
    // a fresh rank run for Rank, level) and destroys the object. Nothing when there is none.
    static std::optional<Launch> TakeInto(engine::Runtime& runtime, game::PlayerService& player);

    void Awake() override;
    void OnDestroy() override;

private:
    friend class SceneChangeWatch;
    static void Write(engine::Runtime& runtime, GameMode mode, int level, bool daily = false);
    void OnSceneLeft();

    class SceneChangeWatch* watch_ = nullptr;
};

}  // namespace game
