#include <gtest/gtest.h>
#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/backend/null/test_driver.h"
#include "engine/backend/sdl/sdl_backend.h"
#include "engine/backend/sdl/sdl_png.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace engine {
namespace {

// Pictures of one test in a folder of its own: tests run side by side.
std::string ShotDir() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string dir = ::testing::TempDir() + "/shots_" + test->test_suite_name() + "_" +
                            test->name() + "_" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    return dir;
}

// A hidden popup (a shadowed panel, a picture, an outlined title) over a HUD text, drawn by the
// real renderer off-screen.
class SdlPrepareTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenBackend());
        GameObject* canvas = rt.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        canvas->CreateChild("Hud")->AddComponent<Text>("Level 1", 60.0f);
        popup = canvas->CreateChild("Popup");
        frame = popup->CreateChild("Frame");
        frame->SetSize({800, 900});
        ShapeStyle panel;
        panel.cornerRadius = 50;
        panel.top = panel.bottom = Color::Hex(0xfff5e0);
        panel.shadowBlur = 20;
        panel.borderWidth = 6;
        panel.border = Color::Hex(0xffffff);
        frame->AddComponent<Image>(Sprite::Shape(panel));
        GameObject* picture = frame->CreateChild("Picture");
        picture->SetSize({200, 200});
        picture->AddComponent<Image>(Sprite::Emoji("⭐"));
        title = frame->CreateChild("Title");
        title->SetSize({700, 140});
        title->SetLocalPosition({0, 300});
        Text& text = *title->AddComponent<Text>("Defeated!", 96.0f);
        text.SetOutlineWidth(6);
        popup->SetActive(false);
        driver.Frames(1);
    }
    // A renderer of its own, which has seen nothing yet.
    void OpenBackend() {
        backend.reset();
        SdlBackendOptions options;
        options.headless = true;
        options.width = 270;
        options.height = 480;
        std::string error;
        backend = SdlBackend::Create(rt, options, &error);
        ASSERT_TRUE(backend) << error;
    }
    // The frame as the backend draws it now.
    PixelImage Shot(const std::string& name) {
        const std::string path = ShotDir() + "/" + name + ".png";
        std::string error;
        PixelImage image;
        EXPECT_TRUE(backend->Screenshot(rt, path, &error)) << error;
        EXPECT_TRUE(LoadPng(path, &image, &error)) << error;
        return image;
    }
    // Presents frames until the renderer has made every queued picture.
    void PresentUntilPrepared() {
        for (int i = 0; i < 100; ++i) {
            backend->Present(rt);
            if (!backend->Renderer().Preparing())
                return;
        }
        FAIL() << "still preparing after 100 frames";
    }
    // Pops the popup in as the game does, scale 0 to 1 over six frames, one frame drawn each.
    void PopIn() {
        popup->SetActive(true);
        for (int step = 0; step <= 6; ++step) {
            frame->SetLocalScale({float(step) / 6.0f, float(step) / 6.0f});
            driver.Frames(1);
            backend->Present(rt);
        }
    }

    TestDriver driver;
    Runtime& rt = driver.GetRuntime();
    std::unique_ptr<SdlBackend> backend;
    GameObject* popup = nullptr;
    GameObject* frame = nullptr;
    GameObject* title = nullptr;
};

TEST_F(SdlPrepareTest, APreparedPopupsFirstEntranceMakesNoTexture) {
    PresentUntilPrepared();
    const uint64_t made = backend->Renderer().TexturesMade();
    // The HUD text plus the popup's panel, picture, title and its outline.
    EXPECT_GE(made, 5u);
    const long presented = backend->Presented();
    PopIn();
    EXPECT_EQ(backend->Renderer().TexturesMade(), made);
    EXPECT_GE(backend->Presented() - presented, 6) << "every step of the entrance was drawn";

    // At rest, drawn again from scratch, it still needs nothing new.
    backend->Invalidate();
    backend->Present(rt);
    EXPECT_EQ(backend->Renderer().TexturesMade(), made);
}

TEST_F(SdlPrepareTest, AHiddenPopupWaitsAsStripsAndItsTexturesGoOnceIdle) {
    PresentUntilPrepared();
    SdlRenderer& renderer = backend->Renderer();
    // The panel's body alone, 200 x 225 pixels at this window's scale.
    const size_t panel = 200u * 225u * 4u;
    EXPECT_GT(renderer.StripBytes(), 0u);
    EXPECT_LT(renderer.CachedTextureBytes(), panel) << "nothing of the hidden popup is a texture";
    PopIn();
    EXPECT_GE(renderer.CachedTextureBytes(), panel);

    popup->SetActive(false);
    Text* hud = rt.Find("Canvas")->Child(0)->GetComponent<Text>();
    for (int i = 0; i < 3; ++i) {
        hud->SetText("Level " + std::to_string(2 + i));
        driver.Frames(1);
        backend->Present(rt);
    }
    EXPECT_LT(renderer.CachedTextureBytes(), panel) << "not drawn for two frames, so gone";
    const uint64_t made = renderer.TexturesMade();
    PopIn();
    EXPECT_EQ(renderer.TexturesMade(), made) << "widened again from its strip";
}

TEST_F(SdlPrepareTest, APictureTooLargeForTheTimeGivenIsMadeOverSeveralCalls) {
    backend->Present(rt);  // queues the scene's pictures
    SdlRenderer& renderer = backend->Renderer();
    ASSERT_TRUE(renderer.Preparing());
    int withoutAPicture = 0;
    for (int i = 0; i < 1000 && renderer.Preparing(); ++i) {
        const uint64_t made = renderer.TexturesMade();
        renderer.PrepareSome(1e-9);
        withoutAPicture += renderer.TexturesMade() == made;
    }
    EXPECT_FALSE(renderer.Preparing());
    // The panel's rows are made a band at a time, one band a call.
    EXPECT_GE(withoutAPicture, 2);
    const uint64_t made = renderer.TexturesMade();
    PopIn();
    EXPECT_EQ(renderer.TexturesMade(), made) << "what was made in parts is the picture drawn";
}

TEST_F(SdlPrepareTest, ANewPictureAfterPreparationIsMadeWhenDrawn) {
    PresentUntilPrepared();
    const uint64_t made = backend->Renderer().TexturesMade();
    title->GetComponent<Text>()->SetText("Cleared!");
    PopIn();
    // Nothing of the new title existed: its body and outline at each size it was drawn.
    EXPECT_GE(backend->Renderer().TexturesMade(), made + 4);
}

TEST_F(SdlPrepareTest, AScaledEntranceSettlesOnTheRestingPicture) {
    PresentUntilPrepared();
    PopIn();
    const PixelImage settled = Shot("settled");
    // A renderer that never saw the entrance draws the same frame.
    ASSERT_NO_FATAL_FAILURE(OpenBackend());
    const PixelImage fresh = Shot("fresh");
    ASSERT_EQ(settled.pixels.size(), fresh.pixels.size());
    EXPECT_EQ(settled.pixels, fresh.pixels);
}

// A window's renderer makes what it prepares on a helper: the same pictures, so the entrance
// makes nothing and its frame is the one a renderer that made them in slices draws.
TEST_F(SdlPrepareTest, PicturesMadeOnAHelperAreThoseFramesWouldMake) {
    SdlRenderer& renderer = backend->Renderer();
    renderer.PrepareOnHelper(true);
    backend->Present(rt);
    ASSERT_TRUE(renderer.Preparing());
    for (int i = 0; i < 100 && renderer.PrepareSome(0.1); ++i) {
    }
    ASSERT_FALSE(renderer.Preparing());
    const uint64_t made = renderer.TexturesMade();
    EXPECT_GE(made, 5u);
    PopIn();
    EXPECT_EQ(renderer.TexturesMade(), made);

    const PixelImage helper = Shot("helper");
    ASSERT_NO_FATAL_FAILURE(OpenBackend());
    ASSERT_FALSE(backend->Renderer().PreparesOnHelper());
    PresentUntilPrepared();
    const PixelImage slices = Shot("slices");
    ASSERT_FALSE(helper.pixels.empty());
    EXPECT_EQ(helper.pixels, slices.pixels);
}

// A new scene's queue replaces the one the helper works on: nothing of the old one is kept,
// whenever the helper ends it, and the renderer can go while the helper is busy.
TEST_F(SdlPrepareTest, AQueueReplacedWhileTheHelperMakesItLeavesNothingBehind) {
    SdlRenderer& renderer = backend->Renderer();
    renderer.PrepareOnHelper(true);
    backend->Present(rt);
    renderer.PrepareSome(0);
    renderer.Prepare(DrawList{}, Viewport{0, 0, 270, 480});
    EXPECT_FALSE(renderer.Preparing());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    renderer.PrepareSome(0.05);
    EXPECT_EQ(renderer.StripBytes(), 0u);

    backend->Invalidate();
    backend->Present(rt);
    renderer.Prepare(DrawList{}, Viewport{0, 0, 270, 480});
    backend->Present(rt);
    renderer.PrepareSome(0);
    backend.reset();
}

}  // namespace
}  // namespace engine
