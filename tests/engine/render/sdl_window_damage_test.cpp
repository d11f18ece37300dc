#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/backend/null/test_driver.h"
#include "engine/backend/sdl/sdl_backend.h"
#include "engine/render/render_layer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/particle_burst.h"
#include "engine/ui/text.h"

namespace engine {
namespace {

// One scene in three worlds: one window follows every change and draws only what changed, one
// follows it drawing the whole window each frame, and a fresh window draws each state from
// nothing. Their pictures must agree to the pixel.
class WindowDamageTest : public ::testing::TestWithParam<std::pair<int, int>> {
protected:
    struct World {
        TestDriver driver;
        std::unique_ptr<SdlBackend> backend;
        GameObject* board = nullptr;
        GameObject* card = nullptr;
        GameObject* panel = nullptr;
        GameObject* turned = nullptr;
        GameObject* glow = nullptr;
        GameObject* dim = nullptr;
        GameObject* popup = nullptr;
        GameObject* sparkles = nullptr;
    };

    std::unique_ptr<SdlBackend> Open(Runtime& rt) {
        SdlBackendOptions options;
        options.headless = true;
        options.width = GetParam().first;
        options.height = GetParam().second;
        std::string error;
        auto backend = SdlBackend::Create(rt, options, &error);
        EXPECT_TRUE(backend) << error;
        return backend;
    }

    static GameObject* Tile(GameObject* parent, const std::string& name, const char* emoji) {
        ShapeStyle plate;
        plate.cornerRadius = 20;
        plate.top = Color::Hex(0xfff5e0);
        plate.bottom = Color::Hex(0xf0d8b0, 0.9f);
        plate.borderWidth = 4;
        plate.border = Color::Hex(0x8060c0);
        plate.shadowBlur = 10;
        GameObject* t = parent->CreateChild(name);
        t->SetSize({150, 160});
        t->AddComponent<Image>(Sprite::Shape(plate));
        GameObject* face = t->CreateChild("Face");
        face->SetSize({110, 104});
        face->AddComponent<Image>(Sprite::Emoji(emoji));
        return t;
    }

    // The game screen in small: a backdrop and a board in layers, and over them a card in
    // flight, a scaled panel, a turned tile, a glow, a label, and a popup over a dim.
    static void Build(World& w) {
        Runtime& rt = w.driver.GetRuntime();
        GameObject* canvas = rt.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        GameObject* backdrop = canvas->CreateChild("Backdrop");
        backdrop->StretchToParent();
        backdrop->AddComponent<RenderLayer>();
        ShapeStyle sky;
        sky.top = Color::Hex(0x3060c0);
        sky.bottom = Color::Hex(0xc04080);
        backdrop->AddComponent<Image>(Sprite::Shape(sky))->SetPreserveAspect(false);
        GameObject* board = w.board = canvas->CreateChild("Board");
        board->SetSize({900, 900});
        board->SetAnchoredPosition({0, 200});
        board->AddComponent<RenderLayer>();
        for (int i = 0; i < 6; ++i) {
            GameObject* t = Tile(board, "Tile" + std::to_string(i), i % 2 ? "🍎" : "⭐");
            t->SetLocalPosition({float(i % 3) * 130.0f - 130.0f, float(i / 3) * 140.0f - 70.0f});
        }
        ShapeStyle soft;
        soft.cornerRadius = 30;
        soft.top = Color::Hex(0xffffff, 0.7f);
        soft.bottom = Color::Hex(0xffcc00, 0.9f);
        soft.borderWidth = 6;
        soft.border = Color::Hex(0x203040, 0.8f);
        soft.shadowBlur = 14;
        w.panel = canvas->CreateChild("Panel");
        w.panel->SetSize({420, 260});
        w.panel->SetAnchoredPosition({230, -480});
        w.panel->SetLocalScale({0.83f, 0.83f});
        w.panel->AddComponent<Image>(Sprite::Shape(soft));
        w.turned = Tile(canvas, "Turned", "🍇");
        w.turned->SetAnchoredPosition({-250, -460});
        w.turned->SetLocalRotation(30);
        w.glow = canvas->CreateChild("Glow");
        w.glow->SetSize({170, 180});
        w.glow->SetAnchoredPosition({0, 130});
        w.glow->AddComponent<Image>(Sprite::Shape(soft), Color::Hex(0xfff0a0, 0.8f));
        GameObject* label = canvas->CreateChild("Label");
        label->SetSize({600, 90});
        label->SetAnchoredPosition({0, 800});
        label->AddComponent<Text>("Level 12", 64.0f)->SetOutlineWidth(3);
        w.card = Tile(canvas, "Card", "🍒");
        w.card->SetAnchoredPosition({-180, 330});
        w.sparkles = canvas->CreateChild("Sparkles");
        w.sparkles->SetAnchoredPosition({-60, 250});
        w.sparkles->AddComponent<ParticleBurst>()->playOnStart = false;
        w.dim = canvas->CreateChild("Dim");
        w.dim->StretchToParent();
        w.dim->AddComponent<Image>(Sprite{}, Color::Hex(0x000000, 0.55f));
        w.dim->SetActive(false);
        w.popup = canvas->CreateChild("Popup");
        w.popup->SetSize({700, 520});
        w.popup->SetAnchoredPosition({0, -40});
        w.popup->SetLocalScale({0.9f, 0.9f});
        w.popup->AddComponent<Image>(Sprite::Shape(soft));
        w.popup->SetActive(false);
        w.driver.Frames(1);
    }

    void SetUp() override {
        for (World* w : {&followed, &whole, &fresh})
            Build(*w);
        followed.backend = Open(followed.driver.GetRuntime());
        whole.backend = Open(whole.driver.GetRuntime());
        ASSERT_TRUE(followed.backend && whole.backend);
    }

    static PixelImage Shown(World& w) {
        PixelImage image;
        EXPECT_TRUE(w.backend->Renderer().ReadPixels(w.backend->GetViewport(), &image));
        return image;
    }

    static size_t Differing(const PixelImage& a, const PixelImage& b) {
        EXPECT_EQ(a.pixels.size(), b.pixels.size());
        size_t differ = 0;
        for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i)
            differ += a.pixels[i] != b.pixels[i];
        return differ;
    }

    // Presents a frame of the followed window and of the one drawn whole each frame, which has
    // the same pictures made so far; both must show the same.
    void PresentBoth(bool part) {
        const long before = followed.backend->Presented();
        followed.backend->Present(followed.driver.GetRuntime());
        whole.backend->Invalidate();
        whole.backend->Present(whole.driver.GetRuntime());
        const int64_t window = int64_t(GetParam().first) * GetParam().second;
        EXPECT_EQ(whole.backend->Renderer().WindowPixelsRedrawn(), window);
        if (part) {
            EXPECT_GT(followed.backend->Presented(), before) << "the change shows";
            EXPECT_GT(followed.backend->Renderer().WindowPixelsRedrawn(), 0);
            EXPECT_LT(followed.backend->Renderer().WindowPixelsRedrawn() * 2, window);
        }
        EXPECT_EQ(Differing(Shown(followed), Shown(whole)), 0u);
    }

    // Applies a change to every world and compares what the followed window shows with a
    // window drawn whole in each frame and, once pictures drawn from another size for now are
    // drawn again at their own, with a fresh window. With `part`, the followed window must have
    // drawn less than half of itself afresh.
    template <typename Change>
    void Step(const std::string& what, Change change, bool part) {
        SCOPED_TRACE(what);
        fresh.backend = Open(fresh.driver.GetRuntime());
        ASSERT_TRUE(fresh.backend);
        for (World* w : {&followed, &whole, &fresh}) {
            change(*w);
            w->driver.Frames(1);
        }
        PresentBoth(part);
        PresentBoth(false);
        fresh.backend->Present(fresh.driver.GetRuntime());
        EXPECT_EQ(Differing(Shown(followed), Shown(fresh)), 0u);
        fresh.backend.reset();
    }

    World followed;
    World whole;
    World fresh;
};

TEST_P(WindowDamageTest, DrawingOnlyWhatChangedLooksLikeDrawingTheWholeWindow) {
    struct Change {
        const char* what;
        // Small enough to be drawn as a part of the window.
        bool part;
        std::function<void(World&)> apply;
    };
    const Change changes[] = {
        {"first frame", false, [](World&) {}},
        {"a card moves over the board", true,
         [](World& w) {
             w.card->SetAnchoredPosition({-143.3f, 301.7f});
         }},
        {"a card moves onto the edge of a scaled panel", true,
         [](World& w) {
             w.card->SetAnchoredPosition({48.6f, -402.2f});
         }},
        {"a card moves across a turned tile", true,
         [](World& w) {
             w.card->SetAnchoredPosition({-161.4f, -377.9f});
         }},
        {"a tile leaves the board", true, [](World& w) { w.board->Child(4)->SetActive(false); }},
        {"a tile on the board darkens under the glow", true,
         [](World& w) {
             w.board->Child(1)->GetComponent<Image>()->SetColor(Color::Hex(0xa0a0b0));
         }},
        {"a glow fades", true, [](World& w) { w.glow->GetComponent<Image>()->SetAlpha(0.35f); }},
        {"a turned tile turns and moves", true,
         [](World& w) {
             w.turned->SetLocalRotation(-17.5f);
             w.turned->SetAnchoredPosition({-262.7f, -441.3f});
         }},
        {"a scaled panel grows", true,
         [](World& w) {
             w.panel->SetLocalScale({0.91f, 0.91f});
         }},
        // Beside the game, the bars: what crosses the game's edge is cut there.
        {"a scaled panel grows across the edge", false,
         [](World& w) {
             w.panel->SetAnchoredPosition({430, -480});
             w.panel->SetLocalScale({0.97f, 0.97f});
         }},
        {"a scaled panel shrinks inside again", false,
         [](World& w) {
             w.panel->SetAnchoredPosition({230, -480});
             w.panel->SetLocalScale({0.88f, 0.88f});
         }},
        {"sparkles burst over the board and a tile", true,
         [](World& w) { w.sparkles->GetComponent<ParticleBurst>()->Play(); }},
        {"sparkles spin, fly and fade", true, [](World& w) { w.driver.Frames(14); }},
        {"a card comes to rest under where a popup opens", true,
         [](World& w) {
             w.card->SetAnchoredPosition({120, 20});
         }},
        {"a popup opens over a dim", false,
         [](World& w) {
             w.dim->SetActive(true);
             w.popup->SetActive(true);
         }},
        {"a card moves out from under the popup", true,
         [](World& w) {
             w.card->SetAnchoredPosition({60.4f, -402.6f});
         }},
        {"a card under the dim fades", true,
         [](World& w) { w.card->GetComponent<Image>()->SetAlpha(0.5f); }},
        {"the popup scales in as a card moves under its edge", true,
         [](World& w) {
             w.popup->SetLocalScale({0.96f, 0.96f});
             w.card->SetAnchoredPosition({-231.8f, 196.3f});
         }},
        {"the dim goes", false, [](World& w) { w.dim->SetActive(false); }},
    };
    for (const Change& c : changes)
        Step(c.what, c.apply, c.part);
}

// A window of the game's shape, and a wider one with bars beside the game.
INSTANTIATE_TEST_SUITE_P(Windows, WindowDamageTest,
                         ::testing::Values(std::pair{270, 480}, std::pair{420, 480}));

}  // namespace
}  // namespace engine
