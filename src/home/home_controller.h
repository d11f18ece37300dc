#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "common/event.h"
#include "common/ui_popups.h"
#include "common/world_api.h"
#include "engine/core/object.h"
#include "engine/ui/canvas.h"

namespace game {

class PlayerService;

class AudioGame;
class AudioService;
class CollectionPage;
class DisplayService;
class GameService;
class GameServices;
class HomeModel;
class HomeView;
class LeaderBoardsPopup;
class LocalLeaderboard;
class CollectionStore;
class WorldLeaderboard;

// The home scene's controller: prepares the screen from the player store, launches the three
// kinds of game, counts the player's days, hands out the daily gift and offers the rate prompt.
class HomeController : public engine::Component {
public:
    struct Wiring {
        HomeView* view = nullptr;
        HomeModel* model = nullptr;
        AudioGame* audioGame = nullptr;
        engine::Canvas* canvas = nullptr;
        LeaderBoardsPopup* leaderBoard = nullptr;
        CollectionPage* collection = nullptr;
    };

    explicit HomeController(const Wiring& wiring);
    ~HomeController() override;

    // False when the scene was opened without the services and hands over to the entry scene.
    bool Ready() const { return GameServices != nullptr; }

    // Hides the popups, then opens the next one that came with the home screen, if any waits.
    void ClosePopups();
    void OpenSetting();
    // The press sound of a button that only moves the view (the home tab, the map's pages).
    void PlayButtonSound();
    void SaveMusicVolume(float volume);
    void SaveSoundVolume(float volume);
    void OpenTerm();
    void OpenPrivacy();
    // Escape with nothing open: asks before the game closes.
    void AskQuitGame();
    void ButtonYesQuitGame();
    // Reset progress: asked twice, then every stored value goes and the home screen starts anew.
    void ButtonResetProgress();
    void ButtonYesResetProgress();
    void ButtonYesResetConfirm();
    void OpenLeaderBoard();
    void OpenCollection();
    void OpenRateUs();
    // Four or five stars send the player to the store page; any answer closes the prompt.
    void ButtonYesToRate(int star);
    // One more remove, undo and shuffle booster, stored together with the day of the gift.
    void ButtonClaim();
    // The player has read the notice about their saved progress.
    void ButtonNoticeOk();
    // The next adventure level after the tutorial, else the stored tutorial level.
    void ButtonPlay();
    void ButtonRanked();
    // Today's challenge when it is at hand; otherwise the button says why, and it is asked for
    // again.
    void ButtonDaily();
    // The leaderboard page came into view: the world board is asked for anew.
    void ShowLeaderBoard();
    // The leaderboard's switch: all time or this week.
    void ChooseBoard(int which);
    void ButtonSelectLevel();
    void ButtonMapItems(int numberLevel);
    void TotalStarsOnMap();
    // Counts the first day, or lines up the daily gift on a later day; the day is marked when the
    // gift is claimed, so a gift not claimed yet comes back on the next start of that day.
    void SetDate();

    void Awake() override;
    void Start() override;

    class GameServices* GameServices = nullptr;

private:
    // The stored progress on the screen: mode, play button, stars, leaderboard and collection.
    void ShowProgress();
    // The popups that open by themselves with the home screen (notice, rate prompt, daily gift)
    // come one at a time, each when the one before has closed, so no answer to one hides another.
    void OpenNextWaitingPopup();
    void FillLeaderBoard();
    void FillCollection();
    // The daily challenge's entry as the world leaderboard stands.
    void ShowDaily();
    void ShowWorldBoard(int chosen, const std::optional<world::Board>& board);

    game::PlayerService* playerService = nullptr;
    DisplayService* displayService = nullptr;
    AudioService* audioService = nullptr;
    GameService* gameService = nullptr;
    HomeView* view;
    HomeModel* model;
    AudioGame* audioGame;
    engine::Canvas* canvasRectTrasform;
    LeaderBoardsPopup* leaderBoard;
    CollectionPage* collection;
    std::unique_ptr<LocalLeaderboard> localLeaderboard;
    WorldLeaderboard* worldBoard = nullptr;
    Subscription worldChanged;
    // The board the switch shows, and the latest request for one: an older answer is stale.
    int boardChoice = 0;
    int boardRequest = 0;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    std::unique_ptr<CollectionStore> collectionStore;
    std::deque<UIPopups> waitingPopups;
    // The day of the gift on offer, marked when it is claimed; 0 when none is offered.
    int64_t giftDay = 0;
};

}  // namespace game
