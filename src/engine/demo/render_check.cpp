/*
 * Builds one still screen out of plain game objects, each new one made under the canvas or under a
 * parent already on it. The work happens in the callback handed to the runtime, which uses the
 * runtime it is given. Place turns centres measured from a parent's top-left corner into anchored
 * positions, and Card supplies the style shared by the board and the tilted card. Creation order
 * matters, because later siblings are drawn over earlier ones.
 */
#include "engine/demo/render_check.h"

#include <string>

#include "engine/core/runtime.h"
#include "engine/render/render_layer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/particle_burst.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/text.h"

namespace engine {
namespace {

// Places an object by its centre, in canvas units from the canvas's top-left corner.
GameObject* Place(GameObject* parent, const std::string& name, Vec2 centreFromTopLeft, Vec2 size) {
    GameObject* o = parent->CreateChild(name);
    // Both anchors sit on the parent's top-left corner, so the position is an offset from that
    // corner. Layout y runs up, hence the minus sign: a centre 120 below the top becomes y = -120.
    // The parent may also be the board or the list, and positions then count from its corner.
    o->SetAnchors({0, 1}, {0, 1});
    o->SetAnchoredPosition({centreFromTopLeft.x, -centreFromTopLeft.y});
    o->SetSize(size);
    return o;
}

ShapeStyle Card() {
    ShapeStyle s;
    s.cornerRadius = 22;
    s.top = Color::Hex(0xfffaf0);
    s.bottom = Color::Hex(0xf1e3c8);
    s.borderWidth = 4;
    s.border = Color::Hex(0xd9c49c);
    s.shadowBlur = 10;
    // The offset has y up, so -8 drops the shadow below the card.
    s.shadowOffset = {0, -8};
    return s;
}

}  // namespace

void RegisterRenderCheckScene(Runtime& runtime) {
    runtime.RegisterScene("RenderCheck", [](Runtime& rt) {
        GameObject* canvas = rt.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();

        GameObject* back = canvas->CreateChild("Background");
        back->StretchToParent();
        // The background is a layer of its own, so a change on the board does not redraw it.
        back->AddComponent<RenderLayer>();
        ShapeStyle sky;
        sky.top = Color::Hex(0x8fd3ff);
        sky.bottom = Color::Hex(0xffe1f0);
        back->AddComponent<Image>(Sprite::Shape(sky))->raycastTarget = false;

        GameObject* title = Place(canvas, "Title", {540, 120}, {1000, 140});
        auto* text = title->AddComponent<Text>("Tile Tray", 110.0f, Color::Hex(0x3b2f4a));
        text->SetOutlineWidth(6);
        text->SetOutlineColor(Color::White());
        text->SetShadow(true);

        // The board: a pile of cards, cached as one layer.
        GameObject* board = Place(canvas, "Board", {540, 620}, {960, 640});
        board->AddComponent<RenderLayer>();
        const char* kinds[] = {"🍎", "🍡", "🥕",   "🌙",    "⭐", "❤️", "🍇", "🦴",
                               "🍬", "🍉", "☁️", "🥦", "🐬", "🍦",      "🍪"};
        // The 15 cards fill three rows of five and index `kinds` directly, so the loop's limit and
        // the array's length must change together.
        for (int i = 0; i < 15; ++i) {
            const int col = i % 5, row = i / 5;
            // Odd rows shift right by 40. Card 7 has col 2 and row 1, so its centre is at 110 +
            // 370 + 40 = 520 across and 320 down.
            GameObject* card = Place(
                board, "Card" + std::to_string(i),
                {110.0f + col * 185.0f + (row % 2) * 40.0f, 120.0f + row * 200.0f}, {160, 176});
            card->AddComponent<Image>(Sprite::Shape(Card()));
            GameObject* face = card->CreateChild("Face");
            face->SetSize({128, 120});
            face->AddComponent<Image>(Sprite::Emoji(kinds[i]));
        }

        GameObject* tilted = Place(canvas, "Tilted", {180, 1080}, {160, 176});
        tilted->SetLocalRotation(18);
        tilted->AddComponent<Image>(Sprite::Shape(Card()));
        tilted->CreateChild("Face")->AddComponent<Image>(Sprite::Emoji("🍉"));
        tilted->Child(0)->SetSize({128, 120});

        GameObject* disc = Place(canvas, "Disc", {420, 1080}, {150, 150});
        ShapeStyle round;
        // A circle ignores the corner radius and takes half the shorter side, 75 here.
        round.circle = true;
        round.top = Color::Hex(0xff9f43);
        round.bottom = Color::Hex(0xee5253);
        round.shadowBlur = 8;
        disc->AddComponent<Image>(Sprite::Shape(round));

        GameObject* pie = Place(canvas, "Pie", {640, 1080}, {150, 150});
        auto* pieImage = pie->AddComponent<Image>(Sprite::Shape(round));
        pieImage->SetFillMethod(FillMethod::Radial360);
        pieImage->SetFillAmount(0.7f);

        GameObject* stars = Place(canvas, "Sparkles", {860, 1080}, {10, 10});
        auto* burst = stars->AddComponent<ParticleBurst>();
        // Particles would make frames differ, so the burst does not start by itself.
        burst->playOnStart = false;

        GameObject* barBack = Place(canvas, "TimelineBack", {540, 1250}, {900, 44});
        ShapeStyle track;
        track.cornerRadius = 22;
        track.top = track.bottom = Color::Hex(0x3b2f4a, 0.35f);
        barBack->AddComponent<Image>(Sprite::Shape(track));
        // Same place and size as the track, but made later, so the fill lies over it. At 0.6 it
        // covers 540 of the 900 units.
        GameObject* bar = Place(canvas, "Timeline", {540, 1250}, {900, 44});
        ShapeStyle fill = track;
        fill.top = Color::Hex(0x7bed9f);
        fill.bottom = Color::Hex(0x2ed573);
        auto* barImage = bar->AddComponent<Image>(Sprite::Shape(fill));
        barImage->SetFillMethod(FillMethod::Horizontal);
        barImage->SetFillAmount(0.6f);

        // A clipped list: rows beyond the mask's rectangle must not show.
        GameObject* list = Place(canvas, "List", {540, 1520}, {900, 300});
        // The mask clips the list's children but not the panel image on the same object.
        list->AddComponent<RectMask>();
        ShapeStyle panel;
        panel.cornerRadius = 30;
        panel.top = panel.bottom = Color::Hex(0xffffff, 0.85f);
        list->AddComponent<Image>(Sprite::Shape(panel));
        for (int i = 0; i < 5; ++i) {
            // Row centres are 110 apart in a list 300 high. Row 2 spans 235 to 325 and is cut at
            // the edge, while rows 3 and 4 start at 345 and 455 and are hidden completely.
            GameObject* row =
                Place(list, "Row" + std::to_string(i), {450, 60.0f + i * 110.0f}, {860, 90});
            auto* label = row->AddComponent<Text>("Level " + std::to_string(i + 1) + "  ★★☆", 56.0f,
                                                  Color::Hex(0x3b2f4a));
            label->SetAlignment(TextAlign::Left);
        }

        GameObject* note = Place(canvas, "Note", {540, 1760}, {960, 120});
        auto* small = note->AddComponent<Text>(
            "Tap a free card; three of a kind clear from the tray.", 40.0f, Color::Hex(0x3b2f4a));
        small->SetWrap(true);
    });
}

}  // namespace engine
