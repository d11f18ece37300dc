/*
 * Builds a bare home screen, a canvas with a title and a sound player, and starts the music when
 * the component wakes. Awake stops early when the services lookup returns null, so neither the
 * sounds nor the music are touched then.
 */
#include "home/home_placeholder.h"

#include "app/game_services.h"
#include "audio/audio_service.h"
#include "audio/clip_library.h"
#include "audio/sounds.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"

namespace game {

void HomePlaceholder::Awake() {
    GameServices* services = GameServices::FindOrLoadEntry(GetRuntime());
    if (!services) return;
    auto* audio = services->GetService<AudioService>();
    if (sounds) sounds->Initialized(*audio);
    audio->PlayMusic();
}

void BuildHomePlaceholder(engine::Runtime& runtime) {
    engine::GameObject* home = runtime.CreateObject("Home");
    home->AddComponent<engine::Canvas>();
    engine::GameObject* title = home->CreateChild("Title");
    title->StretchToParent();
    title->AddComponent<engine::Text>("Home", 96.0f);
    engine::GameObject* soundObject = home->CreateChild("Sounds");
    // Made before the HomePlaceholder, whose constructor takes this pointer and doesn't own it.
    auto* sounds = soundObject->AddComponent<Sounds>(runtime.GetSystem<ClipLibrary>().SceneSounds());
    home->AddComponent<HomePlaceholder>(sounds);
}

}  // namespace game
