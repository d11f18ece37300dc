#include "gameplay/game_hud_builder.h"

#include <string>

#include "engine/render/render_layer.h"
#include "engine/ui/animator.h"
#include "gameplay/ui_build.h"

namespace game {
namespace {

using namespace ui_build;

constexpr Vec2 kTop{0.5f, 1.0f};
constexpr Vec2 kBottom{0.5f, 0.0f};
constexpr Vec2 kCentre{0.5f, 0.5f};

const ShapeStyle kPill =
    Rounded(44.0f, Color::Hex(0xffffff), Color::Hex(0xe9e4ff), 4.0f, Color::Hex(0x6a55c9), 10.0f);

void BuildTopBar(GameObject* hud, GameScene* scene) {
    GameObject* bar = Place(hud->CreateChild("TopBar"), kTop, {0, -95}, {1040, 130});
    bar->AddComponent<engine::RenderLayer>();

    GameObject* settings = Place(bar->CreateChild("Settings"), {0, 0.5f}, {70, 0}, {112, 112});
    Panel(settings,
          Rounded(56.0f, Color::Hex(0xffd86b), Color::Hex(0xf5a623), 4.0f, Color::Hex(0xb86e00),
                  8.0f),
          true);
    Emoji(settings, "Icon", "⚙️", {0, 2}, {70, 66});
    settings->AddComponent<engine::Button>()->AddListener([scene] { scene->ButtonSetting(); });

    GameObject* levelArea = Place(bar->CreateChild("LevelArea"), kCentre, {-40, 0}, {300, 100});
    Panel(levelArea, kPill);
    Label(levelArea, "Caption", "LEVEL", 30.0f, Color::Hex(0x8a7fc0), {-62, 0}, {130, 50});
    scene->txtCurrentLevel =
        Label(levelArea, "Number", "1", 58.0f, Color::Hex(0x3d2c6b), {70, 0}, {140, 80});
    scene->areaLevel = levelArea;

    GameObject* scoreArea = Place(bar->CreateChild("ScoreArea"), {1, 0.5f}, {-175, 0}, {320, 100});
    Panel(scoreArea, kPill);
    Emoji(scoreArea, "Trophy", "🏆", {-112, 2}, {66, 62});
    scene->txtScore =
        Label(scoreArea, "Score", "0", 58.0f, Color::Hex(0x3d2c6b), {30, 0}, {200, 80});
}

void BuildStarBar(GameObject* hud, GameScene* scene) {
    GameObject* area = Place(hud->CreateChild("StarArea"), kTop, {0, -212}, {420, 80});
    // The bar keeps its 300-unit length in code; the area draws it larger.
    area->rect.localScale = {1.55f, 1.55f};
    scene->starArea = area;
    GameObject* bar = Place(area->CreateChild("Bar"), kCentre, {0, 0}, {324, 40});
    Panel(bar, Rounded(24.0f, Color::Hex(0x3d2c6b, 0.55f), Color::Hex(0x2a1f52, 0.65f), 3.0f,
                       Color::Hex(0xffffff, 0.85f)));
    GameObject* fill = Place(bar->CreateChild("Fill"), kCentre, {scene->posX, 0}, {0, 32});
    Panel(fill, Rounded(14.0f, Color::Hex(0xffe27a), Color::Hex(0xf7a10a)));
    scene->fillScore = fill;
    for (size_t i = 0; i < 3; ++i) {
        GameObject* marker =
            Place(bar->CreateChild(Numbered("Star", int(i))), kCentre, {0, 0}, {40, 38});
        engine::Image* off = Emoji(marker, "Off", "⭐", {0, 0}, {38, 36});
        off->color = Color::Hex(0x40365e, 0.6f);
        GameObject* on = &Emoji(marker, "On", "⭐", {0, 2}, {46, 43})->Object();
        on->SetActive(false);
        scene->starMarkers[i] = marker;
        scene->stars[i] = on;
    }
}

void BuildCombo(GameObject* hud, GameScene* scene) {
    GameObject* area = Place(hud->CreateChild("Combo"), kTop, {0, -315}, {760, 70});
    const Color badgeColors[4] = {Color::Hex(0xb9b2d9), Color::Hex(0x4fc3f7), Color::Hex(0xab7bff),
                                  Color::Hex(0xff5c8a)};
    for (int n = 1; n <= 4; ++n) {
        GameObject* badge =
            Place(area->CreateChild(Numbered("Badge", n)), {0, 0.5f}, {60, 0}, {112, 64});
        const Color c = badgeColors[n - 1];
        Panel(badge, Rounded(32.0f, c, c * Color{0.8f, 0.8f, 0.8f, 1.0f}, 3.0f, Color::White()));
        Title(badge, "Text", Numbered("x", n), 40.0f, {0, 0}, {100, 56});
        scene->combo[size_t(n - 1)] = badge;
        auto* animator = badge->AddComponent<engine::Animator>();
        animator->pulseScale = 0.3f;
        animator->MapTrigger("Rise", engine::AnimationKind::Pulse, 0.35f);
        scene->animatorCombo[size_t(n - 1)] = animator;
    }
    GameObject* track = Place(area->CreateChild("Timeline"), kCentre, {70, 0}, {580, 30});
    Panel(track, Rounded(15.0f, Color::Hex(0x2a1f52, 0.45f), Color::Hex(0x2a1f52, 0.55f), 3.0f,
                         Color::Hex(0xffffff, 0.8f)));
    GameObject* fill = track->CreateChild("Fill");
    fill->StretchToParent();
    fill->SetOffsets({4, 4}, {-4, -4});
    // A neutral gradient, so the tint alone decides the hue as the timeline drains.
    engine::Image* image = Panel(fill, Rounded(11.0f, Color::White(), Color::Hex(0xa8a8a8)));
    scene->timelineColor = Color::Hex(0x8eee7a);
    image->color = scene->timelineColor;
    image->fillMethod = engine::FillMethod::Horizontal;
    image->fillAmount = 0.0f;
    scene->fillTimeline = image;
}

void BuildBoosters(GameObject* hud, GameScene* scene) {
    GameObject* row = Place(hud->CreateChild("Boosters"), kBottom, {0, 115}, {1000, 170});
    row->AddComponent<engine::RenderLayer>();
    scene->boosterArea = row;
    const char* names[4] = {"Remove", "Undo", "Shuffle", "Slot"};
    const char* icons[4] = {"🧹", "↩️", "🔀", "➕"};
    const char* captions[4] = {"Remove", "Undo", "Shuffle", "Slot"};
    for (size_t i = 0; i < 4; ++i) {
        const float x = -375.0f + 250.0f * float(i);
        GameObject* button = Place(row->CreateChild(names[i]), kCentre, {x, 0}, {190, 150});
        Panel(button,
              Rounded(36.0f, Color::Hex(0xffb347), Color::Hex(0xff7b2e), 5.0f, Color::Hex(0xc24e00),
                      12.0f),
              true);
        Emoji(button, "Icon", icons[i], {0, 14}, {84, 79});
        Title(button, "Caption", captions[i], 30.0f, {0, -48}, {170, 40}, Color::Hex(0xa33f00));
        auto* b = button->AddComponent<engine::Button>();
        scene->buttonBooster[i] = b;
        auto* animator = button->AddComponent<engine::Animator>();
        animator->pulseScale = 0.14f;
        animator->MapTrigger("Click", engine::AnimationKind::Pulse, 0.45f);
        scene->animatorBooster[i] = animator;

        GameObject* badge = Place(button->CreateChild("Badge"), {1, 1}, {-14, -14}, {62, 62});
        Panel(badge,
              Rounded(31.0f, Color::Hex(0xff4d6d), Color::Hex(0xe01e48), 4.0f, Color::White()));
        scene->textQuantityBooster[i] =
            Title(badge, "Count", "+", 36.0f, {0, 0}, {56, 50}, Color::Hex(0x8a0022));
        scene->areaQuantityBooster[i] = badge;
    }
    scene->buttonBooster[0]->AddListener([scene] { scene->ButtonRemove(); });
    scene->buttonBooster[1]->AddListener([scene] { scene->ButtonUndo(); });
    scene->buttonBooster[2]->AddListener([scene] { scene->ButtonShuffle(); });
    scene->buttonBooster[3]->AddListener([scene] { scene->ButtonSlot(); });
}

}  // namespace

GameScene* BuildHud(GameObject* view) {
    GameObject* hud = view->CreateChild("Hud");
    hud->StretchToParent();
    auto* scene = hud->AddComponent<GameScene>();
    BuildTopBar(hud, scene);
    BuildStarBar(hud, scene);
    BuildCombo(hud, scene);
    BuildBoosters(hud, scene);
    return scene;
}

}  // namespace game
