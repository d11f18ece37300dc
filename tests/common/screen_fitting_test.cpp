/*
 * Checks how the game fits itself to a screen: the top inset worked out from safe area and
 * cut-outs, the frame rate, and the size of the camera's view. The inset is tested first as plain
 * arithmetic in AdjustSafeArea, then through a DisplayService that asks the fake device. The
 * camera test boots a small scene for each screen shape and reads the result from its components.
 */
#include <gtest/gtest.h>

#include "app/game_boot.h"
#include "common/camera_auto_size.h"
#include "common/display_service.h"

namespace game {
namespace {

TEST(DisplayService, TopInsetFollowsSafeAreaAndCutouts) {
    using platform::PixelRect;
    struct Case {
        const char* label;
        PixelRect safe;
        std::vector<PixelRect> cutouts;
        float expectedY;
    };
    // Rectangles count y from the bottom of a 2400 pixel screen: a safe area of height 2300 leaves
    // 2400 - 2300 = 100 at the top, and a cut-out starting at 2250 asks for 2400 - 2250 = 150. The
    // larger value comes back in y. A y that is not 0 is returned as it is, 48 in the last case.
    const Case cases[] = {
        {"plain screen", {0, 0, 1080, 2400}, {}, 0},
        {"status bar", {0, 0, 1080, 2300}, {}, 100},
        {"cut-out below the safe top", {0, 0, 1080, 2300}, {{500, 2250, 80, 150}}, 150},
        {"cut-out above the safe top", {0, 0, 1080, 2300}, {{500, 2310, 80, 90}}, 100},
        {"lowest of two cut-outs",
         {0, 0, 1080, 2300},
         {{0, 2280, 50, 120}, {900, 2200, 50, 200}},
         200},
        {"bottom inset kept as it is", {0, 48, 1080, 2252}, {{500, 2250, 80, 150}}, 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const PixelRect r = DisplayService::AdjustSafeArea(c.safe, 2400, c.cutouts);
        EXPECT_FLOAT_EQ(r.y, c.expectedY);
        EXPECT_FLOAT_EQ(r.x, c.safe.x);
        EXPECT_FLOAT_EQ(r.width, c.safe.width);
        EXPECT_FLOAT_EQ(r.height, c.safe.height);
    }
}

TEST(DisplayService, AsksTheDeviceAndSetsSixtyFramesASecond) {
    GameBoot game;
    game.fake.device.SetScreen(1080, 2400);
    game.fake.device.safeArea = {0, 0, 1080, 2300};
    game.fake.device.cutouts = {{500, 2250, 80, 150}};
    // Starts from 30, so that the 60 below can only come from the DisplayService constructor.
    game.Runtime().SetTargetFrameRate(30);
    DisplayService display(game.Runtime(), game.fake.device);
    EXPECT_EQ(game.Runtime().Clock().targetFrameRate, 60);
    EXPECT_FLOAT_EQ(display.SafeArea().y, 150);
}

TEST(CameraAutoSize, SizesTheViewForTheScreenShapeOnTheFirstFrame) {
    struct Case {
        float width, height, size;
    };
    for (const Case& c : {Case{900, 2000, 11.7f}, Case{1000, 2000, 10.53f}, Case{1080, 1920, 9.6f},
                          Case{1536, 2048, 9.6f}}) {
        SCOPED_TRACE(c.width / c.height);
        GameBoot game;
        game.fake.device.SetScreen(c.width, c.height);
        game.Runtime().RegisterScene("Fit", [](engine::Runtime& rt) {
            engine::GameObject* camera = rt.CreateObject("Camera");
            auto* fit = camera->AddComponent<CameraAutoSize>();
            fit->mainCamera = camera->AddComponent<OrthoCamera>();
            fit->background = rt.CreateObject("Background");
        });
        ASSERT_TRUE(game.Boot("Fit"));
        auto* fit = game.driver.Get<CameraAutoSize>("Camera");
        EXPECT_NEAR(fit->GetCurrentSize(), c.size, 1e-4);
        EXPECT_NEAR(game.driver.Get<OrthoCamera>("Camera")->orthographicSize, c.size, 1e-4);
        EXPECT_NEAR(fit->GetMaxPosX(), c.width / c.height * c.size, 1e-4);
        // On narrow screens the half width is held: 0.45 * 11.7 and 0.5 * 10.53 both give 5.265,
        // while 0.5625 * 9.6 gives 5.4.
        if (c.width / c.height < fit->normalRatio) {
            EXPECT_NEAR(fit->GetMaxPosX(), 5.265f, 1e-4);
        }
        EXPECT_FLOAT_EQ(game.Runtime().Find("Background")->rect.localScale.x, 1.146f);
    }
}

}  // namespace
}  // namespace game
