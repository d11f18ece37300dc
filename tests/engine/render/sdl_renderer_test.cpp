#include <gtest/gtest.h>

#include <filesystem>

#include "engine/backend/null/test_driver.h"
#include "engine/backend/sdl/sdl_backend.h"
#include "engine/backend/sdl/sdl_png.h"
#include "engine/render/render_layer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace engine {
namespace {

// The real renderer off-screen: a cached board layer and a HUD drawn each frame.
class SdlRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        SdlBackendOptions options;
        options.headless = true;
        options.width = 270;
        options.height = 480;
        std::string error;
        backend = SdlBackend::Create(rt, options, &error);
        ASSERT_TRUE(backend) << error;
        GameObject* canvas = rt.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        board = canvas->CreateChild("Board");
        board->SetSize({800, 800});
        board->AddComponent<RenderLayer>();
        ShapeStyle face;
        face.cornerRadius = 20;
        face.top = face.bottom = Color::Hex(0xfff5e0);
        for (int i = 0; i < 4; ++i) {
            GameObject* tile = board->CreateChild("Tile" + std::to_string(i));
            tile->SetSize({150, 160});
            tile->SetLocalPosition({float(i) * 120.0f - 200.0f, 0});
            tile->AddComponent<Image>(Sprite::Shape(face));
            tile->CreateChild("Face")->AddComponent<Image>(Sprite::Emoji("🍎"));
        }
        hud = canvas->CreateChild("Score");
        hud->SetSize({400, 80});
        hud->SetLocalPosition({0, 800});
        hud->AddComponent<Text>("Score 0", 60.0f);
        driver.Frames(1);
    }
    // Presents one frame; true when something was drawn and shown.
    bool Present() {
        const long before = backend->Presented();
        backend->Present(rt);
        return backend->Presented() > before;
    }

    TestDriver driver;
    Runtime& rt = driver.GetRuntime();
    std::unique_ptr<SdlBackend> backend;
    GameObject* board = nullptr;
    GameObject* hud = nullptr;
};

TEST_F(SdlRendererTest, RedrawsALayerOnlyWhenSomethingInsideChanged) {
    ASSERT_TRUE(Present());
    EXPECT_EQ(backend->Renderer().LayersRedrawn(), 1);
    EXPECT_FALSE(Present()) << "nothing changed, nothing drawn";

    hud->GetComponent<Text>()->SetText("Score 3");
    driver.Frames(1);
    ASSERT_TRUE(Present());
    EXPECT_EQ(backend->Renderer().LayersRedrawn(), 0) << "the HUD is outside the board's layer";

    board->Child(2)->GetComponent<Image>()->SetColor(Color::Hex(0xdddddd));
    driver.Frames(1);
    ASSERT_TRUE(Present());
    EXPECT_EQ(backend->Renderer().LayersRedrawn(), 1);
}

TEST_F(SdlRendererTest, CachedLayerLooksLikeDrawingItDirectly) {
    // Soft shadows and anti-aliased edges over a coloured backdrop show any alpha mistake made
    // when the layer's picture is composed.
    GameObject* backdrop = rt.Find("Canvas")->CreateChild("Backdrop");
    backdrop->SetAsFirstSibling();
    backdrop->StretchToParent();
    backdrop->AddComponent<Image>(Sprite{}, Color::Hex(0x3060c0));
    ShapeStyle soft;
    soft.cornerRadius = 30;
    soft.top = Color::Hex(0xffffff, 0.6f);
    soft.bottom = Color::Hex(0xffcc00, 0.9f);
    soft.shadowBlur = 12;
    board->Child(1)->GetComponent<Image>()->SetSprite(Sprite::Shape(soft));
    driver.Frames(1);

    const std::string dir = ::testing::TempDir();
    std::string error;
    ASSERT_TRUE(backend->Screenshot(rt, dir + "/layered.png", &error)) << error;
    board->GetComponent<RenderLayer>()->SetEnabled(false);
    driver.Frames(1);
    ASSERT_TRUE(backend->Screenshot(rt, dir + "/direct.png", &error)) << error;

    PixelImage layered, direct;
    ASSERT_TRUE(LoadPng(dir + "/layered.png", &layered, &error)) << error;
    ASSERT_TRUE(LoadPng(dir + "/direct.png", &direct, &error)) << error;
    ASSERT_EQ(layered.width, 270);
    ASSERT_EQ(layered.height, 480);
    ASSERT_EQ(direct.pixels.size(), layered.pixels.size());
    int worst = 0;
    for (size_t i = 0; i < direct.pixels.size(); ++i) {
        const uint32_t a = layered.pixels[i], b = direct.pixels[i];
        worst = std::max({worst, std::abs(RedOf(a) - RedOf(b)), std::abs(GreenOf(a) - GreenOf(b)),
                          std::abs(BlueOf(a) - BlueOf(b))});
    }
    EXPECT_LE(worst, 3);
}

}  // namespace
}  // namespace engine
