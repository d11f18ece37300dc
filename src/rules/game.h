#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "rules/board.h"
#include "rules/pile.h"
#include "rules/random.h"
#include "rules/score.h"
#include "rules/tray.h"
#include "rules/types.h"

namespace rules {

// The tuning values the rules read, with the game's defaults.
struct Tuning {
    // Tray slots at the start; the extra slot booster adds one.
    int capacity = 7;
    // A tapped card's flight to the tray, then a triple's shrink before its points count.
    double flight = 0.2;
    double shrink = 0.3;
    // How long a booster's animation holds the combo timeline.
    double boosterHold = 0.3;
    // Seconds the combo timeline drains at combo levels 2, 3 and 4.
    std::array<double, 3> combo{8, 7, 5};
    // The least time from one tap taken to the next outside the tutorial: a finger on a phone
    // needs several times this, so a quicker tap is a program's and is refused (by the game
    // too, which ignores it).
    double minTapGap = 0.05;

    double ComboSeconds(int level) const {
        return level == 3 ? combo[1] : level == 2 ? combo[0] : combo[2];
    }
    bool operator==(const Tuning&) const = default;
};

// What one attempt at a level starts from.
struct LevelSetup {
    GameMode mode = GameMode::Adventure;
    // The level's number in its mode (0-based): the star bands grow with it.
    int level = 0;
    // How many kinds the deal uses.
    int kinds = 1;
    // The score carried into the level (a ranked run's).
    int score = 0;
    Stock stock{};
    Tuning tuning;

    bool operator==(const LevelSetup&) const = default;
};

enum class MoveKind : uint8_t {
    Tap,      // a free card
    Booster,  // a booster button: paid from the stock of the mode
    Grant,    // a rewarded video's booster: to the stock, or the extra slot at once
    Revive,   // a rewarded video after a lost Adventure level: the tray goes back to the board
    Hold,     // a popup opened over the combo timeline, or closed: Release
    Release,
    Lesson,  // the first tutorial level deals its lesson cards three different kinds
};

// One thing the player (or the tutorial) does, at a game time in seconds from the level start.
struct Move {
    double time = 0.0;
    MoveKind kind = MoveKind::Tap;
    int card = -1;
    Booster booster = Booster::remove;

    bool operator==(const Move&) const = default;
};

// Why a move was refused; the game ignores such a move.
enum class Refusal : uint8_t {
    None,
    TimeGoesBack,
    LevelOver,
    NoSuchCard,
    NotFree,
    NoStock,
    EmptyTray,
    NothingToUndo,
    EmptyBoard,
    SlotUsed,
    NotInThisMode,
    NotLost,
    RevivedBefore,
    TooFast,
};
const char* Describe(Refusal refusal);

enum class EventKind : uint8_t {
    CardToTray,       // `card` took tray index `slot`; `value` is its kind
    TripleCleared,    // `card` completed a triple with `pair`, next to them at tray index `slot`
    CardFreed,        // nothing lies on `card` any more
    CardBlocked,      // an undo covered `card` again
    CardReturned,     // a remove sent `card` from the tray to return slot `slot`
    CardBack,         // an undo took `card` from tray index `slot` back to where it was tapped
    Shuffled,         // the cards on the board have new kinds, dealt anew `value` times
    BoosterUsed,      // `booster` took effect
    StockChanged,     // `booster`'s stock is `value`
    CapacityChanged,  // the tray has `value` slots
    ScoreAdded,       // `value` points at combo level `slot`; the score is `total`
    ComboReached,     // the combo level is `value`; the timeline starts draining
    ComboEnded,       // the timeline ran out: the combo level is 1 again
    StarsReached,     // the score earns `value` stars
    Won,              // the board is empty
    Lost,             // the tray is full
    Revived,          // a lost level goes on
};

// What a move or the passing time did, for the screen to show.
struct Event {
    EventKind kind = EventKind::CardToTray;
    // When it happens: a triple's points come a flight and a shrink after its tap.
    double time = 0.0;
    int card = -1;
    int slot = -1;
    int value = 0;
    int total = 0;
    std::array<int, 2> pair{-1, -1};
    Booster booster = Booster::remove;
};

enum class End : uint8_t { Playing, Won, Lost };

// The figures of an attempt, as the level end reports and stores them.
struct Figures {
    End end = End::Playing;
    int score = 0;
    StarLevel stars = StarLevel::none;
    // How often the combo level was raised to 2, to 3 and to 4 (every clear made at 4 too).
    int x2 = 0;
    int x3 = 0;
    int x4 = 0;
    // The highest combo level reached.
    int comboPeak = 1;
    // Uses of each booster, and the stock left.
    Stock used{};
    Stock stock{};
    bool revived = false;

    bool operator==(const Figures&) const = default;
};

// One attempt at one level: the board, the tray, score and combos, stars and boosters, as plain
// values. Moves come in with their game time and events come out; no clock runs inside, so the
// same moves at the same times always give the same attempt, at any frame rate.
class Game {
public:
    // The cards the first tutorial level's remove lesson puts in the tray, and the undo lesson's.
    static constexpr std::array<int, 3> kLessonCards{5, 8, 11};
    static constexpr int kUndoLessonCard = 12;

    // Deals `setup.kinds` kinds onto the pile from `seed`; shuffles draw from the same stream.
    // The pile must outlive the game.
    Game(const Pile& pile, const LevelSetup& setup, const Seed& seed);
    // Plays the deal `kinds` (card i's kind at i); shuffles draw from `seed`.
    Game(const Pile& pile, const LevelSetup& setup, std::vector<int> kinds, const Seed& seed);
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    struct Outcome {
        Refusal refusal = Refusal::None;
        // The timed rules due up to the move, then the move's own; valid until the next call.
        std::span<const Event> events;
        bool Ok() const { return refusal == Refusal::None; }
    };
    // Runs the timed rules up to the move's time, then applies the move. A refused move changes
    // nothing else.
    Outcome Apply(const Move& move);
    // Runs the timed rules up to `time`: score steps, booster holds that end, the timeline
    // running out. Valid until the next call.
    std::span<const Event> Advance(double time);
    // Runs every score step still due, as the level end waits for them.
    std::span<const Event> Settle();
    // When the timed rules next act if no move comes first: a score step, a booster's hold
    // ending, the timeline running out. Timeline::kNever when none is due.
    double NextDue() const;

    const LevelSetup& GetSetup() const { return setup_; }
    const Board& GetBoard() const { return board_; }
    const Tray& GetTray() const { return tray_; }
    const Timeline& GetTimeline() const { return timeline_; }
    const StarBands& Bands() const { return bands_; }
    End GetEnd() const { return end_; }
    bool Over() const { return end_ != End::Playing; }
    // Game seconds up to which the rules have run.
    double Time() const { return clock_; }
    int Score() const { return score_; }
    // The multiplier of the next clear, 1 to 4.
    int ComboLevel() const { return comboLevel_; }
    StarLevel Stars() const { return stars_; }
    const Stock& GetStock() const { return stock_; }
    const Stock& Used() const { return used_; }
    // Whether undo would take a card back, and the tray index of that card.
    bool CanUndo() const;
    int UndoIndex() const { return undoIndex_; }
    bool SlotUsed() const { return slotUsed_; }
    bool Revived() const { return revived_; }
    // Triples cleared whose points are still to come.
    int PendingScoreSteps() const { return int(steps_.size() - stepHead_); }
    Figures GetFigures() const;

private:
    Refusal Tap(int card, double time);
    Refusal UseBooster(Booster b, double time);
    Refusal Grant(Booster b, double time);
    Refusal Revive(double time);
    Refusal Lesson(double time);
    void AdvanceTo(double time);
    void Remove(double time);
    void Undo(double time);
    void Shuffle(double time);
    void Slot(double time);
    void SetPopupHold(double time, bool held);
    void HoldForBooster(double time);
    void ApplyHolds(double time);
    void ScoreStep(double time);
    Event& Emit(EventKind kind, double time);

    LevelSetup setup_;
    Random random_;
    Board board_;
    Tray tray_;
    StarBands bands_;
    Timeline timeline_;
    Stock stock_{};
    Stock used_{};
    End end_ = End::Playing;
    double clock_ = 0.0;
    int score_ = 0;
    int comboLevel_ = 1;
    int comboPeak_ = 1;
    int x2_ = 0;
    int x3_ = 0;
    int x4_ = 0;
    StarLevel stars_ = StarLevel::none;
    bool canUndo_ = false;
    int undoIndex_ = 0;
    Board::Taken lastTaken_;
    int nextReturnGroup_ = 0;
    bool slotUsed_ = false;
    bool revived_ = false;
    bool popupHold_ = false;
    // When the last tap the rules took was made.
    double lastTap_ = -Timeline::kNever;
    // When each running booster hold ends.
    std::vector<double> boosterHolds_;
    // When each pending score step is due, in order; entries before stepHead_ are done.
    std::vector<double> steps_;
    size_t stepHead_ = 0;
    std::vector<Event> events_;
};

}  // namespace rules
