/*
 * Draws small hand-built scenes with the SDL renderer off-screen, at 270 by 480 pixels, and checks
 * both the pixels and the work they took. Tests that count work change an object, run a driver
 * frame so the runtime takes the change in, present, and then read the renderer's counters. Tests
 * that compare pictures draw one scene in two ways, save both as PNG, load them back and ask for
 * equal pixels. One fixture has a single runtime and backend; the other runs the same scene in two
 * runtimes, to hold a renderer with a past against a new one.
 */
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <string>

#include <filesystem>
#include <functional>

#include "engine/backend/input_listener.h"
#include "engine/backend/null/test_driver.h"
#include "engine/backend/sdl/sdl_backend.h"
#include "engine/backend/sdl/sdl_png.h"
#include "engine/render/render_layer.h"
#include "engine/render/shape_raster.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/text.h"

namespace engine {
namespace {

// Pictures of one test in a folder of its own: tests run side by side.
std::string ShotDir() {
    // Outside a running test gtest returns null here, so the folder may only be asked for from a
    // test body or its fixture.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // The suite and test names keep two tests apart, and the process id keeps two runs of the same
    // test apart when they share a temp folder. Within one test the folder is the same on each
    // call, so a second picture of the same name replaces the first.
    const std::string dir = ::testing::TempDir() + "/shots_" + test->test_suite_name() + "_" +
                            test->name() + "_" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    return dir;
}

// The real renderer off-screen: a cached board layer and a HUD drawn each frame.
class SdlRendererTest : public ::testing::Test {
protected:
    // gtest skips the test body after a fatal failure in here, so the tests use the backend
    // without a null check. The backend comes before the scene, so the frame run at the end
    // already lays the objects out for its window.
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
            // The tiles stand at x -200, -80, 40 and 160, 120 units apart but 150 wide, so each
            // overlaps the next by 30. Redrawing the area of one tile therefore has to bring back
            // the edges of its neighbours too.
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
        // Shown frames are counted before and after. False thus covers two cases: nothing has
        // changed, or a new scene is being held back while its pictures and layers are made.
        const long before = backend->Presented();
        backend->Present(rt);
        return backend->Presented() > before;
    }
    // The frame as the backend draws it now, kept in the test's folder as NAME.png.
    PixelImage Shot(const std::string& name) {
        const std::string path = ShotDir() + "/" + name + ".png";
        std::string error;
        PixelImage image;
        // The ASSERT macros return without a value, so a function that returns an image has to use
        // EXPECT. After a failed screenshot or load the test goes on with whatever the image
        // holds, which is why callers compare sizes before they index the pixels of two images
        // together.
        EXPECT_TRUE(backend->Screenshot(rt, path, &error)) << error;
        EXPECT_TRUE(LoadPng(path, &image, &error)) << error;
        return image;
    }

    // The order of these members matters: the reference below binds to the runtime inside the
    // driver, and the backend, declared after both, is destroyed before the runtime it was created
    // for.
    TestDriver driver;
    Runtime& rt = driver.GetRuntime();
    std::unique_ptr<SdlBackend> backend;
    GameObject* board = nullptr;
    GameObject* hud = nullptr;
};

TEST_F(SdlRendererTest, RedrawsALayerOnlyWhenSomethingInsideChanged) {
    ASSERT_TRUE(Present());
    // LayersRedrawn speaks of the last frame drawn and is not a total: over the three frames shown
    // in this test it reads 1, 0 and 1.
    EXPECT_EQ(backend->Renderer().LayersRedrawn(), 1);
    EXPECT_FALSE(Present()) << "nothing changed, nothing drawn";

    hud->GetComponent<Text>()->SetText("Score 3");
    driver.Frames(1);
    ASSERT_TRUE(Present());
    EXPECT_EQ(backend->Renderer().LayersRedrawn(), 0) << "the HUD is outside the board's layer";

    // The tile is part of the board's cached picture, so its new tint can't reach the screen
    // unless that picture is redrawn.
    board->Child(2)->GetComponent<Image>()->SetColor(Color::Hex(0xdddddd));
    driver.Frames(1);
    ASSERT_TRUE(Present());
    EXPECT_EQ(backend->Renderer().LayersRedrawn(), 1);
}

TEST_F(SdlRendererTest, ANewSceneIsFirstDrawnOnceItHasSetItselfUp) {
    // Deals its tiles into a cached layer when it starts, as the game screen does.
    struct Deal : Component {
        // Set by the scene's builder right after AddComponent returns. That is early enough
        // because Start runs only in the frame after the one that builds the scene.
        GameObject* board = nullptr;
        void Start() override {
            for (int i = 0; i < 3; ++i) {
                GameObject* tile = board->CreateChild("Tile");
                tile->SetSize({150, 160});
                tile->SetLocalPosition({float(i) * 170.0f - 170.0f, 0});
                tile->AddComponent<Image>(Sprite::Emoji("⭐"));
            }
        }
    };
    rt.RegisterScene("Deal", [](Runtime& r) {
        GameObject* root = r.CreateObject("Table");
        root->AddComponent<Canvas>();
        GameObject* board = root->CreateChild("Board");
        board->AddComponent<RenderLayer>();
        root->AddComponent<Deal>()->board = board;
    });
    ASSERT_TRUE(Present());
    ASSERT_TRUE(rt.LoadScene("Deal"));
    driver.Frames(1);  // built at the end of this frame, started in the next
    const SdlRenderer& renderer = backend->Renderer();
    // This one is a running total, so it also shows layer work done ahead of a frame that is not
    // presented. It already contains what the first scene drew, hence the differences taken below.
    const int64_t before = renderer.LayerPixelsDrawn();
    EXPECT_FALSE(Present()) << "not drawn before it started";
    EXPECT_EQ(renderer.LayerPixelsDrawn(), before) << "nor drawn ahead";
    int frames = 0;
    // How many frames the scene needs before it shows is not fixed, so up to ten are allowed. The
    // break skips the increment, and the count reaches 10 only if none of them was shown.
    for (; frames < 10; ++frames) {
        driver.Frames(1);
        if (Present())
            break;
    }
    ASSERT_LT(frames, 10);
    const int64_t drawn = renderer.LayerPixelsDrawn() - before;
    EXPECT_GT(drawn, 0);
    driver.Frames(1);
    EXPECT_FALSE(Present()) << "its layer is drawn once";
    EXPECT_EQ(renderer.LayerPixelsDrawn() - before, drawn);
}

TEST_F(SdlRendererTest, ANewSceneWaitsOnTheLastFrameUntilThePicturesItDrawsAreMade) {
    // Big distinct shapes in a layer and outside it: more than one frame's share to make.
    rt.RegisterScene("Panels", [](Runtime& r) {
        GameObject* root = r.CreateObject("Panels");
        root->AddComponent<Canvas>();
        GameObject* layer = root->CreateChild("Layer");
        layer->StretchToParent();
        layer->AddComponent<RenderLayer>();
        // Radius, colours and size all change with i, from 900 by 1700 down to 790 by 1480, so no
        // two panels can share a texture; the exact count of 12 at the end depends on that. Even
        // numbers go into the layer and odd ones beside it, six each.
        for (int i = 0; i < 12; ++i) {
            ShapeStyle style;
            style.cornerRadius = float(20 + i);
            style.top = Color::Hex(0x204080u + uint32_t(i) * 0x0a0503u, 0.8f);
            style.bottom = Color::Hex(0xf0c020u - uint32_t(i) * 0x030507u, 0.9f);
            style.shadowBlur = 12;
            GameObject* panel = (i % 2 ? root : layer)->CreateChild("Panel");
            panel->SetSize({float(900 - i * 10), float(1700 - i * 20)});
            panel->AddComponent<Image>(Sprite::Shape(style));
        }
    });
    ASSERT_TRUE(Present());
    ASSERT_TRUE(rt.LoadScene("Panels"));
    driver.Frames(2);  // built, then started
    const uint64_t before = backend->Renderer().TexturesMade();
    EXPECT_FALSE(Present()) << "the last frame stays while the pictures are made";
    EXPECT_TRUE(backend->Renderer().Preparing());
    // Starts at 1 for the Present just refused above.
    int held = 1;
    uint64_t madeWhileHeld = 0;
    for (; held < 200; ++held) {
        driver.Frames(1);
        // Read before Present, so a picture made by the very call that shows the scene does not
        // count as made during the wait. Each round overwrites the value, and the one left over is
        // from just before the shown frame.
        madeWhileHeld = backend->Renderer().TexturesMade() - before;
        if (Present())
            break;
    }
    ASSERT_LT(held, 200) << "drawn after a while in any case";
    EXPECT_GE(madeWhileHeld, 6u) << "most pictures are made while the last frame stays";
    EXPECT_EQ(backend->Renderer().TexturesMade() - before, 12u) << "each once";
}

TEST_F(SdlRendererTest, APressWhileTheLastSceneStillShowsDoesNotReachTheNewOne) {
    // Counts the presses that get through the backend. The empty overrides swallow what the test
    // does not look at, such as the release that follows each press.
    struct Presses : InputListener {
        int downs = 0;
        void OnPointerDown(Vec2) override { ++downs; }
        void OnPointerMove(Vec2) override {}
        void OnPointerUp(Vec2) override {}
        void OnKey(Key, bool) override {}
        void OnText(const std::string&) override {}
        void OnPaste(const std::string&) override {}
    } presses;
    backend->SetInputListener(&presses);
    // SDL_PushEvent copies the event into SDL's queue, so one struct serves for both the press and
    // the release: only the type changes, while button and place stay. The release is sent along
    // so that no button is left held for the next call, and PumpEvents then hands on what was
    // queued.
    auto press = [&] {
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = 100;
        e.button.y = 200;
        SDL_PushEvent(&e);
        e.type = SDL_MOUSEBUTTONUP;
        SDL_PushEvent(&e);
        backend->PumpEvents(rt);
    };
    rt.RegisterScene("Big", [](Runtime& r) {
        GameObject* root = r.CreateObject("Big");
        root->AddComponent<Canvas>();
        GameObject* layer = root->CreateChild("Layer");
        layer->StretchToParent();
        layer->AddComponent<RenderLayer>();
        for (int i = 0; i < 8; ++i) {
            ShapeStyle style;
            style.cornerRadius = float(30 + i);
            style.shadowBlur = 16;
            style.top = style.bottom = Color::Hex(0x305090u + uint32_t(i) * 0x101010u);
            GameObject* panel = (i % 2 ? root : layer)->CreateChild("Panel");
            panel->SetSize({float(1000 - i * 10), float(1800 - i * 20)});
            panel->AddComponent<Image>(Sprite::Shape(style));
        }
    });
    ASSERT_TRUE(Present());
    press();
    EXPECT_EQ(presses.downs, 1) << "a shown scene takes presses";
    ASSERT_TRUE(rt.LoadScene("Big"));
    driver.Frames(2);
    ASSERT_FALSE(Present()) << "held on the last frame";
    press();
    EXPECT_EQ(presses.downs, 1) << "not while the last scene is on the screen";
    // Its pictures made, the new scene still waits while its layer is drawn.
    bool shown = false;
    // Stops after the first frame that leaves no picture to make. The scene must still be hidden
    // at that point, or the second half of the hold, the wait for its layers, would go untested.
    for (int i = 0; i < 200 && backend->Renderer().Preparing() && !shown; ++i) {
        driver.Frames(1);
        shown = Present();
    }
    ASSERT_FALSE(shown);
    ASSERT_TRUE(backend->Holding());
    press();
    EXPECT_EQ(presses.downs, 1) << "nor while its layers are drawn ahead";
    // Only the layers hold the scene back now. The limit of 200 frames turns a hold that never
    // ends into a failed test instead of a hanging one.
    for (int i = 0; i < 200 && !shown; ++i) {
        driver.Frames(1);
        shown = Present();
    }
    ASSERT_TRUE(shown);
    EXPECT_FALSE(backend->Holding());
    press();
    // Of the four presses sent, the first and the last arrive. The two sent during the hold must
    // be dropped and not kept for later, or the count would be 4 by now.
    EXPECT_EQ(presses.downs, 2) << "once the new scene shows";
}

TEST_F(SdlRendererTest, ANewScenesFirstFrameOnlyComposesTheLayersDrawnWhileTheLastOneStayed) {
    // A backdrop and a board of tiles in layers of their own, too much to draw in one frame's
    // share, and a score drawn each frame.
    rt.RegisterScene("Table", [](Runtime& r) {
        GameObject* root = r.CreateObject("Table");
        root->AddComponent<Canvas>();
        GameObject* backdrop = root->CreateChild("Backdrop");
        backdrop->StretchToParent();
        backdrop->AddComponent<RenderLayer>();
        ShapeStyle sky;
        sky.top = Color::Hex(0x3060c0);
        sky.bottom = Color::Hex(0xc04080);
        backdrop->AddComponent<Image>(Sprite::Shape(sky))->SetPreserveAspect(false);
        GameObject* board = root->CreateChild("Board");
        board->SetSize({1000, 1600});
        board->AddComponent<RenderLayer>();
        ShapeStyle face;
        face.cornerRadius = 20;
        face.top = Color::Hex(0xfff5e0);
        face.bottom = Color::Hex(0xf0d8b0, 0.9f);
        face.shadowBlur = 10;
        // Six columns from x -350 to 350 and twenty rows from y -700 to 630. Rows are 70 units
        // apart while a tile is 160 high, so the tiles overlap by more than half and the layer
        // costs far more drawing than its area alone would suggest.
        for (int i = 0; i < 120; ++i) {
            GameObject* tile = board->CreateChild("Tile");
            tile->SetSize({150, 160});
            tile->SetLocalPosition({float(i % 6) * 140.0f - 350.0f, float(i / 6) * 70.0f - 700.0f});
            tile->AddComponent<Image>(Sprite::Shape(face));
            tile->CreateChild("Face")->AddComponent<Image>(Sprite::Emoji(i % 2 ? "🍎" : "⭐"));
        }
        root->CreateChild("Score")->AddComponent<Text>("Score 0", 60.0f);
    });
    ASSERT_TRUE(Present());
    ASSERT_TRUE(rt.LoadScene("Table"));
    driver.Frames(2);
    int held = 0, filling = 0;
    bool shown = false;
    for (; held < 200 && !shown; ++held) {
        shown = Present();
        // Adds one for each Present that showed nothing although no picture was left to make,
        // which is time spent on the layers. Preparing is asked after Present, so a call that
        // finishes the last picture without showing the scene counts as well.
        filling += !shown && !backend->Renderer().Preparing();
        driver.Frames(1);
    }
    ASSERT_TRUE(shown);
    EXPECT_GE(filling, 2) << "held while the layers were drawn";
    // The loop runs one more driver frame after the scene has shown, but does not present again,
    // so the counter still describes the shown frame.
    EXPECT_EQ(backend->Renderer().LayersRedrawn(), 0) << "the shown frame drew no layer";
    EXPECT_GT(backend->Renderer().LayerPixelsDrawn(), 0);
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

    const PixelImage layered = Shot("layered");
    // With the component off, the same tiles stay where they are but are drawn straight into the
    // frame instead of through the layer's picture.
    board->GetComponent<RenderLayer>()->SetEnabled(false);
    driver.Frames(1);
    const PixelImage direct = Shot("direct");
    ASSERT_EQ(layered.width, 270);
    ASSERT_EQ(layered.height, 480);
    ASSERT_EQ(direct.pixels.size(), layered.pixels.size());
    int worst = 0;
    for (size_t i = 0; i < direct.pixels.size(); ++i) {
        // Keeps the largest difference of one colour channel rather than a number of differing
        // pixels, so a failure tells how far off the blend is. Alpha is left out of the
        // comparison.
        const uint32_t a = layered.pixels[i], b = direct.pixels[i];
        worst = std::max({worst, std::abs(RedOf(a) - RedOf(b)), std::abs(GreenOf(a) - GreenOf(b)),
                          std::abs(BlueOf(a) - BlueOf(b))});
    }
    // The layer's picture blends onto what lies under it just as the frame does.
    EXPECT_EQ(worst, 0);
}

TEST_F(SdlRendererTest, ABigShapeInALayerIsDrawnInBandsAsItsTextureWouldDrawIt) {
    // A backdrop larger than the window in a layer of its own, as the game's is; one corner, its
    // border and its gradient show.
    GameObject* backdrop = rt.Find("Canvas")->CreateChild("Backdrop");
    backdrop->SetAsFirstSibling();
    backdrop->AddComponent<RenderLayer>();
    GameObject* sky = backdrop->CreateChild("Sky");
    sky->SetSize({2400, 4200});
    // At 4 units a pixel the window shows x from -540 to 540 and y from -960 to 960. The shape
    // spans -300 to 2100 and -600 to 3600, so its lower left corner is in view and the rest runs
    // out past the right and top edges.
    sky->SetLocalPosition({900, 1500});
    ShapeStyle style;
    style.cornerRadius = 200;
    style.top = Color::Hex(0x3060c0);
    style.bottom = Color::Hex(0x8040a0);
    style.borderWidth = 40;
    style.border = Color::Hex(0xffe080, 0.7f);
    sky->AddComponent<Image>(Sprite::Shape(style));
    driver.Frames(1);

    const PixelImage banded = Shot("banded");
    // 600 x 1050 pixels at this window's scale: no texture holds it.
    const size_t whole = 600u * 1050u * 4u;
    // A texture of the whole shape would take 2,520,000 bytes by itself, so a cache smaller than
    // that proves none was made. The strips checked next are what the bands are drawn from.
    EXPECT_LT(backend->Renderer().CachedTextureBytes(), whole);
    EXPECT_GT(backend->Renderer().StripBytes(), 0u);
    backdrop->GetComponent<RenderLayer>()->SetEnabled(false);
    driver.Frames(1);
    const PixelImage fromTexture = Shot("whole");
    EXPECT_GE(backend->Renderer().CachedTextureBytes(), whole) << "drawn from its texture";
    ASSERT_EQ(banded.pixels.size(), fromTexture.pixels.size());
    EXPECT_EQ(banded.pixels, fromTexture.pixels);
}

TEST_F(SdlRendererTest, APictureTurnedOnceInALayerDrawsTheSamePixelsAsTurningItOnEachCopy) {
    // A lattice of turned tiles over a gradient, as the game's backdrop has: several sizes, angles
    // and tints, at fractions of a pixel, and some across the window's edges.
    GameObject* backdrop = rt.Find("Canvas")->CreateChild("Backdrop");
    backdrop->SetAsFirstSibling();
    backdrop->StretchToParent();
    ShapeStyle sky;
    sky.top = Color::Hex(0x3060c0);
    sky.bottom = Color::Hex(0xc04080);
    backdrop->AddComponent<Image>(Sprite::Shape(sky))->SetPreserveAspect(false);
    backdrop->AddComponent<RenderLayer>();
    ShapeStyle tile;
    tile.cornerRadius = 14;
    tile.top = Color::Hex(0xffffff, 0.2f);
    tile.bottom = Color::Hex(0xffee88, 0.6f);
    tile.borderWidth = 3;
    tile.border = Color::Hex(0x203040, 0.8f);
    const float angles[] = {45.0f, 30.0f, -17.5f};
    // Width and angle both follow i % 3, so the 48 tiles come in three kinds: 54 wide at 45
    // degrees, 55 at 30 and 56 at -17.5. Tint and fade follow i % 2 and i % 4 and must not add
    // kinds: the count of 3 below holds only if tiles of different tints share one turned picture.
    for (int i = 0; i < 48; ++i) {
        GameObject* o = backdrop->CreateChild("Tile");
        o->SetSize({54 + float(i % 3), 54});
        // Steps of 170.3 and 391.7 units are 42.575 and 97.925 pixels, which puts the tiles on
        // different fractions of a pixel. The last column is centred at x 572.1 and the top row at
        // y 958.5, so tiles there cross the edges at 540 and 960.
        o->SetLocalPosition({float(i % 8) * 170.3f - 620.0f, float(i / 8) * 391.7f - 1000.0f});
        o->SetLocalRotation(angles[i % 3]);
        o->AddComponent<Image>(Sprite::Shape(tile),
                               Color::Hex(i % 2 ? 0xffffff : 0xa0ffd0, i % 4 == 3 ? 0.5f : 1.0f));
    }
    driver.Frames(1);

    const PixelImage turned = Shot("turned");
    EXPECT_EQ(backend->Renderer().PicturesTurned(), 3u) << "one a size and angle";
    // Drawn straight into the frame, SDL turns each tile as it copies it.
    backdrop->GetComponent<RenderLayer>()->SetEnabled(false);
    driver.Frames(1);
    const PixelImage direct = Shot("direct");
    ASSERT_EQ(turned.pixels.size(), direct.pixels.size());
    int differing = 0;
    for (size_t i = 0; i < direct.pixels.size(); ++i)
        differing += turned.pixels[i] != direct.pixels[i];
    EXPECT_EQ(differing, 0);
}

TEST_F(SdlRendererTest, AChangeInsideALayerRedrawsOnlyTheAreaThatChanged) {
    ASSERT_TRUE(Present());
    // Counts the pixels of the last drawn frame only. The first frame has to draw the layer in
    // full, which makes its count the yardstick for the two partial redraws below.
    const int64_t whole = backend->Renderer().LayerPixelsRedrawn();
    ASSERT_GT(whole, 0);

    board->Child(2)->GetComponent<Image>()->SetColor(Color::Hex(0xdddddd));
    driver.Frames(1);
    ASSERT_TRUE(Present());
    EXPECT_EQ(backend->Renderer().LayersRedrawn(), 1);
    const int64_t one = backend->Renderer().LayerPixelsRedrawn();
    EXPECT_GT(one, 0);
    EXPECT_LT(one * 2, whole) << "one tile of four";

    // A tile taken off the board leaves a hole of its size only.
    board->Child(0)->SetActive(false);
    driver.Frames(1);
    ASSERT_TRUE(Present());
    EXPECT_LT(backend->Renderer().LayerPixelsRedrawn() * 2, whole);
}

TEST_F(SdlRendererTest, AnEffectOverALayerDrawsEachFrameWithoutRedrawingTheLayer) {
    // In the tree the glow belongs to a tile inside the layer; DrawOverLayer is what keeps it out
    // of the cached picture. Without that component each step of the fade would be a change inside
    // the layer and redraw it.
    GameObject* glow = board->Child(1)->CreateChild("Glow");
    glow->SetSize({170, 180});
    auto* light = glow->AddComponent<Image>(Sprite::Shape(ShapeStyle{}));
    glow->AddComponent<DrawOverLayer>();
    driver.Frames(1);
    ASSERT_TRUE(Present());
    for (float alpha : {0.8f, 0.5f, 0.2f}) {
        light->SetAlpha(alpha);
        driver.Frames(1);
        ASSERT_TRUE(Present()) << "the fading glow is drawn";
        EXPECT_EQ(backend->Renderer().LayersRedrawn(), 0) << alpha;
    }

    // Over the board: over the tiles after its own too, unlike a part of the layer.
    light->SetColor(Color::Hex(0xff0000));
    driver.Frames(1);
    const PixelImage shot = Shot("over");
    ASSERT_FALSE(shot.pixels.empty());
    // Tile 2's centre-left, inside the glow's reach: red, not the tile's cream.
    const Vec2 inside = board->Child(2)->WorldRect().Center() - Vec2{14, 0};
    // World positions are window pixels with y going up, while row 0 of the image is at the top,
    // hence 479 minus y. Tile 2 is centred at x 145, so the point is at 131, between that tile's
    // left edge at 126.25 and the glow's right edge at 136.25.
    const uint32_t p = shot.At(int(inside.x), 479 - int(inside.y));
    EXPECT_GT(RedOf(p), 200);
    EXPECT_LT(GreenOf(p), 40);
}

// One scene in two worlds: one backend follows every change, a fresh one draws each state from
// nothing. Their pictures must agree to the pixel.
class LayerUpdateTest : public ::testing::Test {
protected:
    struct World {
        // Declared before the backend so that it is destroyed after it: the backend is created for
        // the runtime inside this driver.
        TestDriver driver;
        std::unique_ptr<SdlBackend> backend;
        GameObject* under = nullptr;
        GameObject* board = nullptr;
    };
    static std::unique_ptr<SdlBackend> Open(Runtime& rt) {
        SdlBackendOptions options;
        options.headless = true;
        options.width = 270;
        options.height = 480;
        std::string error;
        auto backend = SdlBackend::Create(rt, options, &error);
        // Only EXPECT can be used in a function that returns a value, so a failure comes back as a
        // null pointer and each caller asserts on the result before using it.
        EXPECT_TRUE(backend) << error;
        return backend;
    }
    // Gives the same scene each time it is called, which the comparisons rest on. The order of the
    // board's children counts too: tiles 0 to 5, then the label, then the bar. The blue picture
    // under the board is only 500 high, so the tiles blend over it while the label at y 300 and
    // the bar at -300 lie beyond it.
    static void Build(World& w) {
        Runtime& rt = w.driver.GetRuntime();
        GameObject* canvas = rt.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        w.under = canvas->CreateChild("Under");
        w.under->SetSize({900, 500});
        w.under->AddComponent<Image>(Sprite{}, Color::Hex(0x3060c0));
        w.board = canvas->CreateChild("Board");
        w.board->SetSize({900, 900});
        w.board->AddComponent<RenderLayer>();
        ShapeStyle tile;
        tile.cornerRadius = 20;
        tile.top = Color::Hex(0xfff5e0);
        tile.bottom = Color::Hex(0xf0d8b0, 0.85f);
        tile.borderWidth = 4;
        tile.border = Color::Hex(0x8060c0);
        tile.shadowBlur = 12;
        for (int i = 0; i < 6; ++i) {
            GameObject* t = w.board->CreateChild("Tile" + std::to_string(i));
            t->SetSize({150, 160});
            // Three columns 130 units apart and two rows 140 apart. With tiles of 150 by 160 both
            // directions overlap by 20, so drawing order shows in the shadows and in the partly
            // transparent lower colour.
            t->SetLocalPosition({float(i % 3) * 130.0f - 130.0f, float(i / 3) * 140.0f - 70.0f});
            t->AddComponent<Image>(Sprite::Shape(tile));
            t->CreateChild("Face")->AddComponent<Image>(Sprite::Emoji(i % 2 ? "🍎" : "⭐"));
        }
        GameObject* label = w.board->CreateChild("Label");
        label->SetSize({500, 80});
        label->SetLocalPosition({0, 300});
        label->AddComponent<Text>("Level 1", 60.0f)->SetOutlineWidth(3);
        GameObject* bar = w.board->CreateChild("Bar");
        bar->SetSize({600, 40});
        bar->SetLocalPosition({0, -300});
        auto* fill = bar->AddComponent<Image>(Sprite::Shape(tile));
        fill->SetFillMethod(FillMethod::Horizontal);
        fill->SetFillAmount(0.7f);
        w.driver.Frames(1);
    }
    // Big shadowed panels beside the layer's tiles, faces and texts: enough to start helpers.
    static void Panels(World& w) {
        // The panels become children of the canvas, not of the board, so they stay outside the
        // layer. Each has its own size, radius and upper colour and therefore needs a picture of
        // its own.
        GameObject* canvas = w.board->Parent();
        for (int i = 0; i < 4; ++i) {
            GameObject* panel = canvas->CreateChild("Panel");
            panel->SetSize({float(900 - i * 60), float(1500 - i * 90)});
            panel->SetAnchoredPosition({float(i * 15), float(-i * 20)});
            ShapeStyle s;
            s.cornerRadius = float(40 + 5 * i);
            s.top = Color::Hex(0xffffff, 0.3f + 0.1f * float(i));
            s.bottom = Color::Hex(0x80c0ff, 0.5f);
            s.borderWidth = 6;
            s.border = Color::Hex(0x203060, 0.7f);
            s.shadowBlur = 16;
            panel->AddComponent<Image>(Sprite::Shape(s));
            GameObject* icon = panel->CreateChild("Icon");
            icon->SetSize({220, 200});
            icon->SetAnchoredPosition({float(i * 60 - 90), 300});
            icon->AddComponent<Image>(Sprite::Emoji(i % 2 ? "🎁" : "🏆"));
            GameObject* caption = panel->CreateChild("Caption");
            caption->SetSize({600, 100});
            caption->SetAnchoredPosition({0, float(-200 - i * 100)});
            caption->AddComponent<Text>("Panel " + std::to_string(i), 60.0f)->SetOutlineWidth(3);
        }
    }
    void SetUp() override {
        // Both worlds are built alike before there is a renderer. The followed one gets its
        // backend here and keeps it for the whole test; the other gets a new one in each Step.
        Build(followed);
        Build(fresh);
        followed.backend = Open(followed.driver.GetRuntime());
        ASSERT_TRUE(followed.backend);
    }
    // Applies a change to both worlds, draws the followed one, and compares with a fresh draw.
    // With `part`, the followed backend must have redrawn less than the whole layer.
    template <typename Change>
    void Step(const std::string& what, Change change, bool part = false) {
        // Changes stay in both worlds, so the steps of one test add up and only the second
        // renderer starts from nothing. A failed ASSERT leaves this function alone: a caller that
        // loops over changes goes on with the next one.
        SCOPED_TRACE(what);
        fresh.backend = Open(fresh.driver.GetRuntime());
        ASSERT_TRUE(fresh.backend);
        for (World* w : {&followed, &fresh}) {
            change(*w);
            w->driver.Frames(1);
        }
        const std::string dir = ShotDir();
        std::string error;
        ASSERT_TRUE(
            followed.backend->Screenshot(followed.driver.GetRuntime(), dir + "/a.png", &error))
            << error;
        const int64_t redrawn = followed.backend->Renderer().LayerPixelsRedrawn();
        // The first Step sets the yardstick, so it has to draw the whole layer and must not be
        // marked as a part: its own count, doubled, can't be less than itself.
        if (whole == 0)
            whole = redrawn;
        if (part) {
            EXPECT_GT(redrawn, 0);
            EXPECT_LT(redrawn * 2, whole);
        }
        ASSERT_TRUE(fresh.backend->Screenshot(fresh.driver.GetRuntime(), dir + "/b.png", &error))
            << error;
        fresh.backend.reset();
        PixelImage a, b;
        ASSERT_TRUE(LoadPng(dir + "/a.png", &a, &error)) << error;
        ASSERT_TRUE(LoadPng(dir + "/b.png", &b, &error)) << error;
        ASSERT_EQ(a.pixels.size(), b.pixels.size());
        size_t differ = 0;
        for (size_t i = 0; i < a.pixels.size(); ++i)
            differ += a.pixels[i] != b.pixels[i];
        EXPECT_EQ(differ, 0u);
    }

    World followed;
    World fresh;
    int64_t whole = 0;
};

TEST_F(LayerUpdateTest, ALayerDrawnAheadARowAtATimeLooksLikeOneDrawnAtOnce) {
    // Drawn ahead of its frame with no time to spare, a layer is cut into bands at every row;
    // a change between two bands, or a frame drawn before the last band, is drawn too.
    auto turn = [](World& w) {
        GameObject* t = w.board->CreateChild("Turned");
        t->SetSize({150, 160});
        t->SetLocalPosition({60, 20});
        t->SetLocalRotation(30);
        ShapeStyle s;
        s.cornerRadius = 24;
        s.top = s.bottom = Color::Hex(0xffd54a, 0.6f);
        s.shadowBlur = 18;
        t->AddComponent<Image>(Sprite::Shape(s));
    };
    struct Case {
        const char* what;
        // Applied after this many bands, if any.
        std::function<void(World&)> midway;
        // Drawn after the bands so far rather than all of them.
        bool early;
    };
    const Case cases[] = {
        {"still", nullptr, false},
        {"a tile moved midway",
         [](World& w) {
             w.board->Child(1)->SetLocalPosition({7, -63});
         },
         false},
        {"what lies under changed midway",
         [](World& w) { w.under->GetComponent<Image>()->SetColor(Color::Hex(0xc04030)); }, false},
        {"drawn before the last band", nullptr, true},
        {"a text changed, then drawn before the last band",
         [](World& w) { w.board->FindChild("Label")->GetComponent<Text>()->SetText("Level 20"); },
         true},
    };
    // A midway change comes after 60 calls, and the early cases stop after 120, so a change there
    // has as many calls after it as before it. The layer has to need at least 120 calls for this
    // to work, which is checked after the loop.
    constexpr int kMidway = 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World ahead, once;
        for (World* w : {&ahead, &once}) {
            Build(*w);
            turn(*w);
            w->driver.Frames(1);
        }
        ahead.backend = Open(ahead.driver.GetRuntime());
        once.backend = Open(once.driver.GetRuntime());
        ASSERT_TRUE(ahead.backend && once.backend);
        // Laid out for the window.
        ahead.driver.Frames(1);
        once.driver.Frames(1);
        SdlRenderer& renderer = ahead.backend->Renderer();
        DrawList list;
        int bands = 0;
        bool more = true;
        // Ends when the layer is full, when an early case has had its 120 calls, or at 5000 calls,
        // which keeps a fill that never finishes from hanging the test. An early case leaves with
        // more still true and the others must leave with it false.
        for (; more && bands < 5000 && !(c.early && bands == 2 * kMidway); ++bands) {
            if (bands == kMidway && c.midway) {
                c.midway(ahead);
                ahead.driver.Frames(1);
            }
            // Built anew for each call, so that the midway change reaches FillSome as a different
            // list over a half-filled layer. The time given is 0, which makes a call stop at the
            // first row it can.
            BuildDrawList(ahead.driver.GetRuntime(), list);
            more = renderer.FillSome(list, ahead.backend->GetViewport(), 0);
        }
        EXPECT_GT(bands, 2 * kMidway - 1) << "a row each time";
        EXPECT_EQ(more, c.early);
        if (c.midway) {
            // The world drawn at once gets the same change before its only drawing, so both end in
            // the same state and differ just in how they got there.
            c.midway(once);
            once.driver.Frames(1);
        }
        const std::string dir = ShotDir();
        std::string error;
        ASSERT_TRUE(ahead.backend->Screenshot(ahead.driver.GetRuntime(), dir + "/a.png", &error))
            << error;
        // An early case still has rows left for the screenshot to draw, so a count of 0 can be
        // asked only where the fill was finished.
        if (!c.early) {
            EXPECT_EQ(renderer.LayerPixelsRedrawn(), 0) << "the frame only composed";
        }
        ASSERT_TRUE(once.backend->Screenshot(once.driver.GetRuntime(), dir + "/b.png", &error))
            << error;
        PixelImage a, b;
        ASSERT_TRUE(LoadPng(dir + "/a.png", &a, &error)) << error;
        ASSERT_TRUE(LoadPng(dir + "/b.png", &b, &error)) << error;
        ASSERT_EQ(a.pixels.size(), b.pixels.size());
        size_t differ = 0;
        for (size_t i = 0; i < a.pixels.size(); ++i)
            differ += a.pixels[i] != b.pixels[i];
        EXPECT_EQ(differ, 0u);
    }
}

TEST_F(LayerUpdateTest, AFirstFramesPicturesMadeOnHelpersLookLikeThoseMadeOneByOne) {
    World helped, alone;
    for (World* w : {&helped, &alone}) {
        Build(*w);
        Panels(*w);
        // Under everything, a layer without texts, whose texture the helpers' time makes too.
        GameObject* backdrop = w->board->Parent()->CreateChild("Backdrop");
        backdrop->StretchToParent();
        backdrop->AddComponent<RenderLayer>();
        ShapeStyle sky;
        sky.top = Color::Hex(0x80c0ff);
        sky.bottom = Color::Hex(0xffc0e0);
        backdrop->AddComponent<Image>(Sprite::Shape(sky))->SetPreserveAspect(false);
        GameObject* dot = backdrop->CreateChild("Dot");
        dot->SetSize({90, 90});
        dot->SetAnchoredPosition({-300, 700});
        dot->AddComponent<Image>(Sprite::Shape(sky), Color::Hex(0xffffff, 0.3f));
        backdrop->SetAsFirstSibling();
        w->driver.Frames(1);
        w->backend = Open(w->driver.GetRuntime());
        ASSERT_TRUE(w->backend);
        w->driver.Frames(1);
    }
    SdlRenderer& renderer = helped.backend->Renderer();
    DrawList list;
    BuildDrawList(helped.driver.GetRuntime(), list);
    // The same list is passed twice. With false the call makes no picture, which the count of 0
    // shows; with true it makes what the frame will need.
    renderer.MakeAll(list, helped.backend->GetViewport(), false);
    EXPECT_EQ(renderer.TexturesMade(), 0u) << "without helpers, Draw makes them";
    renderer.MakeAll(list, helped.backend->GetViewport(), true);
    // This number is held against two others: the screenshot must not add to it, and the renderer
    // that never called MakeAll must reach the same number by drawing alone.
    const uint64_t made = renderer.TexturesMade();
    EXPECT_GE(made, 10u);

    const std::string dir = ShotDir();
    std::string error;
    ASSERT_TRUE(helped.backend->Screenshot(helped.driver.GetRuntime(), dir + "/a.png", &error))
        << error;
    EXPECT_EQ(renderer.TexturesMade(), made) << "the frame found every picture made";
    ASSERT_TRUE(alone.backend->Screenshot(alone.driver.GetRuntime(), dir + "/b.png", &error))
        << error;
    EXPECT_EQ(alone.backend->Renderer().TexturesMade(), made) << "the same pictures";
    PixelImage a, b;
    ASSERT_TRUE(LoadPng(dir + "/a.png", &a, &error)) << error;
    ASSERT_TRUE(LoadPng(dir + "/b.png", &b, &error)) << error;
    ASSERT_EQ(a.pixels.size(), b.pixels.size());
    size_t differ = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        differ += a.pixels[i] != b.pixels[i];
    EXPECT_EQ(differ, 0u);
}

TEST_F(LayerUpdateTest, WhatLiesOutsideTheWindowIsNeitherMadeNorDrawn) {
    // The other page of a pager: a shadowed panel whose shadow ends three pixels past the right
    // edge, a face on it, a turned card whose shadowed corner stays outside, and a face above
    // the top.
    auto page = [](World& w) {
        GameObject* canvas = w.board->Parent();
        GameObject* panel = canvas->CreateChild("Page");
        panel->SetSize({600, 1200});
        // 540 is half the window's width in units and 300 half the panel's, so the panel's left
        // edge lies 28 units, or 7 pixels, past the right edge. The last 12 units are the three
        // pixels that remain beyond the shadow.
        panel->SetAnchoredPosition({540 + 300 + 16 + 12, 0});
        ShapeStyle s;
        s.cornerRadius = 40;
        s.top = s.bottom = Color::Hex(0xffffff, 0.5f);
        s.shadowBlur = 12;
        s.shadowOffset = {0, 4};
        panel->AddComponent<Image>(Sprite::Shape(s));
        panel->CreateChild("Face")->AddComponent<Image>(Sprite::Emoji("🎁"));
        GameObject* card = canvas->CreateChild("Card");
        card->SetSize({200, 200});
        // The card's centre is 180 units left of the left edge. Turned by 45 degrees, half its
        // diagonal is about 141 units, so its corner ends some 39 units short of the window.
        card->SetAnchoredPosition({-540 - 180, 300});
        card->SetLocalRotation(45);
        card->AddComponent<Image>(Sprite::Shape(s));
        GameObject* above = canvas->CreateChild("Above");
        above->SetSize({200, 180});
        // Half of 180 is 90, so the picture's lower edge is at y 970, 10 units or 2.5 pixels above
        // the top edge at 960.
        above->SetAnchoredPosition({0, 960 + 100});
        above->AddComponent<Image>(Sprite::Emoji("🏆"));
    };
    World with, without;
    for (World* w : {&with, &without}) {
        Build(*w);
        Panels(*w);
        if (w == &with)
            page(*w);
        w->driver.Frames(1);
        w->backend = Open(w->driver.GetRuntime());
        ASSERT_TRUE(w->backend);
        w->driver.Frames(1);
        DrawList list;
        BuildDrawList(w->driver.GetRuntime(), list);
        w->backend->Renderer().MakeAll(list, w->backend->GetViewport(), true);
    }
    EXPECT_GE(without.backend->Renderer().TexturesMade(), 10u);
    // A count does not tell which pictures were made. Since the two scenes are alike except for
    // the extra page, equal counts mean that nothing on the page was given a texture.
    EXPECT_EQ(with.backend->Renderer().TexturesMade(), without.backend->Renderer().TexturesMade())
        << "the first frame makes only what shows";
    const std::string dir = ShotDir();
    std::string error;
    ASSERT_TRUE(with.backend->Screenshot(with.driver.GetRuntime(), dir + "/a.png", &error))
        << error;
    ASSERT_TRUE(without.backend->Screenshot(without.driver.GetRuntime(), dir + "/b.png", &error))
        << error;
    EXPECT_EQ(with.backend->Renderer().TexturesMade(), without.backend->Renderer().TexturesMade())
        << "nor does drawing it";
    PixelImage a, b;
    ASSERT_TRUE(LoadPng(dir + "/a.png", &a, &error)) << error;
    ASSERT_TRUE(LoadPng(dir + "/b.png", &b, &error)) << error;
    ASSERT_EQ(a.pixels.size(), b.pixels.size());
    size_t differ = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        differ += a.pixels[i] != b.pixels[i];
    EXPECT_EQ(differ, 0u);
}

TEST_F(LayerUpdateTest, ASceneAfterOneWithALayerOfTheSameSizeLooksLikeItDrawnAfresh) {
    // Two screens with a window-filling backdrop layer each: the second takes over the first's
    // texture while the first stays on the screen.
    auto screen = [](Color sky, Color tile, float turn) {
        // Captures copies, because the builder runs only when the scene is loaded, long after the
        // parameters of the outer lambda are gone.
        return [=](Runtime& r) {
            GameObject* root = r.CreateObject("Screen");
            root->AddComponent<Canvas>();
            GameObject* backdrop = root->CreateChild("Backdrop");
            backdrop->StretchToParent();
            backdrop->AddComponent<RenderLayer>();
            ShapeStyle s;
            s.top = sky;
            s.bottom = Color::Hex(0x202040);
            backdrop->AddComponent<Image>(Sprite::Shape(s))->SetPreserveAspect(false);
            ShapeStyle t;
            t.cornerRadius = 12;
            t.top = t.bottom = tile;
            for (int i = 0; i < 12; ++i) {
                GameObject* o = backdrop->CreateChild("Tile");
                o->SetSize({120, 120});
                o->SetAnchoredPosition(
                    {float(i % 3) * 300.0f - 300.0f, float(i / 3) * 400.0f - 600.0f});
                o->SetLocalRotation(turn);
                o->AddComponent<Image>(Sprite::Shape(t));
            }
        };
    };
    World shown, fresh;
    for (World* w : {&shown, &fresh}) {
        Runtime& rt = w->driver.GetRuntime();
        // The two scenes place their tiles alike but differ in colours and in the turn, 30 degrees
        // against 0, so anything left over from the first layer would show beside the tiles of the
        // second.
        rt.RegisterScene("First", screen(Color::Hex(0xc04030), Color::Hex(0xffffff, 0.5f), 30));
        rt.RegisterScene("Second", screen(Color::Hex(0x3060c0), Color::Hex(0xffe080, 0.8f), 0));
    }
    Runtime& rt = shown.driver.GetRuntime();
    ASSERT_TRUE(rt.LoadScene("First"));
    shown.driver.Frames(2);
    shown.backend = Open(rt);
    ASSERT_TRUE(shown.backend);
    shown.driver.Frames(1);
    shown.backend->Present(rt);
    ASSERT_EQ(shown.backend->Presented(), 1);
    ASSERT_TRUE(rt.LoadScene("Second"));
    shown.driver.Frames(2);
    // While the second scene is being made ready, Present shows nothing and the count stays at 1
    // with the first scene on the screen. The loop ends when the count moves on.
    for (int i = 0; i < 100 && shown.backend->Presented() == 1; ++i) {
        shown.backend->Present(rt);
        shown.driver.Frames(1);
    }
    ASSERT_EQ(shown.backend->Presented(), 2) << "shown after its wait";
    // The new backdrop was drawn during the wait, so the frame that shows it only composes the
    // layer.
    EXPECT_EQ(shown.backend->Renderer().LayersRedrawn(), 0);

    Runtime& other = fresh.driver.GetRuntime();
    // This world goes straight to the second scene. Its renderer never drew the first one, so it
    // has nothing that could be left behind.
    ASSERT_TRUE(other.LoadScene("Second"));
    fresh.driver.Frames(2);
    fresh.backend = Open(other);
    ASSERT_TRUE(fresh.backend);
    fresh.driver.Frames(1);
    const std::string dir = ShotDir();
    std::string error;
    ASSERT_TRUE(shown.backend->Screenshot(rt, dir + "/a.png", &error)) << error;
    ASSERT_TRUE(fresh.backend->Screenshot(other, dir + "/b.png", &error)) << error;
    PixelImage a, b;
    ASSERT_TRUE(LoadPng(dir + "/a.png", &a, &error)) << error;
    ASSERT_TRUE(LoadPng(dir + "/b.png", &b, &error)) << error;
    ASSERT_EQ(a.pixels.size(), b.pixels.size());
    size_t differ = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        differ += a.pixels[i] != b.pixels[i];
    EXPECT_EQ(differ, 0u);
}

TEST_F(LayerUpdateTest, ALayerUpdatedInPlaceLooksLikeOneDrawnAfresh) {
    // Looks a tile up by its place among the board's children at the moment the change is applied.
    // Changes made by earlier steps, a new order included, are still in force then.
    auto tile = [](World& w, int i) { return w.board->Child(size_t(i)); };
    auto turned = [](World& w) {
        GameObject* t = w.board->CreateChild("Turned");
        t->SetSize({150, 160});
        t->SetLocalPosition({60, 20});
        t->SetLocalRotation(30);
        ShapeStyle s;
        s.cornerRadius = 24;
        s.top = s.bottom = Color::Hex(0xffd54a, 0.6f);
        s.shadowBlur = 18;
        s.shadowOffset = {0, 0};
        s.shadowColor = Color::Hex(0xffd54a, 0.8f);
        t->AddComponent<Image>(Sprite::Shape(s));
    };
    struct Change {
        const char* what;
        // Small enough to be drawn as a part of the layer.
        bool part;
        std::function<void(World&)> apply;
    };
    // The entry that changes nothing has to stay first, because it is the full draw that Step
    // measures the parts against. An entry marked false is checked for its pixels alone; it is not
    // required to redraw the whole layer.
    const Change changes[] = {
        {"first frame", false, [](World&) {}},
        {"a tint", true,
         [&](World& w) { tile(w, 4)->GetComponent<Image>()->SetColor(Color::Hex(0x9e999e)); }},
        {"a small move", true,
         [&](World& w) {
             // The tile was built at (0, -70), so it moves by 7 units each way, or 1.75 pixels.
             // Old and new place nearly coincide, and its edges land on another fraction of a
             // pixel.
             tile(w, 1)->SetLocalPosition({7, -63});
         }},
        {"a tile gone", true, [&](World& w) { tile(w, 3)->SetActive(false); }},
        {"a turned tile on top", false, turned},
        {"a text", true,
         [](World& w) { w.board->FindChild("Label")->GetComponent<Text>()->SetText("Level 20"); }},
        {"a fill", true,
         [](World& w) { w.board->FindChild("Bar")->GetComponent<Image>()->SetFillAmount(0.4f); }},
        {"what lies under", false,
         [](World& w) { w.under->GetComponent<Image>()->SetColor(Color::Hex(0xc04030)); }},
        {"another order", false, [&](World& w) { tile(w, 0)->SetAsLastSibling(); }},
        {"the layer moved", false,
         [](World& w) {
             // From the centre this is 10 pixels left and 7.5 up, so the layer's content lands
             // half a pixel off its old rows.
             w.board->SetLocalPosition({-40, 30});
         }},
        {"the layer shrunk", false,
         [&](World& w) {
             for (int i : {1, 2, 4, 5})
                 tile(w, i)->SetActive(false);
         }},
    };
    for (const Change& c : changes)
        Step(c.what, c.apply, c.part);
}

TEST_F(SdlRendererTest, ATintedPictureBlendsIntoTheWindowAsIntoALayer) {
    // Tints, fades and both over a backdrop of several colours, some cut by a mask: blended
    // into the window by the renderer itself, into the layer by SDL; they must agree exactly.
    GameObject* canvas = rt.Find("Canvas");
    GameObject* backdrop = canvas->CreateChild("Backdrop");
    backdrop->SetAsFirstSibling();
    backdrop->StretchToParent();
    ShapeStyle sky;
    sky.top = Color::Hex(0x2060c0);
    sky.bottom = Color::Hex(0xffe0f0);
    backdrop->AddComponent<Image>(Sprite::Shape(sky))->SetPreserveAspect(false);
    ShapeStyle soft;
    soft.cornerRadius = 30;
    soft.top = Color::Hex(0xffffff, 0.6f);
    soft.bottom = Color::Hex(0xffcc00, 0.9f);
    soft.borderWidth = 5;
    soft.border = Color::Hex(0x203060, 0.8f);
    soft.shadowBlur = 12;
    const Color tints[] = {Color::Hex(0x2e2450, 0.4f), Color::Hex(0x9e999e),
                           Color::Hex(0xffffff, 0.23f), Color::Hex(0x7be07b, 0.97f),
                           Color::Hex(0x000000, 0.6f)};
    GameObject* mask = board->CreateChild("Mask");
    mask->SetSize({300, 260});
    mask->SetLocalPosition({170, -300});
    mask->AddComponent<RectMask>();
    // The remainders of 2 and of 5 repeat together only after ten, so the ten objects pair both
    // sprites with all five tints, once each. Eight go on the board in two rows of four and the
    // last two into the mask.
    for (int i = 0; i < 10; ++i) {
        GameObject* parent = i < 8 ? board : mask;
        GameObject* o = parent->CreateChild("Tinted" + std::to_string(i));
        o->SetSize({170, 160});
        // For the two in the mask i / 4 is 2, which puts them at y 90. The last one's box runs
        // from x -175 to -5 and from y 10 to 170, while the mask reaches 150 to each side and 130
        // up and down, so it is cut on the left and at the top.
        o->SetLocalPosition({float(i % 4) * 150.0f - 240.0f, float(i / 4) * 170.0f - 250.0f});
        o->AddComponent<Image>(i % 2 ? Sprite::Emoji("🍪") : Sprite::Shape(soft), tints[i % 5]);
    }
    // Texts with a tinted outline and shadow, one of them faded.
    for (int i = 0; i < 3; ++i) {
        GameObject* label = (i < 2 ? board : mask)->CreateChild("Label" + std::to_string(i));
        label->SetSize({500, 90});
        label->SetLocalPosition({float(i) * 60.0f - 60.0f, float(i) * 120.0f + 180.0f});
        Text* text = label->AddComponent<Text>("Combo x" + std::to_string(i + 2), 64.0f);
        text->SetOutlineWidth(4);
        text->SetOutlineColor(Color::Hex(0x5a3ca0, 0.9f));
        text->SetShadow(true);
        text->SetColor(tints[i + 1]);
    }
    driver.Frames(1);

    const PixelImage layered = Shot("layered");
    board->GetComponent<RenderLayer>()->SetEnabled(false);
    driver.Frames(1);
    const PixelImage direct = Shot("direct");
    ASSERT_EQ(direct.pixels.size(), layered.pixels.size());
    size_t differ = 0;
    for (size_t i = 0; i < direct.pixels.size(); ++i)
        differ += direct.pixels[i] != layered.pixels[i];
    EXPECT_EQ(differ, 0u);
}

TEST(SparkleTest, ATurnedSparkleKeepsItsShapeAndShowsOnlyItsOwnColourOverWhatLiesUnder) {
    TestDriver driver;
    SdlBackendOptions options;
    options.headless = true;
    options.width = 270;
    options.height = 480;
    std::string error;
    auto backend = SdlBackend::Create(driver.GetRuntime(), options, &error);
    ASSERT_TRUE(backend) << error;
    SdlRenderer& renderer = backend->Renderer();
    const Viewport viewport = backend->GetViewport();
    ASSERT_EQ(viewport.width, 270);
    ASSERT_EQ(viewport.height, 480);
    constexpr float kSize = 48;
    // How much of the upright picture the sparkle covers, in whole pixels.
    const PixelImage upright = RasterizeSparkle(int(kSize));
    // Adds up alpha as fractions, so that a pixel with alpha 128 counts as about half a pixel. The
    // sum is the sparkle's area, which turning leaves the same, and so it serves as the measure at
    // other angles.
    double cover = 0;
    for (uint32_t p : upright.pixels)
        cover += AlphaOf(p) / 255.0;
    struct Case {
        const char* what;
        uint32_t under;
        Color tint;
        float angle;
    };
    const Case cases[] = {
        {"upright, white on a white face", 0xf4f4ff, Color::Hex(0xffffff), 0},
        {"turned, white on a white face", 0xf4f4ff, Color::Hex(0xffffff), 31},
        {"turned, yellow on the sky", 0x2060c0, Color::Hex(0xffd54a), 45},
        {"turned and fading, pink on the sky", 0x2060c0, Color::Hex(0xff8fb1, 0.6f), 163.5f},
        {"a quarter turn, pink on dark", 0x201030, Color::Hex(0xff8fb1), 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Color under = Color::Hex(c.under);
        DrawList list;
        DrawCommand back;
        back.kind = DrawKind::Rect;
        back.local = {0, 0, 270, 480};
        back.color = under;
        // Goes into the list first and lies under the sparkle. It fills the window with a known
        // colour, which lets each pixel be split below into a share of that colour and a share of
        // the tint.
        list.commands.push_back(back);
        DrawCommand sparkle;
        sparkle.kind = DrawKind::Sparkle;
        sparkle.world = Affine::Trs({135, 240}, c.angle, {1, 1});
        // The box runs from -24 to 24 on both axes, so the turn goes around its middle, and the
        // middle lands on the window's centre.
        sparkle.local = {-kSize * 0.5f, -kSize * 0.5f, kSize, kSize};
        sparkle.color = c.tint;
        list.commands.push_back(sparkle);
        ASSERT_TRUE(renderer.Draw(list, viewport, true));
        PixelImage shown;
        ASSERT_TRUE(renderer.ReadPixels(viewport, &shown));
        double drawn = 0;
        size_t outside = 0, foreign = 0;
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 270; ++x) {
                const uint32_t p = shown.At(x, y);
                const int channels[3][2] = {{RedOf(p), RedOf(c.under)},
                                            {GreenOf(p), GreenOf(c.under)},
                                            {BlueOf(p), BlueOf(c.under)}};
                const int tint[3] = {int(std::lround(c.tint.r * 255)),
                                     int(std::lround(c.tint.g * 255)),
                                     int(std::lround(c.tint.b * 255))};
                // Between what lies under and the sparkle's own colour, give or take the
                // blend's rounding: no darker rim.
                for (int k = 0; k < 3; ++k) {
                    // For yellow on the sky, blue is 192 below and 74 in the tint, so values from
                    // 71 to 195 pass. Each channel is counted by itself: one bad pixel can add up
                    // to 3.
                    const int lo = std::min(channels[k][1], tint[k]) - 3;
                    const int hi = std::max(channels[k][1], tint[k]) + 3;
                    foreign += channels[k][0] < lo || channels[k][0] > hi;
                }
                // The half moves the point to the pixel's centre. Half the diagonal of a 48 pixel
                // box is 33.9, so beyond 36 pixels the sparkle can't reach at any angle. Image
                // rows go down and world y goes up, but the distance from the centre is the same
                // either way.
                const float dx = float(x) + 0.5f - 135, dy = float(y) + 0.5f - 240;
                if (std::hypot(dx, dy) > kSize * 0.75f)
                    outside += (p & 0xffffffu) != c.under;
                // Its share of each pixel, from the channel that differs most.
                int best = 0;
                // The widest gap between the two colours loses least to rounding. For pink on dark
                // the gaps are 223, 127 and 129, so red is read.
                for (int k = 1; k < 3; ++k) {
                    if (std::abs(tint[k] - channels[k][1]) >
                        std::abs(tint[best] - channels[best][1]))
                        best = k;
                }
                // Equal colours would divide by zero and tell nothing about coverage. Otherwise
                // the share is how far the pixel has moved from the lower colour towards the tint:
                // red 144 between 32 and 255 gives 112 / 223, about half. The shares add up to an
                // area comparable with the upright one times the tint's alpha.
                if (tint[best] != channels[best][1])
                    drawn += double(channels[best][0] - channels[best][1]) /
                             double(tint[best] - channels[best][1]);
            }
        }
        EXPECT_EQ(foreign, 0u);
        EXPECT_EQ(outside, 0u);
        // Compares areas only where green differs by more than 60, since with a small gap one step
        // of rounding is a large share of a pixel. White on the white face differs by 11 and pink
        // on the sky by 47, so those cases are left out; yellow on the sky with 117 and pink on
        // dark with 127 are compared.
        if (std::abs(int(c.under >> 8 & 0xff) - int(std::lround(c.tint.g * 255))) > 60) {
            EXPECT_NEAR(drawn, cover * c.tint.a, cover * 0.04) << "the same area, turned";
        }
    }
}

}  // namespace
}  // namespace engine
