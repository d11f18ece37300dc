/*
 * Plays random input into a headless game and gathers what breaks. Run starts a game and then
 * loops: Step draws one action, answers waiting ads and lets some frames pass, after which Check
 * is asked what no longer holds. Random choices come from the one generator rng_, so an added,
 * dropped or reordered draw changes the rest of a seed's run. Time moves through Frames, which
 * keeps the fake timer, the runtime and now_ in step. Note writes each action into the trace, the
 * digest and the recent lines that a break report quotes.
 */
#include "monkey/monkey.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/runtime.h"
#include "engine/ui/modal.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/widget.h"
#include "gameplay/cards.h"
#include "gameplay/game_controller.h"
#include "harness/casual_player.h"
#include "home/home_view.h"
#include "monkey/words.h"
#include "player/player_service.h"

namespace tools {
namespace {

constexpr double kStep = 1.0 / 60.0;
constexpr size_t kRecent = 25;

// Takes in one byte at a time, so order matters. The final XOR marks the end of a text, so "ab"
// then "c" takes another path than "a" then "bc". Reading bytes as unsigned keeps those above 127
// from being sign-extended over the high bits.
uint64_t Mix(uint64_t hash, const std::string& text) {
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ULL;
    }
    return hash ^ 0xff;
}

// Starts with the object itself, so a popup's own root counts as being under it.
bool UnderModal(const engine::GameObject* object) {
    for (; object; object = object->Parent()) {
        if (object->GetComponent<engine::Modal>())
            return true;
    }
    return false;
}

std::string Format(const char* format, double a, double b) {
    char text[64];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// A break's text without its numbers: the same fault met on another level or card.
std::string BreakKind(const std::string& what) {
    // A run of digits becomes one '#' and full stops are dropped, so "card 12 is lost" and "card 7
    // is lost" both give "card # is lost", and "1.5" gives "#" just as "15" does.
    std::string kind;
    for (char c : what) {
        if (c >= '0' && c <= '9') {
            if (kind.empty() || kind.back() != '#')
                kind.push_back('#');
        } else if (c != '.') {
            kind.push_back(c);
        }
    }
    return kind;
}

}  // namespace

// No game is made here; Run does that, which leaves time to fill the store through Store() first.
Monkey::Monkey(MonkeyOptions options) : options_(options), rng_(options.seed) {
    report_.digest = 1469598103934665603ULL;
}

Monkey::~Monkey() = default;

// The line carries the step number and goes into the digest, so two runs agree there only if they
// took the same actions at the same steps. Callers note most actions before taking them, so the
// last line is there even if the action kills the process.
void Monkey::Note(const std::string& action) {
    const std::string line = std::to_string(step_) + ": " + action;
    if (options_.trace)
        std::printf("%s\n", line.c_str());
    report_.digest = Mix(report_.digest, line);
    recent_.push_back(line);
    if (recent_.size() > kRecent)
        recent_.pop_front();
}

// Replaces the running game while store_, today_ and online_ live on in the monkey, as a phone
// keeps them when an app restarts. targets_ holds raw pointers into the old game, so it must be
// emptied along with it.
void Monkey::StartGame(bool newPlayer, bool nextDay) {
    // The old run ends before its store changes under it.
    targets_.clear();
    game_.reset();
    if (newPlayer)
        store_ = platform::FakePreferences();
    // Going through ticks lets the date carry over month ends, as from 31 March to 1 April.
    if (nextDay) {
        today_ = game::PlayerService::TicksToDate(game::PlayerService::DateToTicks(today_) +
                                                  game::PlayerService::TicksPerDay);
    }
    // Now and then the desktop's own ad network, whose overlay lies over the game.
    const bool localAds = Chance() < 0.25 && !options_.fakeAdsOnly;
    // The game gets the address of store_, so the store must outlive it. A new player is therefore
    // made by assigning into store_ after the old game is gone.
    game_ = std::make_unique<HeadlessGame>(rng_.Next(), &store_, localAds);
    game_->fake.device.today = today_;
    game_->fake.device.networkReachable = online_;
    // A phone, so a lost level vibrates and the losses can be counted.
    game_->fake.device.mobile = true;
    session_++;
    homeSeen_ = false;
    // The new game brings a fresh fake ad network whose lists start empty, so the positions
    // reached in the old lists must go back to zero.
    loadsServed_ = 0;
    showsServed_ = 0;
    attempt_ = {};
    game_->Boot(3);
    lastReachable_ = now_;
}

// Advances all clocks by the same fixed step, so game time does not depend on how fast the machine
// runs.
void Monkey::Frames(int count) {
    for (int i = 0; i < count && game_; ++i) {
        game_->fake.timer.Advance(kStep);
        Rt().Tick(kStep);
        now_ += kStep;
    }
}

void Monkey::Wait(double seconds) {
    Frames(std::max(1, int(std::lround(seconds / kStep))));
}

// Looked up afresh by each caller, since a frame may change the scene and leave an older pointer
// behind. Null means the game scene is not up.
game::GameController* Monkey::Controller() {
    engine::GameObject* root = Rt().Find("Game");
    return root ? root->GetComponent<game::GameController>() : nullptr;
}

std::string Monkey::Screen() {
    if (game::GameController* c = Controller()) {
        const int mode = int(c->model.Mode);
        return mode >= 0 && mode < 3 ? kModeNames[mode] : "game";
    }
    if (engine::GameObject* home = Rt().Find("Home")) {
        auto* view = home->GetComponentInChildren<game::HomeView>();
        // The level map lies within the home scene, so its visibility tells "map" from "home".
        if (view && view->levelSelect && view->levelSelect->Object().ActiveInHierarchy())
            return "map";
        return "home";
    }
    return Rt().CurrentSceneName().empty() ? "none" : Rt().CurrentSceneName();
}

// Walks the object tree with its own stack and keeps at most one widget for each object. The
// pointers it returns hold until frames are played, since those may destroy objects.
std::vector<Monkey::Target> Monkey::Candidates() {
    std::vector<Target> found;
    engine::UiInput& ui = Rt().GetSystem<engine::UiInput>();
    // Under an open popup nothing else takes a press, so only its own widgets are candidates.
    engine::GameObject* modal = ui.TopModal();
    std::vector<engine::GameObject*> open;
    if (modal)
        open.push_back(modal);
    else
        open = {Rt().SceneRoot(), Rt().SurvivorRoot()};
    while (!open.empty()) {
        engine::GameObject* object = open.back();
        open.pop_back();
        // The test comes before the children are pushed, so a hidden or dying object takes its
        // whole subtree out of the search.
        if (!object || !object->ActiveSelf() || object->IsDestroying())
            continue;
        // Pushed last to first, so the first child is popped first and the list has a fixed order.
        // A weighted draw picks by position, so a seed depends on that order.
        for (size_t i = object->ChildCount(); i-- > 0;)
            open.push_back(object->Child(i));
        engine::Widget* widget = nullptr;
        for (size_t i = 0; i < object->ComponentCount() && !widget; ++i) {
            auto* w = dynamic_cast<engine::Widget*>(object->ComponentAt(i));
            if (w && w->AcceptsPointer() && !w->IsDragSurface())
                widget = w;
        }
        if (!widget)
            continue;
        const std::string path = object->Path();
        WidgetKind kind = WidgetKind::Other;
        // The path decides the kind and the first match wins, so a booster inside a popup counts
        // as a booster. The kind sets how often TapWidget picks the target.
        if (path.find("/Board/Card") != std::string::npos)
            kind = WidgetKind::Card;
        else if (path.find("/Tray/") != std::string::npos)
            kind = WidgetKind::TrayCard;
        else if (path.find("/Hud/Boosters/") != std::string::npos ||
                 path.find("/FocusParent/") != std::string::npos)
            kind = WidgetKind::Booster;
        else if (modal || UnderModal(object))
            kind = WidgetKind::Popup;
        found.push_back({object, widget, kind});
    }
    return found;
}

// The hit test must return this very object; a child lying over the centre counts as covering it.
bool Monkey::Reaches(const Target& target) {
    engine::GameObject* object = target.object;
    return Rt().GetSystem<engine::UiInput>().HitTest(object->WorldRect().Center()) == object;
}

void Monkey::TapAt(float x, float y, const std::string& label) {
    engine::UiInput& ui = Rt().GetSystem<engine::UiInput>();
    Note("tap " + label + Format(" (%.0f,%.0f)", x, y));
    ui.PointerDown({x, y});
    Frames(1);
    if (!game_)
        return;
    // The input system is fetched again because a frame has run since the press. The release comes
    // one frame later, so the game sees the widget held down.
    Rt().GetSystem<engine::UiInput>().PointerUp({x, y});
    Frames(1);
}

// First tries the card a casual player would take, then falls back to a weighted draw among the
// widgets on screen.
void Monkey::TapWidget() {
    game::GameController* c = Controller();
    // Many card taps play as a casual player would, so levels get won too; more in the long
    // ranked levels, which random taps never finish.
    const double greedy = c && c->model.Mode == game::GameMode::Rank ? 0.93 : 0.45;
    if (c && Chance() < greedy) {
        if (engine::GameObject* card = CasualPlayersCard(*c)) {
            // A card under something else is left alone, and the step goes on to the random pick.
            if (Rt().GetSystem<engine::UiInput>().HitTest(card->WorldRect().Center()) == card) {
                const engine::Vec2 at = card->WorldRect().Center();
                TapAt(at.x, at.y, card->Path() + " (greedy)");
                return;
            }
        }
    }
    // Targets already gathered are used once and then cleared, because the frames played by the
    // tap may make their pointers stale.
    std::vector<Target> targets = targets_.empty() ? Candidates() : std::move(targets_);
    targets_.clear();
    if (targets.empty()) {
        Note("nothing to tap; wait");
        Wait(0.1);
        return;
    }
    // Indexed by WidgetKind, so both must keep the same order: card, tray card, booster, popup,
    // other. With 10 cards and 2 boosters the total is 64, and a booster is picked 4 times in 64.
    static constexpr double kWeights[] = {6.0, 0.3, 2.0, 4.0, 1.0};
    // A pick that something else covers is dropped and another drawn; the last one is tapped
    // whatever lies on it.
    const Target* chosen = nullptr;
    for (int attempt = 0; attempt < 8 && !targets.empty(); ++attempt) {
        double total = 0;
        for (const Target& t : targets)
            total += kWeights[int(t.kind)];
        double pick = Chance() * total;
        // Starts at the last entry in case rounding leaves pick at or above zero after all the
        // weights are taken off.
        size_t index = targets.size() - 1;
        // Takes weights off until pick falls below zero. With a card (6) and a booster (2), a draw
        // of 0.8 gives 6.4; the card leaves 0.4 and the booster brings it to -1.6, so the booster
        // is chosen.
        for (size_t i = 0; i < targets.size(); ++i) {
            pick -= kWeights[int(targets[i].kind)];
            if (pick < 0) {
                index = i;
                break;
            }
        }
        if (Reaches(targets[index]) || targets.size() == 1) {
            chosen = &targets[index];
            break;
        }
        targets.erase(targets.begin() + std::ptrdiff_t(index));
    }
    if (!chosen)
        chosen = &targets.front();
    // A random point inside the widget, so sliders take different values.
    const engine::Rect r = chosen->object->WorldRect();
    // Stays within the middle 60 percent of each side: a widget at x 50 and 100 wide is tapped
    // between 70 and 130. Reaches tested the centre, so the tap itself may still land on something
    // else.
    const float x = r.x + r.width * (0.2f + 0.6f * rng_.Value());
    const float y = r.y + r.height * (0.2f + 0.6f * rng_.Value());
    TapAt(x, y, chosen->object->Path());
}

void Monkey::TapBurst() {
    game::GameController* c = Controller();
    if (!c || !c->levelLoaded || !c->Rules()) {
        Wait(0.05);
        return;
    }
    // A fast finger: several free cards as close as the rules take taps (three frames, 1/20 s),
    // while the earlier ones are still flying.
    const int count = 2 + Pick(5);
    Note("burst of " + std::to_string(count) + " cards");
    for (int i = 0; i < count && game_; ++i) {
        // Fetched anew for each card, because the frames after the last tap may have ended the
        // level or left the scene.
        c = Controller();
        if (!c || !c->Rules() || c->Rules()->GetBoard().Empty())
            return;
        const std::span<const int> free = c->Rules()->GetBoard().FreeCards();
        const game::Card* card = c->cards->CardOf(free[size_t(Pick(int(free.size())))]);
        if (!card)
            return;
        const engine::Vec2 at = card->Object().WorldRect().Center();
        engine::UiInput& ui = Rt().GetSystem<engine::UiInput>();
        // Press and release fall within the same frame, unlike TapAt, and no hit test comes first,
        // so a card's centre is pressed whatever lies over it.
        ui.PointerDown(at);
        ui.PointerUp(at);
        Frames(3);
    }
}

// Asks for neither candidates nor a hit test, so empty space and the area around an open popup get
// pressed too.
void Monkey::TapAnywhere() {
    const engine::Vec2 screen = Rt().ScreenSize();
    TapAt(screen.x * rng_.Value(), screen.y * rng_.Value(), "anywhere");
}

void Monkey::PressKey() {
    static constexpr engine::Key kKeys[] = {
        engine::Key::Tab,   engine::Key::Enter, engine::Key::Space, engine::Key::Left,
        engine::Key::Right, engine::Key::Up,    engine::Key::Down,  engine::Key::Backspace};
    static constexpr const char* kNames[] = {"Tab",   "Enter", "Space", "Left",
                                             "Right", "Up",    "Down",  "Backspace"};
    // The number must match the length of both arrays, which share one order. Escape is left out
    // because Step plays it in a branch of its own and flags it.
    const int k = Pick(8);
    const bool shift = Chance() < 0.2;
    Note(std::string("key ") + (shift ? "Shift+" : "") + kNames[k]);
    Rt().GetSystem<engine::UiInput>().KeyDown(kKeys[k], shift);
    Frames(1);
}

void Monkey::Drag() {
    const engine::Vec2 screen = Rt().ScreenSize();
    const engine::Vec2 from{screen.x * rng_.Value(), screen.y * rng_.Value()};
    // Reaches up to half the screen's width either way and a quarter of its height, so the end
    // point may lie off the screen.
    const engine::Vec2 by{(rng_.Value() - 0.5f) * screen.x,
                          (rng_.Value() - 0.5f) * screen.y * 0.5f};
    Note(Format("drag from (%.0f,%.0f)", from.x, from.y) + Format(" by (%.0f,%.0f)", by.x, by.y));
    engine::UiInput& ui = Rt().GetSystem<engine::UiInput>();
    ui.PointerDown(from);
    Frames(1);
    // Moves in six equal parts, one a frame: a drag by 120 goes through 20, 40 and so on to 120,
    // where the release follows. The game is tested on each turn as frames run between the moves.
    for (int i = 1; i <= 6 && game_; ++i) {
        Rt().GetSystem<engine::UiInput>().PointerMove(from + by * (float(i) / 6.0f));
        Frames(1);
    }
    if (game_) {
        Rt().GetSystem<engine::UiInput>().PointerUp(from + by);
        Frames(1);
    }
}

void Monkey::TypeText() {
    engine::UiInput& ui = Rt().GetSystem<engine::UiInput>();
    // With no field asking for text the step is spent on a wait of three frames, and nothing is
    // noted.
    if (!ui.WantsTextInput()) {
        Wait(0.05);
        return;
    }
    static const std::string kChars = "abcXYZ0189 ~-_";
    std::string text;
    const int length = 1 + Pick(12);
    for (int i = 0; i < length; ++i)
        text.push_back(kChars[size_t(Pick(int(kChars.size())))]);
    Note("type \"" + text + "\"");
    ui.TextTyped(text);
    Frames(1);
}

// Plays the ad network's part by answering the load and show requests the game has made. With the
// desktop's network in use there is no script to play, so it returns at once.
void Monkey::ServeAds() {
    if (game_->localAds)
        return;
    platform::FakeAdSdk& ads = game_->fake.ads;
    // Half the time a waiting load is left for a later step, so the game also runs with one
    // pending. The newest request is answered, and the older ones are counted as served with it.
    if (loadsServed_ < ads.loadRequests.size() && Chance() < 0.5) {
        const std::string unit = ads.loadRequests.back();
        loadsServed_ = ads.loadRequests.size();
        if (Chance() < 0.8) {
            Note("ad loaded");
            ads.DeliverLoaded(unit);
        } else {
            Note("ad load failed");
            ads.DeliverLoadFailed(unit);
        }
    }
    // The index moves on before any frame is played, and the size is read again each time round,
    // so a show asked for during the wait is served in this same loop.
    while (game_ && showsServed_ < game_->fake.ads.shows.size()) {
        const std::string unit = game_->fake.ads.shows[showsServed_++].unit;
        platform::FakeAdSdk& sdk = game_->fake.ads;
        report_.adsShown++;
        // One draw settles the ad's fate: 15 percent fail to display, 10 percent are closed early
        // and the other 75 percent are watched.
        const double outcome = Chance();
        if (outcome < 0.15) {
            Note("ad display failed");
            sdk.DeliverDisplayFailed(unit);
            continue;
        }
        sdk.DeliverDisplayed(unit);
        // The video plays while the game runs on under it.
        Wait(0.05 + 0.5 * Chance());
        if (!game_)
            return;
        if (outcome < 0.25) {
            Note("ad closed before its reward");
        } else {
            Note("ad watched");
            report_.adsRewarded++;
            game_->fake.ads.DeliverReceived(unit);
            game_->fake.ads.DeliverRevenuePaid(unit);
        }
        // Sent for a closed and a watched ad alike, and after the reward, so the game learns of
        // the reward before the ad goes away.
        game_->fake.ads.DeliverHidden(unit);
    }
}

void Monkey::Step() {
    lastWasEscape_ = false;
    // Quitting while a video plays is a moment of its own, so it comes more often then.
    const bool videoUp = game_->localAds && game_->localAds->IsShowing();
    // One draw is held against rising bounds, so a branch's share is the gap to the bound before
    // it: Escape has 0.06 - 0.005, or 5.5 percent, and TapWidget the 73 percent from 0.27 up.
    // While a video is up the first bound is 0.03, which swallows the new player and network
    // branches and leaves Escape 3 percent.
    const double r = Chance();
    if (r < (videoUp ? 0.03 : 0.0015)) {
        const bool nextDay = Chance() < 0.4;
        Note(std::string("restart the game") + (nextDay ? " on the next day" : ""));
        report_.restarts++;
        StartGame(false, nextDay);
    } else if (r < 0.00155) {
        Note("restart as a new player");
        report_.newPlayers++;
        StartGame(true, false);
    } else if (r < 0.005) {
        // Kept in the monkey as well as on the device, so StartGame can give the next game the
        // same network state.
        online_ = !online_;
        game_->fake.device.networkReachable = online_;
        // A phone, so a lost level vibrates and the losses can be counted.
        game_->fake.device.mobile = true;
        Note(online_ ? "online" : "offline");
    } else if (r < 0.06) {
        Note("key Escape");
        // Holds for this step alone, as Step clears it on entry.
        lastWasEscape_ = true;
        Rt().GetSystem<engine::UiInput>().KeyDown(engine::Key::Escape, false);
        Frames(1);
    } else if (r < 0.08) {
        PressKey();
    } else if (r < 0.10) {
        Drag();
    } else if (r < 0.12) {
        TypeText();
    } else if (r < 0.18) {
        TapAnywhere();
    } else if (r < 0.21) {
        TapBurst();
    } else if (r < 0.27) {
        const double seconds = 0.2 + 2.5 * Chance();
        Note("wait " + Seconds(seconds));
        Wait(seconds);
    } else {
        TapWidget();
    }
    if (!game_)
        return;
    ServeAds();
    // A short random pause after every input; mostly quick, now and then long enough for an
    // animation to finish.
    const double pause = Chance() < 0.8 ? 0.02 + 0.25 * Chance() : 0.3 + 0.9 * Chance();
    Wait(pause);
}

// Steps count from 1. The run ends at the step limit or, without keepGoing, after the first step
// with a break.
MonkeyReport Monkey::Run() {
    StartGame(false, false);
    for (step_ = 1; step_ <= options_.steps; ++step_) {
        Step();
        if (!game_)
            StartGame(false, false);
        // Runs before Check, so a fault planted here is found in the same step.
        if (afterStep)
            afterStep(Rt());
        const std::vector<std::string> broken = Check();
        // Set inside the loop, since step_ stands one past the limit once the loop has run out.
        report_.steps = step_;
        std::set<std::string> kinds;
        for (const std::string& what : broken) {
            const std::string kind = BreakKind(what);
            kinds.insert(kind);
            // A broken state that lasts several steps is one break.
            if (lastKinds_.count(kind))
                continue;
            report_.breakCount++;
            // Kinds met before raise the count of their first entry, which keeps its step and
            // text. A fault seen in steps 5 to 9 and again in step 12 gives one entry from step 5
            // with count 2.
            auto same =
                std::find_if(report_.breaks.begin(), report_.breaks.end(),
                             [&kind](const MonkeyBreak& b) { return BreakKind(b.what) == kind; });
            if (same != report_.breaks.end())
                same->count++;
            else
                report_.breaks.push_back({step_, what, {recent_.begin(), recent_.end()}});
        }
        // Replaced after the whole list is handled, so two lines of one kind in the same step both
        // count. A kind missing for a single step is forgotten and counts as new when it returns.
        lastKinds_ = std::move(kinds);
        if (!broken.empty() && !options_.keepGoing)
            break;
    }
    game::PlayerService player(store_);
    report_.highestLevel = player.GetHighestLevel();
    report_.gameSeconds = now_;
    // The final store goes into the digest too, so runs with the same actions but different saved
    // results can be told apart.
    for (const platform::Preferences::Entry& e : store_.AllEntries()) {
        report_.digest =
            Mix(report_.digest, e.key + "=" + std::to_string(e.intValue) + "/" +
                                    std::to_string(e.floatValue) + "/" + e.stringValue);
    }
    game_.reset();
    return report_;
}

void MonkeyReport::Print(std::ostream& out) const {
    // The cast drops the fraction, so 59.9 seconds of game time print as 59.
    out << "steps " << steps << ", game time " << long(gameSeconds) << " s, breaks " << breakCount
        << " (" << breaks.size() << " kinds)\n";
    for (int m = 0; m < 3; ++m) {
        out << "  " << kModeNames[m] << ": " << levels[size_t(m)] << " levels, " << wins[size_t(m)]
            << " won, " << losses[size_t(m)] << " lost\n";
    }
    out << "  screens (steps):";
    for (const auto& [screen, count] : screens)
        out << " " << screen << " " << count;
    out << "\n  restarts " << restarts << ", new players " << newPlayers << ", ads shown "
        << adsShown << " (" << adsRewarded << " rewarded), highest adventure level " << highestLevel
        << "\n";
    char hex[32];
    // Padded with zeros to 16 digits, so the digests of two runs line up when compared. The cast
    // gives the argument the type that the format asks for.
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(digest));
    out << "  digest " << hex << "\n";
}

}  // namespace tools
