/*
 * Compares what the screen shows with what the player store holds after play has moved on, and
 * collects every mismatch as a sentence of text. Check is the entry point: it empties the
 * findings, runs the store, home and level checks, then tests whether a tap can still reach
 * something. Much of the work compares now with earlier, so the gift, attempt and last-reachable
 * records live in members and carry over from one call to the next. Findings go through Fail into
 * one list, which Check returns.
 */
#include "monkey/monkey.h"

#include <algorithm>

#include "engine/core/runtime.h"
#include "engine/ui/ui_input.h"
#include "game_screen/notice_popup.h"
#include "gameplay/cards.h"
#include "gameplay/cleared.h"
#include "gameplay/game_controller.h"
#include "gameplay/game_scene.h"
#include "gameplay/game_view.h"
#include "gameplay/revive.h"
#include "gameplay/username.h"
#include "home/daily_gift.h"
#include "home/home_controller.h"
#include "home/home_scene.h"
#include "home/home_view.h"
#include "monkey/invariants.h"
#include "monkey/words.h"
#include "player/player_service.h"

namespace tools {

// Returning early while no started home screen exists leaves the home key and the pending gift
// untouched, so a gift can be followed across levels and restarts.
void Monkey::CheckHome() {
    engine::GameObject* home = Rt().Find("Home");
    auto* controller = home ? home->GetComponentInChildren<game::HomeController>() : nullptr;
    auto* view = home ? home->GetComponentInChildren<game::HomeView>() : nullptr;
    if (!controller || !view || !controller->Started())
        return;
    // Object ids start again in every run of the game, so the run is part of the key.
    const uint64_t homeKey = (uint64_t(session_) << 40) ^ home->Id();
    // The session sits above bit 40, so the same object id in two sessions gives two keys. A
    // change of key means a new home screen, while firstHome also needs homeSeen_ to be still
    // unset.
    const bool fresh = homeKey != homeId_;
    homeId_ = homeKey;
    const bool firstHome = fresh && !homeSeen_;
    homeSeen_ = true;
    game::PlayerService player(store_);

    if (view->levelSelect && view->levelSelect->Object().ActiveInHierarchy()) {
        Fail(CheckLevelMap(*view->levelSelect, store_));
    }
    if (game::HomeScene* scene = view->homeScene) {
        // The stored highest level counts from zero and the label from one: a stored 4 must read
        // "Level 5".
        const std::string play = player.GetGameMode() == int(game::GameMode::Tutorial)
                                     ? "Tutorial"
                                     : "Level " + std::to_string(player.GetHighestLevel() + 1);
        if (scene->playLabel && scene->playLabel->text != play)
            Fail("the home screen's play button says \"" + scene->playLabel->text +
                 "\", the store says \"" + play + "\"");
        int stars = 0;
        for (uint8_t s : player.GetListStars())
            stars += s;
        const std::string shown = scene->totalStars ? scene->totalStars->text : "";
        // Only the part before the slash is compared, so "12/90" is checked as "12". Text without
        // a slash is compared whole, and a missing or empty label is skipped.
        if (!shown.empty() && shown.substr(0, shown.find('/')) != std::to_string(stars))
            Fail("the home screen shows " + shown + " stars, the store holds " +
                 std::to_string(stars));
    }

    // A daily gift that was shown and not claimed comes back at the next start of that day.
    if (gift_.pending && gift_.day != today_)
        gift_ = {};
    const bool giftShown =
        view->dailyGiftPopup && view->dailyGiftPopup->Object().ActiveInHierarchy();
    const game::PlayerService::BoosterStock stock = player.GetDataAdventureMode();
    if (giftShown) {
        // The stock is recorded at the first sighting only. Showing the same gift again that day
        // must not move the baseline that the claim test below compares with.
        if (!gift_.pending) {
            gift_.pending = true;
            gift_.day = today_;
            gift_.stock = stock;
            gift_.kinds = view->dailyGiftPopup->kinds;
        }
        // Updated at every sighting, so that a later disappearance can be told apart as happening
        // on this home screen or on another one.
        gift_.homeId = homeKey;
        gift_.escaped = false;
    } else if (gift_.pending) {
        // A claim is recognised by its effect: every kind in the gift must stand above its
        // recorded stock. With 2 and 0 recorded, 3 and 1 count as claimed, but 3 and 0 do not.
        bool claimed = true;
        for (game::Booster kind : gift_.kinds)
            claimed = claimed && stock[size_t(kind)] > gift_.stock[size_t(kind)];
        if (claimed) {
            gift_ = {};
        } else if (gift_.homeId != homeKey) {
            // The home screen opens it in its first frame.
            if (fresh && firstHome)
                Fail(
                    "the daily gift shown earlier today and not claimed does not show again "
                    "at the next start");
        } else if (lastWasEscape_) {
            // Leaving the popup by escape is allowed. The gift stays pending, so it is still
            // expected at the next start.
            gift_.escaped = true;
        } else if (!gift_.escaped) {
            // Setting the flag along with the failure keeps the same disappearance from being
            // reported again at the next check.
            Fail("the daily gift went away without being claimed");
            gift_.escaped = true;
        }
    }
}

// Follows one attempt through attempt_, which is keyed by the controller's object id. Ending and
// reviving are noticed as changes between two calls, so the function relies on being called
// repeatedly during a level.
void Monkey::CheckGame(game::GameController& c) {
    Fail(CheckCards(c));
    Fail(CheckAttempt(c));
    game::PlayerService player(store_);
    game::GameView* view = c.view;
    auto shown = [](const engine::Component* popup) {
        return popup && popup->Object().ActiveInHierarchy();
    };

    const uint64_t id = c.Object().Id();
    // A new controller object starts a new record. The mode is clamped because it indexes arrays
    // of three, and the vibration count is kept as a baseline because the haptics list also holds
    // earlier entries.
    if (id != attempt_.objectId) {
        attempt_ = {};
        attempt_.objectId = id;
        attempt_.mode = std::clamp(int(c.model.Mode), 0, 2);
        attempt_.vibrations = game_->fake.haptics.vibrations.size();
        report_.levels[size_t(attempt_.mode)]++;
    }
    const bool adventure = c.model.Mode == game::GameMode::Adventure;
    const rules::Game* rules = c.Rules();
    const bool won = rules && rules->GetEnd() == rules::End::Won;
    const bool ended = rules && rules->Over();
    // Runs once per end, not once per check. The time and stock taken here are the reference for
    // the checks below, and a level lost, revived and lost again adds two losses.
    if (ended && !attempt_.ended) {
        attempt_.ended = true;
        attempt_.endedAt = now_;
        attempt_.won = won;
        attempt_.stockAtEnd = player.GetDataAdventureMode();
        (won ? report_.wins : report_.losses)[size_t(attempt_.mode)]++;
    } else if (!ended && attempt_.ended) {
        // The same object going from ended back to running is a revive. Clearing the flag lets the
        // next end record its own time and stock.
        attempt_.ended = false;
        attempt_.revives++;
    }

    const bool endPopup = view && (shown(view->clearedPopups) || shown(view->revivePopup) ||
                                   shown(view->usernamePopups));
    // The popup gets endBound to appear, since the end of the rules comes before the result is on
    // screen.
    if (attempt_.ended && now_ - attempt_.endedAt > options_.endBound && !endPopup) {
        Fail(std::string("the ") + kModeNames[attempt_.mode] + " level " +
             std::to_string(c.currentLevel) + " ended (" + (attempt_.won ? "won" : "lost") + ") " +
             Seconds(now_ - attempt_.endedAt) +
             " ago and no result, revive or name popup shows: the board is dead");
    }
    const game::PlayerService::BoosterStock stored = player.GetDataAdventureMode();
    if (attempt_.ended && adventure) {
        // The level end only gives: a gift, a bonus.
        for (size_t b = 0; b < game::kBoosterCount; ++b) {
            // Only a drop fails; an equal or larger stock passes.
            if (stored[b] < attempt_.stockAtEnd[b])
                Fail("booster " + std::to_string(b) + " was spent after the level had ended (" +
                     std::to_string(attempt_.stockAtEnd[b]) + " -> " + std::to_string(stored[b]) +
                     ")");
        }
    }
    if (adventure && rules && !attempt_.ended) {
        // What the attempt holds is what the store holds: a claimed booster is kept, a used one
        // is spent, whatever happens next.
        for (game::Booster kind : game::AdventureStocked()) {
            const size_t b = size_t(kind);
            if (stored[b] != rules->GetStock()[b])
                Fail("the adventure stock of booster " + std::to_string(b) + " is " +
                     std::to_string(rules->GetStock()[b]) + " in play but " +
                     std::to_string(stored[b]) + " in the store");
        }
    }
    // Each loss is expected to vibrate once, and each revive allows one more loss. With one
    // revive, two vibrations pass and a third fails.
    const size_t vibrations = game_->fake.haptics.vibrations.size() - attempt_.vibrations;
    if (vibrations > size_t(1 + attempt_.revives))
        Fail("one attempt lost " + std::to_string(vibrations) + " times with " +
             std::to_string(attempt_.revives) + " revives");

    // Waits for endBound as well as the popup before holding the store to the result.
    if (adventure && view && shown(view->clearedPopups) && attempt_.ended &&
        now_ - attempt_.endedAt > options_.endBound) {
        const int level = c.currentLevel;
        const int score = rules ? rules->Score() : 0;
        // A higher stored score is fine, because an earlier attempt may have done better.
        if (player.GetBestScoreByLevel(level) < score)
            Fail("the result popup shows a score of " + std::to_string(score) +
                 " but the store's best score for level " + std::to_string(level) + " is " +
                 std::to_string(player.GetBestScoreByLevel(level)));
        if (attempt_.won) {
            const std::vector<uint8_t> stars = player.GetListStars();
            // This won is the star count and hides the bool of the same name above.
            const int won = rules ? int(rules->Stars()) : 0;
            // The level indexes the star list from zero, so a list too short to contain it counts
            // as stars not stored. More stars than this attempt earned are accepted.
            if (size_t(level) >= stars.size() || stars[size_t(level)] < uint8_t(won))
                Fail("level " + std::to_string(level) + " was won with " + std::to_string(won) +
                     " stars but the store does not hold them");
            // Winning level 4 must leave the highest level at 5 or more. The last level is exempt,
            // as no level follows it.
            if (!c.IsLastLevel() && player.GetHighestLevel() <= level)
                Fail("level " + std::to_string(level) +
                     " was won but the highest level stored is " +
                     std::to_string(player.GetHighestLevel()));
        }
    }

    // The combo timeline stands still while settings is open.
    game::GameScene* hud = view ? view->gameScene : nullptr;
    const bool settings = view && shown(view->settingsPopups);
    const float fill = hud && hud->fillTimeline ? hud->fillTimeline->fillAmount : 0.0f;
    // Needs settings open at this check and the previous one, so the first check after opening
    // only records the fill. The small tolerance absorbs float noise, and a rising fill passes.
    if (settings && attempt_.settingsOpen && fill < attempt_.timelineFill - 1e-4f)
        Fail("the combo timeline drained from " + std::to_string(attempt_.timelineFill) + " to " +
             std::to_string(fill) + " while settings was open");
    attempt_.settingsOpen = settings;
    attempt_.timelineFill = fill;

    if (!adventure && view && shown(view->noticePopups) && view->noticePopups->txtMessage &&
        view->noticePopups->txtMessage->text.find("internet") != std::string::npos)
        Fail(std::string("the no-internet notice of the adventure shows in a ") +
             kModeNames[attempt_.mode] + " level");
}

// An empty string means the check passed, which lets callers hand over the result of a check
// function directly.
void Monkey::Fail(const std::string& what) {
    if (!what.empty())
        found_.push_back(what);
}

// Findings are cleared first, so the returned list belongs to this call alone. The level check
// runs only once a level is loaded; otherwise the attempt record is dropped, and the next level
// starts without old state.
std::vector<std::string> Monkey::Check() {
    found_.clear();
    targets_.clear();
    const std::string screen = Screen();
    report_.screens[screen]++;
    Fail(CheckStore(store_));
    CheckHome();
    game::GameController* c = Controller();
    if (c && c->levelLoaded)
        CheckGame(*c);
    else
        attempt_ = {};
    // The widgets are the candidates of the next tap as well; nothing moves in between.
    targets_ = Candidates();
    const bool reachable = std::any_of(targets_.begin(), targets_.end(),
                                       [this](const Target& t) { return Reaches(t); });
    // A pending scene load counts as reachable, so time spent loading does not add to the dead
    // time.
    if (reachable || Rt().IsSceneLoadPending()) {
        lastReachable_ = now_;
    } else if (now_ - lastReachable_ > options_.deadBound) {
        std::string why = "the " + screen + " screen has had nothing a tap can reach for " +
                          Seconds(now_ - lastReachable_);
        engine::UiInput& ui = Rt().GetSystem<engine::UiInput>();
        if (engine::GameObject* modal = ui.TopModal())
            why += "; the top popup is " + modal->Path();
        // The empty case has to come first, because the other branch reads the front target.
        if (targets_.empty()) {
            why += "; no widget takes a press";
        } else {
            // Hit-tests the centre of the first candidate to name what lies on top of it, as one
            // example of why taps fail.
            engine::GameObject* hit = ui.HitTest(targets_.front().object->WorldRect().Center());
            why += "; " + targets_.front().object->Path() + " is covered by " +
                   (hit ? hit->Path() : std::string("nothing"));
        }
        // lastReachable_ is left as it is, so the failure repeats with a growing time until
        // something can be reached again.
        Fail(why);
    }
    return found_;
}

}  // namespace tools
