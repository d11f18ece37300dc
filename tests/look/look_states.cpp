/*
 * Holds the table of screen states that the look tests open, with the helpers that reach into the
 * live scene to open them. An entry's function finds the controller or view in the runtime it is
 * given, fills the popup first where it needs content, shows it, and returns the object to inspect
 * with the popup's frame. The helpers dereference what they find, so the scene that matches the
 * entry's screen must be loaded. FillPlayer needs no scene, as it works on stored preferences;
 * CloseAll puts a screen back to its base between states.
 */
#include "look/look_states.h"

#include "common/game_mode.h"
#include "game_screen/notice_popup.h"
#include "game_screen/quit_popup.h"
#include "gameplay/boosters_popups.h"
#include "gameplay/cleared.h"
#include "gameplay/descibe_booster.h"
#include "gameplay/game_controller.h"
#include "gameplay/game_scene.h"
#include "gameplay/game_view.h"
#include "gameplay/gift_booster.h"
#include "gameplay/revive.h"
#include "gameplay/username.h"
#include "home/home_controller.h"
#include "home/home_view.h"
#include "player/collection_store.h"
#include "player/local_leaderboard.h"
#include "player/player_service.h"

namespace game {
namespace {

using Which = LookScreen::Which;

HomeController& Home(engine::Runtime& rt) {
    return *rt.Find("Home")->GetComponent<HomeController>();
}
HomeView& HomeViewOf(engine::Runtime& rt) {
    return *rt.Find("Home")->GetComponent<HomeView>();
}
GameController& Controller(engine::Runtime& rt) {
    return *rt.Find("Game")->GetComponent<GameController>();
}
GameView& View(engine::Runtime& rt) {
    return *Controller(rt).view;
}

// Fits any popup type that has Object() and a frame member. The fit test expects this frame below
// half scale right after opening and at full scale half a second later.
template <typename Popup>
LookView Of(Popup* popup) {
    return {&popup->Object(), popup->frame};
}

// The index and the path must name the same page, as nothing here ties them together: 0 goes with
// Leaderboard, 1 with Main, 2 with Collection. The frame stays null, which makes the fit test skip
// its scale checks.
LookView Page(engine::Runtime& rt, int page, const char* path) {
    HomeViewOf(rt).homeScene->scrollRect->ChangePage(page, false);
    return {rt.Find(path), nullptr};
}

// The booster's enum value is the index into the model's detail popups, so that list has to keep
// the order of the enum.
LookView OfferBooster(engine::Runtime& rt, Booster booster) {
    GameController& c = Controller(rt);
    View(rt).boostersPopups->Initialize(c.model.detailBoosterPopups[size_t(booster)]);
    View(rt).OpenPopup(UIPopups::Booster);
    return Of(View(rt).boostersPopups);
}

// The table passes 0 to 3 here, for remove, undo, shuffle and slot in that order.
LookView Describe(engine::Runtime& rt, int tutorialLevel) {
    View(rt).descibeBoosterPopups->ChangeContentDescibeBooster(tutorialLevel);
    View(rt).OpenPopup(UIPopups::Describe);
    return Of(View(rt).descibeBoosterPopups);
}

// The result popup as a level end fills it: a late level, a five-digit score, the bonus offer.
LookView Result(engine::Runtime& rt, bool won, bool lastLevel) {
    // The stars follow from the outcome: three for a win, none for a loss.
    View(rt).clearedPopups->ChangeDetailCompleteLevelPopup(
        won, won ? StarLevel::three : StarLevel::none, 98, 12345, int(Booster::shuffle), true,
        lastLevel);
    View(rt).OpenPopup(UIPopups::Cleared);
    return Of(View(rt).clearedPopups);
}

}  // namespace

// Built on the first call and kept until the program ends, so the pointers to entries that the fit
// cases store stay valid. An entry's name becomes part of a test name together with its screen and
// window size: "Settings" may stand once per screen (Home_Settings_Phone, Game_Settings_Phone),
// but twice on one screen would give two tests the same name.
const std::vector<LookState>& LookStates() {
    static const std::vector<LookState> states{
        {"FirstRun", Which::Home,
         [](engine::Runtime& rt) {
             // Called for the page change alone; its view is dropped because the whole screen is
             // inspected, not just the page.
             Page(rt, 1, "Home/Screen/Pages/Content/Main");
             return LookView{rt.Find("Home/Screen"), nullptr};
         },
         true},
        {"HomePage", Which::Home,
         [](engine::Runtime& rt) {
             // The same steps as FirstRun. The difference is the flag left at false, which makes
             // the fit test fill the player before it boots.
             Page(rt, 1, "Home/Screen/Pages/Content/Main");
             return LookView{rt.Find("Home/Screen"), nullptr};
         }},
        {"RankingPage", Which::Home,
         [](engine::Runtime& rt) { return Page(rt, 0, "Home/Screen/Pages/Content/Leaderboard"); }},
        {"CollectionPage", Which::Home,
         [](engine::Runtime& rt) { return Page(rt, 2, "Home/Screen/Pages/Content/Collection"); }},
        {"LevelMap", Which::Home,
         [](engine::Runtime& rt) {
             Home(rt).ButtonSelectLevel();
             return Of(HomeViewOf(rt).levelSelect);
         }},
        {"Settings", Which::Home,
         [](engine::Runtime& rt) {
             Home(rt).OpenSetting();
             return Of(HomeViewOf(rt).settingsPopup);
         }},
        {"DailyGift", Which::Home,
         [](engine::Runtime& rt) {
             HomeViewOf(rt).OpenPopup(UIPopups::DailyGift);
             return Of(HomeViewOf(rt).dailyGiftPopup);
         }},
        {"RateUs", Which::Home,
         [](engine::Runtime& rt) {
             Home(rt).OpenRateUs();
             return Of(HomeViewOf(rt).rateUsPopup);
         }},

        {"Hud", Which::Game,
         [](engine::Runtime& rt) {
             // Nothing to open: with the popups closed, the game scene itself is the state.
             return LookView{rt.Find("Game"), nullptr};
         }},
        {"Settings", Which::Game,
         [](engine::Runtime& rt) {
             Controller(rt).ButtonSettings();
             return Of(View(rt).settingsPopups);
         }},
        {"Quit", Which::Game,
         [](engine::Runtime& rt) {
             Controller(rt).ButtonQuit();
             return Of(View(rt).quitPopups);
         }},
        {"BoosterRemove", Which::Game,
         [](engine::Runtime& rt) { return OfferBooster(rt, Booster::remove); }},
        {"BoosterUndo", Which::Game,
         [](engine::Runtime& rt) { return OfferBooster(rt, Booster::undo); }},
        {"BoosterShuffle", Which::Game,
         [](engine::Runtime& rt) { return OfferBooster(rt, Booster::shuffle); }},
        {"BoosterSlot", Which::Game,
         [](engine::Runtime& rt) { return OfferBooster(rt, Booster::slot); }},
        {"Gift", Which::Game,
         [](engine::Runtime& rt) {
             GameView& view = View(rt);
             // The position is read from the live layout, so it suits the window size of the run.
             // The callback is empty because no step has to follow here.
             view.giftBoosterPopups->ShowGiftBooster(
                 Booster::undo, view.gameScene->areaQuantityBooster[1]->WorldPosition(), [] {});
             view.OpenPopup(UIPopups::GiftBooster);
             return Of(view.giftBoosterPopups);
         }},
        {"DescribeRemove", Which::Game, [](engine::Runtime& rt) { return Describe(rt, 0); }},
        {"DescribeUndo", Which::Game, [](engine::Runtime& rt) { return Describe(rt, 1); }},
        {"DescribeShuffle", Which::Game, [](engine::Runtime& rt) { return Describe(rt, 2); }},
        {"DescribeSlot", Which::Game, [](engine::Runtime& rt) { return Describe(rt, 3); }},
        {"Revive", Which::Game,
         [](engine::Runtime& rt) {
             View(rt).OpenPopup(UIPopups::Revive);
             return Of(View(rt).revivePopup);
         }},
        {"ResultWon", Which::Game, [](engine::Runtime& rt) { return Result(rt, true, false); }},
        {"ResultWonLastLevel", Which::Game,
         [](engine::Runtime& rt) { return Result(rt, true, true); }},
        {"ResultLost", Which::Game, [](engine::Runtime& rt) { return Result(rt, false, false); }},
        {"NameEntry", Which::Game,
         [](engine::Runtime& rt) {
             View(rt).OpenPopup(UIPopups::Username);
             return Of(View(rt).usernamePopups);
         }},
        {"NoticeOffline", Which::Game,
         [](engine::Runtime& rt) {
             View(rt).noticePopups->Prepare("No internet connection.\nVideo rewards are off.",
                                            false);
             View(rt).OpenPopup(UIPopups::Notice);
             return Of(View(rt).noticePopups);
         }},
        {"NoticeLevelFailure", Which::Game,
         [](engine::Runtime& rt) {
             // There is no OpenPopup here: ShowLevelFailure has to bring up the notice itself, or
             // the fit test reports that the state did not open.
             Controller(rt).ShowLevelFailure(
                 "level 12 asks for 20 kinds of card, but 15 are known");
             return Of(View(rt).noticePopups);
         }},
    };
    return states;
}

// The fit test calls this before Open, so the history is already in the preferences when the game
// boots.
void FillPlayer(platform::FakePreferences& preferences) {
    PlayerService player(preferences);
    player.SetGameMode(int(GameMode::Adventure));
    constexpr int kWon = 150;
    player.SetHighestLevel(kWon);
    player.SetCurrentLevel(kWon);
    std::vector<uint8_t> stars(kWon);
    // The stars run 1, 2, 3 and start over: index 0 gets 1, index 2 gets 3, index 3 gets 1 again.
    for (int level = 0; level < kWon; ++level)
        stars[size_t(level)] = uint8_t(1 + level % 3);
    player.SetListStars(stars);
    LocalLeaderboard board(preferences);
    for (int i = 0; i < 12; ++i) {
        // Twelve characters is the longest name the name entry takes; W is the widest letter.
        const std::string name = i % 2 ? "WWWWWWWWWWWW" : "Player" + std::to_string(100 + i);
        // Scores drop by 1000 a row, from 999999 to 988999, so each row has six digits. Even rows
        // are named Player100 to Player110, odd rows get the twelve Ws.
        board.Add(name, 999999 - i * 1000, {2024, 2, 1 + i});
    }
    CollectionStore collection(preferences);
    // Steps of two mark kinds 0, 2, 4 and so on, so found and missing kinds alternate.
    for (int kind = 0; kind < CollectionStore::kKindCount; kind += 2)
        collection.MarkCollected(kind);
}

// Opening the base view, Main or Game, is what closes the popups. The fit test shares one boot
// among many states and calls this before each, so that a popup left by the previous state does
// not stay up.
void CloseAll(engine::Runtime& rt, Which which) {
    if (which == Which::Home) {
        HomeViewOf(rt).OpenPopup(UIPopups::Main);
        HomeViewOf(rt).homeScene->scrollRect->ChangePage(1, false);
    } else {
        View(rt).OpenPopup(UIPopups::Game);
    }
}

}  // namespace game
