/*
 * Drives the level map of the home screen from stored progress to a launched level. Most tests
 * store the stars and the highest level first, open the home scene, press the level button and
 * then compare the map's buttons with what was stored. Levels are counted from 0 in the store, the
 * button ids and the launch request, and from 1 in the texts on screen. The long-map tests set a
 * size of 300 levels on the scene's model before the map opens, and also watch that no button is
 * missing while the pages move. The last test reads the map size from manifest files without a
 * home scene.
 */
#include <gtest/gtest.h>

#include "engine/ui/text.h"
#include "engine/ui/ui_input.h"
#include "home/home_model.h"
#include "home/home_view.h"
#include "home_fixture.h"

namespace game {
namespace {

class LevelMapTest : public HomeTest {
protected:
    // Stores the progress before the scene opens and ends with the map on screen. `highest` is the
    // 0-based level to highlight; it is stored apart from the stars, so a test can make the two
    // disagree.
    void OpenWithStars(const std::vector<uint8_t>& stars, int highest) {
        prefs.SetInt("gm", int(GameMode::Adventure));
        prefs.SetInt("lvl", highest);
        prefs.SetString("str", game::PlayerService::ConvertBytesToString(stars));
        Open();
        ASSERT_TRUE(game.driver.Press(std::string(kMain) + "ButtonSelectLevel"));
        ASSERT_TRUE(Shown("LevelSelect"));
    }
    LevelSelect& Map() { return *game.driver.Get<LevelSelect>("Home/Popups/LevelSelect"); }
    // -1 locked, else the lit stars of each button in order.
    std::vector<int> Look() {
        std::vector<int> look;
        for (ItemsButton* b : Map().Buttons())
            look.push_back(b->IsLocked() ? -1 : b->LitStars());
        return look;
    }
    // A fresh home scene whose map holds `levels` levels (more than the shipped pack, say), with
    // the stored stars and highest level, and the map opened.
    void OpenLongMap(const std::vector<uint8_t>& stars, int highest, int levels) {
        prefs.SetInt("gm", int(GameMode::Adventure));
        prefs.SetInt("lvl", highest);
        prefs.SetString("str", game::PlayerService::ConvertBytesToString(stars));
        // A test may call this several times: the first call opens the home screen, later ones
        // load it afresh over the newly stored values.
        if (!Find("Home"))
            Open();
        else
            Reopen();
        // The size belongs to the loaded scene's model, so it is set after the scene opens and
        // before the button press that shows the map. A reload loses it.
        game.driver.Get<HomeModel>("Home")->totalLevelNormal = levels;
        Controller().TotalStarsOnMap();
        ASSERT_TRUE(game.driver.Press(std::string(kMain) + "ButtonSelectLevel"));
        game.driver.Frames(1);
    }
    engine::Rect Viewport() { return Map().pages->Object().WorldRect(); }
    static bool Overlaps(const engine::Rect& a, const engine::Rect& b) {
        // The comparisons are strict, so rectangles that merely share an edge do not overlap.
        // Otherwise a neighbour page's button touching the window's border would count as being in
        // view.
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
               b.y < a.y + a.height;
    }
    // The levels (0-based) whose buttons lie wholly in the map's window and are drawn.
    std::vector<int> InView() {
        const engine::Rect view = Viewport();
        std::vector<int> ids;
        for (ItemsButton* b : Map().Buttons()) {
            // Half a unit of slack on both sides absorbs rounding in the positions. Only the
            // horizontal extent is compared, since the pages move sideways.
            const engine::Rect r = b->Object().WorldRect();
            if (b->Object().ActiveInHierarchy() && r.x >= view.x - 0.5f &&
                r.x + r.width <= view.x + view.width + 0.5f)
                ids.push_back(b->Id);
        }
        return ids;
    }
    static std::vector<int> Range(int first, int count) {
        std::vector<int> ids;
        for (int i = first; i < first + count; ++i)
            ids.push_back(i);
        return ids;
    }
    // The first button that reaches into the map's window but is not drawn, or -1.
    int HiddenButtonInView() {
        const engine::Rect view = Viewport();
        for (ItemsButton* b : Map().Buttons()) {
            // Reaching in partly is enough here, unlike in InView, so a missing button is noticed
            // while a page is still half way in.
            if (Overlaps(b->Object().WorldRect(), view) && !b->Object().ActiveInHierarchy())
                return b->Id;
        }
        return -1;
    }
    int ActiveButtons() {
        int active = 0;
        for (ItemsButton* b : Map().Buttons())
            active += b->Object().ActiveInHierarchy();
        return active;
    }

    // The buttons in the content, those waiting inactive off-screen included: handed back to
    // the pool, a button leaves the content.
    size_t ButtonsInContent() {
        size_t buttons = 0;
        engine::GameObject* content = Map().itemMapContent;
        for (size_t i = 0; i < content->ChildCount(); ++i) {
            // A child marked for destruction can still be in the list, so it is left out of the
            // count.
            if (!content->Child(i)->IsDestroying())
                buttons++;
        }
        return buttons;
    }
};

TEST_F(LevelMapTest, EntriesShowStarsTheNextLevelOpenAndTheRestLocked) {
    struct Case {
        const char* what;
        std::vector<uint8_t> stars;
        std::vector<int> first;  // the look of the first buttons
        int lockedFrom;
    };
    // In the second case the 0 at index 1 is a level won without stars, while the 0 at index 3 is
    // the next level to play. Both are open; from index 4 on the entries are -1.
    const Case cases[] = {
        {"nothing won", {}, {0, -1}, 1},
        {"three levels won", {3, 0, 2}, {3, 0, 2, 0, -1}, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HomeModel::BuildMapEntries(c.stars, 30).size(), 30u) << c.what;
        const auto entries = HomeModel::BuildMapEntries(c.stars, 30);
        for (size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].idMap, int(i)) << c.what;
            const int expected = i < c.first.size() ? c.first[i] : -1;
            EXPECT_EQ(entries[i].numberStar, expected) << c.what << " at " << i;
        }
        EXPECT_EQ(entries[size_t(c.lockedFrom)].numberStar, -1) << c.what;
    }
}

TEST_F(LevelMapTest, ButtonsMirrorTheStoredStarsAndTheTotal) {
    OpenWithStars({3, 0, 2}, 3);
    // Three levels are won, so index 3 is open without stars and the rest stay at -1. The total is
    // 3 + 0 + 2 = 5, on the map and on the main page alike.
    std::vector<int> expected(static_cast<size_t>(Levels()), -1);
    expected[0] = 3;
    expected[1] = 0;
    expected[2] = 2;
    expected[3] = 0;
    EXPECT_EQ(Look(), expected);
    EXPECT_EQ(Map().totalStars->text, StarTotal(5));
    EXPECT_EQ(game.driver.Get<engine::Text>(std::string(kMain) + "TotalStars/TextArea/Text")->text,
              StarTotal(5));
    EXPECT_EQ(Map().Buttons()[3]->txtNumberMap->text, "4");
    // A locked button has no number and cannot be pressed. Its neighbours at index 3 and 2 show
    // the two other backgrounds, current and normal.
    EXPECT_EQ(Map().Buttons()[4]->txtNumberMap->text, "");
    EXPECT_FALSE(Map().Buttons()[4]->button->interactable);
    EXPECT_EQ(Map().Buttons()[3]->BG->sprite, Map().Buttons()[3]->spriteCurrentLevel);
    EXPECT_EQ(Map().Buttons()[2]->BG->sprite, Map().Buttons()[2]->spriteNormal);
    EXPECT_EQ(Map().Buttons()[4]->BG->sprite, Map().Buttons()[4]->spriteLocked);
}

TEST_F(LevelMapTest, PageIndicatorAndArrowsFollowThePage) {
    // Rounds up, so a last page that is partly filled counts too: at 20 per page, 21 levels give
    // (21 + 19) / 20 = 2 pages.
    const int pages = (Levels() + LevelSelect::kPerPage - 1) / LevelSelect::kPerPage;
    ASSERT_GT(pages, 1) << "the map needs a second page to page through";
    const std::string frame = "Home/Popups/LevelSelect/Frame/";
    const auto indicator = [&](int page) {
        return std::to_string(page) + " / " + std::to_string(pages);
    };
    OpenWithStars({}, 0);
    EXPECT_EQ(Map().pageText->text, indicator(1));
    EXPECT_FALSE(game.driver.Press(frame + "ButtonPrevious")) << "nothing before the first page";
    ASSERT_TRUE(game.driver.Press(frame + "ButtonNext"));
    // Lets the slide run to its end before the page is read.
    game.driver.Advance(0.5);
    EXPECT_EQ(Map().pages->CurrentPage(), 1);
    EXPECT_EQ(Map().pageText->text, indicator(2));
    ASSERT_TRUE(game.driver.Press(frame + "ButtonPrevious"));
    game.driver.Advance(0.5);
    EXPECT_EQ(Map().pageText->text, indicator(1));

    // Reopened with the next level on the last page, the map starts there.
    EXPECT_TRUE(game.driver.Press(frame + "ButtonClose"));
    // No stars are stored here, so the page the map opens on can come only from the highest level.
    Player().SetHighestLevel(Levels() - 1);
    ASSERT_TRUE(game.driver.Press(std::string(kMain) + "ButtonSelectLevel"));
    EXPECT_EQ(Map().pageText->text, indicator(pages));
    EXPECT_FALSE(game.driver.Press(frame + "ButtonNext")) << "nothing after the last page";
    EXPECT_TRUE(Map().buttonPrevious->interactable);
}

TEST_F(LevelMapTest, EveryLevelWonLeavesNoOpenLevelWithoutStars) {
    std::vector<uint8_t> stars(static_cast<size_t>(Levels()));
    int total = 0;
    for (size_t i = 0; i < stars.size(); ++i) {
        stars[i] = uint8_t(1 + i % 3);
        total += stars[i];
    }
    OpenWithStars(stars, Levels() - 1);
    // With all levels won there is no next level to add, so the looks equal the stored stars one
    // for one. The pattern 1, 2, 3 holds no 0, which would look like an open level not yet won.
    std::vector<int> expected(stars.begin(), stars.end());
    EXPECT_EQ(Look(), expected);
    EXPECT_EQ(Map().totalStars->text, StarTotal(total));
}

TEST_F(LevelMapTest, HighlightFollowsTheStoredHighestLevelNotTheOpenOne) {
    // Four levels won make index 4 the next open one, but the stored highest level is 1, and that
    // button gets the highlight.
    OpenWithStars({3, 3, 3, 3}, 1);
    for (ItemsButton* b : Map().Buttons()) {
        EXPECT_EQ(b->BG->sprite == b->spriteCurrentLevel, b->Id == 1) << b->Id;
    }
}

TEST_F(LevelMapTest, ReopeningShowsOneButtonPerLevelWithFreshLooks) {
    OpenWithStars({2}, 1);
    EXPECT_TRUE(game.driver.Press("Home/Popups/LevelSelect/Frame/ButtonClose"));
    EXPECT_FALSE(Shown("LevelSelect"));
    // A later opening highlights another level: the reused buttons must not keep the old look.
    Player().SetHighestLevel(0);
    ASSERT_TRUE(game.driver.Press(std::string(kMain) + "ButtonSelectLevel"));
    game.driver.Frames(1);
    EXPECT_EQ(Map().Buttons().size(), size_t(Levels()));
    EXPECT_EQ(ButtonsInContent(), size_t(Levels()));
    int highlighted = 0;
    // Counts over all buttons, because a reused button that kept its old look would show as a
    // second highlight.
    for (ItemsButton* b : Map().Buttons())
        highlighted += b->BG->sprite == b->spriteCurrentLevel;
    EXPECT_EQ(highlighted, 1);
    EXPECT_EQ(Map().Buttons()[0]->BG->sprite, Map().Buttons()[0]->spriteCurrentLevel);
    // Two openings made no more buttons than there are levels, so the second one ran on the
    // buttons of the first.
    EXPECT_EQ(Map().itemMapTemplate->CreatedCount(), size_t(Levels()));
}

TEST_F(LevelMapTest, ChoosingAnOpenLevelLaunchesItAndALockedOneDoesNothing) {
    OpenWithStars({3, 1}, 2);
    // Two levels are won and index 2 is open, so index 5 is locked and the press on it is refused.
    engine::GameObject* locked = &Map().Buttons()[5]->Object();
    EXPECT_FALSE(game.driver.Press(locked->Path()));
    game.driver.Frames(1);
    EXPECT_FALSE(launched.has_value());
    // Index 1 is already won, so this also shows that a finished level can be played again. The
    // launch carries the 0-based index.
    ASSERT_TRUE(game.driver.Press(Map().Buttons()[1]->Object().Path()));
    game.driver.Frames(1);
    ASSERT_TRUE(launched.has_value());
    EXPECT_EQ(launched->mode, GameMode::Adventure);
    EXPECT_EQ(launched->level, 1);
}

// Stars 1, 2, 3, 1, ... on the first `won` levels.
std::vector<uint8_t> StarsWon(int won) {
    std::vector<uint8_t> stars(static_cast<size_t>(won));
    for (size_t i = 0; i < stars.size(); ++i)
        stars[i] = uint8_t(1 + i % 3);
    return stars;
}

TEST_F(LevelMapTest, ALongMapOpensOnThePageOfTheCurrentLevel) {
    struct Case {
        int won;
        int highest;
        int page;  // 0-based
    };
    // With 20 levels per page the expected page is highest / 20: 249 gives 12, 299 gives 14 and 7
    // gives 0.
    const Case cases[] = {
        {249, 249, 12},                  // level 250 to play next
        {0, 0, 0},      {299, 299, 14},  // the last level open
        {300, 299, 14},                  // every level won
        {120, 7, 0},  // a level replayed: the map follows the stored level, not the stars
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("won " + std::to_string(c.won) + ", highest " + std::to_string(c.highest));
        // A failed ASSERT inside the helper leaves just the helper; this wrapper ends the test
        // too, instead of going on with a map that never opened.
        ASSERT_NO_FATAL_FAILURE(OpenLongMap(StarsWon(c.won), c.highest, 300));
        ASSERT_EQ(Map().Buttons().size(), 300u);
        EXPECT_EQ(Map().pages->pageCount, 15);
        EXPECT_EQ(Map().pages->CurrentPage(), c.page);
        EXPECT_EQ(Map().pageText->text, std::to_string(c.page + 1) + " / 15");
        EXPECT_EQ(InView(), Range(c.page * LevelSelect::kPerPage, LevelSelect::kPerPage));
        EXPECT_EQ(HiddenButtonInView(), -1);
        // Only the page and its neighbours are drawn and updated, however long the map.
        EXPECT_LE(ActiveButtons(), 3 * LevelSelect::kPerPage);
        // Each three levels bring 1 + 2 + 3 = 6 stars, and a remainder of one or two levels brings
        // 1 or 3. For 299 levels that is 99 * 6 + 3 = 597, out of 300 * 3 = 900.
        const int stars = c.won / 3 * 6 + (c.won % 3 == 2 ? 3 : c.won % 3);
        EXPECT_EQ(Map().totalStars->text, std::to_string(stars) + "/900");
        ItemsButton& current = *Map().Buttons()[size_t(c.highest)];
        EXPECT_EQ(current.BG->sprite, current.spriteCurrentLevel);
        EXPECT_EQ(current.txtNumberMap->text, std::to_string(c.highest + 1));
        // With 300 won there is no next level to look at, and with 299 won the next one is the
        // last, so nothing behind it can be locked. The two conditions keep the indexes inside the
        // map.
        if (c.won < 300) {
            ItemsButton& next = *Map().Buttons()[size_t(c.won)];
            EXPECT_FALSE(next.IsLocked());
            EXPECT_EQ(next.LitStars(), 0);
            if (c.won + 1 < 300) {
                EXPECT_TRUE(Map().Buttons()[size_t(c.won + 1)]->IsLocked());
            }
        }
        // The last level is open, and so shows its number, once the 299 before it are won.
        EXPECT_EQ(Map().Buttons()[299]->txtNumberMap->text, c.won >= 299 ? "300" : "");
    }
}

TEST_F(LevelMapTest, ALongMapIsFilledWhereverItSlidesOrIsDragged) {
    // Level index 249 lies on page 12 counted from 0, so two presses on the next arrow reach page
    // 14, the last.
    ASSERT_NO_FATAL_FAILURE(OpenLongMap(StarsWon(249), 249, 300));
    const std::string frame = "Home/Popups/LevelSelect/Frame/";
    // Every frame of the slides to the last page: no hole where a button should be.
    for (int turn = 0; turn < 2; ++turn) {
        ASSERT_TRUE(game.driver.Press(frame + "ButtonNext"));
        for (int f = 0; f < 30; ++f) {
            game.driver.Frames(1);
            ASSERT_EQ(HiddenButtonInView(), -1) << "turn " << turn << ", frame " << f;
        }
    }
    EXPECT_EQ(Map().pageText->text, "15 / 15");
    EXPECT_EQ(InView(), Range(280, 20));
    EXPECT_TRUE(Map().Buttons()[299]->IsLocked());
    EXPECT_FALSE(game.driver.Press(frame + "ButtonNext")) << "nothing after the last page";

    // A finger drags the grid to the right, a page and a half back, and lets go.
    engine::UiInput& input = game.Runtime().GetSystem<engine::UiInput>();
    const engine::Rect view = Viewport();
    // The finger starts a fifth of the way across and moves one and a half window widths in 30
    // steps, ending beyond the window's right edge. The drag has to go on there.
    const engine::Vec2 from{view.x + view.width * 0.2f, view.y + view.height * 0.5f};
    input.PointerDown(from);
    const float step = view.width * 1.5f / 30.0f;
    for (int f = 1; f <= 30; ++f) {
        input.PointerMove({from.x + step * float(f), from.y});
        game.driver.Frames(1);
        ASSERT_EQ(HiddenButtonInView(), -1) << "drag frame " << f;
    }
    input.PointerUp({from.x + step * 30.0f, from.y});
    for (int f = 0; f < 30; ++f) {
        game.driver.Frames(1);
        ASSERT_EQ(HiddenButtonInView(), -1) << "after the drag, frame " << f;
    }
    // Where the grid settles after the release is not fixed here, only that it is an earlier page.
    // The checks below work from the page it reports.
    const int page = Map().pages->CurrentPage();
    EXPECT_LT(page, 14) << "the drag turned the page back";
    EXPECT_EQ(Map().pageText->text, std::to_string(page + 1) + " / 15");
    EXPECT_EQ(InView(), Range(page * 20, 20));

    // The page back by the arrow, and a level on it chosen.
    ASSERT_TRUE(game.driver.Press(frame + "ButtonPrevious"));
    game.driver.Advance(0.5);
    EXPECT_EQ(InView(), Range((page - 1) * 20, 20));
    // The page is at most 13, so the chosen index is at most 12 * 20 + 3 = 243. That is below the
    // 249 won levels, so the button is never a locked one.
    ASSERT_TRUE(game.driver.Press(Map().Buttons()[size_t((page - 1) * 20 + 3)]->Object().Path()));
    game.driver.Frames(1);
    ASSERT_TRUE(launched.has_value());
    EXPECT_EQ(launched->level, (page - 1) * 20 + 3);
}

TEST_F(LevelMapTest, TheLastOfThreeHundredLevelsKeepsItsStarsAndBestScore) {
    ASSERT_NO_FATAL_FAILURE(OpenLongMap(StarsWon(299), 299, 300));
    EXPECT_TRUE(game.driver.Press("Home/Popups/LevelSelect/Frame/ButtonClose"));
    // As the won-level sequence records level 300.
    Player().SetStars(299, 2);
    // The second pair of calls brings fewer stars and a lower score. Neither may replace the
    // better result, so 2 stars and 4321 points must remain.
    Player().SetBestScoreByLevel(299, 4321);
    Player().SetStars(299, 1);
    Player().SetBestScoreByLevel(299, 1000);
    const std::vector<uint8_t> stars = Player().GetListStars();
    // The store held 299 entries, so setting index 299 made the list one longer. The entry before
    // it keeps its stars, and a level without a recorded score reads as 0.
    ASSERT_EQ(stars.size(), 300u);
    EXPECT_EQ(stars[299], 2);
    EXPECT_EQ(stars[298], StarsWon(299)[298]);
    EXPECT_EQ(Player().GetBestScoreByLevel(299), 4321);
    EXPECT_EQ(Player().GetBestScoreByLevel(298), 0);

    // The next home screen reads them back onto the map.
    Reopen();
    // The reload brought a model with its own size again, so the 300 is set once more before the
    // map opens.
    game.driver.Get<HomeModel>("Home")->totalLevelNormal = 300;
    ASSERT_TRUE(game.driver.Press(std::string(kMain) + "ButtonSelectLevel"));
    game.driver.Frames(1);
    ItemsButton& last = *Map().Buttons()[299];
    EXPECT_FALSE(last.IsLocked());
    EXPECT_EQ(last.LitStars(), 2);
    EXPECT_EQ(last.txtNumberMap->text, "300");
    EXPECT_EQ(Map().pageText->text, "15 / 15");
}

TEST(HomeModelTest, MapSizeComesFromTheManifestOrTheDefault) {
    const std::string dir = ::testing::TempDir();
    struct Case {
        const char* text;
        int levels;
    };
    // The size is the length of the "levels" list, the length of a bare list, or the "count"
    // number. An empty list and text that is no JSON fall back to the default passed in, here 30.
    const Case cases[] = {
        {R"({"levels": ["001.json", "002.json", "003.json"]})", 3},
        {R"(["a", "b"])", 2},
        {R"({"count": 45})", 45},
        {R"({"levels": []})", 30},
        {"not json", 30},
    };
    for (const Case& c : cases) {
        const std::string path = dir + "/manifest.json";
        // Opening with "w" empties the file, so each case replaces the text of the one before.
        FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(c.text, f);
        std::fclose(f);
        EXPECT_EQ(HomeModel::LevelsInManifest(path, 30), c.levels) << c.text;
    }
    // A file that does not exist gives the default as well, like one that cannot be parsed.
    EXPECT_EQ(HomeModel::LevelsInManifest(dir + "/missing.json", 30), 30);
}

}  // namespace
}  // namespace game
