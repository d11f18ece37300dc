/*
 * Boots a real game on the shipped tutorial levels, presses objects by scene path, steps time by
 * hand, and checks what the player would see and what the rules recorded. Fresh() builds a new
 * game and sets its asset paths, then Open() boots it, seeds the random source and launches a
 * level, so a test that opens several levels calls Fresh() before each. F(), Ctl() and Hud() look
 * up the current game on each call. The tests follow one path: coach marks, booster description,
 * focused button, and then normal play.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <tuple>

#include "common/asset_path.h"
#include "engine/ui/ui_input.h"
#include "gameplay/descibe_booster.h"
#include "gameplay/game_assets.h"
#include "gameplay/game_fixture.h"
#include "gameplay/game_scene_builder.h"
#include "gameplay/tutorial_focus.h"

namespace game {
namespace {

// Also used as the prefix for paths of the panel's text and picture, so a renamed object in this
// branch has to be changed in those strings too.
constexpr const char* kDescribe = "Game/View/Describe";
constexpr const char* kDescribeOk = "Game/View/Describe/Frame/ButtonOk";

// The shipped tutorial levels and tuning values, opened as the home screen opens them.
class TutorialTest : public ::testing::Test {
protected:
    // Runs Fresh() so that `current` is set before a test body starts, since F() dereferences it
    // without a check.
    TutorialTest() { Fresh(); }
    // A new game, not yet booted, on the shipped assets.
    void Fresh() {
        current = std::make_unique<GameFixture>();
        // The paths are set before Open() boots the game. A test that wants other levels replaces
        // levelRoot after Fresh() and before Open().
        GameAssets& assets = current->game.Runtime().GetSystem<GameAssets>();
        assets.configPath = AssetPath("config/game.json");
        assets.levelRoot = AssetPath("levels");
    }
    GameFixture& F() { return *current; }

    // `coached`: the player has met the rule's coach marks, so level 0 opens on its lesson.
    bool Open(int level, uint64_t seed = 1, bool coached = true) {
        // A failed boot returns false before any service is looked up, so callers wrap Open() in
        // ASSERT_TRUE.
        if (!F().game.Boot("Scenes/Entry", 1))
            return false;
        F().player = F().game.Get<PlayerService>();
        if (coached)
            F().player->SetCoached();
        // Seeding after the boot and just before the launch means that random draws made while
        // booting cannot shift the deal for a given seed.
        F().game.Runtime().Rng().Seed(seed);
        LaunchGame(F().game.Runtime(), GameMode::Tutorial, level, "");
        // Two frames are run before looking for the "Game" object, so tests start with whatever
        // the level did in those frames already done.
        F().game.driver.Frames(2);
        return F().game.Runtime().Find("Game") != nullptr;
    }
    GameController& Ctl() { return F().Controller(); }
    GameScene& Hud() { return F().Hud(); }
    engine::GameObject& Button(Booster b) { return Hud().buttonBooster[size_t(b)]->Object(); }
    // False for a missing object as well as for one that is inactive itself or under an inactive
    // parent.
    bool Shown(const char* path) {
        engine::GameObject* o = F().game.Runtime().Find(path);
        return o && o->ActiveInHierarchy();
    }
    // Both halves are needed: the layer must be on, and the button must have been moved under it.
    // A button back in its own area does not count as focused.
    bool Focused(Booster b) {
        return Hud().focusParent->ActiveSelf() && Button(b).Parent() == Hud().focusParent;
    }
    // Asks the button for its path at the time of the press, because the path changes when the
    // button moves under the focus layer and back.
    bool PressBooster(Booster b) { return F().game.driver.Press(Button(b).Path()); }
    // What a real tap at the centre of `object` would reach, popups and modals included.
    engine::GameObject* HitAt(const engine::GameObject& object) {
        return F().game.Runtime().GetSystem<engine::UiInput>().HitTest(object.WorldPosition());
    }
    // Keeps the order TrayCards() gives, so comparing with {5, 8, 11} checks the order as well as
    // the ids.
    std::vector<int32_t> TrayIds() {
        std::vector<int32_t> ids;
        for (const Card* card : F().TrayCards())
            ids.push_back(card->Id);
        return ids;
    }
    // Returns the first free card that is not in `skip`, or null when there is none. An empty
    // `skip` simply gives the first free card.
    Card* FreeCardNotIn(const std::vector<Card*>& skip) {
        for (Card* card : F().FreeCards()) {
            if (std::find(skip.begin(), skip.end(), card) == skip.end())
                return card;
        }
        return nullptr;
    }

    // Owns the game. Fresh() replaces it, so references and pointers taken from the earlier game
    // must not be used after that call.
    std::unique_ptr<GameFixture> current;
};

// A new player's first level: the rule in three marks, each taken away by doing it, and only
// then the remove lesson.
TEST_F(TutorialTest, ANewPlayersFirstLevelTeachesTheRuleBeforeTheBooster) {
    ASSERT_TRUE(Open(0, 1, false));
    // One TutorialFocus serves all three marks, so this reference is read again later for the text
    // of each.
    TutorialFocus& focus = *Hud().focusParent->GetComponent<TutorialFocus>();
    F().Advance(0.5);
    EXPECT_FALSE(Shown(kDescribe)) << "the booster waits";
    EXPECT_TRUE((F().TraySize() == 0)) << "and so does its pre-load";
    ASSERT_EQ(Ctl().coach, GameController::Coach::TapFree);
    EXPECT_EQ(focus.coachText->text, "Tap a card with nothing on top");
    Card* lit = Ctl().coachCard;
    ASSERT_NE(lit, nullptr);
    EXPECT_TRUE(lit->Interactable());
    EXPECT_EQ(lit->Object().Parent(), Hud().focusParent) << "lit above the dim";
    EXPECT_GE(lit->Id, 12) << "not one of the lesson's cards";
    Card* other = FreeCardNotIn({lit});
    ASSERT_NE(other, nullptr);
    // The layer itself is hit where the other card lies, so the tap stops there. The lit card
    // escapes this because it was moved under the layer.
    EXPECT_EQ(HitAt(other->Object()), Hud().focusParent) << "only the lit card takes a tap";
    ASSERT_TRUE(F().game.driver.Press(lit->Object().Path()));
    EXPECT_FALSE(Hud().focusParent->ActiveSelf());
    EXPECT_EQ(F().TraySize(), 1u);

    // Play on to the first triple, the lesson's cards last.
    std::map<Type, int> inTray{{lit->Type, 1}};
    // Tells whether a card is one of those the lesson would put in the tray, so that the play
    // below can leave them until last.
    const auto lesson = [](const Card* card) {
        const auto& ids = rules::Game::kLessonCards;
        return std::find(ids.begin(), ids.end(), card->Id) != ids.end();
    };
    // Plays until the controller leaves WaitTriple, which the first cleared triple should bring
    // about.
    while (Ctl().coach == GameController::Coach::WaitTriple) {
        // The kind the tray holds most of, then the kind the board offers most of.
        std::map<Type, int> free;
        for (const Card* card : F().FreeCards())
            free[card->Type] += 1;
        // Tuples compare from left to right, so the count in the tray decides first, then the
        // count on the board. A card ranked (2, 1, false) beats one ranked (1, 6, true). The last
        // value only breaks ties, in favour of a card outside the lesson.
        const auto rank = [&](const Card* card) {
            return std::tuple(inTray[card->Type], free[card->Type], !lesson(card));
        };
        Card* next = nullptr;
        for (Card* card : F().FreeCards()) {
            // The strict comparison keeps the first of equally ranked cards, so the choice depends
            // only on the order of FreeCards().
            if (!next || rank(card) > rank(next))
                next = card;
        }
        ASSERT_NE(next, nullptr);
        // Mirrors the tray without reading it: the third card of a kind takes its count from 2 to
        // 3, and 3 % 3 is 0, as the triple clears.
        inTray[next->Type] = (inTray[next->Type] + 1) % 3;
        ASSERT_TRUE(F().Tap(next));
        F().Advance(0.3);
        ASSERT_FALSE((F().Rules().GetEnd() == rules::End::Lost));
    }
    F().Advance(0.3);
    ASSERT_TRUE(Hud().focusParent->ActiveSelf());
    EXPECT_EQ(focus.coachText->text, "Three of a kind clear");
    // The slots' parent is the whole tray, which is moved under the focus layer while lit. The
    // path check below shows that it returned to its old parent.
    engine::GameObject* tray = Ctl().firstSlot->Parent();
    EXPECT_EQ(tray->Parent(), Hud().focusParent) << "the tray is lit";
    // This mark asks for no particular card, so a press on the layer itself dismisses it.
    ASSERT_TRUE(F().game.driver.Press("Game/View/FocusParent"));
    EXPECT_NE(tray->Parent(), Hud().focusParent);
    EXPECT_EQ(tray->Path(), "Game/View/Tray") << "back in its place";

    // Spread over the kinds until the tray holds five.
    while (F().TraySize() < 5) {
        // Counted anew from the tray on each pass. Kinds already held twice are skipped, so
        // nothing clears and each tap adds one card until there are five.
        std::map<Type, int> held;
        for (const Card* card : F().TrayCards())
            held[card->Type] += 1;
        Card* next = nullptr;
        for (Card* card : F().FreeCards()) {
            // Prefers the kind held least, for instance one not in the tray over one held once.
            // This spreads the cards and keeps pairs as a last resort.
            if (held[card->Type] < 2 && (!next || held[card->Type] < held[next->Type]))
                next = card;
        }
        ASSERT_NE(next, nullptr);
        ASSERT_TRUE(F().Tap(next));
        // Checked after the fifth tap too: the description has to wait until the third mark has
        // been shown and dismissed.
        EXPECT_FALSE(Shown(kDescribe));
    }
    F().Advance(0.3);
    EXPECT_EQ(focus.coachText->text, "A full tray loses");
    EXPECT_EQ(Ctl().coachSeen,
              (std::vector<std::string>{"Tap a card with nothing on top", "Three of a kind clear",
                                        "A full tray loses"}));
    // The player is not yet marked as coached after the third mark. That happens once the lesson
    // has opened, as the check further down shows.
    EXPECT_FALSE(F().player->IsCoached());
    ASSERT_TRUE(F().game.driver.Press("Game/View/FocusParent"));

    // Now the lesson, on the five cards already waiting: no more are put in.
    EXPECT_TRUE(Shown(kDescribe));
    EXPECT_TRUE(Focused(Booster::remove));
    F().Advance(0.5);
    EXPECT_EQ(F().TraySize(), 5u);
    EXPECT_TRUE(F().player->IsCoached()) << "a replay goes straight to the lesson";
    ASSERT_TRUE(F().game.driver.Press(kDescribeOk));
    ASSERT_TRUE(PressBooster(Booster::remove));
    // Remove takes three cards out of the tray, so 5 - 3 leaves 2.
    EXPECT_EQ(F().TraySize(), 2u);
    EXPECT_FALSE(Hud().focusParent->ActiveSelf());
}

// The demo player presses cards directly: another card taken while one is lit sends the lit one
// back to its pile, still on screen.
TEST_F(TutorialTest, ACardTakenPastTheLitOneLeavesItOnTheBoard) {
    ASSERT_TRUE(Open(0, 1, false));
    F().Advance(0.5);
    Card* lit = Ctl().coachCard;
    ASSERT_NE(lit, nullptr);
    Card* other = FreeCardNotIn({lit});
    ASSERT_NE(other, nullptr);
    // Tap() goes past the focus layer, where a press at the same spot would have hit the layer, as
    // the test above checks.
    ASSERT_TRUE(F().Tap(other));
    EXPECT_FALSE(Hud().focusParent->ActiveSelf());
    EXPECT_EQ(lit->Object().Parent(), &F().Board().Object());
    EXPECT_TRUE(lit->Object().ActiveInHierarchy());
    EXPECT_TRUE(F().Tap(lit)) << "and it is free to take";
}

// A player who never holds five still gets the lesson while the board has cards for it.
TEST_F(TutorialTest, ATidyPlayerMeetsTheLessonBeforeTheBoardRunsOut) {
    // Twelve free cards of four kinds.
    F().coached = false;
    // The kinds and the uncoached state are set before the fixture's own Open(), which is used
    // here in place of this class's because the level is written for the test.
    F().SetKinds(4);
    ASSERT_TRUE(F().Open(GameMode::Tutorial, F().folder.WriteLevel("flat.json", FlatLevel(12)), 0));
    F().Advance(0.5);
    ASSERT_TRUE(F().game.driver.Press(Ctl().coachCard->Object().Path()));
    // The limit of 60 steps turns a lesson that never opens into a failed check below instead of
    // an endless loop.
    for (int step = 0; step < 60 && !Shown(kDescribe); ++step) {
        if (Hud().focusParent->ActiveSelf()) {
            // A mark is on screen, so it is dismissed first. The `continue` then looks at the
            // description again before any card is taken.
            ASSERT_TRUE(F().game.driver.Press("Game/View/FocusParent"));
            continue;
        }
        // Whole triples of a kind, so the tray never holds more than three.
        std::map<Type, int> held;
        for (const Card* card : F().TrayCards())
            held[card->Type] += 1;
        Card* next = nullptr;
        for (Card* card : F().FreeCards()) {
            // Prefers the kind held most, the opposite of spreading out: after one card of a kind
            // it takes the second and third, and the triple clears.
            if (!next || held[card->Type] > held[next->Type])
                next = card;
        }
        ASSERT_NE(next, nullptr);
        ASSERT_TRUE(F().Tap(next));
        F().Advance(0.35);
        ASSERT_LT(F().TraySize(), 5u) << "this player keeps the tray short";
    }
    EXPECT_TRUE(Shown(kDescribe));
    EXPECT_TRUE(Focused(Booster::remove));
    // The two marks are the first tap and the first triple. The third one needs five cards in the
    // tray, which this play avoids.
    EXPECT_EQ(Ctl().coachSeen.size(), 2u) << "the tray never held five";
    EXPECT_FALSE(F().Rules().GetBoard().Empty()) << "cards are left to play with the booster";
}

TEST_F(TutorialTest, LevelZeroPutsCardsFiveEightAndElevenOfThreeKindsInTheTrayAfterATenth) {
    // Several seeds, each in a new game, because three different kinds in one deal could be luck.
    for (uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        SCOPED_TRACE(seed);
        Fresh();
        ASSERT_TRUE(Open(0, seed));
        EXPECT_TRUE((F().TraySize() == 0)) << "the taps wait a tenth of a second";
        EXPECT_TRUE(Shown(kDescribe));
        F().Advance(0.1);
        EXPECT_EQ(TrayIds(), (std::vector<int32_t>{5, 8, 11}));
        const std::vector<Type> tray = F().TrayKinds();
        const std::set<Type> kinds(tray.begin(), tray.end());
        EXPECT_EQ(kinds.size(), 3u);
        // A full second later the tray must be unchanged and at rest, which catches a late extra
        // tap or a card still in flight.
        F().Advance(1.0);
        EXPECT_EQ(F().TraySize(), 3u) << "three kinds neither pair nor clear";
        EXPECT_TRUE(Ctl().tempCard.empty());
        EXPECT_TRUE(F().TrayAtRest());
        EXPECT_TRUE(Shown(kDescribe)) << "the cards fly in while the description is open";
        EXPECT_TRUE(Focused(Booster::remove));
    }
}

TEST_F(TutorialTest, LevelOneTapsCardTwelveAtOnceAndUndoPutsItBackInItsPlace) {
    ASSERT_TRUE(Open(1));
    // No time is advanced first: unlike level 0's cards, this one is in the tray after the two
    // frames Open() runs.
    EXPECT_EQ(TrayIds(), (std::vector<int32_t>{12}));
    EXPECT_TRUE(F().Rules().CanUndo());
    // Card ids index the level's nodes, so node 12 holds the place card 12 must return to.
    const engine::Vec2 place = ToVec2(Ctl().level.Nodes[12]->Position);
    F().Advance(0.5);
    ASSERT_TRUE(F().game.driver.Press(kDescribeOk));
    EXPECT_FALSE(Shown(kDescribe));
    ASSERT_TRUE(PressBooster(Booster::undo));
    F().Advance(0.4);
    EXPECT_TRUE((F().TraySize() == 0));
    Card* card = F().Board().map[12];
    EXPECT_EQ(card->Object().Parent(), &F().Board().Object());
    // Compared exactly, so the flight back has to end on the node's own position and not merely
    // near it.
    EXPECT_EQ(card->Object().LocalPosition(), place);
    EXPECT_TRUE(card->Interactable());
    // The tutorial's free undo is still counted as a used booster.
    EXPECT_EQ(F().Rules().Used()[size_t(Booster::undo)], 1);
}

TEST_F(TutorialTest, LevelTwoStartsWithAnEmptyTrayAndTheShuffleButtonFocused) {
    ASSERT_TRUE(Open(2));
    F().Advance(0.5);
    EXPECT_TRUE((F().TraySize() == 0));
    EXPECT_TRUE(Focused(Booster::shuffle));
    // Slot is active here as well, although its own lesson is level 3.
    for (Booster b : {Booster::remove, Booster::undo, Booster::shuffle, Booster::slot})
        EXPECT_TRUE(Button(b).ActiveInHierarchy()) << int(b);
    EXPECT_EQ(Hud().focusParent->GetComponent<DescibeBooster>(), nullptr);
    // Index 2 is shuffle: the texts are ordered like the Booster values, which are also the
    // tutorial level numbers.
    EXPECT_EQ(
        F().game.driver.Get<engine::Text>(std::string(kDescribe) + "/Frame/TextArea/Text")->text,
        Ctl().view->descibeBoosterPopups->descibe[2]);
}

TEST_F(TutorialTest, EachLevelShowsOnlyTheButtonsIntroducedSoFar) {
    for (int level = 0; level < 4; ++level) {
        SCOPED_TRACE(level);
        Fresh();
        ASSERT_TRUE(Open(level));
        // Boosters 0 to 2 appear one level at a time: on level 1, buttons 0 and 1 are active and 2
        // is not. Slot is left out because it is already active on level 2.
        for (int b = 0; b < 3; ++b)
            EXPECT_EQ(Button(Booster(b)).ActiveSelf(), b <= level) << b;
        EXPECT_TRUE(Focused(Booster(level)));
        EXPECT_EQ(Ctl().view->descibeBoosterPopups->textDescibe->text,
                  Ctl().view->descibeBoosterPopups->descibe[size_t(level)]);
    }
}

TEST_F(TutorialTest, TheDescriptionShowsThePictureOfTheBoosterItsButtonShows) {
    std::set<std::string> pictures;
    for (int level = 0; level < 4; ++level) {
        SCOPED_TRACE(level);
        Fresh();
        ASSERT_TRUE(Open(level));
        const engine::GameObject* icon = Button(Booster(level)).FindChild("Icon");
        ASSERT_NE(icon, nullptr);
        const auto* picture = F().game.driver.Get<engine::Image>(std::string(kDescribe) +
                                                                 "/Frame/Picture/Holder/Image");
        ASSERT_NE(picture, nullptr);
        // Checked first because the set below collects only the emoji text, which tells pictures
        // apart only if each sprite is an emoji.
        EXPECT_EQ(picture->sprite.kind, engine::Sprite::Kind::Emoji);
        EXPECT_EQ(picture->sprite, icon->GetComponent<engine::Image>()->sprite);
        pictures.insert(picture->sprite.emoji);
    }
    EXPECT_EQ(pictures.size(), 4u) << "each booster has its own picture";
}

TEST_F(TutorialTest, TheFocusLayerTakesEveryTapButTheFocusedButtonsOnce) {
    ASSERT_TRUE(Open(2));
    F().Advance(0.5);
    Card* card = FreeCardNotIn({});
    ASSERT_NE(card, nullptr);
    // The dim or the panel, whichever lies over the card: the description is over everything.
    const engine::GameObject* describe = F().game.Runtime().Find(kDescribe);
    const engine::GameObject* hit = HitAt(card->Object());
    // Climbs from the object hit to its parents. It ends at the description if the hit lies inside
    // it, and at null if not.
    while (hit && hit != describe)
        hit = hit->Parent();
    EXPECT_EQ(hit, describe) << "the description is over everything";
    ASSERT_TRUE(F().game.driver.Press(kDescribeOk));
    // Pressing OK closes the description but leaves the focus layer on, so the card and the other
    // buttons are still covered.
    F().Advance(0.2);
    EXPECT_EQ(HitAt(card->Object()), Hud().focusParent);
    EXPECT_EQ(HitAt(Button(Booster::remove)), Hud().focusParent);
    EXPECT_EQ(HitAt(Button(Booster::shuffle)), &Button(Booster::shuffle));

    ASSERT_TRUE(PressBooster(Booster::shuffle));
    F().Advance(0.5);
    // With the layer gone, the same points reach the card and the remove button themselves.
    EXPECT_EQ(HitAt(card->Object()), &card->Object());
    EXPECT_EQ(HitAt(Button(Booster::remove)), &Button(Booster::remove));
}

// Using the focused booster ends the focus, puts the button back where it was drawn, and the
// booster still works afterwards.
TEST_F(TutorialTest, UsingTheFocusedBoosterReleasesTheFocusAndItWorksAgainLater) {
    struct Case {
        int level;
        Booster booster;
    };
    for (const Case& c : {Case{0, Booster::remove}, Case{1, Booster::undo},
                          Case{2, Booster::shuffle}, Case{3, Booster::slot}}) {
        SCOPED_TRACE(c.level);
        Fresh();
        ASSERT_TRUE(Open(c.level));
        F().Advance(0.5);
        ASSERT_TRUE(F().game.driver.Press(kDescribeOk));
        // The reference stays good through the test, because the button is moved between parents
        // and not created again.
        engine::GameObject& button = Button(c.booster);
        F().Advance(2.0);  // past a few "Click" pulses
        // Measured while the button is still under the focus layer. After it returns to
        // boosterArea it must be drawn within 0.01 of this point, so changing parents must not
        // make it jump, and its scale must be back to 1 with no pulse left over.
        const engine::Vec2 drawnAt = button.WorldPosition();
        const size_t trayBefore = F().TraySize();
        ASSERT_TRUE(PressBooster(c.booster));
        EXPECT_FALSE(Hud().focusParent->ActiveSelf());
        EXPECT_EQ(button.Parent(), Hud().boosterArea);
        F().Advance(0.6);
        EXPECT_LT((button.WorldPosition() - drawnAt).Length(), 0.01f);
        EXPECT_EQ(button.rect.localScale, (engine::Vec2{1, 1}));

        switch (c.booster) {
            // The first use empties the three preloaded cards. One more card is then tapped so
            // that the second use has something to remove, which also shows that fewer than three
            // cards are enough.
            case Booster::remove:
                EXPECT_EQ(trayBefore, 3u);
                EXPECT_TRUE((F().TraySize() == 0));
                ASSERT_TRUE(F().Tap(FreeCardNotIn({})));
                F().Advance(0.4);
                ASSERT_TRUE(PressBooster(c.booster));
                F().Advance(0.4);
                EXPECT_TRUE((F().TraySize() == 0));
                EXPECT_EQ(F().Rules().Used()[size_t(Booster::remove)], 2);
                break;
            // The first use takes back the preloaded card, so a new card must be tapped before
            // undo can be used again.
            case Booster::undo:
                EXPECT_TRUE((F().TraySize() == 0));
                ASSERT_TRUE(F().Tap(FreeCardNotIn({})));
                F().Advance(0.4);
                ASSERT_TRUE(PressBooster(c.booster));
                F().Advance(0.4);
                EXPECT_TRUE((F().TraySize() == 0));
                EXPECT_EQ(F().Rules().Used()[size_t(Booster::undo)], 2);
                break;
            // Shuffle needs nothing in the tray, so it can be pressed again at once.
            case Booster::shuffle:
                ASSERT_TRUE(PressBooster(c.booster));
                EXPECT_EQ(F().Rules().Used()[size_t(Booster::shuffle)], 2);
                break;
            case Booster::slot:
                // One extra slot per attempt: the button is gone, the tray has eight places.
                EXPECT_FALSE(button.ActiveSelf());
                EXPECT_EQ(F().Rules().GetTray().Capacity(), 8);
                EXPECT_EQ(F().Rules().Used()[size_t(Booster::slot)], 1);
                break;
            // No case in the list uses hint. The branch completes the switch and fails the test if
            // hint is ever added to the list.
            case Booster::hint:
                ADD_FAILURE() << "the tutorial does not teach the hint";
                break;
        }
        EXPECT_FALSE(Hud().focusParent->ActiveSelf());
    }
}

TEST_F(TutorialTest, AFreeTutorialBoosterHoldsTheComboTimelineLikeAPaidOne) {
    ASSERT_TRUE(Open(2));
    F().Advance(0.5);
    ASSERT_TRUE(F().game.driver.Press(kDescribeOk));
    // Uses up the focused shuffle first, so that the one measured below is pressed in normal play.
    ASSERT_TRUE(PressBooster(Booster::shuffle));
    F().Advance(0.5);
    const Type kind = F().KindsOnBoard().front();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(F().TapKind(kind));
    // The triple has started the combo timeline, and this leaves it partly run down but above
    // zero, so that both a pause and a later fall can be seen.
    F().Advance(0.7);
    engine::Image* timeline = Hud().fillTimeline;
    ASSERT_GT(timeline->fillAmount, 0.0f);
    ASSERT_TRUE(PressBooster(Booster::shuffle));
    // Read right after the press. The value must be the same after 0.25 s and lower after 0.45 s,
    // so the hold has to end between those two times.
    const float held = timeline->fillAmount;
    F().Advance(0.25);
    EXPECT_FLOAT_EQ(timeline->fillAmount, held);
    F().Advance(0.2);
    EXPECT_LT(timeline->fillAmount, held);
    EXPECT_EQ(Ctl().currentBooster, KindOf(Booster::shuffle).animation);
}

TEST_F(TutorialTest, WhenTheSequenceHasTwoLevelsTheSecondIsTheLastAndGetsNoPreload) {
    const std::string tutorial = AssetPath("levels/tutorial");
    // Builds a list of two levels in the test's folder whose entries point at the shipped files,
    // so only the length of the sequence differs from the real one.
    F().folder.Write("levels/tutorial/manifest.json", "{\"levels\": [{\"file\": \"" + tutorial +
                                                          "/000.json\"}, {\"file\": \"" + tutorial +
                                                          "/001.json\"}]}");
    // Has to come before Open(), and replaces the root that Fresh() set.
    F().game.Runtime().GetSystem<GameAssets>().levelRoot = (F().folder.path / "levels").string();
    ASSERT_TRUE(Open(1));
    ASSERT_EQ(Ctl().model.levelsTutorial.size(), 2u);
    F().Advance(0.5);
    // With the shipped list, the same level starts with card 12 in the tray. Here it is the last
    // level, so the tray stays empty.
    EXPECT_TRUE((F().TraySize() == 0));
    EXPECT_TRUE(Focused(Booster::undo)) << "the booster is still introduced";
    EXPECT_TRUE(Shown(kDescribe));
}

TEST_F(TutorialTest, ALostTutorialLevelStartsAgainWithItsPreloadAndFocus) {
    ASSERT_TRUE(Open(0));
    F().Advance(0.5);
    ASSERT_TRUE(F().game.driver.Press(kDescribeOk));
    // Fill the tray without a triple: at most two cards of a kind.
    std::map<Type, int> inTray;
    // The preloaded cards are counted in, otherwise the play below could complete a triple with
    // one of them.
    for (const Card* card : F().TrayCards())
        inTray[card->Type] += 1;
    // No kind goes past two cards, so nothing clears, each tap adds one card, and the tray fills
    // until the game is lost.
    while ((F().Rules().GetEnd() != rules::End::Lost)) {
        Card* next = nullptr;
        for (Card* card : F().FreeCards()) {
            if (inTray[card->Type] < 2) {
                next = card;
                break;
            }
        }
        ASSERT_NE(next, nullptr) << "no card left that avoids a triple";
        inTray[next->Type] += 1;
        ASSERT_TRUE(F().Tap(next));
        F().Advance(0.3);
    }
    // Nothing is pressed: the lost level starts again by itself within this time.
    F().Advance(1.4);
    EXPECT_FALSE((F().Rules().GetEnd() == rules::End::Lost));
    EXPECT_EQ(Ctl().currentLevel, 0);
    EXPECT_EQ(F().player->GetGameMode(), int(GameMode::Tutorial));
    EXPECT_TRUE(Focused(Booster::remove));
    // The preload comes a moment after the level opens, so the tray is checked a little later than
    // the focus.
    F().Advance(0.1);
    EXPECT_EQ(TrayIds(), (std::vector<int32_t>{5, 8, 11}));
}

}  // namespace
}  // namespace game
