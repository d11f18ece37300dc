#include "levels/player.h"

#include <gtest/gtest.h>

#include "levels/board.h"
#include "levels/difficulty.h"
#include "levels/generator.h"
#include "levels/sight.h"
#include "rules/deal.h"

namespace levels {
namespace {

struct SightCase {
    const char* what;
    // Card 0 first, then the cards drawn over it.
    std::vector<game::LevelPoint> positions;
    bool hidden;
};

TEST(SightTest, AFaceShowsWhileAnyPartIsNotUnderLaterCards) {
    const std::vector<SightCase> cases = {
        {"alone", {{0, 0}}, false},
        {"one card right on it", {{0, 0}, {0, 0}}, true},
        {"half a card aside", {{0, 0}, {kCardWidth / 2, 0}}, false},
        {"two halves", {{0, 0}, {50, 0}, {-50, 0}}, true},
        {"four quarters", {{0, 0}, {-50, 55}, {50, 55}, {-50, -55}, {50, -55}}, true},
        {"three of four quarters", {{0, 0}, {-50, 55}, {50, 55}, {-50, -55}}, false},
        {"edges touching only", {{0, 0}, {100, 0}, {-100, 0}, {0, 110}, {0, -110}}, false},
        // Off the half-card grid: two cards that overlap each other and span it, then two that
        // leave a strip of 5 units.
        {"off the grid, closed", {{0, 0}, {-30, 0}, {60, 0}}, true},
        {"off the grid, a strip open", {{0, 0}, {-30, 0}, {75, 0}}, false},
        {"off the grid, a corner open", {{0, 0}, {-30, 0}, {60, 10}}, false},
    };
    for (const SightCase& c : cases) {
        const Sight sight(c.positions);
        EXPECT_EQ(sight.HiddenAtStart(0), c.hidden) << c.what;
        EXPECT_EQ(sight.Hidden(0, [](int) { return true; }), c.hidden) << c.what;
        // A card drawn later is never hidden by an earlier one.
        EXPECT_FALSE(sight.HiddenAtStart(sight.CardCount() - 1)) << c.what;
    }
}

TEST(SightTest, ACardLeavingUncoversWhatOnlyItHid) {
    // Card 0 under two halves (1, 2); card 3 over 1's right half alone.
    const Sight sight(std::vector<game::LevelPoint>{{0, 0}, {-50, 0}, {50, 0}, {-100, 0}});
    EXPECT_EQ((std::vector<int>(sight.Over(0).begin(), sight.Over(0).end())),
              (std::vector<int>{1, 2}));
    EXPECT_EQ((std::vector<int>(sight.Under(1).begin(), sight.Under(1).end())),
              (std::vector<int>{0}));
    EXPECT_TRUE(sight.Hidden(0, [](int) { return true; }));
    EXPECT_FALSE(sight.Hidden(0, [](int id) { return id != 2; }));
    // Card 1 shows its left half only under card 3's right half: still in sight.
    EXPECT_FALSE(sight.HiddenAtStart(1));
    EXPECT_DOUBLE_EQ(sight.HiddenShareAtStart(), 0.25);
}

// Free cards A (id 2, over H) and B (id 3, over G), each covering one card alone. H lies right
// under A, so its face is hidden; G lies half a card aside from B, so its face shows. The tray
// holds one card of kind 0: a tap that frees a 0 makes a pair. Without knowing any faces under
// them, A and B are worth the same and the tie goes to B, the card drawn on top.
struct Fixture {
    explicit Fixture(float aShift = 0)
        : pile({{}, {}, {0}, {1}}, {1, 1, 0, 0}, {2, 3}),
          sight(std::vector<game::LevelPoint>{{0, 0}, {400, 0}, {aShift, 0}, {450, 0}}) {
        tray.Place(99, 0);
    }
    int Choice(const Skill& skill, std::vector<int> kinds) {
        board = rules::Board(pile, std::move(kinds));
        player.emplace(sight, skill);
        player->Begin(board);
        rules::Random random(1);
        return player->Choose(board, tray, random);
    }
    rules::Pile pile;
    Sight sight;
    rules::Board board;
    rules::Tray tray;
    std::optional<Player> player;
};

constexpr int kUnderA = 0, kUnderB = 1, kA = 2, kB = 3;

TEST(PlayerTest, NeverUsesAFaceItCannotSee) {
    Fixture f;
    const Skill strong = StrongSkill();
    // Whatever H is, the strong player cannot tell: a 0 under A would make A the better tap.
    EXPECT_EQ(f.Choice(strong, {0, 5, 1, 2}), kB);
    EXPECT_EQ(f.player->FaceOf(kUnderA), -1);
    EXPECT_EQ(f.Choice(strong, {4, 5, 1, 2}), kB);
    // G shows in part: the player reads it (the tie would go to B anyway).
    EXPECT_EQ(f.player->FaceOf(kUnderB), 5);
    EXPECT_EQ(f.player->FaceOf(kA), 1);

    // The same pile with A moved half a card aside: now H shows, and a 0 under A tips the
    // choice, so the fixture would catch a player that read H through A.
    Fixture shown(kCardWidth / 2);
    EXPECT_EQ(shown.Choice(strong, {0, 5, 1, 2}), kA);
    EXPECT_EQ(shown.Choice(strong, {4, 5, 1, 2}), kB);
    // The casual player reads no covered face, seen or not.
    EXPECT_EQ(shown.Choice(CasualSkill(), {0, 5, 1, 2}), kB);
    EXPECT_EQ(shown.player->FaceOf(kUnderA), -1);
}

// The player's taps as far as `moves` go, on a board dealt `kinds`.
struct Replayed {
    Replayed(const rules::Pile& pile, const Sight& sight, const Skill& skill,
             std::vector<int> kinds, const std::vector<int>& moves, size_t count)
        : board(pile, std::move(kinds)), player(sight, skill) {
        player.Begin(board);
        for (size_t i = 0; i < count; ++i) {
            tray.Place(moves[i], board.KindOf(moves[i]));
            player.Took(board, board.Take(moves[i]));
        }
    }
    rules::Board board;
    rules::Tray tray;
    Player player;
};

TEST(PlayerTest, ChoicesDoNotDependOnFacesNotYetShown) {
    // At many points of real games, the kinds of every card the player has not been shown are
    // dealt anew among themselves: its next tap must stay the same.
    const auto level = GenerateLevel({"tower", 1, 90, 0}).level;
    ASSERT_TRUE(level);
    const rules::Pile pile = PileOf(*level);
    const Sight sight(*level);
    int changed = 0;
    for (const Skill& skill : {CasualSkill(), MediumSkill(), StrongSkill()}) {
        for (uint64_t deal = 1; deal <= 3; ++deal) {
            rules::Random dealing(deal);
            const std::vector<int> kinds = rules::DealKinds(pile.CardCount(), 12, dealing);
            std::vector<int> moves;
            {
                Replayed game(pile, sight, skill, kinds, moves, 0);
                rules::Random random(deal);
                while (!game.board.Empty()) {
                    const int card = game.player.Choose(game.board, game.tray, random);
                    moves.push_back(card);
                    const bool full = game.tray.Place(card, game.board.KindOf(card)).full;
                    game.player.Took(game.board, game.board.Take(card));
                    if (full)
                        break;
                }
            }
            for (size_t t = 0; t < moves.size(); t += 3) {
                Replayed seen(pile, sight, skill, kinds, moves, t);
                // What the screen has not shown it: covered whole all along (cards only leave),
                // or for a player who reads no covered face, not yet free.
                const auto onBoard = [&](int id) { return seen.board.OnBoard(id); };
                std::vector<int> unseen;
                for (int card = 0; card < pile.CardCount(); ++card) {
                    if (seen.board.OnBoard(card) &&
                        (skill.readsCovered ? sight.Hidden(card, onBoard)
                                            : !seen.board.IsFree(card))) {
                        unseen.push_back(card);
                    }
                }
                std::vector<int> other = kinds;
                for (size_t i = 0; i < unseen.size(); ++i)
                    other[size_t(unseen[i])] = kinds[size_t(unseen[unseen.size() - 1 - i])];
                changed += other != kinds;
                Replayed dealtAnew(pile, sight, skill, other, moves, t);
                rules::Random a(t), b(t);
                ASSERT_EQ(seen.player.Choose(seen.board, seen.tray, a),
                          dealtAnew.player.Choose(dealtAnew.board, dealtAnew.tray, b))
                    << skill.name << " deal " << deal << " tap " << t;
            }
        }
    }
    // The faces dealt anew did differ, most of the time.
    EXPECT_GT(changed, 20);
}

TEST(PlayerTest, SeesWhatATapUncoversAndRemembersIt) {
    Fixture f;
    f.Choice(StrongSkill(), {0, 5, 1, 2});
    f.tray.Place(kA, f.board.KindOf(kA));
    const rules::Board::Taken taken = f.board.Take(kA);
    f.player->Took(f.board, taken);
    EXPECT_EQ(f.player->FaceOf(kUnderA), 0);
    // H is free now and pairs the tray's 0; B frees G, a 5, which pairs nothing.
    rules::Random random(1);
    EXPECT_EQ(f.player->Choose(f.board, f.tray, random), kUnderA);
}

TEST(PlayerTest, StrongerSkillsWinMoreOnAPileOfHiddenCards) {
    const auto level = GenerateLevel({"tower", 1, 90, 0}).level;
    ASSERT_TRUE(level);
    DifficultyOptions options;
    options.kinds = 12;
    options.deals = 200;
    options.solve = false;
    options.skills = {CasualSkill(), MediumSkill(), StrongSkill()};
    const Difficulty d = MeasureDifficulty(*level, options);
    ASSERT_EQ(d.players.size(), 3u);
    const Rate& casual = d.players[0];
    const Rate& medium = d.players[1];
    const Rate& strong = d.players[2];
    // Intervals apart, not merely ordered.
    EXPECT_GT(medium.low, casual.high);
    EXPECT_GT(strong.low, medium.high);
    EXPECT_LT(casual.rate, 0.5);
    EXPECT_GT(strong.rate, 0.8);
}

TEST(PlayerTest, SkillsByNameWithChanges) {
    ASSERT_TRUE(SkillNamed("casual"));
    EXPECT_EQ(SkillNamed("casual")->slip, CasualSkill().slip);
    const auto changed = SkillNamed("strong:slip=0.02:noise=5:safe=0");
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->name, "strong:slip=0.02:noise=5:safe=0");
    EXPECT_DOUBLE_EQ(changed->slip, 0.02);
    EXPECT_DOUBLE_EQ(changed->noise, 5);
    EXPECT_FALSE(changed->keepsSafe);
    EXPECT_TRUE(changed->plansTriples);
    for (const char* bad : {"expert", "strong:", "strong::slip=1", "strong:slip", "strong:slip=2",
                            "strong:noise=-1", "strong:depth=3", "casual:noise=x"}) {
        EXPECT_FALSE(SkillNamed(bad)) << bad;
    }
}

}  // namespace
}  // namespace levels
