#include <gtest/gtest.h>

#include "engine/ui/text.h"
#include "home/home_model.h"
#include "home/home_view.h"
#include "home_fixture.h"

namespace game {
namespace {

class LevelMapTest : public HomeTest {
protected:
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
    size_t ButtonsInContent() {
        size_t active = 0;
        engine::GameObject* content = Map().itemMapContent;
        for (size_t i = 0; i < content->ChildCount(); ++i) {
            if (content->Child(i)->ActiveSelf() && !content->Child(i)->IsDestroying())
                active++;
        }
        return active;
    }
};

TEST_F(LevelMapTest, EntriesShowStarsTheNextLevelOpenAndTheRestLocked) {
    struct Case {
        const char* what;
        std::vector<uint8_t> stars;
        std::vector<int> first;  // the look of the first buttons
        int lockedFrom;
    };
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
    EXPECT_EQ(Map().Buttons()[4]->txtNumberMap->text, "");
    EXPECT_FALSE(Map().Buttons()[4]->button->interactable);
    EXPECT_EQ(Map().Buttons()[3]->BG->sprite, Map().Buttons()[3]->spriteCurrentLevel);
    EXPECT_EQ(Map().Buttons()[2]->BG->sprite, Map().Buttons()[2]->spriteNormal);
    EXPECT_EQ(Map().Buttons()[4]->BG->sprite, Map().Buttons()[4]->spriteLocked);
}

TEST_F(LevelMapTest, PageIndicatorAndArrowsFollowThePage) {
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
    game.driver.Advance(0.5);
    EXPECT_EQ(Map().pages->CurrentPage(), 1);
    EXPECT_EQ(Map().pageText->text, indicator(2));
    ASSERT_TRUE(game.driver.Press(frame + "ButtonPrevious"));
    game.driver.Advance(0.5);
    EXPECT_EQ(Map().pageText->text, indicator(1));

    // Reopened with the next level on the last page, the map starts there.
    EXPECT_TRUE(game.driver.Press(frame + "ButtonClose"));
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
    std::vector<int> expected(stars.begin(), stars.end());
    EXPECT_EQ(Look(), expected);
    EXPECT_EQ(Map().totalStars->text, StarTotal(total));
}

TEST_F(LevelMapTest, HighlightFollowsTheStoredHighestLevelNotTheOpenOne) {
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
    for (ItemsButton* b : Map().Buttons())
        highlighted += b->BG->sprite == b->spriteCurrentLevel;
    EXPECT_EQ(highlighted, 1);
    EXPECT_EQ(Map().Buttons()[0]->BG->sprite, Map().Buttons()[0]->spriteCurrentLevel);
    EXPECT_EQ(Map().itemMapTemplate->CreatedCount(), size_t(Levels()));
}

TEST_F(LevelMapTest, ChoosingAnOpenLevelLaunchesItAndALockedOneDoesNothing) {
    OpenWithStars({3, 1}, 2);
    engine::GameObject* locked = &Map().Buttons()[5]->Object();
    EXPECT_FALSE(game.driver.Press(locked->Path()));
    game.driver.Frames(1);
    EXPECT_FALSE(launched.has_value());
    ASSERT_TRUE(game.driver.Press(Map().Buttons()[1]->Object().Path()));
    game.driver.Frames(1);
    ASSERT_TRUE(launched.has_value());
    EXPECT_EQ(launched->mode, GameMode::Adventure);
    EXPECT_EQ(launched->level, 1);
}

TEST(HomeModelTest, MapSizeComesFromTheManifestOrTheDefault) {
    const std::string dir = ::testing::TempDir();
    struct Case {
        const char* text;
        int levels;
    };
    const Case cases[] = {
        {R"({"levels": ["001.json", "002.json", "003.json"]})", 3},
        {R"(["a", "b"])", 2},
        {R"({"count": 45})", 45},
        {R"({"levels": []})", 30},
        {"not json", 30},
    };
    for (const Case& c : cases) {
        const std::string path = dir + "/manifest.json";
        FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(c.text, f);
        std::fclose(f);
        EXPECT_EQ(HomeModel::LevelsInManifest(path, 30), c.levels) << c.text;
    }
    EXPECT_EQ(HomeModel::LevelsInManifest(dir + "/missing.json", 30), 30);
}

}  // namespace
}  // namespace game
