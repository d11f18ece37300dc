/*
 * Simulates a player of limited skill who sees only some card faces. Player keeps the faces seen
 * so far and, per kind, how many seen copies are free or covered; Begin fills these, Took updates
 * them after every tap, and Choose reads them to pick the next card. Choose first sorts taps into
 * kinds, from clearing a triple to losing at once, and weighs worth only within the best kind.
 * PlayDeal runs this loop until the board is empty or the tray is full.
 */
#include "levels/player.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace levels {
namespace {

// Within one kind of tap (Player::Tap), what a tap is worth.
constexpr double kPerTapNeeded = 20;
constexpr double kPairs = 30;
// Copies of the tap's kind that can finish its triple: free ones, and covered ones in sight.
constexpr double kPerFreeCopy = 15;
constexpr double kPerSeenCopy = 8;
constexpr double kPerFreed = 10;
// A freed face that completes or pairs with the tray.
constexpr double kFreesClear = 40;
constexpr double kFreesPair = 15;

// Dropping the low 11 bits of a 64-bit draw leaves 53, which a double holds exactly, so the result
// lies in [0, 1).
double Uniform(rules::Random& random) {
    return double(random.Next() >> 11) * 0x1.0p-53;
}

}  // namespace

// Noise of 30 shifts a worth by up to 30 either way, as much as the whole bonus for making a pair,
// so this player often misranks similar taps.
Skill CasualSkill() {
    Skill s;
    s.name = "casual";
    s.slip = 0.08;
    s.noise = 30;
    return s;
}

Skill MediumSkill() {
    Skill s;
    s.name = "medium";
    s.slip = 0.03;
    s.noise = 10;
    s.readsCovered = true;
    s.plansTriples = true;
    return s;
}

Skill StrongSkill() {
    Skill s;
    s.name = "strong";
    s.readsCovered = true;
    s.plansTriples = true;
    s.looksUnder = true;
    s.keepsSafe = true;
    return s;
}

// Accepts a preset name, optionally followed by changes, as in "casual:slip=0.2:reads=1", which
// starts from the casual preset and overrides two fields. An unknown name, an unknown key or a bad
// value refuses the whole text.
std::optional<Skill> SkillNamed(std::string_view text) {
    const size_t colon = text.find(':');
    const std::string_view name = text.substr(0, colon);
    std::optional<Skill> skill;
    for (const Skill& s : {CasualSkill(), MediumSkill(), StrongSkill()}) {
        if (s.name == name)
            skill = s;
    }
    if (!skill || colon == std::string_view::npos)
        return skill;
    std::string_view changes = text.substr(colon + 1);
    if (changes.empty())
        return std::nullopt;
    while (!changes.empty()) {
        const size_t comma = changes.find(':');
        const std::string_view change = changes.substr(0, comma);
        changes = comma == std::string_view::npos ? std::string_view{} : changes.substr(comma + 1);
        const size_t equals = change.find('=');
        if (equals == std::string_view::npos)
            return std::nullopt;
        const std::string_view key = change.substr(0, equals);
        const std::string value(change.substr(equals + 1));
        char* end = nullptr;
        const double number = std::strtod(value.c_str(), &end);
        // The end pointer test refuses trailing text such as "3x", and the negated comparison
        // refuses NaN along with negative numbers.
        if (value.empty() || *end != '\0' || !(number >= 0))
            return std::nullopt;
        const bool flag = number != 0;
        // A slip above 1 fails this test, matches no later key and so ends in the refusal.
        if (key == "slip" && number <= 1)
            skill->slip = number;
        else if (key == "noise")
            skill->noise = number;
        else if (key == "reads")
            skill->readsCovered = flag;
        else if (key == "plans")
            skill->plansTriples = flag;
        else if (key == "under")
            skill->looksUnder = flag;
        else if (key == "safe")
            skill->keepsSafe = flag;
        else
            return std::nullopt;
    }
    skill->name = std::string(text);
    return skill;
}

Player::Player(const Sight& sight, const Skill& skill) : sight_(&sight), skill_(skill) {}

void Player::Begin(const rules::Board& board) {
    // A face of -1 means not seen yet; such a card is in neither count.
    face_.assign(size_t(board.CardCount()), -1);
    int kinds = 0;
    for (int k : board.Kinds())
        kinds = std::max(kinds, k + 1);
    freeOf_.assign(size_t(kinds), 0);
    coveredOf_.assign(size_t(kinds), 0);
    const auto onBoard = [&](int id) { return board.OnBoard(id); };
    for (int card = 0; card < board.CardCount(); ++card) {
        if (!board.OnBoard(card) || sight_->Hidden(card, onBoard))
            continue;
        if (board.IsFree(card) || skill_.readsCovered)
            See(board, card);
    }
}

// Must run once per card at most, since a second call would count the card twice. The board's
// present state decides which count it joins.
void Player::See(const rules::Board& board, int card) {
    const int kind = board.KindOf(card);
    face_[size_t(card)] = kind;
    ++(board.IsFree(card) ? freeOf_ : coveredOf_)[size_t(kind)];
}

// Expects the board as it is after the take: the cards this tap freed sit at the end of FreeCards,
// from freedFrom on.
void Player::Took(const rules::Board& board, const rules::Board::Taken& taken) {
    if (const int kind = face_[size_t(taken.card)]; kind >= 0)
        --freeOf_[size_t(kind)];
    const std::span<const int> free = board.FreeCards();
    const std::span<const int> freed = free.subspan(size_t(taken.freedFrom));
    // Faces seen while covered move to the free counts.
    for (int card : freed) {
        if (const int kind = face_[size_t(card)]; kind >= 0) {
            --coveredOf_[size_t(kind)];
            ++freeOf_[size_t(kind)];
        }
    }
    const auto onBoard = [&](int id) { return board.OnBoard(id); };
    // New faces are added only after the move above. See already counts a freed card as free, so
    // moving it afterwards would take it off a covered count it never joined.
    if (skill_.readsCovered) {
        for (int card : sight_->Under(taken.card)) {
            if (face_[size_t(card)] < 0 && board.OnBoard(card) && !sight_->Hidden(card, onBoard))
                See(board, card);
        }
    }
    for (int card : freed) {
        if (face_[size_t(card)] < 0 && !sight_->Hidden(card, onBoard))
            See(board, card);
    }
}

// Clearing is tested before losing because a third copy is fine even in the last slot. With
// capacity 7 and 4 cards in the tray, a kind with none in the tray and 3 free copies is a sure
// triple, as 4 + 2 stays below 7; with 5 in the tray it is not. An unseen kind, -1, counts as
// absent from the tray.
Player::Tap Player::KindOfTap(const rules::Tray& tray, int kind) const {
    const int inTray = kind < 0 ? 0 : tray.CountOf(kind);
    if (inTray >= 2)
        return Tap::Clears;
    const int size = tray.Size();
    const int capacity = tray.Capacity();
    if (size + 1 >= capacity)
        return Tap::Loses;
    const int needed = 2 - inTray;
    if (skill_.plansTriples && kind >= 0 && freeOf_[size_t(kind)] - 1 >= needed &&
        size + needed < capacity)
        return Tap::SureTriple;
    return Tap::Other;
}

// Adds up what a tap frees and how near it brings its own triple. With one copy in the tray, one
// other free copy, one covered copy in sight and one card freed, an ordinary tap gets 10 + 30 + 15
// + 8 = 63, before any bonus for the freed face.
double Player::Worth(const rules::Board& board, const rules::Tray& tray, int card, Tap tap) const {
    const int kind = face_[size_t(card)];
    // What the tap frees: the cards it alone still covers (a card back from the tray covers
    // none, but the player never plays with boosters).
    double worth = 0;
    for (int child : board.GetPile().Children(card)) {
        if (board.Covering(child) != 1)
            continue;
        worth += kPerFreed;
        const int face = face_[size_t(child)];
        if (!skill_.looksUnder || face < 0)
            continue;
        // Counted as the tray will be after this tap, which may add to the freed kind.
        const int inTray = tray.CountOf(face) + (face == kind ? 1 : 0);
        worth += inTray >= 2 ? kFreesClear : (inTray == 1 ? kFreesPair : 0);
    }
    if (kind < 0 || tap == Tap::Clears || tap == Tap::Loses)
        return worth;
    const int inTray = tray.CountOf(kind);
    const int needed = 2 - inTray;
    // The cost favours triples already begun: one more copy needed costs 20, two cost 40.
    if (tap == Tap::SureTriple)
        return worth - kPerTapNeeded * needed;
    const int otherFree = freeOf_[size_t(kind)] - 1;
    worth += inTray == 1 ? kPairs : 0;
    worth += kPerFreeCopy * std::min(otherFree, needed);
    worth += kPerSeenCopy * std::min(coveredOf_[size_t(kind)], needed);
    return worth;
}

// Tells whether a clear can follow a tap on this card, either from a ready pair or from a card the
// tap uncovers. It relies on readyPairs_, so Choose must set that first.
bool Player::ClearInSight(const rules::Board& board, const rules::Tray& tray, int card) const {
    if (readyPairs_ > 0)
        return true;
    for (int child : board.GetPile().Children(card)) {
        const int face = face_[size_t(child)];
        if (board.Covering(child) == 1 && face >= 0 && tray.CountOf(face) == 2)
            return true;
    }
    return false;
}

int Player::Choose(const rules::Board& board, const rules::Tray& tray, rules::Random& random) {
    const std::span<const int> free = board.FreeCards();
    taps_.resize(free.size());
    // Kinds with a pair in the tray and a known free copy to clear it.
    readyPairs_ = 0;
    for (int i = 0; i < tray.Size(); ++i) {
        const int kind = tray.KindAt(i);
        // Copies of a kind are taken to sit side by side, so a pair is counted only at its first
        // slot.
        readyPairs_ += (i == 0 || tray.KindAt(i - 1) != kind) && tray.CountOf(kind) == 2 &&
                       freeOf_[size_t(kind)] > 0;
    }
    // The kind of tap depends on the card's kind alone, but for a doomed one.
    kindTaps_.resize(freeOf_.size());
    for (size_t kind = 0; kind < freeOf_.size(); ++kind)
        kindTaps_[kind] = KindOfTap(tray, int(kind));
    const Tap blind = KindOfTap(tray, -1);
    // A tap that leaves the tray one short of full must be followed by a clear.
    const bool mayDoom = skill_.keepsSafe && tray.Size() + 2 == tray.Capacity() && readyPairs_ == 0;
    Tap bestTap = Tap::Loses;
    int safe = 0;
    for (size_t i = 0; i < free.size(); ++i) {
        const int face = face_[size_t(free[i])];
        taps_[i] = face < 0 ? blind : kindTaps_[size_t(face)];
        if (mayDoom && taps_[i] == Tap::Other && !ClearInSight(board, tray, free[i]))
            taps_[i] = Tap::Doomed;
        // Smaller Tap values are better, so the minimum is the best kind on offer, with Loses as
        // the starting value.
        bestTap = std::min(bestTap, taps_[i]);
        safe += taps_[i] != Tap::Loses;
    }
    // A slip is any tap that does not lose at once, but a triple in sight is never missed.
    if (bestTap != Tap::Clears && safe > 0 && skill_.slip > 0 && Uniform(random) < skill_.slip) {
        // Counts down over the taps that do not lose at once, so a pick of 1 returns the second of
        // them. A doomed tap can be picked as well.
        int pick = random.Range(0, safe);
        for (size_t i = 0; i < free.size(); ++i) {
            if (taps_[i] != Tap::Loses && pick-- == 0)
                return free[i];
        }
    }
    // The best kind of tap wins; its taps are weighed against each other, with the noise.
    int best = -1;
    // Worth can be negative, through the cost of a sure triple or through noise, so zero would not
    // do as a start.
    double bestWorth = -std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < free.size(); ++i) {
        if (taps_[i] != bestTap)
            continue;
        double worth = Worth(board, tray, free[i], bestTap);
        if (skill_.noise > 0)
            worth += skill_.noise * (2 * Uniform(random) - 1);
        // Ties go to the higher card id, which keeps the choice independent of the order of the
        // free cards.
        if (worth > bestWorth || (worth == bestWorth && free[i] > best)) {
            best = free[i];
            bestWorth = worth;
        }
    }
    return best;
}

// Plays one deal to its end and returns true only if the board is emptied. A negative choice,
// which means no card is free, counts as a loss.
bool PlayDeal(const rules::Pile& pile, const Sight& sight, const std::vector<int>& kinds,
              int capacity, const Skill& skill, rules::Random& random) {
    rules::Board board(pile, kinds);
    rules::Tray tray(capacity);
    Player player(sight, skill);
    player.Begin(board);
    while (!board.Empty()) {
        const int card = player.Choose(board, tray, random);
        if (card < 0)
            return false;
        const rules::Placement placed = tray.Place(card, board.KindOf(card));
        // Take runs before the body of Took, so the player sees the board already updated.
        player.Took(board, board.Take(card));
        // Tested before the loop looks at the board again, so filling the tray with the very last
        // card still loses.
        if (placed.full)
            return false;
    }
    return true;
}

}  // namespace levels
