#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "engine/backend/sdl/sdl_backend.h"
#include "engine/backend/sdl/sdl_png.h"
#include "engine/ui/ui_input.h"
#include "home/collection_page.h"
#include "home/home_view.h"
#include "home/level_select.h"
#include "home/rate_us.h"
#include "home_fixture.h"
#include "player/collection_store.h"
#include "player/local_leaderboard.h"
#include "world_home_server.h"

namespace game {
namespace {

// The home screen drawn by the real renderer off-screen. Every picture is saved, so the screens
// can be looked at ($TILETRAY_SHOTS_DIR, else a temporary folder).
class HomeRenderTest : public HomeTest {
protected:
    void Start(int width, int height) {
        engine::SdlBackendOptions options;
        options.headless = true;
        options.audio = false;
        options.width = width;
        options.height = height;
        std::string error;
        backend = engine::SdlBackend::Create(game.Runtime(), options, &error);
        ASSERT_TRUE(backend) << error;
        game.fake.device.SetScreen(game.Runtime().ScreenSize().x, game.Runtime().ScreenSize().y);
        const char* dir = std::getenv("TILETRAY_SHOTS_DIR");
        // A folder of this run's own: other runs of the suite may be saving the same shots. It is
        // kept when a check fails, so the pictures can be looked at.
        ownShots = !dir;
        shots = dir ? dir : ::testing::TempDir() + "/home_shots-" + std::to_string(::getpid());
        std::filesystem::create_directories(shots);
        Open();
        game.driver.Advance(0.5);
    }
    engine::PixelImage Shot(const std::string& name) {
        game.driver.Advance(0.5);
        const std::string path = shots + "/" + name + ".png";
        std::string error;
        engine::PixelImage image;
        EXPECT_TRUE(backend->Screenshot(game.Runtime(), path, &error)) << error;
        EXPECT_TRUE(engine::LoadPng(path, &image, &error)) << error;
        return image;
    }
    // The picture's pixel under the centre of an object.
    static uint32_t PixelAt(const engine::PixelImage& image, engine::GameObject* object,
                            float fx = 0.5f, float fy = 0.5f) {
        const engine::Rect r = object->WorldRect();
        const engine::Vec2 c{r.x + r.width * fx, r.y + r.height * fy};
        return image.At(int(c.x), image.height - 1 - int(c.y));
    }
    // The frame as it stands, with no time passing: drawn twice, so that every picture is made
    // at its size rather than stretched from one made before. Kept apart from the screenshots of
    // the documentation, and only when a check fails.
    engine::PixelImage Capture(const std::string& name) {
        if (compared.empty()) {
            compared = ::testing::TempDir() + "/home_compared-" + std::to_string(::getpid());
            std::filesystem::create_directories(compared);
        }
        const std::string path = compared + "/" + name + ".png";
        std::string error;
        engine::PixelImage image;
        EXPECT_TRUE(backend->Screenshot(game.Runtime(), path, &error)) << error;
        EXPECT_TRUE(backend->Screenshot(game.Runtime(), path, &error)) << error;
        EXPECT_TRUE(engine::LoadPng(path, &image, &error)) << error;
        return image;
    }
    static bool Greenish(uint32_t p) {
        return engine::GreenOf(p) > engine::RedOf(p) + 30 && engine::GreenOf(p) > engine::BlueOf(p);
    }
    static bool Dark(uint32_t p) {
        return engine::RedOf(p) < 70 && engine::GreenOf(p) < 70 && engine::BlueOf(p) < 70;
    }

    void TearDown() override {
        std::error_code ec;
        if (ownShots && !HasFailure())
            std::filesystem::remove_all(shots, ec);
        if (!compared.empty() && !HasFailure())
            std::filesystem::remove_all(compared, ec);
    }

    std::unique_ptr<engine::SdlBackend> backend;
    std::string shots;
    bool ownShots = false;
    std::string compared;
};

TEST_F(HomeRenderTest, EveryPageAndPopupIsDrawnAtPhoneSize) {
    prefs.SetInt("gm", 1);
    prefs.SetInt("lvl", 3);
    prefs.SetString("str", game::PlayerService::ConvertBytesToString({3, 2, 3}));
    prefs.SetString("dtm", std::to_string(Ticks(2024, 2, 28)));
    LocalLeaderboard board(prefs);
    const char* names[] = {"Mia", "Leo", "Ava", "Noah", "Zoe", "Kai", "Ivy"};
    for (int i = 0; i < 7; ++i)
        board.Add(names[i], 4200 - i * 430, {2024, 2, 20 + i});
    CollectionStore collection(prefs);
    for (int kind : {0, 2, 4, 5, 9, 13})
        collection.MarkCollected(kind);
    ASSERT_NO_FATAL_FAILURE(Start(360, 640));

    Shot("home_daily_gift");
    ASSERT_TRUE(game.driver.Press("Home/Popups/DailyGift/Frame/ButtonClaim"));
    // Half a second on, the gift's boosters are on their way to the stock; half a second more
    // and they are in it.
    Shot("home_gift_flight");
    const engine::PixelImage home = Shot("home_main");
    EXPECT_TRUE(Greenish(PixelAt(home, Find(std::string(kMain) + "ButtonPlay"), 0.1f, 0.5f)));

    ASSERT_TRUE(game.driver.Press(std::string(kMain) + "ButtonSelectLevel"));
    Shot("home_level_map");
    ASSERT_TRUE(game.driver.Press("Home/Popups/LevelSelect/Frame/ButtonClose"));

    ASSERT_TRUE(game.driver.Press(std::string(kMain) + "ButtonSetting"));
    Shot("home_settings");
    ASSERT_TRUE(game.driver.Press("Home/Popups/Settings/Frame/ButtonClose"));

    Controller().OpenRateUs();
    game.driver.Get<RateUs>("Home/Popups/RateUs")->OnClickStar(4);
    Shot("home_rate");
    Controller().ClosePopups();

    ASSERT_TRUE(game.driver.Press("Home/Screen/TabBar/TabLeaderboard"));
    Shot("home_leaderboard");

    ASSERT_TRUE(game.driver.Press("Home/Screen/TabBar/TabCollection"));
    const engine::PixelImage page = Shot("home_collection");
    auto* entries = game.driver.Get<CollectionPage>("Home/Screen/Pages/Content/Collection");
    // Dango is not collected: a black silhouette.
    EXPECT_TRUE(Dark(PixelAt(page, &entries->entries[1]->imgMeme->Object())));
    EXPECT_FALSE(Dark(PixelAt(page, &entries->entries[0]->imgMeme->Object())));
}

TEST_F(HomeRenderTest, ALongMapLooksTheSameWithOnlyThePagesNearTheViewActive) {
    // 300 levels, 249 won: the map opens on its 13th page of 15.
    std::vector<uint8_t> stars(249);
    for (size_t i = 0; i < stars.size(); ++i)
        stars[i] = uint8_t(1 + i % 3);
    prefs.SetInt("gm", 1);
    prefs.SetInt("lvl", 249);
    prefs.SetString("str", game::PlayerService::ConvertBytesToString(stars));
    ASSERT_NO_FATAL_FAILURE(Start(360, 640));
    game.driver.Get<HomeModel>("Home")->totalLevelNormal = 300;
    Controller().TotalStarsOnMap();
    LevelSelect& map = *game.driver.Get<HomeView>("Home")->GetLevelSelect();
    const std::string frame = "Home/Popups/LevelSelect/Frame/";
    engine::UiInput& input = game.Runtime().GetSystem<engine::UiInput>();

    // At rest, halfway through a page turn, and in the middle of a drag back.
    struct Run {
        std::vector<engine::PixelImage> shots;
        int mostActive = 0;
    };
    auto run = [&](int pagesAround, const std::string& name) {
        Run r;
        auto shoot = [&](const std::string& what) {
            int active = 0;
            for (ItemsButton* b : map.Buttons())
                active += b->Object().ActiveInHierarchy();
            r.mostActive = std::max(r.mostActive, active);
            r.shots.push_back(Capture("map_" + name + "_" + what));
        };
        map.pagesAround = pagesAround;
        EXPECT_TRUE(game.driver.Press(std::string(kMain) + "ButtonSelectLevel"));
        game.driver.Advance(0.5);
        shoot("rest");
        EXPECT_TRUE(game.driver.Press(frame + "ButtonNext"));
        game.driver.Advance(0.1);
        shoot("turning");
        game.driver.Advance(0.5);
        const engine::Rect view = map.pages->Object().WorldRect();
        const engine::Vec2 from{view.x + view.width * 0.3f, view.y + view.height * 0.5f};
        input.PointerDown(from);
        for (int f = 1; f <= 10; ++f) {
            input.PointerMove({from.x + view.width * 0.04f * float(f), from.y});
            game.driver.Frames(1);
        }
        shoot("dragged");
        input.PointerUp({from.x + view.width * 0.4f, from.y});
        game.driver.Advance(0.5);
        shoot("released");
        EXPECT_TRUE(game.driver.Press(frame + "ButtonClose"));
        game.driver.Advance(0.5);
        return r;
    };
    const Run every = run(-1, "every_page");
    const Run near = run(1, "near_pages");
    EXPECT_EQ(every.mostActive, 300);
    EXPECT_LE(near.mostActive, 4 * LevelSelect::kPerPage);
    ASSERT_EQ(every.shots.size(), near.shots.size());
    for (size_t i = 0; i < every.shots.size(); ++i) {
        const engine::PixelImage& a = every.shots[i];
        const engine::PixelImage& b = near.shots[i];
        ASSERT_EQ(a.width, b.width);
        ASSERT_EQ(a.height, b.height);
        size_t differ = 0;
        for (size_t k = 0; k < a.pixels.size(); ++k)
            differ += a.pixels[k] != b.pixels[k];
        EXPECT_EQ(differ, 0u) << "shot " << i;
    }
    // The shots show what they should: the pages differ from one another.
    EXPECT_NE(every.shots[0].pixels, every.shots[1].pixels);
    EXPECT_NE(every.shots[1].pixels, every.shots[2].pixels);
}

TEST_F(HomeRenderTest, AFirstStartIsDrawnAt4K) {
    ASSERT_NO_FATAL_FAILURE(Start(2160, 3840));
    const engine::PixelImage home = Shot("home_first_start_4k");
    EXPECT_TRUE(Greenish(PixelAt(home, Find(std::string(kMain) + "ButtonPlay"), 0.1f, 0.5f)));
    ASSERT_TRUE(game.driver.Press("Home/Screen/TabBar/TabLeaderboard"));
    Shot("home_leaderboard_empty_4k");
}

// With a world leaderboard: the daily challenge beside the ranked run, and the world's board
// with the player's own row below its top rows.
TEST_F(HomeRenderTest, TheWorldBoardAndTheDailyEntryAreDrawn) {
    game.Runtime().GetSystem<platform::PlatformLink>().platform.server = WorldHomeServer::kAddress;
    WorldHomeServer server;
    server.top = 5;
    prefs.SetInt("gm", 1);
    prefs.SetInt("lvl", 3);
    prefs.SetString("dtm", std::to_string(Ticks(2024, 3, 1)));
    ASSERT_NO_FATAL_FAILURE(Start(360, 640));
    game.fake.http.AnswerAll(std::ref(server));
    const engine::PixelImage home = Shot("home_daily");
    EXPECT_TRUE(Find(std::string(kMain) + "ButtonDaily")->ActiveInHierarchy());
    EXPECT_EQ(Find(std::string(kMain) + "ButtonDaily/LabelArea/Label")
                  ->GetComponent<engine::Text>()
                  ->text,
              "Daily");
    // The ranked run keeps its warm colour in its half of the row.
    EXPECT_FALSE(Dark(PixelAt(home, Find(std::string(kMain) + "ButtonRanked"), 0.8f, 0.5f)));

    ASSERT_TRUE(game.driver.Press("Home/Screen/TabBar/TabLeaderboard"));
    game.fake.http.AnswerAll(std::ref(server));
    Shot("home_world_board");
}

}  // namespace
}  // namespace game
