/*
 * Drives the home screen: it reads the player's saved state through the services, fills the pages
 * and popups from it, and answers their buttons. Awake finds the services and draws the player's
 * progress; Start then queues the popups due on arrival, which open one at a time as each is
 * closed. The play buttons pass a mode on and load the game scene. The leaderboard page shows the
 * world board when a server is configured and this device's runs otherwise, and answers from the
 * server are matched to the latest request before they are shown.
 */
#include "home/home_controller.h"

#include <numeric>
#include <string>

#include "audio/audio_game.h"
#include "audio/audio_service.h"
#include "common/constants.h"
#include "common/display_service.h"
#include "common/game_mode.h"
#include "common/game_parameter.h"
#include "common/game_service.h"
#include "common/game_services.h"
#include "common/world_leaderboard.h"
#include "engine/core/runtime.h"
#include "game_screen/settings_actions.h"
#include "home/collection_page.h"
#include "home/home_model.h"
#include "home/home_scene.h"
#include "home/home_view.h"
#include "home/leader_boards_popup.h"
#include "home/store_notice.h"
#include "platform/platform.h"
#include "player/bounded.h"
#include "player/collection_store.h"
#include "player/local_leaderboard.h"
#include "player/player_service.h"

namespace game {
namespace {

constexpr const char* kGameScene = "Game";
constexpr const char* kLocalOnly = "Ranked runs on this device";
constexpr const char* kUnreachable = "This device only: the world board cannot be reached";

std::string WorldLine(int chosen, int players) {
    std::string line =
        chosen == LeaderBoardsPopup::kThisWeek ? "World · this week" : "World · all time";
    // Zero players leaves the count off, as while a board is still loading.
    if (players > 0)
        line += " · " + std::to_string(players) + (players == 1 ? " player" : " players");
    return line;
}

}  // namespace

HomeController::HomeController(const Wiring& wiring)
    : view(wiring.view),
      model(wiring.model),
      audioGame(wiring.audioGame),
      canvasRectTrasform(wiring.canvas),
      leaderBoard(wiring.leaderBoard),
      collection(wiring.collection) {}

HomeController::~HomeController() {
    *alive = false;
}

void HomeController::Awake() {
    GameServices = game::GameServices::FindOrLoadEntry(GetRuntime());
    // Start makes the same test, so without services neither does anything.
    if (!GameServices)
        return;
    playerService = GameServices->GetService<game::PlayerService>();
    displayService = GameServices->GetService<DisplayService>();
    audioService = GameServices->GetService<AudioService>();
    gameService = GameServices->GetService<GameService>();
    // Without preferences the local board and the collection store stay null, and the code that
    // fills their pages skips them.
    if (platform::Preferences* prefs =
            GetRuntime().GetSystem<platform::PlatformLink>().platform.preferences) {
        localLeaderboard = std::make_unique<LocalLeaderboard>(*prefs);
        collectionStore = std::make_unique<CollectionStore>(*prefs);
    }
    worldBoard = GameServices->GetService<WorldLeaderboard>();
    if (worldBoard) {
        // Runs whenever the world board reports a change, so the daily button follows its state
        // without polling.
        worldChanged = worldBoard->OnChanged.Add([this] {
            ShowDaily();
            // A server named once the configuration settled: the board becomes the world's.
            if (worldBoard->Configured() && leaderBoard &&
                leaderBoard->Current() == LeaderBoardsPopup::Showing::Local &&
                leaderBoard->boardLine && leaderBoard->boardLine->text == kLocalOnly) {
                // The board is configured by now, so this shows the loading state instead of local
                // rows. The request itself goes out only if the page is in view; otherwise the
                // page listener below sends it later.
                FillLeaderBoard();
                HomeScene* scene = view->GetHomeScene();
                if (scene->scrollRect &&
                    scene->scrollRect->CurrentPage() == HomeScene::kLeaderboardPage)
                    ShowLeaderBoard();
            }
        });
    }
    if (leaderBoard)
        leaderBoard->onBoardChosen = [this](int which) { ChooseBoard(which); };
    if (HomeScene* scene = view->GetHomeScene(); scene && scene->scrollRect) {
        scene->scrollRect->onPageChanged.AddListener(
            [this, live = std::weak_ptr<bool>(alive)](int page) {
                // The weak pointer is tested first because `this` may be gone when the page
                // changes.
                if (!live.expired() && page == HomeScene::kLeaderboardPage)
                    ShowLeaderBoard();
            });
    }

    const float canvasScale = canvasRectTrasform ? canvasRectTrasform->Scale() : 1.0f;
    view->GetHomeScene()->AvoidCutouts(displayService->SafeArea(), canvasScale);
    audioGame->Initialized(*audioService);
    audioService->PlayMusic();
    // Must be loaded before ShowProgress, which adds these stars up for the totals.
    model->lstSaveStar = playerService->GetListStars();
    // At creation, not on the first frame: the scene is drawn once before its first frame runs,
    // and that picture must already be the player's, not the builder's placeholders.
    ShowProgress();
}

void HomeController::Start() {
    if (!GameServices)
        return;
    // Nothing is queued yet, so this only brings up the main view. The queue is filled below, in
    // the order the player will see it: notice, rating, daily gift.
    ClosePopups();
    if (const auto status = playerService->StoreNotice()) {
        view->GetNoticePopup()->SetWords(StoreNotice::For(*status));
        waitingPopups.push_back(UIPopups::Notice);
    }
    if (playerService->IsRate() && gameService->CanShowRate())
        waitingPopups.push_back(UIPopups::Rateus);
    // May add the daily gift to the queue, so it has to come before the first popup is opened.
    SetDate();
    OpenNextWaitingPopup();
    // Tickets and today's challenge are fetched while the player looks at the home screen.
    if (worldBoard)
        worldBoard->Prefetch();
}

void HomeController::ShowProgress() {
    const auto mode = GameMode(playerService->GetGameMode());
    view->GetHomeScene()->Initialize(mode);
    ShowDaily();
    // The highest level is counted from 0: a stored 4 reads "Level 5". The sum is made in 64 bits
    // so that the largest int cannot overflow.
    view->GetHomeScene()->SetPlayLabel(
        mode == GameMode::Tutorial
            ? "Tutorial"
            : "Level " + std::to_string(int64_t(playerService->GetHighestLevel()) + 1));
    TotalStarsOnMap();
    view->GetHomeScene()->SetBoosterStock(playerService->GetDataAdventureMode());
    FillLeaderBoard();
    FillCollection();
}

void HomeController::OpenNextWaitingPopup() {
    if (waitingPopups.empty())
        return;
    const UIPopups next = waitingPopups.front();
    // Removed before it opens, so that closing it moves on to the next one and does not open it
    // again.
    waitingPopups.pop_front();
    if (next == UIPopups::Rateus)
        OpenRateUs();
    else
        view->OpenPopup(next);
}

void HomeController::ClosePopups() {
    audioGame->PlayButton2();
    // Main replaces the popup being closed; a waiting one then opens at once, so the queue empties
    // one press at a time.
    view->OpenPopup(UIPopups::Main);
    OpenNextWaitingPopup();
}

void HomeController::OpenSetting() {
    audioGame->PlayButton1();
    // The saved volumes go into the popup before it opens, so it never appears with old ones.
    view->GetSettingsPopup()->LoadSetting(playerService->GetMusicVolume(),
                                          playerService->GetSoundVolume());
    view->OpenPopup(UIPopups::Settings);
}

void HomeController::AskQuitGame() {
    // Quitting is offered only where the platform allows it, and never over a popup that is
    // already open.
    if (view->AnyPopupOpen() || !GetRuntime().GetSystem<platform::PlatformLink>().platform.canQuit)
        return;
    audioGame->PlayButton1();
    view->OpenPopup(UIPopups::QuitGame);
}

void HomeController::ButtonYesQuitGame() {
    audioGame->PlayButton2();
    GetRuntime().Quit();
}

void HomeController::ButtonResetProgress() {
    audioGame->PlayButton1();
    // Asks twice before anything is erased: this popup leads to ResetConfirm, and only a yes there
    // clears the progress.
    view->OpenPopup(UIPopups::ResetProgress);
}

void HomeController::ButtonYesResetProgress() {
    audioGame->PlayButton1();
    view->OpenPopup(UIPopups::ResetConfirm);
}

void HomeController::ButtonYesResetConfirm() {
    audioGame->PlayButton2();
    playerService->ResetProgress();
    // The volumes go back to their first values with the rest.
    audioService->SetMusicVolume(playerService->GetMusicVolume());
    audioService->SetSoundVolume(playerService->GetSoundVolume());
    // Loading the scene again rebuilds every page from the cleared data, so nothing here has to be
    // refreshed by hand.
    GetRuntime().LoadScene("Home");
}

void HomeController::SaveMusicVolume(float volume) {
    // The settings actions are put together for each call from the services found in Awake, and
    // hold the steps of the change.
    SettingsActions{audioGame, playerService, audioService, gameService}.SaveMusicVolume(volume);
}

void HomeController::SaveSoundVolume(float volume) {
    SettingsActions{audioGame, playerService, audioService, gameService}.SaveSoundVolume(volume);
}

void HomeController::OpenTerm() {
    SettingsActions{audioGame, playerService, audioService, gameService}.OpenTerm();
}

void HomeController::OpenPrivacy() {
    SettingsActions{audioGame, playerService, audioService, gameService}.OpenPrivacy();
}

void HomeController::PlayButtonSound() {
    audioGame->PlayButton1();
}

void HomeController::OpenLeaderBoard() {
    audioGame->PlayButton1();
}

void HomeController::OpenCollection() {
    audioGame->PlayButton1();
}

void HomeController::OpenRateUs() {
    view->OpenPopup(UIPopups::Rateus);
}

void HomeController::ButtonYesToRate(int star) {
    audioGame->PlayButton1();
    // Only four stars or more go on to the rating service; a lower choice just closes the popup.
    if (star >= 4)
        gameService->Rate();
    ClosePopups();
}

void HomeController::ButtonClaim() {
    audioGame->PlayButton1();
    {
        // The boosters and the day they belong to land together: a gift is had once, and never
        // lost to a close between the two.
        auto group = playerService->Group();
        DailyGift* gift = view->GetDailyGiftPopup();
        // Worked on as a copy and saved once, after every kind of the gift is in. A count already
        // at its limit stays there.
        game::PlayerService::BoosterStock stock = playerService->GetDataAdventureMode();
        for (Booster kind : gift->kinds)
            stock[size_t(kind)] = SaturatingAdd(stock[size_t(kind)], 1);
        playerService->SaveQuantityBoosterAdventure(stock);
        // Moves the rotation on, so the next gift starts one kind further along.
        playerService->SetGiftTurn(SaturatingAdd(playerService->GetGiftTurn(), 1));
        // The gift's pictures fly to the stock on the home page, so the player sees where they
        // went.
        view->GetHomeScene()->FlyBoosters(gift->pictures, gift->kinds, stock);
        const int64_t stored = playerService->GetDate();
        // A gift day later than the stored one moves the date forward. If the stored day is the
        // 10th and the gift was offered on the 13th, the player's day count grows by 3, not 1.
        if (giftDay > stored) {
            // The day of the offer is stored, not the present day, so a claim after midnight
            // leaves the new day's gift to be offered.
            playerService->SetDate(giftDay);
            playerService->SetUserDay(
                SaturatingAdd(playerService->GetUserDay(),
                              SaturatingSub(giftDay, stored) / game::PlayerService::TicksPerDay));
        }
        giftDay = 0;
    }
    view->OpenPopup(UIPopups::Main);
    OpenNextWaitingPopup();
}

void HomeController::ButtonNoticeOk() {
    audioGame->PlayButton1();
    // Recorded when the player dismisses the notice, not when it is shown.
    playerService->StoreNoticeSeen();
    view->OpenPopup(UIPopups::Main);
    OpenNextWaitingPopup();
}

void HomeController::ButtonPlay() {
    audioGame->PlayButton1();
    // Mode 0 is the tutorial; any other mode continues at the highest level reached.
    if (playerService->GetGameMode() != 0) {
        GameParameter::PassModeNormal(GetRuntime(), playerService->GetHighestLevel());
    } else {
        GameParameter::PassModeTutorial(GetRuntime(), *playerService);
    }
    GetRuntime().LoadScene(kGameScene);
}

void HomeController::ButtonRanked() {
    audioGame->PlayButton1();
    GameParameter::PassModeRanked(GetRuntime());
    GetRuntime().LoadScene(kGameScene);
}

void HomeController::ButtonDaily() {
    audioGame->PlayButton1();
    if (!worldBoard)
        return;
    if (const std::optional<world::Daily> daily = worldBoard->TodaysDaily()) {
        // The scene loads only with a daily in hand, and its number tells the game which one to
        // deal.
        GameParameter::PassModeDaily(GetRuntime(), daily->number);
        GetRuntime().LoadScene(kGameScene);
        return;
    }
    // Not at hand: the button says so, and nothing else is dealt in its place.
    ShowDaily();
    // Asks for it again; when the board reports a change, the listener set in Awake redraws the
    // button.
    worldBoard->Prefetch();
}

void HomeController::ShowDaily() {
    HomeScene* scene = view->GetHomeScene();
    // Without a world board there is no daily to play, so the button gets the same state as when
    // dailies are off.
    if (!worldBoard) {
        scene->SetDaily(false, "Daily");
        return;
    }
    switch (worldBoard->Daily()) {
        case WorldLeaderboard::DailyState::Off:
            scene->SetDaily(false, "Daily");
            break;
        case WorldLeaderboard::DailyState::Ready:
            scene->SetDaily(true, "Daily");
            break;
        case WorldLeaderboard::DailyState::Waiting:
            scene->SetDaily(true, "Daily…");
            break;
        case WorldLeaderboard::DailyState::Unreachable:
            // Passes true like Ready: a press with no daily at hand makes ButtonDaily ask for it
            // again.
            scene->SetDaily(true, "Offline");
            break;
    }
}

void HomeController::ShowLeaderBoard() {
    if (!leaderBoard || !worldBoard || !worldBoard->Configured())
        return;
    // Numbers each request so that a late answer can be told from the current one. If the player
    // changes boards while request 1 is out, its answer finds boardRequest at 2 and is dropped.
    const int request = ++boardRequest;
    const int chosen = boardChoice;
    // A board already shown stays while it is asked for again.
    if (leaderBoard->Current() != LeaderBoardsPopup::Showing::World)
        leaderBoard->ShowLoading(chosen, WorldLine(chosen, 0));
    worldBoard->FetchBoard(chosen == LeaderBoardsPopup::kThisWeek ? "rank-week" : "rank",
                           [this, live = std::weak_ptr<bool>(alive), request,
                            chosen](std::optional<world::Board> board) {
                               // The order matters: boardRequest is read through `this`, which
                               // must not be touched once the pointer has expired.
                               if (live.expired() || request != boardRequest)
                                   return;
                               ShowWorldBoard(chosen, board);
                           });
}

void HomeController::ChooseBoard(int which) {
    audioGame->PlayButton1();
    // Pressing the board already chosen does nothing, except while local rows are showing: then
    // the press tries the world board again.
    if (which == boardChoice && leaderBoard->Current() != LeaderBoardsPopup::Showing::Local)
        return;
    boardChoice = which;
    // Shown here because ShowLeaderBoard leaves a world board in place while it loads, and those
    // rows would belong to the other choice.
    leaderBoard->ShowLoading(which, WorldLine(which, 0));
    ShowLeaderBoard();
}

void HomeController::ShowWorldBoard(int chosen, const std::optional<world::Board>& board) {
    // No board came back, so this device's runs stand in, or an empty list without a local store.
    // The line under them differs from kLocalOnly, so the change listener does not take this for
    // an unconfigured board; opening the page again or pressing a board button sends a new
    // request.
    if (!board) {
        std::vector<ItemUser> users;
        int id = 0;
        if (localLeaderboard) {
            for (const LocalLeaderboard::Entry& e : localLeaderboard->Entries())
                users.push_back(ItemUser{id++, e.name, e.score});
        }
        leaderBoard->ShowLocal(std::move(users), kUnreachable);
        return;
    }
    std::vector<ItemUser> top;
    bool mineInTop = false;
    for (const world::Row& row : board->top) {
        if (int(top.size()) == LeaderBoardsPopup::kMaxTop)
            break;
        // The id is just the place in this list; the rank shown is the one the server gave.
        top.push_back(ItemUser{int(top.size()), row.name, row.score, row.rank, row.me});
        mineInTop = mineInTop || row.me;
    }
    std::optional<ItemUser> own;
    // The player's own row is added only when the top rows lack it. Someone ranked far below them
    // is found among the rows around, and `own` stays empty when neither list has the player.
    if (!mineInTop) {
        for (const world::Row& row : board->around) {
            if (row.me)
                own = ItemUser{int(top.size()), row.name, row.score, row.rank, true};
        }
    }
    leaderBoard->ShowWorld(chosen, std::move(top), std::move(own),
                           WorldLine(chosen, board->players));
}

void HomeController::ButtonSelectLevel() {
    audioGame->PlayButton1();
    // Built anew at each opening from the stars read in Awake.
    model->lstMap = HomeModel::BuildMapEntries(model->lstSaveStar, model->totalLevelNormal);
    const float canvasScale = canvasRectTrasform ? canvasRectTrasform->Scale() : 1.0f;
    // A pick in the list comes back through ButtonMapItems, which starts that level in normal
    // mode.
    view->GetLevelSelect()->Initialized(canvasScale, playerService->GetHighestLevel(),
                                        model->lstMap,
                                        [this](int level) { ButtonMapItems(level); });
    view->OpenPopup(UIPopups::LevelSelect);
}

void HomeController::ButtonMapItems(int numberLevel) {
    audioGame->PlayButton1();
    GameParameter::PassModeNormal(GetRuntime(), numberLevel);
    GetRuntime().LoadScene(kGameScene);
}

void HomeController::TotalStarsOnMap() {
    const int number = std::accumulate(model->lstSaveStar.begin(), model->lstSaveStar.end(), 0);
    // Three stars to a level, so 100 levels make a total of 300.
    const int total = model->totalLevelNormal * 3;
    view->GetHomeScene()->SetTotalStarsOnMap(number, total);
    view->GetLevelSelect()->SetTotalStarsOnMap(number, total);
}

void HomeController::SetDate() {
    const int64_t today = game::PlayerService::DateToTicks(
        GetRuntime().GetSystem<platform::PlatformLink>().platform.device->Today());
    // A clock set back makes today earlier than the stored day; then neither branch runs, and no
    // gift is offered until the date passes the stored one.
    const int64_t stored = playerService->GetDate();
    if (stored == 0) {
        // Zero means no day was ever stored. The first visit counts as a day but brings no gift,
        // and the group keeps its two writes together.
        auto group = playerService->Group();
        playerService->SetDate(today);
        playerService->SetUserDay(SaturatingAdd<int64_t>(playerService->GetUserDay(), 1));
    } else if (today > stored) {
        // Kept from now: a claim just after midnight still belongs to the day it was offered.
        giftDay = today;
        // The popup gets its kinds now, though it may wait behind others in the queue; ButtonClaim
        // later gives what it shows.
        view->GetDailyGiftPopup()->SetTurn(playerService->GetGiftTurn());
        waitingPopups.push_back(UIPopups::DailyGift);
    }
}

void HomeController::FillLeaderBoard() {
    if (!leaderBoard || !localLeaderboard)
        return;
    if (worldBoard && worldBoard->Configured()) {
        // The world board is asked for when its page comes into view.
        leaderBoard->ShowLoading(boardChoice, WorldLine(boardChoice, 0));
        return;
    }
    std::vector<ItemUser> users;
    int id = 0;
    for (const LocalLeaderboard::Entry& e : localLeaderboard->Entries()) {
        users.push_back(ItemUser{id++, e.name, e.score});
    }
    // This line also tells the listener in Awake that the list came from having no server, so it
    // can switch to the world board once one is configured.
    leaderBoard->ShowLocal(std::move(users), kLocalOnly);
}

void HomeController::FillCollection() {
    // The store is missing when the platform has no preferences; the page is then left as it was
    // built.
    if (collection && collectionStore)
        collection->Refresh(*collectionStore);
}

}  // namespace game
