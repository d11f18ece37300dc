#include "common/game_parameter.h"

#include "common/constants.h"
#include "engine/core/runtime.h"
#include "player/player_service.h"

namespace game {

// Lives in the scene the parameters were written in; its end is the scene change that the
// parameter object survives.
class SceneChangeWatch : public engine::Component {
public:
    GameParameter* parameter = nullptr;
    void OnDestroy() override {
        if (parameter)
            parameter->OnSceneLeft();
        parameter = nullptr;
    }
};

void GameParameter::Write(engine::Runtime& runtime, GameMode mode, int level, bool daily) {
    if (runtime.FindWithTag(Constants::ParamsTag))
        return;
    engine::GameObject* object = runtime.CreateObject("GameParameter");
    object->SetTag(Constants::ParamsTag);
    auto* parameter = object->AddComponent<GameParameter>();
    parameter->OnGameMode = mode;
    parameter->LoadLevel = level;
    parameter->Daily = daily;
}

void GameParameter::PassModeTutorial(engine::Runtime& runtime, game::PlayerService& player) {
    Write(runtime, GameMode::Tutorial, player.GetCurrentLevel());
}

void GameParameter::PassModeNormal(engine::Runtime& runtime, int numberLevel) {
    Write(runtime, GameMode::Adventure, numberLevel);
}

void GameParameter::PassModeRanked(engine::Runtime& runtime) {
    Write(runtime, GameMode::Rank, 0);
}

void GameParameter::PassModeDaily(engine::Runtime& runtime, int numberLevel) {
    Write(runtime, GameMode::Adventure, numberLevel, true);
}

// Marked at creation: the button that writes the parameters loads the game scene in the same
// frame, before this component would see a first frame.
void GameParameter::Awake() {
    engine::Runtime& runtime = GetRuntime();
    engine::GameObject* watchObject = runtime.CreateObject("GameParameterWatch");
    watch_ = watchObject->AddComponent<SceneChangeWatch>();
    watch_->parameter = this;
    runtime.MarkSurvivor(&Object());
}

void GameParameter::OnDestroy() {
    if (watch_)
        watch_->parameter = nullptr;
    watch_ = nullptr;
}

// Back into the scene now being built, so the change after it takes the object away.
void GameParameter::OnSceneLeft() {
    watch_ = nullptr;
    if (Object().IsDestroying())
        return;
    Object().SetParent(GetRuntime().SceneRoot(), true);
}

std::optional<GameParameter::Launch> GameParameter::TakeInto(engine::Runtime& runtime,
                                                             game::PlayerService& player) {
    engine::GameObject* object = runtime.FindWithTag(Constants::ParamsTag);
    if (!object)
        return std::nullopt;
    auto* parameter = object->GetComponent<GameParameter>();
    if (!parameter)
        return std::nullopt;
    const Launch launch{parameter->OnGameMode, parameter->LoadLevel, parameter->Daily};
    player.SetGameMode(int(launch.mode));
    if (launch.mode == GameMode::Rank)
        player.SaveDataRankMode(0, {0, 0, 0, 0});
    player.SetCurrentLevel(launch.level);
    object->Destroy();
    return launch;
}

}  // namespace game
