/*
 * Runs one level as a clocked state machine that turns moves into events. A move first brings the
 * clock up to its own time, playing whatever fell due on the way, and only then is checked and
 * carried out. Taps go from the board to the tray at once, but the points of a cleared triple wait
 * in a queue of score steps, which also drive the combo and the stars. Boosters and popups hold
 * the combo timeline. The shuffles and the deal draw from one seeded random source, so the order
 * of moves decides their results.
 */
#include "rules/game.h"

#include <algorithm>

#include "rules/boosters.h"
#include "rules/deal.h"

namespace rules {
namespace {

// With three kinds dealt a shuffle soon parts the lesson cards; this only bounds a bad level.
constexpr int kMaxLessonShuffles = 1000;

// Frame times are sums of float steps: a tap made exactly the least gap later may read a hair
// early, and is still taken.
constexpr double kTapGapSlack = 1e-6;

}  // namespace

// The texts read as the end of a sentence. With no default case a compiler can warn when a new
// refusal is left out; the last return serves values outside the enum.
const char* Describe(Refusal refusal) {
    switch (refusal) {
        case Refusal::None:
            return "fine";
        case Refusal::TimeGoesBack:
            return "its time is before the move before it";
        case Refusal::LevelOver:
            return "the level is already won or lost";
        case Refusal::NoSuchCard:
            return "there is no such card";
        case Refusal::NotFree:
            return "the card is not free";
        case Refusal::NoStock:
            return "the booster is not in stock";
        case Refusal::EmptyTray:
            return "the tray is empty";
        case Refusal::NothingToUndo:
            return "there is no tap to undo";
        case Refusal::EmptyBoard:
            return "the board is empty";
        case Refusal::SlotUsed:
            return "the extra slot is already open";
        case Refusal::NotInThisMode:
            return "this mode has no such move";
        case Refusal::NotLost:
            return "the level is not lost";
        case Refusal::RevivedBefore:
            return "the level was revived before";
        case Refusal::TooFast:
            return "it comes too soon after the tap before it";
    }
    return "unknown";
}

// The delegated constructor seeds random_ before the deal draws from it. Its board, built from an
// empty kinds list, is only a placeholder until the next line replaces it.
Game::Game(const Pile& pile, const LevelSetup& setup, const Seed& seed)
    : Game(pile, setup, std::vector<int>{}, seed) {
    board_ = Board(pile, DealKinds(pile.CardCount(), setup.kinds, random_));
}

Game::Game(const Pile& pile, const LevelSetup& setup, std::vector<int> kinds, const Seed& seed)
    : setup_(setup),
      random_(seed),
      board_(pile, std::move(kinds)),
      tray_(setup.tuning.capacity),
      bands_(StarBands::ForLevel(setup.level, pile.CardCount())),
      stock_(setup.stock),
      score_(setup.score) {
    if (StartsWithSlot(setup.mode, setup.stock)) {
        slotUsed_ = true;
        tray_.SetCapacity(setup.tuning.capacity + 1);
    }
    // The level opens with the booster animation's idle state, which holds the timeline too.
    boosterHolds_.push_back(setup.tuning.boosterHold);
    // ApplyHolds looks at boosterHolds_, so the opening hold has to be in the list by now.
    ApplyHolds(0.0);
    events_.reserve(64);
    steps_.reserve(16);
    boosterHolds_.reserve(4);
}

// The reference lasts only until the next Emit, which may move the events as the vector grows.
// Callers fill in the fields before they emit again.
Event& Game::Emit(EventKind kind, double time) {
    Event& e = events_.emplace_back();
    e.kind = kind;
    e.time = time;
    return e;
}

Game::Outcome Game::Apply(const Move& move) {
    events_.clear();
    // Written as a negation so that a NaN time is refused too. A time equal to the clock is
    // accepted.
    if (!(move.time >= clock_))
        return {Refusal::TimeGoesBack, events_};
    // Whatever was due happens even if the move is then refused, so a refusal can come with
    // events.
    AdvanceTo(move.time);
    Refusal refusal = Refusal::None;
    switch (move.kind) {
        case MoveKind::Tap:
            refusal = Tap(move.card, move.time);
            break;
        case MoveKind::Booster:
            refusal = UseBooster(move.booster, move.time);
            break;
        case MoveKind::Grant:
            refusal = Grant(move.booster, move.time);
            break;
        case MoveKind::Revive:
            refusal = Revive(move.time);
            break;
        case MoveKind::Hold:
        case MoveKind::Release:
            SetPopupHold(move.time, move.kind == MoveKind::Hold);
            break;
        case MoveKind::Lesson:
            refusal = Lesson(move.time);
            break;
    }
    return {refusal, events_};
}

// The span looks into events_, which the next Apply, Advance or Settle clears.
std::span<const Event> Game::Advance(double time) {
    events_.clear();
    AdvanceTo(time);
    return events_;
}

// Plays out the score steps still waiting, such as those of the winning tap. The clock ends at the
// last of them, so a later move with an earlier time is refused.
std::span<const Event> Game::Settle() {
    events_.clear();
    while (PendingScoreSteps() > 0)
        AdvanceTo(steps_[stepHead_]);
    return events_;
}

double Game::NextDue() const {
    const double step = PendingScoreSteps() > 0 ? steps_[stepHead_] : Timeline::kNever;
    auto hold = std::min_element(boosterHolds_.begin(), boosterHolds_.end());
    const double holdEnds = hold != boosterHolds_.end() ? *hold : Timeline::kNever;
    return std::min({step, holdEnds, timeline_.EndsAt()});
}

// Handles one due thing per turn and looks for the next afresh, because a score step restarts the
// timeline and the end of a hold may let it run again. At equal times the timeline's end comes
// first, then a hold's end, then a score step.
void Game::AdvanceTo(double time) {
    while (true) {
        const double step = PendingScoreSteps() > 0 ? steps_[stepHead_] : Timeline::kNever;
        auto hold = std::min_element(boosterHolds_.begin(), boosterHolds_.end());
        const double holdEnds = hold != boosterHolds_.end() ? *hold : Timeline::kNever;
        const double runsOut = timeline_.EndsAt();
        const double next = std::min({step, holdEnds, runsOut});
        if (!(next <= time))
            break;
        clock_ = std::max(clock_, next);
        // At one moment the timeline runs out before a clear restarts it.
        if (runsOut <= next) {
            // The chain is broken, so the next clear scores at level 1 again.
            timeline_.Stop();
            comboLevel_ = 1;
            Emit(EventKind::ComboEnded, next);
        } else if (holdEnds <= next) {
            boosterHolds_.erase(hold);
            ApplyHolds(next);
        } else {
            ScoreStep(next);
        }
    }
    clock_ = std::max(clock_, time);
}

// Either reason is enough to hold the timeline; it runs only when the popup is closed and the last
// booster hold has ended.
void Game::ApplyHolds(double time) {
    timeline_.SetHeld(time, popupHold_ || !boosterHolds_.empty());
}

void Game::SetPopupHold(double time, bool held) {
    popupHold_ = held;
    ApplyHolds(time);
}

// Holds overlap instead of adding up. With a hold of 2 seconds, boosters used at 10 and 11 end
// theirs at 12 and 13, so the timeline is held until 13.
void Game::HoldForBooster(double time) {
    boosterHolds_.push_back(time + setup_.tuning.boosterHold);
    ApplyHolds(time);
}

void Game::ScoreStep(double time) {
    // Steps are queued in time order, since move times do not go back and the delay is the same
    // for each. The head index moves on instead of erasing, and the vector is emptied once all are
    // played.
    if (++stepHead_ == steps_.size()) {
        steps_.clear();
        stepHead_ = 0;
    }
    // Points are paid at the level held before this step moves it on, and the event carries that
    // level in `slot`.
    const int level = comboLevel_;
    score_ += TriplePoints(level);
    Event& added = Emit(EventKind::ScoreAdded, time);
    added.value = TriplePoints(level);
    added.slot = level;
    added.total = score_;
    comboLevel_ = NextComboLevel(level);
    comboPeak_ = std::max(comboPeak_, comboLevel_);
    // These count how often each level was reached; whatever is neither 2 nor 3 falls under x4_.
    if (comboLevel_ == 2)
        ++x2_;
    else if (comboLevel_ == 3)
        ++x3_;
    else
        ++x4_;
    Emit(EventKind::ComboReached, time).value = comboLevel_;
    const StarLevel reached = bands_.Reached(score_);
    if (reached == StarLevel::none) {
        stars_ = StarLevel::none;
    } else if (reached != stars_) {
        stars_ = reached;
        Emit(EventKind::StarsReached, time).value = int(reached);
    }
    // The time allowed for the next clear depends on the new level, so this comes after
    // comboLevel_ has moved on.
    timeline_.Start(time, setup_.tuning.ComboSeconds(comboLevel_));
}

// Checks come before any change, so a refused tap leaves the board, the tray and the undo as they
// were.
Refusal Game::Tap(int card, double time) {
    if (Over())
        return Refusal::LevelOver;
    // This must precede IsFree, which indexes by card without a range check.
    if (card < 0 || card >= board_.CardCount())
        return Refusal::NoSuchCard;
    if (!board_.IsFree(card))
        return Refusal::NotFree;
    // The tutorial lays its lesson's cards in the tray itself, all at once.
    if (setup_.mode != GameMode::Tutorial &&
        time < lastTap_ + setup_.tuning.minTapGap - kTapGapSlack)
        return Refusal::TooFast;
    // Only accepted taps count for the gap; a tap refused as too fast does not push the next one
    // further off.
    lastTap_ = time;
    const int kind = board_.KindOf(card);
    const Placement placed = tray_.Place(card, kind);
    Event& moved = Emit(EventKind::CardToTray, time);
    moved.card = card;
    moved.slot = placed.index;
    moved.value = kind;
    // A tap that cleared a triple cannot be undone. Any other becomes the one tap that can be,
    // replacing the one before.
    canUndo_ = !placed.cleared;
    undoIndex_ = placed.index;
    if (placed.cleared) {
        Event& cleared = Emit(EventKind::TripleCleared, time);
        cleared.card = card;
        cleared.slot = placed.index;
        cleared.pair = placed.pair;
        cleared.value = kind;
        // The points wait for the card's flight and the shrinking of the triple. A level can
        // therefore be won before its last points are in.
        steps_.push_back(time + setup_.tuning.flight + setup_.tuning.shrink);
    }
    // The take is kept for Undo, and the cards it freed are those from freedFrom to the end of the
    // free list.
    lastTaken_ = board_.Take(card);
    const std::span<const int> free = board_.FreeCards();
    for (size_t i = size_t(lastTaken_.freedFrom); i < free.size(); ++i)
        Emit(EventKind::CardFreed, time).card = free[i];
    // The full tray is tested first, so it loses the level even if the same tap emptied the board.
    if (placed.full) {
        end_ = End::Lost;
        Emit(EventKind::Lost, time);
    } else if (board_.Empty()) {
        end_ = End::Won;
        Emit(EventKind::Won, time);
    }
    return Refusal::None;
}

// The flag alone is not enough: the tapped card must still lie in the tray at the index where it
// was placed.
bool Game::CanUndo() const {
    return canUndo_ && undoIndex_ >= 0 && undoIndex_ < tray_.Size() &&
           tray_.CardAt(undoIndex_) == lastTaken_.card;
}

// Stock and usefulness are both checked before anything is paid, so a refused booster costs
// nothing.
Refusal Game::UseBooster(Booster b, double time) {
    if (Over())
        return Refusal::LevelOver;
    if (!CanPay(setup_.mode, stock_, b))
        return Refusal::NoStock;
    switch (b) {
        case Booster::remove:
            if (tray_.Empty()) {
                canUndo_ = false;
                return Refusal::EmptyTray;
            }
            break;
        case Booster::undo:
            if (!CanUndo())
                return Refusal::NothingToUndo;
            break;
        case Booster::shuffle:
            if (board_.Empty())
                return Refusal::EmptyBoard;
            break;
        case Booster::slot:
            if (slotUsed_)
                return Refusal::SlotUsed;
            // Slot counts and reports its own use, and the early return skips payment and the
            // booster hold.
            Slot(time);
            SetPopupHold(time, false);
            return Refusal::None;
        case Booster::hint:
            // It only lights a card; the board and the tray stay as they are.
            if (board_.Empty())
                return Refusal::EmptyBoard;
            break;
    }
    used_[size_t(b)] += 1;
    Emit(EventKind::BoosterUsed, time).booster = b;
    // Adventure goes from 3 to 2. Rank goes from 1 to 2, and since CanPay asks for exactly 1
    // there, that booster is spent for the run.
    if (setup_.mode != GameMode::Tutorial) {
        Pay(setup_.mode, stock_, b);
        Event& stock = Emit(EventKind::StockChanged, time);
        stock.booster = b;
        stock.value = stock_[size_t(b)];
    }
    if (b == Booster::remove)
        Remove(time);
    else if (b == Booster::undo)
        Undo(time);
    else if (b == Booster::shuffle)
        Shuffle(time);
    // The popup's hold gives way to the booster's own at the same moment, so the timeline gets no
    // running time in between.
    SetPopupHold(time, false);
    HoldForBooster(time);
    return Refusal::None;
}

// Sends up to three cards from the front of the tray to consecutive return slots. When the group
// starting at 3 is next, two cards go to slots 3 and 4. The free list changes, so the last take
// can no longer be reversed.
void Game::Remove(double time) {
    canUndo_ = false;
    const int first = FirstReturnSlot(setup_.mode, nextReturnGroup_);
    const int n = std::min(kRemoveCount, tray_.Size());
    for (int i = 0; i < n; ++i) {
        const int card = tray_.CardAt(i);
        board_.Return(card, first + i);
        Event& back = Emit(EventKind::CardReturned, time);
        back.card = card;
        back.slot = first + i;
    }
    // Taken out only after the loop, which reads the cards by their tray positions.
    tray_.TakeFront(n);
}

// Relies on CanUndo having been checked. A shuffle in between does no harm, as it changes kinds
// but not the free list that Untake rewinds.
void Game::Undo(double time) {
    const int card = lastTaken_.card;
    const std::span<const int> free = board_.FreeCards();
    // Reported before Untake, which drops these cards from the free list.
    for (size_t i = size_t(lastTaken_.freedFrom); i < free.size(); ++i)
        Emit(EventKind::CardBlocked, time).card = free[i];
    board_.Untake(lastTaken_);
    board_.BringToTop(card);
    tray_.RemoveAt(undoIndex_);
    Event& back = Emit(EventKind::CardBack, time);
    back.card = card;
    back.slot = undoIndex_;
    canUndo_ = false;
}

void Game::Shuffle(double time) {
    board_.Shuffle(random_);
    Emit(EventKind::Shuffled, time).value = 1;
}

// Both callers check slotUsed_ first, so the tray gains this extra place at most once a level. The
// stock is not touched.
void Game::Slot(double time) {
    slotUsed_ = true;
    used_[size_t(Booster::slot)] += 1;
    tray_.SetCapacity(tray_.Capacity() + 1);
    Emit(EventKind::BoosterUsed, time).booster = Booster::slot;
    Emit(EventKind::CapacityChanged, time).value = tray_.Capacity();
}

Refusal Game::Grant(Booster b, double time) {
    if (Over())
        return Refusal::LevelOver;
    if (setup_.mode == GameMode::Tutorial)
        return Refusal::NotInThisMode;
    if (b == Booster::slot) {
        if (slotUsed_)
            return Refusal::SlotUsed;
        Slot(time);
        SetPopupHold(time, false);
        return Refusal::None;
    }
    // The qualifier is needed because the member Grant hides the free function. In Rank, going
    // from 0 to 1 is what makes the booster payable.
    rules::Grant(stock_, b);
    Event& stock = Emit(EventKind::StockChanged, time);
    stock.booster = b;
    stock.value = stock_[size_t(b)];
    return Refusal::None;
}

// Empties the tray of a lost level through ordinary removes and lets play go on. These count as
// used but are not paid from the stock.
Refusal Game::Revive(double time) {
    if (setup_.mode != GameMode::Adventure)
        return Refusal::NotInThisMode;
    if (end_ != End::Lost)
        return Refusal::NotLost;
    if (revived_)
        return Refusal::RevivedBefore;
    SetPopupHold(time, false);
    // Enough removes of three to empty a full tray.
    const int rounds = (tray_.Capacity() + kRemoveCount - 1) / kRemoveCount;
    for (int i = 0; i < rounds; ++i) {
        if (tray_.Empty()) {
            canUndo_ = false;
            continue;
        }
        used_[size_t(Booster::remove)] += 1;
        Remove(time);
    }
    revived_ = true;
    end_ = End::Playing;
    Emit(EventKind::Revived, time);
    return Refusal::None;
}

// Shuffles until the three lesson cards show different kinds. If one of them has left the board,
// nothing changes and the move still counts as accepted.
Refusal Game::Lesson(double time) {
    if (setup_.mode != GameMode::Tutorial)
        return Refusal::NotInThisMode;
    if (Over())
        return Refusal::LevelOver;
    for (int card : kLessonCards) {
        if (card >= board_.CardCount() || !board_.OnBoard(card))
            return Refusal::None;
    }
    const auto apart = [this] {
        const int a = board_.KindOf(kLessonCards[0]);
        const int b = board_.KindOf(kLessonCards[1]);
        const int c = board_.KindOf(kLessonCards[2]);
        return a != b && a != c && b != c;
    };
    int shuffles = 0;
    // Each try draws from random_, so the number of tries also affects later shuffles.
    while (!apart() && shuffles < kMaxLessonShuffles) {
        board_.Shuffle(random_);
        ++shuffles;
    }
    // One event covers all the tries and carries their number; no event means the cards were
    // already apart.
    if (shuffles > 0)
        Emit(EventKind::Shuffled, time).value = shuffles;
    return Refusal::None;
}

// The score lacks the points of steps still waiting, so call Settle first for a final result.
Figures Game::GetFigures() const {
    Figures f;
    f.end = end_;
    f.score = score_;
    f.stars = stars_;
    f.x2 = x2_;
    f.x3 = x3_;
    f.x4 = x4_;
    f.comboPeak = comboPeak_;
    f.used = used_;
    f.stock = stock_;
    f.revived = revived_;
    return f;
}

}  // namespace rules
