/*
 * Builds the game's services in Awake, wires them to each other, and requests the main scene in
 * Start. The services are added to one tagged holder object, and that tag is how a later Awake
 * knows that they exist. The order of building matters: the leaderboard comes before analytics,
 * whose callback uses it, and tracking comes after analytics, which it refers to. Start does not
 * wait for the remote configuration, which may settle before or after the scene changes.
 */
#include "app/entry_controller.h"

#include "ads_analytics/ads_service.h"
#include "ads_analytics/analytics_service.h"
#include "ads_analytics/attribution_service.h"
#include "ads_analytics/tracking_service.h"
#include "audio/audio_service.h"
#include "common/constants.h"
#include "common/display_service.h"
#include "common/game_service.h"
#include "common/world_leaderboard.h"
#include "engine/core/logger.h"
#include "engine/core/runtime.h"
#include "platform/platform.h"
#include "player/player_service.h"

namespace game {

void EntryController::OnFetchSuccess(engine::Runtime& runtime) {
    if (runtime.CurrentSceneName() != Constants::EntryScene)
        return;
    runtime.SetTimeScale(1.0f);
    runtime.LoadScene(Constants::MainScene);
}

void EntryController::Awake() {
    // When the entry scene runs again the existing services are kept, and Services() of this new
    // controller stays null.
    if (GetRuntime().FindWithTag(Constants::ServicesTag))
        return;
    BuildServices();
}

void EntryController::Start() {
    GetRuntime().SetTimeScale(1.0f);
    GetRuntime().LoadScene(Constants::MainScene);
}

void EntryController::BuildServices() {
    engine::Runtime& runtime = GetRuntime();
    const platform::Platform& p = runtime.GetSystem<platform::PlatformLink>().platform;
    // These parts are dereferenced below, so one missing part ends the build before any object is
    // created. Start still loads the main scene afterwards.
    if (!p.preferences || !p.device || !p.timer || !p.ads || !p.analytics || !p.attribution) {
        engine::Logger::Error("the platform is not set up; the services cannot be built");
        return;
    }

    engine::GameObject* holder = runtime.CreateObject("GameServices");
    holder->SetTag(Constants::ServicesTag);
    gameServices = holder->AddComponent<GameServices>();

    // The audio service works with these objects, and Start changes the scene right after, so they
    // are marked to outlast the entry scene.
    runtime.MarkSurvivor(&musicObject);
    engine::GameObject* soundObject = runtime.CreateObject(soundObjectName);
    runtime.MarkSurvivor(soundObject);

    gameServices->AddService(
        std::make_unique<AudioService>(music, sounds, *soundObject, p.haptics, p.device));
    gameServices->AddService(std::make_unique<DisplayService>(runtime, *p.device));
    gameServices->AddService(std::make_unique<game::PlayerService>(*p.preferences));
    gameServices->AddService(std::make_unique<GameService>(
        model.tosURL, model.privacyURL, model.rateURL, *p.preferences, *p.device));
    // Made before analytics, whose settled configuration may name its server at once.
    auto world = std::make_unique<WorldLeaderboard>(*p.preferences, p.http, *p.timer);
    // This plain pointer stays valid when the unique_ptr is moved into the holder below, because
    // the move does not relocate the object.
    WorldLeaderboard* worldBoard = world.get();
    worldBoard->Configure(p.server, p.serverCandidate);
    // The configuration may settle inside the constructor, before the service is known here.
    auto made = std::make_shared<AnalyticsService*>(nullptr);
    auto analyticsService = std::make_unique<AnalyticsService>(
        [&runtime, worldBoard, made] {
            // Null while the AnalyticsService constructor is still running. A configuration that
            // settles then skips this step and is caught by the Settled check below; one that
            // settles later finds the pointer set.
            if (*made)
                worldBoard->SetConfigured((*made)->LeaderboardServer());
            OnFetchSuccess(runtime);
        },
        *p.analytics, *p.device, *p.preferences);
    *made = analyticsService.get();
    if (analyticsService->Settled())
        worldBoard->SetConfigured(analyticsService->LeaderboardServer());
    gameServices->AddService(std::move(analyticsService));
    gameServices->AddService(std::make_unique<AdsService>(
        model.sdkKey, model.rewardedIdAndroid, *p.ads, *p.timer, *p.analytics, *p.attribution));
    gameServices->AddService(std::make_unique<AttributionService>(
        model.attributionDevKey, model.attributionAppIdAndroid, *p.attribution));

    // Fetched back from the holder because the unique_ptrs were moved into it; the holder owns the
    // services from here on.
    auto* analytics = gameServices->GetService<AnalyticsService>();
    auto* audio = gameServices->GetService<AudioService>();
    auto* player = gameServices->GetService<game::PlayerService>();

    gameServices->AddService(std::make_unique<TrackingService>(*analytics));
    gameServices->AddService(std::move(world));

    player->OnMusicVolumeChange = [audio](float volume) { audio->SetMusicVolume(volume); };
    player->OnSoundVolumeChange = [audio](float volume) { audio->SetSoundVolume(volume); };
    player->OnVibrateChange = [audio](bool isOn) { audio->SetVibrate(isOn); };

    // Assigning the callbacks above does not call them, so the player's saved settings are passed
    // to the audio service once by hand.
    audio->SetMusicVolume(player->GetMusicVolume());
    audio->SetSoundVolume(player->GetSoundVolume());
    audio->SetVibrate(player->GetVibrate());
    audio->SetMusicOn(true);
    audio->SetSoundOn(true);
    audio->StopMusic();
}

}  // namespace game
