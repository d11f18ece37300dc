/*
 * Builds a one-screen scene in which each section is a card with live widgets, some of them wired
 * to one another by listeners. The registered builder makes a canvas and a full-size panel, then
 * calls one Build function per card. Each of those puts its card on the panel first and then its
 * widgets as siblings in front of it, at panel coordinates measured from the top left. Listeners
 * hold bare pointers to other components under the same panel, so a widget and what it updates
 * have to live equally long.
 */
#include "engine/demo/gallery.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/demo/gallery_kit.h"
#include "engine/ui/animator.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/page_scroll.h"
#include "engine/ui/particle_burst.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"

namespace engine {
namespace {

using namespace gallery_kit;

// Card tops and heights, top to bottom, with 20 units between cards. A card's content starts 68
// units below its top (under the heading) and ends 24 units above its bottom.
constexpr float kContent = 68.0f;

// Each top is the previous top plus that card's height plus 20: 130 + 212 + 20 = 362. Making a
// card taller therefore means moving the tops of those after it. The height left for content here
// is 212 - 68 - 24 = 120, exactly one button; the last card ends at 1470 + 422 = 1892.
constexpr float kButtonsTop = 130, kButtonsHeight = 212;
constexpr float kSettingsTop = 362, kSettingsHeight = 242;
constexpr float kNameTop = 624, kNameHeight = 188;
constexpr float kPagesTop = 832, kPagesHeight = 386;
constexpr float kMotionTop = 1238, kMotionHeight = 212;
constexpr float kTypeTop = 1470, kTypeHeight = 422;

// Colours the dot of the current page.
class PageDots : public Component {
public:
    // Borrowed images in page order, since Show matches the index to the page number.
    std::vector<Image*> dots;

    // Repaints each dot, so the earlier page need not be remembered. A page number outside the
    // list leaves all dots in the soft colour.
    void Show(int page) {
        for (size_t i = 0; i < dots.size(); ++i) {
            dots[i]->SetColor(int(i) == page ? kAccent : kAccentSoft);
        }
    }
};

void BuildButtons(GameObject* panel) {
    Card(panel, "ButtonsCard", "Buttons", kButtonsTop, kButtonsHeight);
    const float y = kButtonsTop + kContent;
    const ShapeStyle primary =
        Rounded(40, Color::Hex(0x86e39a), Color::Hex(0x46bf6b), 0, Color::Clear(), 12);
    // The three buttons fill the span from 70 to 1010 with gaps of 30: 70 + 293 + 30 = 393 and 393
    // + 293 + 30 = 716. The last is one unit wider, 294, to end exactly at 1010.
    Button* play =
        MakeButton(panel, "PlayButton", "Play", primary, Color::White(), 70, y, 293, 120);
    // Relies on MakeButton naming its text child "Label"; the chain has no null check, so a rename
    // there breaks this line.
    play->Object().FindChild("Label")->GetComponent<Text>()->SetShadow(true);
    MakeButton(panel, "SecondaryButton", "Settings",
               Rounded(40, Color::White(), Color::Hex(0xf6f1ff), 4, Color::Hex(0xb79fe0), 8),
               kAccent, 393, y, 293, 120);
    Button* disabled = MakeButton(panel, "DisabledButton", "Locked",
                                  Rounded(40, Color::Hex(0xe4e0ea), Color::Hex(0xcdc7d6)), kMuted,
                                  716, y, 294, 120);
    disabled->interactable = false;
}

void BuildSettings(GameObject* panel) {
    Card(panel, "SettingsCard", "Toggle and slider", kSettingsTop, kSettingsHeight);
    const float row1 = kSettingsTop + kContent;
    Label(panel, "MusicLabel", "Music", 40, kInk, TextAlign::Left, 70, row1, 170, 72);
    GameObject* box = Shape(panel, "MusicToggle",
                            Rounded(20, Color::White(), Color::White(), 4, Color::Hex(0xb79fe0)),
                            250, row1, 72, 72, true);
    auto* toggle = box->AddComponent<Toggle>();
    // Centred in the 72-unit box: 14 + 44 + 14 = 72.
    GameObject* check =
        Shape(box, "Checkmark", Rounded(12, Color::Hex(0x9f83e0), kAccent), 14, 14, 44, 44);
    toggle->checkmark = check;
    GameObject* state =
        Label(panel, "MusicValue", "On", 36, kMuted, TextAlign::Right, 870, row1, 140, 72);
    auto* stateText = state->GetComponent<Text>();
    // The value label is created as "On" to agree with this state, because the listener that
    // rewrites it is added only afterwards. Change both together.
    toggle->SetIsOnWithoutNotify(true);
    toggle->onValueChanged.AddListener(
        [stateText](bool on) { stateText->SetText(on ? "On" : "Off"); });

    const float row2 = row1 + 92;
    Label(panel, "VolumeLabel", "Volume", 40, kInk, TextAlign::Left, 70, row2, 170, 60);
    GameObject* s = panel->CreateChild("Slider");
    Place(s, 250, row2, 600, 60);
    s->AddComponent<Image>(Sprite{}, Color::Clear());  // the whole row takes the press
    auto* slider = s->AddComponent<Slider>();
    slider->targetGraphic = nullptr;
    Shape(s, "Track", Rounded(12, Color::Hex(0xebe4f5), Color::Hex(0xe0d7ef)), 0, 18, 600, 24);
    // Covers the same rectangle as the track, so the fill's anchors are fractions of the track's
    // length.
    GameObject* fillArea = s->CreateChild("FillArea");
    Place(fillArea, 0, 18, 600, 24);
    GameObject* fill = fillArea->CreateChild("Fill");
    // With zero offsets the edges lie right on the anchors: 0.5 of 600 gives a fill 300 units
    // long, which agrees with the starting value set at the end.
    fill->SetAnchors({0, 0}, {0.5f, 1});
    fill->SetOffsets({0, 0}, {0, 0});
    fill->AddComponent<Image>(
            Sprite::Shape(Rounded(12, Color::Hex(0xffa3c8), Color::Hex(0xff7fb0))))
        ->raycastTarget = false;
    GameObject* handleArea = s->CreateChild("HandleArea");
    handleArea->StretchToParent();
    GameObject* handle = handleArea->CreateChild("Handle");
    handle->SetAnchor({0.5f, 0.5f});
    handle->SetSize({56, 56});
    ShapeStyle knob = Rounded(28, Color::White(), Color::Hex(0xf3eefa), 4, Color::Hex(0xff7fb0), 8);
    knob.circle = true;
    // Like the fill, the handle ignores presses, leaving them to the clear image on the row.
    handle->AddComponent<Image>(Sprite::Shape(knob))->raycastTarget = false;
    slider->fill = fill;
    slider->handle = handle;
    GameObject* value =
        Label(panel, "VolumeValue", "50%", 36, kMuted, TextAlign::Right, 870, row2, 140, 60);
    auto* valueText = value->GetComponent<Text>();
    // Rounds to the nearest percent instead of cutting off: 0.346 shows as 35%, where a plain cast
    // would give 34%.
    slider->onValueChanged.AddListener([valueText](float v) {
        valueText->SetText(std::to_string(int(std::lround(v * 100))) + "%");
    });
    // Set last, once the slider knows its fill and handle. The label was created as "50%" to
    // match, so no notification is needed.
    slider->SetValueWithoutNotify(0.5f);
}

void BuildName(GameObject* panel) {
    Card(panel, "NameCard", "Text input", kNameTop, kNameHeight);
    GameObject* f = Shape(panel, "NameField",
                          Rounded(28, Color::Hex(0xfaf7fd), Color::Hex(0xf4effa), 3, kAccentSoft),
                          70, kNameTop + kContent, 940, 96, true);
    auto* field = f->AddComponent<InputField>();
    field->characterLimit = 16;
    // Both texts get the same rectangle, inset 32 at the sides and 8 above and below, so the
    // prompt and the typed text line up.
    for (const char* name : {"Placeholder", "Text"}) {
        GameObject* t = f->CreateChild(name);
        t->StretchToParent();
        t->SetOffsets({32, 8}, {-32, -8});
        auto* text = t->AddComponent<Text>("", 40, kInk);
        text->SetAlignment(TextAlign::Left);
        // Wrapped in a std::string to compare characters; == on two C strings would compare their
        // addresses.
        if (std::string(name) == "Placeholder") {
            text->SetText("Type your name");
            text->SetColor(Color::Hex(0xa89bb8));
            field->placeholder = text;
        } else {
            field->textComponent = text;
        }
    }
}

void BuildPages(GameObject* panel) {
    Card(panel, "PagesCard", "Swipe pages", kPagesTop, kPagesHeight);
    const float top = kPagesTop + kContent;
    GameObject* view = panel->CreateChild("Pages");
    Place(view, 70, top, 940, 260);
    view->AddComponent<Image>(Sprite{}, Color::Clear());
    // Clips the content, which is three views wide, to the 940 units of this view.
    view->AddComponent<RectMask>();
    auto* pages = view->AddComponent<PageScroll>();
    pages->pageCount = 3;
    GameObject* content = view->CreateChild("Content");
    // Pages lie side by side, page i at 940 * i, so the third starts at 1880 and ends at 2820, the
    // content's full width. A further page needs changes to this width, pageCount, the table of
    // looks, both loops and the dots row.
    Place(content, 0, 0, 940 * 3, 260);
    pages->content = content;

    struct PageLook {
        const char* emoji;
        const char* title;
        unsigned top, bottom;
        const char* next;
    };
    // The last entry says "First" because its button wraps round to page 0; the target is worked
    // out in the loop below, so text and target must be kept in step.
    const PageLook looks[] = {
        {"🍎", "Fruit basket", 0xffe9d6, 0xffd8bd, "Next"},
        {"🌙", "Night sky", 0xece6ff, 0xdcd2ff, "Next"},
        {"❤️", "With love", 0xdcf7e8, 0xc6efd8, "First"},
    };
    for (int i = 0; i < 3; ++i) {
        const PageLook& look = looks[i];
        GameObject* page = content->CreateChild("Page" + std::to_string(i + 1));
        Place(page, 940.0f * float(i), 0, 940, 260);
        GameObject* face =
            Shape(page, "Panel", Rounded(30, Color::Hex(look.top), Color::Hex(look.bottom)), 10, 10,
                  920, 240);
        Emoji(face, "Emoji", look.emoji, 40, 56, 136, 128);
        Label(face, "Caption", look.title, 44, kInk, TextAlign::Left, 210, 60, 420, 60);
        Label(face, "Hint", "Swipe, or tap the button", 28, kMuted, TextAlign::Left, 210, 130, 420,
              44);
        Button* next = MakeButton(
            face, "Next", look.next,
            Rounded(36, Color::White(), Color::Hex(0xf6f1ff), 3, Color::Hex(0xb79fe0), 6), kAccent,
            660, 75, 220, 90);
        // Pages count from 0: the buttons lead 0 to 1, 1 to 2 and 2 back to 0. The listener copies
        // the number, as it runs long after the loop has ended.
        const int target = i == 2 ? 0 : i + 1;
        next->AddListener([pages, target] { pages->ChangePage(target); });
    }

    GameObject* dotsRow = panel->CreateChild("PageDots");
    // Three dots of 20 at steps of 36 take 2 * 36 + 20 = 92 units, and starting half of that, 46,
    // left of 540 centres the row. It sits 14 units below the 260-unit view.
    Place(dotsRow, 540 - 46, top + 274, 92, 20);
    auto* dots = dotsRow->AddComponent<PageDots>();
    for (int i = 0; i < 3; ++i) {
        ShapeStyle round = Rounded(10, Color::White(), Color::White());
        round.circle = true;
        GameObject* dot =
            Shape(dotsRow, "Dot" + std::to_string(i), round, 36.0f * float(i), 0, 20, 20);
        dots->dots.push_back(dot->GetComponent<Image>());
    }
    // The dots are built white, so they need this first colouring; it must follow the loop that
    // fills the list, and later page changes come through the listener.
    dots->Show(0);
    pages->onPageChanged.AddListener([dots](int page) { dots->Show(page); });
}

void BuildMotion(GameObject* panel) {
    Card(panel, "MotionCard", "Animation and particles", kMotionTop, kMotionHeight);
    const float y = kMotionTop + kContent;
    Button* pulse =
        MakeButton(panel, "PulseButton", "Pulse",
                   Rounded(40, Color::Hex(0xffadd0), Color::Hex(0xff78aa), 0, Color::Clear(), 12),
                   Color::White(), 70, y, 455, 120);
    auto* animator = pulse->Object().AddComponent<Animator>();
    // The trigger name ties this mapping to the SetTrigger call in the listener, so the two
    // strings have to be the same.
    animator->MapTrigger("Click", AnimationKind::Pulse);
    pulse->AddListener([animator] { animator->SetTrigger("Click"); });

    Button* sparkle =
        MakeButton(panel, "BurstButton", "Sparkle",
                   Rounded(40, Color::Hex(0xffe68a), Color::Hex(0xffc640), 0, Color::Clear(), 12),
                   kInk, 555, y, 455, 120);
    GameObject* burstObject = sparkle->Object().CreateChild("Burst");
    auto* burst = burstObject->AddComponent<ParticleBurst>();
    // Keeps the burst from playing when the scene opens; the button's listener starts it instead.
    burst->playOnStart = false;
    sparkle->AddListener([burst] { burst->Play(); });
}

void BuildType(GameObject* panel) {
    Card(panel, "TypeCard", "Type and shapes", kTypeTop, kTypeHeight);
    const float y = kTypeTop + kContent;
    Label(panel, "BigText", "Level 12", 56, kInk, TextAlign::Left, 70, y, 440, 70);
    Label(panel, "BodyText", "Match three to clear", 36, kInk, TextAlign::Left, 70, y + 80, 440,
          46);
    Label(panel, "SmallText", "Small print, 26 units", 26, kMuted, TextAlign::Left, 70, y + 136,
          440, 34);
    const struct {
        const char* name;
        const char* text;
        TextAlign align;
    } aligns[] = {{"AlignLeft", "Left", TextAlign::Left},
                  {"AlignCenter", "Mid", TextAlign::Center},
                  {"AlignRight", "Right", TextAlign::Right}};
    // Boxes of 140 at steps of 150 start at 70, 220 and 370 and end at 510, the right edge of the
    // text column above. Each text is 116 wide with 12 to spare on either side, which makes the
    // alignment visible.
    for (int i = 0; i < 3; ++i) {
        GameObject* box =
            Shape(panel, aligns[i].name, Rounded(18, Color::Hex(0xf4effa), Color::Hex(0xf4effa)),
                  70 + 150.0f * float(i), y + 190, 140, 100);
        Label(box, "Text", aligns[i].text, 30, kInk, aligns[i].align, 12, 0, 116, 100);
    }

    // The radius is half of the 130-unit side.
    ShapeStyle circle =
        Rounded(65, Color::Hex(0xa8e6ff), Color::Hex(0x6cc7f0), 0, Color::Clear(), 10);
    circle.circle = true;
    Shape(panel, "Circle", circle, 560, y, 130, 130);
    Shape(panel, "Bordered", Rounded(28, Color::White(), Color::White(), 6, Color::Hex(0xff9ec4)),
          720, y, 130, 130);
    Shape(panel, "Gradient",
          Rounded(28, Color::Hex(0xffe68a), Color::Hex(0xff9e6b), 0, Color::Clear(), 14), 880, y,
          130, 130);

    GameObject* strip =
        Shape(panel, "EmojiStrip",
              Rounded(50, Color::Hex(0xfff6fb), Color::Hex(0xfdeaf3), 0, Color::Clear(), 10), 560,
              y + 170, 450, 100);
    // The two arrays are read with one index, so they need the same order and length, and the
    // loop's 7 has to follow.
    const char* emoji[] = {"🍎", "🍡", "🥕", "🌙", "⭐", "❤️", "🍇"};
    const char* names[] = {"Apple", "Dango", "Carrot", "Moon", "Star", "Heart", "Grape"};
    for (int i = 0; i < 7; ++i) {
        // Centres the row in the 450-unit strip: the last emoji starts at 19 + 60 * 6 = 379 and
        // ends at 431, leaving 19 on the right as on the left. Vertically, 23 + 54 + 23 = 100.
        Emoji(strip, names[i], emoji[i], 19 + 60.0f * float(i), 23, 52, 54);
    }
}

}  // namespace

void RegisterGalleryScene(Runtime& runtime) {
    // The builder captures nothing and works through the runtime handed to it, so each load of the
    // scene makes a fresh set of objects.
    runtime.RegisterScene("Gallery", [](Runtime& rt) {
        GameObject* root = rt.CreateObject("Gallery");
        root->AddComponent<Canvas>();
        GameObject* panel = root->CreateChild("Panel");
        panel->StretchToParent();
        panel->AddComponent<Image>(
            Sprite::Shape(Rounded(0, Color::Hex(0xfde4f0), Color::Hex(0xdcefff))));
        Label(panel, "Title", "Widget gallery", 60, Color::Hex(0x5a4470), TextAlign::Center, 40, 30,
              1000, 80);
        BuildButtons(panel);
        BuildSettings(panel);
        BuildName(panel);
        BuildPages(panel);
        BuildMotion(panel);
        BuildType(panel);
    });
}

}  // namespace engine
