#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "harness/headless_game.h"
#include "platform/fake/fake_preferences.h"
#include "player/booster.h"

namespace engine {
class GameObject;
class Runtime;
class Widget;
}  // namespace engine

namespace game {
class GameController;
}

namespace tools {

struct MonkeyOptions {
    long steps = 1000;
    uint64_t seed = 1;
    // Print every action as it is taken.
    bool trace = false;
    // After a break, note it, start the game again on the same store and go on; otherwise the
    // run stops at the first break.
    bool keepGoing = false;
    // Only the scriptable fake ad network, never the desktop's own with its overlay.
    bool fakeAdsOnly = false;
    // Game seconds from the end of a level until a result, revive or name popup (or another
    // scene) must show.
    double endBound = 6.0;
    // Game seconds a screen may go without a single widget that a tap can reach.
    double deadBound = 12.0;
};

struct MonkeyBreak {
    long step = 0;
    std::string what;
    std::vector<std::string> lastActions;
    // How often a break of this kind (the same text but for its numbers) was met.
    long count = 1;
};

struct MonkeyReport {
    long steps = 0;
    // The first break of each kind, in the order they were met.
    std::vector<MonkeyBreak> breaks;
    long breakCount = 0;
    // Indexed by GameMode: tutorial, adventure, ranked.
    std::array<long, 3> levels{};
    std::array<long, 3> wins{};
    std::array<long, 3> losses{};
    // Steps spent on each screen.
    std::map<std::string, long> screens;
    long restarts = 0;
    long newPlayers = 0;
    long adsShown = 0;
    long adsRewarded = 0;
    long highestLevel = 0;
    double gameSeconds = 0;
    // A hash of every action and of the store at the end: equal for equal seeds.
    uint64_t digest = 0;

    void Print(std::ostream& out) const;
};

// Random input across the whole game, headless, with the game's invariants checked after every
// step. A seed gives the same run every time.
class Monkey {
public:
    explicit Monkey(MonkeyOptions options);
    ~Monkey();
    Monkey(const Monkey&) = delete;
    Monkey& operator=(const Monkey&) = delete;

    MonkeyReport Run();
    // The player store the game runs on; a caller may fill it before Run to start further on.
    platform::FakePreferences& Store() { return store_; }
    // The last steps taken, oldest first, for a report written when the process is dying.
    const std::deque<std::string>& Recent() const { return recent_; }
    // Runs after each step's input, before the checks; tests plant faults through it.
    std::function<void(engine::Runtime&)> afterStep;

private:
    enum class WidgetKind { Card, TrayCard, Booster, Popup, Other };
    struct Target {
        engine::GameObject* object;
        engine::Widget* widget;
        WidgetKind kind;
    };
    // What the checks follow across the steps of one load of the game scene.
    struct Attempt {
        uint64_t objectId = 0;
        int mode = 0;
        bool ended = false;
        double endedAt = 0;
        bool won = false;
        int revives = 0;
        game::BoosterStock stockAtEnd{};
        size_t vibrations = 0;
        bool settingsOpen = false;
        float timelineFill = 0;
    };
    // A daily gift on screen that has not been claimed yet.
    struct PendingGift {
        bool pending = false;
        platform::LocalDate day;
        game::BoosterStock stock{};
        std::vector<game::Booster> kinds;
        uint64_t homeId = 0;
        // Closed by the back key: not a claim, but the player's own choice.
        bool escaped = false;
    };

    engine::Runtime& Rt() { return game_->Runtime(); }
    void StartGame(bool newPlayer, bool nextDay);
    void Step();
    void Frames(int count);
    void Wait(double seconds);
    void TapAt(float x, float y, const std::string& label);
    void TapWidget();
    void TapAnywhere();
    void TapBurst();
    void PressKey();
    void Drag();
    void TypeText();
    void ServeAds();
    // The widgets that take a press, inside the topmost popup when one is open.
    std::vector<Target> Candidates();
    // Whether a tap at the widget's centre reaches it.
    bool Reaches(const Target& target);
    game::GameController* Controller();
    std::string Screen();
    // Empty when every invariant holds.
    // Every invariant that does not hold now, one line each.
    std::vector<std::string> Check();
    void CheckHome();
    void CheckGame(game::GameController& controller);
    void Fail(const std::string& what);
    void Note(const std::string& action);
    double Chance() { return double(rng_.Value()); }
    int Pick(int count) { return rng_.Range(0, count); }

    MonkeyOptions options_;
    engine::Random rng_;
    platform::FakePreferences store_;
    std::unique_ptr<HeadlessGame> game_;
    platform::LocalDate today_{2024, 3, 1};
    bool online_ = true;
    size_t loadsServed_ = 0;
    size_t showsServed_ = 0;
    double now_ = 0;
    double lastReachable_ = 0;
    long step_ = 0;
    Attempt attempt_;
    std::vector<Target> targets_;
    PendingGift gift_;
    uint64_t homeId_ = 0;
    long session_ = 0;
    // Whether this run of the game has shown its home screen yet.
    bool homeSeen_ = false;
    bool lastWasEscape_ = false;
    std::vector<std::string> found_;
    // The kinds of break the last step found.
    std::set<std::string> lastKinds_;
    std::deque<std::string> recent_;
    MonkeyReport report_;
};

}  // namespace tools
