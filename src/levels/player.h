#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "levels/sight.h"
#include "rules/board.h"
#include "rules/pile.h"
#include "rules/random.h"
#include "rules/tray.h"

namespace levels {

// How well a player plays who sees only what the screen shows. Every skill clears a triple it
// can see and never fills the tray while another tap would not; the rest tells players apart.
struct Skill {
    std::string name;
    // Chance that a tap is a slip: any tap that does not lose at once, picked at random.
    double slip = 0;
    // The largest random amount added to each tap's worth, so near choices go either way.
    double noise = 0;
    // Reads the faces of covered cards that show in part; without it only free cards count.
    bool readsCovered = false;
    // Sees that free cards of one kind make a triple before taking the first of them.
    bool plansTriples = false;
    // Weighs the faces a tap would free against the tray, not only how many it frees.
    bool looksUnder = false;
    // Never leaves the tray one short of full without a clear in sight for the next tap.
    bool keepsSafe = false;
};

// Plays on the instincts: pairs what is in the tray, frees what it can, and misjudges often.
Skill CasualSkill();
// Reads the partly covered cards and plans triples, with the odd slip.
Skill MediumSkill();
// Weighs all it can see and keeps room in the tray.
Skill StrongSkill();
// casual, medium or strong, optionally changed after colons: "casual:slip=0.1:noise=20"
// (slip, noise, and the flags reads, plans, under and safe, which take 0 or 1). Nothing for an
// unknown name, key or value.
std::optional<Skill> SkillNamed(std::string_view text);

// A player that knows the faces the screen has shown it and nothing else: a free card's face, a
// covered card's face while part of it shows (for a skill that reads them), and every face it
// has seen before. It reads the pile's shape (what lies on what), which the screen shows too.
class Player {
public:
    Player(const Sight& sight, const Skill& skill);

    // Starts a game on `board`, fresh from its deal.
    void Begin(const rules::Board& board);
    // The free card it taps next; -1 with none. `random` drives its slips and noise.
    int Choose(const rules::Board& board, const rules::Tray& tray, rules::Random& random);
    // Tells it a card left the board, right after board.Take: it looks at what that uncovered.
    void Took(const rules::Board& board, const rules::Board::Taken& taken);

    // The kind it knows `card` to be, -1 when it has not seen the face (or does not read it).
    int FaceOf(int card) const { return face_[size_t(card)]; }

private:
    // Kinds of tap, best first: a tap of a better kind is always preferred.
    enum class Tap {
        Clears,      // completes a triple in the tray
        SureTriple,  // its kind has the free copies to finish a triple now, and the room
        Other,
        Doomed,  // leaves the tray one short of full with no clear in sight
        Loses,   // fills the tray
    };
    void See(const rules::Board& board, int card);
    // The kind of a tap of a card of `kind` (-1 unknown), short of a doomed one.
    Tap KindOfTap(const rules::Tray& tray, int kind) const;
    // How good a tap is among taps of its kind.
    double Worth(const rules::Board& board, const rules::Tray& tray, int card, Tap tap) const;
    // Whether a clear can follow the tap of `card`: a pair in the tray with a free copy in sight,
    // or one the tap frees.
    bool ClearInSight(const rules::Board& board, const rules::Tray& tray, int card) const;

    const Sight* sight_;
    Skill skill_;
    // The face each card showed it, -1 until then.
    std::vector<int> face_;
    // Per kind: free cards it knows of that kind, and known cards of it still covered.
    std::vector<int> freeOf_;
    std::vector<int> coveredOf_;
    std::vector<Tap> taps_;
    std::vector<Tap> kindTaps_;
    int readyPairs_ = 0;
};

// Plays a deal (kinds[i] for card i) from start to end; true when the board empties before the
// tray fills.
bool PlayDeal(const rules::Pile& pile, const Sight& sight, const std::vector<int>& kinds,
              int capacity, const Skill& skill, rules::Random& random);

}  // namespace levels
