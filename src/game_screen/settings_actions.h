#pragma once

namespace game {

class AudioGame;
class AudioService;
class GameService;
class PlayerService;

// What the settings popup's sliders and links do, the same on the home and the game screen: a
// volume goes into the store and the audio service together, a link opens its page. A missing
// service is passed over.
struct SettingsActions {
    AudioGame* audioGame = nullptr;
    PlayerService* playerService = nullptr;
    AudioService* audioService = nullptr;
    GameService* gameService = nullptr;

    void SaveMusicVolume(float volume) const;
    void SaveSoundVolume(float volume) const;
    void OpenTerm() const;
    void OpenPrivacy() const;
};

}  // namespace game
