#pragma once

#include <vector>

#include "app/entry_model.h"
#include "audio/music.h"
#include "audio/sound.h"
#include "common/game_services.h"
#include "engine/core/object.h"

namespace game {

// The entry scene's controller: builds every service of the run once, then hands over to the
// home scene on its first frame.
class EntryController : public engine::Component {
public:
    static constexpr const char* soundObjectName = "Sound";

    EntryController(EntryModel& entryModel, std::vector<Sound> serviceSounds, Music& musicPlayer,
                    engine::GameObject& musicHolder)
        : model(entryModel),
          sounds(std::move(serviceSounds)),
          music(musicPlayer),
          musicObject(musicHolder) {}

    // Loads the home scene while the entry scene is still the current one. A fetch that ends
    // later, at home or in a game, changes nothing: the player is never pulled out of a game.
    static void OnFetchSuccess(engine::Runtime& runtime);

    GameServices* Services() const { return gameServices; }

    void Awake() override;
    void Start() override;

private:
    void BuildServices();

    EntryModel& model;
    std::vector<Sound> sounds;
    Music& music;
    engine::GameObject& musicObject;
    GameServices* gameServices = nullptr;
};

}  // namespace game
