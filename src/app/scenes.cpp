/*
 * Ties scene names to the functions that build them, and builds the entry scene itself: a model
 * filled from the build config, music on an object of its own, and a controller joining the two
 * with the service sounds.
 */
#include "app/scenes.h"

#include "app/entry_controller.h"
#include "app/entry_model.h"
#include "audio/clip_library.h"
#include "audio/music.h"
#include "common/asset_path.h"
#include "common/constants.h"
#include "gameplay/game_scene_builder.h"
#include "home/home_scene_builder.h"

namespace game {

void BuildEntryScene(engine::Runtime& runtime) {
    ClipLibrary& clips = runtime.GetSystem<ClipLibrary>();
    engine::GameObject* entry = runtime.CreateObject("Entry");
    auto* model = entry->AddComponent<EntryModel>();
    model->LoadFrom(AssetPath("config/build.json"));
    engine::GameObject* musicObject = runtime.CreateObject("Music");
    auto* music = musicObject->AddComponent<Music>(clips.MusicTracks());
    // Comes last, since it is handed the loaded model and the music made above.
    entry->AddComponent<EntryController>(*model, clips.ServiceSounds(), *music, *musicObject);
}

void RegisterScenes(engine::Runtime& runtime) {
    runtime.RegisterScene(Constants::EntryScene, BuildEntryScene);
    runtime.RegisterScene(Constants::MainScene, BuildHomeScene);
    runtime.RegisterScene("Game", BuildGameScene);
}

}  // namespace game
