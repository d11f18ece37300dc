/*
 * Plays two fixed stretches of the game through taps on a headless runtime. A play function loops
 * over the live state, picks one tap, and lets frames pass through the Driver; after each frame
 * the Driver looks at the screen and adds to the shown list what it newly shows as done, stamped
 * with the number of commits landed by then. Waits are counted in frames, 60 to the second. A play
 * that gets stuck returns false instead of waiting without end.
 */
#include "kill_sweep/scenarios.h"

#include "engine/core/runtime.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_input.h"
#include "gameplay/cleared.h"
#include "gameplay/game_controller.h"
#include "gameplay/game_scene.h"
#include "gameplay/game_view.h"
#include "gameplay/gift_booster.h"
#include "harness/casual_player.h"
#include "harness/headless_game.h"
#include "kill_sweep/commit_counter.h"
#include "platform/fake/fake_device.h"
#include "player/player_service.h"

namespace tools {
namespace {

constexpr const char* kPlay = "Home/Screen/Pages/Content/Main/ButtonPlay";

// Plays a scenario: taps as a finger does, and notes after every frame what the screen shows as
// done.
class Driver {
public:
    Driver(HeadlessGame& game, const CommitCounter& store, std::vector<Shown>& shown)
        : game_(game), store_(store), shown_(shown) {}

    engine::Runtime& Rt() { return game_.Runtime(); }
    // Null also while the level is not loaded yet, so callers can wait for a controller that is
    // ready to play.
    game::GameController* Controller() {
        engine::GameObject* root = Rt().Find("Game");
        auto* c = root ? root->GetComponent<game::GameController>() : nullptr;
        return c && c->levelLoaded ? c : nullptr;
    }
    void Frames(int count) {
        // Frames run one at a time because Look must see each of them: the first frame of a popup
        // fixes the commit count it is noted with.
        for (int i = 0; i < count; ++i) {
            game_.driver.Frames(1);
            Look();
        }
    }
    // Rounds to the nearest frame and runs at least one: 0.35 s is 21 frames, since 21.5 is cut to
    // 21.
    void Advance(double seconds) { Frames(std::max(1, int(seconds * 60.0 + 0.5))); }
    bool Tap(const std::string& path) {
        engine::GameObject* object = Rt().Find(path);
        return object && Tap(*object);
    }
    bool Tap(engine::GameObject& object) {
        if (!object.ActiveInHierarchy())
            return false;
        engine::UiInput& input = Rt().GetSystem<engine::UiInput>();
        const engine::Vec2 at = object.WorldRect().Center();
        // The tap goes ahead only if the hit test at the centre finds this very object, so one
        // covered there by another is refused rather than tapping the wrong thing.
        if (input.HitTest(at) != &object)
            return false;
        input.PointerDown(at);
        input.PointerUp(at);
        Frames(1);
        return true;
    }
    static bool Won(const game::GameController& c) {
        return c.Rules() && c.Rules()->GetEnd() == rules::End::Won;
    }
    static bool Playing(const game::GameController& c) { return c.Rules() && !c.Rules()->Over(); }
    static int Score(const game::GameController& c) { return c.Rules() ? c.Rules()->Score() : 0; }
    // Runs frames until `done` holds; false when `seconds` pass first.
    template <typename Done>
    bool Until(Done done, double seconds) {
        for (int i = 0; i < int(seconds * 60); ++i) {
            if (done())
                return true;
            Frames(1);
        }
        // The last frame may have made it true, so it is tested once more after the time is up.
        return done();
    }

private:
    void Note(Shown::What what, int level, int stars = 0, int score = 0) {
        // Landed is read at once, which ties the sight to the commits already in the store;
        // CompareAfterKill judges a kill by that number.
        shown_.push_back({what, store_.Landed(), level, stars, score});
    }
    // What this frame shows the player as done, each thing once.
    void Look() {
        if (game::GameController* c = Controller()) {
            const uint64_t id = c->Object().Id();
            // A new controller object means another level was opened, so its popups may be noted
            // again.
            if (id != gameId_) {
                gameId_ = id;
                giftSeen_ = resultSeen_ = false;
                // The first tutorial level follows no win, so opening it proves nothing about the
                // store and is not noted.
                if (c->model.Mode == game::GameMode::Tutorial && c->currentLevel > 0)
                    Note(Shown::What::TutorialLevelOpened, c->currentLevel);
                if (c->model.Mode == game::GameMode::Adventure)
                    Note(Shown::What::AdventureOpened, c->currentLevel);
            }
            game::GameView* view = c->view;
            if (view && view->giftBoosterPopups && !giftSeen_ &&
                view->giftBoosterPopups->Object().ActiveInHierarchy()) {
                giftSeen_ = true;
                // Stars stay 0 here, so for the gift the later check asks only that some star
                // entry exists, along with the score.
                Note(Shown::What::GiftShown, c->currentLevel, 0, Score(*c));
            }
            if (view && view->clearedPopups && !resultSeen_ && Won(*c) &&
                view->clearedPopups->Object().ActiveInHierarchy()) {
                resultSeen_ = true;
                Note(Shown::What::ResultShown, c->currentLevel, int(c->Rules()->Stars()),
                     Score(*c));
            }
        }
        auto* label = game_.driver.Get<engine::Text>(std::string(kPlay) + "/LabelArea/Label");
        // rfind with position 0 tests for a prefix: a label on the play button that starts with
        // Level is taken as the end of the tutorial.
        if (label && !tutorialDone_ && label->text.rfind("Level", 0) == 0) {
            tutorialDone_ = true;
            Note(Shown::What::TutorialDone, 0);
        }
    }

    HeadlessGame& game_;
    const CommitCounter& store_;
    std::vector<Shown>& shown_;
    uint64_t gameId_ = 0;
    bool giftSeen_ = false;
    bool resultSeen_ = false;
    bool tutorialDone_ = false;
};

bool PlayFirstRun(HeadlessGame& game, const CommitCounter& store, std::vector<Shown>& shown) {
    Driver d(game, store, shown);
    d.Frames(3);
    if (!d.Tap(kPlay))
        return false;
    d.Frames(2);
    // The loop ends when the Game object is gone, that is, play has left the level scene. After
    // 4000 steps it gives up, and the wait for home below then fails if play is still stuck in a
    // level.
    for (int step = 0; step < 4000 && d.Rt().Find("Game"); ++step) {
        game::GameController* c = d.Controller();
        if (!c) {
            d.Frames(1);
            continue;
        }
        engine::GameObject* describe = d.Rt().Find("Game/View/Describe");
        if (describe && describe->ActiveSelf()) {
            // A lesson: read it, then use the booster it introduces.
            d.Advance(0.3);
            if (!d.Tap("Game/View/Describe/Frame/ButtonOk"))
                return false;
            d.Advance(0.2);
            // The level's index picks the button, so a lesson at index 1 uses the booster button
            // at index 1.
            game::GameScene& hud = *c->view->gameScene;
            if (!d.Tap(hud.buttonBooster[size_t(c->currentLevel)]->Object()))
                return false;
            d.Advance(0.4);
            continue;
        }
        game::GameScene& scene = *c->view->gameScene;
        // In the two Wait states no coach tap is made; they fall through to the ordinary turn
        // below, which plays cards.
        if (scene.focusParent->ActiveSelf() && c->coach != game::GameController::Coach::Off &&
            c->coach != game::GameController::Coach::WaitTriple &&
            c->coach != game::GameController::Coach::WaitFive) {
            // A coach mark: tap the lit card, or anywhere for a word.
            if (c->coach == game::GameController::Coach::TapFree && c->coachCard)
                d.Tap(c->coachCard->Object());
            else
                d.Tap(*scene.focusParent);
            d.Advance(0.35);
            continue;
        }
        if (Driver::Playing(*c) && !c->view->AnyPopupOpen()) {
            if (engine::GameObject* card = tools::CasualPlayersCard(*c))
                d.Tap(*card);
        }
        d.Advance(0.35);
    }
    if (!d.Until([&] { return d.Rt().Find("Home/Screen") != nullptr; }, 2))
        return false;
    d.Frames(3);
    if (!d.Tap(kPlay))
        return false;
    if (!d.Until([&] { return d.Controller() != nullptr; }, 2))
        return false;
    d.Advance(1.0);
    return d.Controller()->model.Mode == game::GameMode::Adventure;
}

void SeedGiftWin(platform::Preferences& store) {
    game::PlayerService player(store);
    player.SetGameMode(int(game::GameMode::Adventure));
    // Levels count from 0, so 4 is the fifth, the next to win; it goes with four star and score
    // entries, for levels 0 to 3.
    player.SetHighestLevel(4);
    player.SetCurrentLevel(4);
    player.SetListStars({3, 2, 3, 1});
    player.SaveBestScore({30, 25, 40, 12});
    player.SetMaxStage(3);
    player.SetWinningStreak(2);
    player.SetMaxWinningStreak(1);
    player.SaveQuantityBoosterAdventure({1, 2, 1, 0});
    player.SetMusicVolume(0.5f);
    player.SetSoundVolume(0.7f);
    player.SetVibrate(true);
    // Today has been counted already, so no daily gift comes between.
    player.SetDate(game::PlayerService::DateToTicks(platform::FakeDevice().today));
    player.SetUserDay(5);
}

bool PlayGiftWin(HeadlessGame& game, const CommitCounter& store, std::vector<Shown>& shown) {
    Driver d(game, store, shown);
    d.Frames(3);
    if (!d.Tap(kPlay))
        return false;
    if (!d.Until([&] { return d.Controller() != nullptr; }, 2))
        return false;
    game::GameController* c = d.Controller();
    // Had the store opened another level, the play would no longer be about the fifth level's
    // gift.
    if (c->currentLevel != 4)
        return false;
    for (int step = 0; step < 2000 && !Driver::Won(*c); ++step) {
        if (c->Rules() && c->Rules()->GetEnd() == rules::End::Lost)
            return false;
        if (Driver::Playing(*c) && !c->view->AnyPopupOpen()) {
            if (engine::GameObject* card = tools::CasualPlayersCard(*c))
                d.Tap(*card);
        }
        d.Advance(0.35);
    }
    game::GameView& view = *c->view;
    auto resultShows = [&] { return view.clearedPopups->Object().ActiveInHierarchy(); };
    if (!Driver::Won(*c) || !d.Until(resultShows, 5))
        return false;
    d.Advance(0.5);
    if (!d.Tap("Game/View/Cleared/Frame/ButtonNext"))
        return false;
    if (!d.Until([&] { return d.Controller() && d.Controller()->currentLevel == 5; }, 2))
        return false;
    d.Advance(1.0);
    return true;
}

}  // namespace

Scenario FirstRun() {
    return {"first-run",
            "a new player: the tutorial from the first tap to the first adventure level",
            [](platform::Preferences&) {},
            PlayFirstRun,
            {3}};
}

Scenario GiftWin() {
    // A lost level makes the play return false, so several seeds are on offer.
    return {"gift-win",
            "the fifth adventure level won with its gift, then the sixth opened",
            SeedGiftWin,
            PlayGiftWin,
            {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}};
}

std::vector<Scenario> AllScenarios() {
    return {FirstRun(), GiftWin()};
}

}  // namespace tools
