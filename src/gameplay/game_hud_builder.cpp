/*
 * Builds the whole HUD in code and hands its live parts to GameScene. BuildHud makes the root and
 * the scene component, then each builder adds one strip and stores in the scene the labels, fills,
 * badges and buttons that change during play. The fills start empty and several pieces start
 * stacked on one spot, so the scene has to place or switch them. Button listeners call back into
 * the same scene through a plain pointer, so it has to live as long as they can fire.
 */
#include "gameplay/game_hud_builder.h"

#include <string>

#include "engine/render/render_layer.h"
#include "engine/ui/animator.h"
#include "gameplay/ui_build.h"
#include "ui_kit/widgets.h"

namespace game {
namespace {

using namespace ui_build;
namespace kit = ui_kit;

// Anchors are fractions of the parent with y growing upwards, so strips at kTop take negative y
// offsets and the booster row at kBottom a positive one.
constexpr Vec2 kTop{0.5f, 1.0f};
constexpr Vec2 kBottom{0.5f, 0.0f};
constexpr Vec2 kCentre{0.5f, 0.5f};

// Replaces the alpha instead of multiplying it: a colour at 0.5 faded to 0.9 comes out at 0.9.
constexpr Color Faded(Color c, float alpha) {
    return {c.r, c.g, c.b, alpha};
}

// The white panels of every popup, with a thin violet edge to hold them against the sky.
const ShapeStyle kPill =
    Rounded(46.0f, kit::kPanelTop, kit::kWellTop, 4.0f, Faded(kit::kAccentLight, 0.9f), 12.0f);
// The recessed track of the star bar and of the combo timeline.
ShapeStyle Track(float radius) {
    return Rounded(radius, Faded(kit::kInk, 0.50f), Faded(kit::kInk, 0.62f), 3.0f,
                   Faded(kit::kWhite, 0.9f));
}

// A white label with a soft dark rim, readable on any of the badge colours.
engine::Text* BadgeText(GameObject* parent, const std::string& name, const std::string& text,
                        float size, Vec2 box, Color rim) {
    engine::Text* label = Title(parent, name, text, size, {0, 0}, box, rim);
    label->SetOutlineWidth(3.0f);
    label->SetShadowColor(Faded(kit::kInk, 0.35f));
    return label;
}

void BuildTopBar(GameObject* hud, GameScene* scene) {
    GameObject* bar = Place(hud->CreateChild("TopBar"), kTop, {0, -95}, {1040, 130});
    bar->AddComponent<engine::RenderLayer>();

    // The same white chip as the home screen's gear.
    kit::MakeButton(bar, "Settings", {0, 0.5f}, {10, 0}, {120, 120}, kit::kChip, "", "⚙️",
                    [scene] { scene->ButtonSetting(); });

    GameObject* levelArea = Place(bar->CreateChild("LevelArea"), kCentre, {-40, 0}, {300, 100});
    Panel(levelArea, kPill);
    Label(levelArea, "Caption", "LEVEL", kit::kCaptionSize, kit::kSoftInk, {-66, 0}, {130, 50});
    // Only the number goes to the scene; the caption beside it stays fixed.
    scene->txtCurrentLevel =
        Label(levelArea, "Number", "1", kit::kTitleSize, kit::kInk, {66, 2}, {140, 74});
    scene->areaLevel = levelArea;

    GameObject* scoreArea = Place(bar->CreateChild("ScoreArea"), {1, 0.5f}, {-175, 0}, {320, 100});
    Panel(scoreArea, kPill);
    Emoji(scoreArea, "Trophy", "🏆", {-112, 2}, {70, 66});
    scene->txtScore =
        Label(scoreArea, "Score", "0", kit::kTitleSize, kit::kScoreInk, {32, 2}, {200, 74});
}

void BuildStarBar(GameObject* hud, GameScene* scene) {
    GameObject* area = Place(hud->CreateChild("StarArea"), kTop, {0, -212}, {420, 80});
    // The bar keeps its 300-unit length in code; the area draws it larger.
    area->SetLocalScale({1.55f, 1.55f});
    scene->starArea = area;
    // Sizes below are before the area's scale: 324 units are drawn about 502 wide. The radius of
    // 20 is half the height of 40, which gives round ends; a new height needs a new radius.
    GameObject* bar = Place(area->CreateChild("Bar"), kCentre, {0, 0}, {324, 40});
    Panel(bar, Track(20.0f));
    // Zero width makes an empty bar. The position comes from scene->posX, so the scene must
    // already exist with that value set.
    GameObject* fill = Place(bar->CreateChild("Fill"), kCentre, {scene->posX, 0}, {0, 32});
    Panel(fill,
          Rounded(16.0f, kit::kGoldBottom, Color::Hex(0xf7a10a), 2.0f, Faded(kit::kGoldTop, 0.9f)));
    scene->fillScore = fill;
    // All three markers are created at the centre of the bar and are reached later through
    // starMarkers.
    for (size_t i = 0; i < 3; ++i) {
        GameObject* marker =
            Place(bar->CreateChild(Numbered("Star", int(i))), kCentre, {0, 0}, {40, 38});
        // Unlit stars are dark outlines by shape as well as colour: a star, not a dot.
        engine::Image* off = Emoji(marker, "Off", "⭐", {0, 0}, {40, 38});
        off->SetColor(Faded(kit::kInk, 0.7f));
        // The lit star is larger than the dark one, 48 by 45 against 40 by 38, so switching it on
        // is enough to cover it. Only this one is kept in the scene's stars; the dark one stays as
        // it is.
        GameObject* on = &Emoji(marker, "On", "⭐", {0, 2}, {48, 45})->Object();
        on->SetActive(false);
        scene->starMarkers[i] = marker;
        scene->stars[i] = on;
    }
}

// Where the star bar sits in adventure: a ranked run has no stars, and says instead whose
// boosters it plays with.
void BuildRankNote(GameObject* hud, GameScene* scene) {
    GameObject* area = Place(hud->CreateChild("RankNote"), kTop, {0, -212}, {900, 80});
    Panel(area, Rounded(36.0f, Faded(kit::kWhite, 0.85f), Faded(kit::kWhite, 0.7f), 0.0f,
                        Faded(kit::kWhite, 0.9f)));
    Label(area, "Text", "Ranked boosters are separate from adventure's", kit::kCaptionSize,
          kit::kInk, {0, 0}, {860, 64});
    // Hidden at first because it takes the same spot as starArea. Whoever shows one must hide the
    // other, or they overlap.
    area->SetActive(false);
    scene->rankNote = area;
}

void BuildCombo(GameObject* hud, GameScene* scene) {
    GameObject* area = Place(hud->CreateChild("Combo"), kTop, {0, -315}, {760, 70});
    // Cooler to hotter as the combo climbs.
    const Color badgeTops[4] = {kit::kFaintInk, kit::kSecondary.top, kit::kAccentLight,
                                kit::kCaution.top};
    const Color badgeBottoms[4] = {kit::kSoftInk, kit::kSecondary.bottom, kit::kAccent,
                                   kit::kCaution.bottom};
    // The four badges share one position, so only one should be visible at a time. Badge n is
    // stored at n - 1: "x3" is combo[2].
    for (int n = 1; n <= 4; ++n) {
        GameObject* badge =
            Place(area->CreateChild(Numbered("Badge", n)), {0, 0.5f}, {60, 0}, {116, 66});
        const size_t k = size_t(n - 1);
        Panel(badge, Rounded(33.0f, badgeTops[k], badgeBottoms[k], 4.0f, kit::kWhite, 8.0f));
        BadgeText(badge, "Text", Numbered("x", n), kit::kBodySize, {100, 56}, badgeBottoms[k]);
        scene->combo[k] = badge;
        auto* animator = badge->AddComponent<engine::Animator>();
        animator->pulseScale = 0.3f;
        // The trigger is looked up by this name, so renaming it means renaming it where it is
        // fired too.
        animator->MapTrigger("Rise", engine::AnimationKind::Pulse, 0.35f);
        scene->animatorCombo[k] = animator;
    }
    GameObject* track = Place(area->CreateChild("Timeline"), kCentre, {70, 0}, {580, 30});
    Panel(track, Track(15.0f));
    GameObject* fill = track->CreateChild("Fill");
    fill->StretchToParent();
    // The 4-unit inset leaves 572 by 22 inside the 580 by 30 track, and the fill's radius of 11 is
    // half of 22. Change the three together to keep the ends round.
    fill->SetOffsets({4, 4}, {-4, -4});
    // A neutral gradient, so the tint alone decides the hue as the timeline drains.
    engine::Image* image = Panel(fill, Rounded(11.0f, Color::White(), Color::Hex(0xb8b8b8)));
    // Kept in the scene as well as applied, so the starting tint is still known after the image
    // has been recoloured.
    scene->timelineColor = kit::kPrimary.top;
    image->SetColor(scene->timelineColor);
    image->SetFillMethod(engine::FillMethod::Horizontal);
    // An amount of 0 shows nothing and 0.5 shows the fill's half, 286 units; the object itself
    // never changes size.
    image->SetFillAmount(0.0f);
    scene->fillTimeline = image;
}

void BuildBoosters(GameObject* hud, GameScene* scene) {
    GameObject* row = Place(hud->CreateChild("Boosters"), kBottom, {0, 115}, {1000, 170});
    row->AddComponent<engine::RenderLayer>();
    scene->boosterArea = row;
    // "+" asks for more (green, like every button that gives); a number is stock in hand.
    ShapeStyle empty = Rounded(34.0f, kit::kPrimary.top, kit::kPrimary.bottom, 4.0f, kit::kWhite);
    ShapeStyle stock =
        Rounded(34.0f, Color::Hex(0xff6b86), Color::Hex(0xe0245a), 4.0f, kit::kWhite);
    empty.shadowBlur = stock.shadowBlur = 6.0f;
    empty.shadowOffset = stock.shadowOffset = {0.0f, -3.0f};
    scene->badgeEmptyLook = engine::Sprite::Shape(empty);
    scene->badgeStockLook = engine::Sprite::Shape(stock);

    for (const BoosterKind& kind : kBoosterKinds) {
        // The scene's arrays are indexed by the booster's id, not by its place in the table, so
        // the table may be reordered, but ids must be distinct and fit the arrays.
        const size_t i = size_t(kind.id);
        GameObject* button = Place(row->CreateChild(std::string(kind.name)), kCentre, {0, 0},
                                   {GameScene::kBoosterWidth, 150});
        Panel(button,
              Rounded(38.0f, kit::kWarm.top, kit::kWarm.bottom, 5.0f, Faded(kit::kWhite, 0.6f),
                      14.0f),
              true);
        Emoji(button, "Icon", std::string(kind.picture), {0, 16}, {88, 83});
        Title(button, "Caption", std::string(kind.caption), kit::kCaptionSize, {0, -48}, {172, 44},
              Color::Hex(0xb85400));
        auto* b = button->AddComponent<engine::Button>();
        // The id is copied into the listener, so each button keeps its own booster after the loop
        // moves on.
        b->AddListener([scene, booster = kind.id] { scene->ButtonBooster(booster); });
        scene->buttonBooster[i] = b;
        auto* animator = button->AddComponent<engine::Animator>();
        animator->pulseScale = 0.14f;
        animator->MapTrigger("Click", engine::AnimationKind::Pulse, 0.45f);
        scene->animatorBooster[i] = animator;

        GameObject* badge = Place(button->CreateChild("Badge"), {1, 1}, {-10, -10}, {70, 70});
        // Each badge starts in the empty look to match its "+" text. The look and the text are
        // separate, so a change of stock has to update both.
        Panel(badge, empty);
        scene->textQuantityBooster[i] =
            BadgeText(badge, "Count", "+", kit::kTitleSize, {96, 100}, Color::Hex(0x1d1430, 0.45f));
        scene->areaQuantityBooster[i] = badge;
    }
    // Every button was made at the row's centre, so the layout comes after the loop, when all of
    // buttonBooster is filled.
    scene->LayOutBoosters(GameMode::Adventure);
}

}  // namespace

GameScene* BuildHud(GameObject* view) {
    GameObject* hud = view->CreateChild("Hud");
    hud->StretchToParent();
    // The scene component comes before the strips because each builder writes into it and
    // BuildStarBar also reads from it.
    auto* scene = hud->AddComponent<GameScene>();
    BuildTopBar(hud, scene);
    BuildStarBar(hud, scene);
    BuildRankNote(hud, scene);
    BuildCombo(hud, scene);
    BuildBoosters(hud, scene);
    return scene;
}

}  // namespace game
