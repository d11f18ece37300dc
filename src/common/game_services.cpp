#include "common/game_services.h"

#include "common/constants.h"
#include "engine/core/runtime.h"

namespace game {

GameServices* GameServices::Find(engine::Runtime& runtime) {
    engine::GameObject* holder = runtime.FindWithTag(Constants::ServicesTag);
    return holder ? holder->GetComponent<GameServices>() : nullptr;
}

GameServices* GameServices::FindOrLoadEntry(engine::Runtime& runtime) {
    GameServices* services = Find(runtime);
    if (!services)
        runtime.LoadScene(Constants::EntryScene);
    return services;
}

// Marked at creation rather than on the first frame: the entry scene hands over at the end of
// its first frame, and the holder must already be a survivor then.
void GameServices::Awake() {
    GetRuntime().MarkSurvivor(&Object());
}

void GameServices::OnDestroy() {
    OnDestroyAction.Raise();
    // Services go before the objects they point into (music player, sound channels).
    gameServiceContainer.Clear();
}

}  // namespace game
