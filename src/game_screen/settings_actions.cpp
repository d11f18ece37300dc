/*
 * Carries out the settings popup's actions. A volume change plays the slider step, then reaches
 * the player store and the audio service with the same value; a link plays the button sound before
 * the game service is called. Each pointer is tested separately, so a null one skips only its own
 * step.
 */
#include "game_screen/settings_actions.h"

#include "audio/audio_game.h"
#include "audio/audio_service.h"
#include "common/game_service.h"
#include "player/player_service.h"

namespace game {

void SettingsActions::SaveMusicVolume(float volume) const {
    if (audioGame)
        audioGame->PlaySliderStep();
    if (playerService)
        playerService->SetMusicVolume(volume);
    if (audioService)
        audioService->SetMusicVolume(volume);
}

void SettingsActions::SaveSoundVolume(float volume) const {
    if (audioGame)
        audioGame->PlaySliderStep();
    if (playerService)
        playerService->SetSoundVolume(volume);
    if (audioService)
        audioService->SetSoundVolume(volume);
}

void SettingsActions::OpenTerm() const {
    if (audioGame)
        audioGame->PlayButton1();
    if (gameService)
        gameService->TOS();
}

void SettingsActions::OpenPrivacy() const {
    if (audioGame)
        audioGame->PlayButton1();
    if (gameService)
        gameService->Privacy();
}

}  // namespace game
