/*
 * Connects button presses on the HUD and the popups to the controller's handlers. The HUD's events
 * hand back a binding, which the controller stores, while a popup holds one callback per button,
 * so assigning it again replaces the first. The lambdas copy a plain controller pointer, so the
 * controller must still exist whenever a button can fire. A popup absent from the view is skipped,
 * but the HUD must be there.
 */
#include "gameplay/game_scene_bindings.h"

#include "audio/audio_game.h"
#include "game_screen/quit_popup.h"
#include "game_screen/settings_popup.h"
#include "gameplay/boosters_popups.h"
#include "gameplay/cleared.h"
#include "gameplay/descibe_booster.h"
#include "gameplay/game_controller.h"
#include "gameplay/game_scene.h"
#include "gameplay/game_view.h"
#include "gameplay/revive.h"
#include "gameplay/username.h"

namespace game {

void BindGameScene(GameController& controller, GameView& view) {
    GameController* c = &controller;
    GameScene* hud = view.gameScene;
    c->bindings.push_back(hud->OnButtonBooster.Add([c](Booster b) { c->ButtonBooster(b); }));
    c->bindings.push_back(hud->OnButtonSetting.Add([c] { c->ButtonSettings(); }));

    if (SettingsPopup* settings = view.settingsPopups) {
        settings->onButtonMusicChange = [c](float volume) { c->SaveMusicVolume(volume); };
        settings->onButtonSoundChange = [c](float volume) { c->SaveSoundVolume(volume); };
        settings->onButtonExit = [c] { c->ButtonX(); };
        settings->onButtonQuit = [c] { c->ButtonQuit(); };
        settings->onButtonRestart = [c] { c->ButtonRestart(); };
        settings->onButtonTerms = [c] { c->OpenTerm(); };
        settings->onButtonPrivacy = [c] { c->OpenPrivacy(); };
    }
    if (QuitPopup* quit = view.quitPopups) {
        quit->onButtonQuitGame = [c] { c->ButtonYesQuit(); };
        quit->onButtonExit = [c] { c->ButtonX(); };
    }
    if (QuitPopup* restart = view.restartPopups) {
        // The restart question reuses the quit popup's class, so its confirming callback keeps the
        // quit name while it restarts the level.
        restart->onButtonQuitGame = [c] { c->ButtonYesRestart(); };
        restart->onButtonExit = [c] { c->ButtonX(); };
    }
    if (BoostersPopups* boosters = view.boostersPopups) {
        boosters->OnButtonGetBooster = [c](Booster booster) { c->ButtonClaim(booster); };
        boosters->OnButtonNo = [c] { c->ButtonX(); };
    }
    if (Cleared* cleared = view.clearedPopups) {
        cleared->OnButtonBonusBooster = [c](Booster b) { c->ButtonGetBoosterAdsRewars(b); };
        cleared->OnButtonHome = [c] {
            // Home here and Skip in the name popup share one handler but sound different, so each
            // plays its own sound before calling it.
            if (c->audioGame)
                c->audioGame->PlayButton1();
            c->OnButtonQuitToExitGame();
        };
        cleared->OnButtonReplay = [c] { c->ButtonReplayLevel(); };
        cleared->OnButtonNext = [c] { c->ButtonNextLevel(); };
    }
    if (Revive* revive = view.revivePopup) {
        revive->onButtonRevive = [c] { c->ButtonRevive(); };
        // Closing the revive offer has a handler of its own, apart from the ButtonX that the
        // settings, quit and restart popups use.
        revive->onButtonX = [c] {
            if (c->audioGame)
                c->audioGame->PlayButton2();
            c->ButtonXRevive();
        };
    }
    if (Username* username = view.usernamePopups) {
        username->onButtonSave = [c](const std::string& name) { c->OnButtonSaveName(name); };
        username->onButtonSkip = [c] {
            if (c->audioGame)
                c->audioGame->PlayButton2();
            c->OnButtonQuitToExitGame();
        };
        // A refused name gets only a sound; the controller's save handler is not called from here.
        username->onNameRefused = [c] {
            if (c->audioGame)
                c->audioGame->PlayButton1();
        };
    }
    if (DescibeBooster* describe = view.descibeBoosterPopups)
        describe->onButtonExit = [c] { c->ButtonX(); };
}

}  // namespace game
