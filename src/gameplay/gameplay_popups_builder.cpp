/*
 * Builds the game screen's popups from the shared widgets and connects them to their components.
 * Each builder here makes a popup shell, adds the component to its root and hands it the frame and
 * the widgets it works with; buttons are bound to the component's methods. BuildGamePopups runs
 * these builders, adds the settings popup and the two confirmations, and stores the results in the
 * view. The handlers capture plain pointers, so a component has to live as long as the buttons
 * that call it.
 */
#include "gameplay/gameplay_popups_builder.h"

#include <string>

#include "game_screen/game_popups_builder.h"
#include "game_screen/settings_popup_builder.h"
#include "gameplay/booster_look.h"
#include "gameplay/descibe_booster.h"
#include "ui_kit/widgets.h"

namespace game {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Sprite;
using engine::Vec2;
using namespace ui_kit;

// Makes a close handler for a popup that does not exist yet: MakePopup wants the handler before
// the component can be added to the root it returns. The popup is therefore looked up by name
// under `parent` when the handler runs. The name must match the one the popup is built with, since
// a missing object or component makes the call do nothing.
template <typename Popup>
std::function<void()> CallOn(GameObject* parent, std::string name, void (Popup::*method)()) {
    return [parent, name = std::move(name), method] {
        if (GameObject* object = parent->FindChild(name))
            if (auto* popup = object->GetComponent<Popup>())
                (popup->*method)();
    };
}

// A round gold backdrop with a booster picture drawn at `scale` times its native size.
engine::Image* BoosterPicture(GameObject* parent, Vec2 anchor, Vec2 position, float backdrop,
                              float scale) {
    GameObject* disc = Place(parent, "Picture", anchor, position, {backdrop, backdrop});
    engine::ShapeStyle round = Rounded(kGoldTop, kGoldBottom, backdrop / 2, 10);
    round.circle = true;
    round.borderWidth = 6;
    round.border = kWhite;
    Fill(disc, round)->raycastTarget = false;
    // The scale sits on a holder of zero size, so the image keeps its 136 by 128 layout size. At
    // 1.7 it shows at about 231 by 218, which fits the gift popup's disc of 330.
    GameObject* holder = Place(disc, "Holder", {0.5f, 0.5f}, {0, 0}, {0, 0});
    holder->SetLocalScale({scale, scale});
    GameObject* imageObject = Place(holder, "Image", {0.5f, 0.5f}, {0, 0}, {136, 128});
    // Only a starting picture; GiftBooster, for one, puts in the sprite of the booster it is
    // given.
    auto* image = imageObject->AddComponent<engine::Image>(BoosterSprite(Booster::remove));
    image->raycastTarget = false;
    return image;
}

// A small green "+1" badge.
GameObject* AddOneBadge(GameObject* parent, Vec2 anchor, Vec2 position, Vec2 size) {
    GameObject* badge = Place(parent, "AddOne", anchor, position, size);
    // Half the height as corner radius gives round ends: a badge 100 high gets a radius of 50 and
    // text of size 60.
    engine::ShapeStyle style = Rounded(kPrimary.top, kPrimary.bottom, size.y / 2, 8);
    style.borderWidth = 5;
    style.border = kWhite;
    Fill(badge, style)->raycastTarget = false;
    engine::Text* text = Label(badge, "Text", "+1", size.y * 0.6f, kWhite);
    text->SetShadow(true);
    return badge;
}

// A wrapped text under the top of a popup: body text, or a caption in the softer ink.
engine::Text* Hint(GameObject* frame, const std::string& text, float top, Vec2 size,
                   float fontSize = kBodySize) {
    // `top` is measured from the frame's top edge, so a negative value moves the text down.
    GameObject* area = Place(frame, "HintArea", {0.5f, 1}, {0, top}, size);
    engine::Text* label =
        Label(area, "Hint", text, fontSize, fontSize < kBodySize ? kSoftInk : kInk);
    label->SetWrap(true);
    return label;
}

}  // namespace

// Has no close handler and no button: GiftBooster hides the popup itself once the badge has
// landed.
GiftBooster* BuildGiftBooster(GameObject* parent) {
    MadePopup popup = MakePopup(parent, "GiftBooster", {820, 840}, "A gift!", nullptr);
    auto* gift = popup.root->AddComponent<GiftBooster>();
    gift->frame = popup.frame;
    // Filled by kind id, the same index ShowGiftBooster reads with.
    for (const BoosterKind& kind : kBoosterKinds)
        gift->spriteBooster[size_t(kind.id)] = BoosterSprite(kind.id);
    gift->imgBooster = BoosterPicture(popup.frame, {0.5f, 0.5f}, {0, 75}, 330, 1.7f);
    GameObject* number = AddOneBadge(popup.frame, {0.5f, 0.5f}, {130, 195}, {150, 100});
    // The badge starts tilted; its flight turns it to 0 degrees on the way to the button.
    number->SetLocalRotation(-18.0f);
    gift->rectTransformNumber = number;
    Hint(popup.frame, "A free booster for clearing\nfive levels!", -545, {740, 200});
    return gift;
}

// Builds the result popup for both a win and a loss. The two share one layout: the banner has a
// look for each, and the star row and the reason row lie in the same place, so only one of them
// should show at a time.
Cleared* BuildCleared(GameObject* parent) {
    MadePopup popup = MakePopup(parent, "Cleared", {940, 1320}, "", nullptr);
    // The banner below carries the title, so the shell's own title area is switched off whole.
    popup.title->Object().Parent()->SetActive(false);
    auto* cleared = popup.root->AddComponent<Cleared>();
    cleared->frame = popup.frame;

    // The positive offset lifts the banner above the frame's top edge.
    GameObject* bannerObject = Place(popup.frame, "Banner", {0.5f, 1}, {0, 60}, {760, 170});
    engine::ShapeStyle win = Rounded(Color::Hex(0xffd86b), Color::Hex(0xf59e23), 60, 16);
    win.borderWidth = 7;
    win.border = kWhite;
    engine::ShapeStyle lose = Rounded(Color::Hex(0x9aa7c7), Color::Hex(0x5f6d94), 60, 16);
    lose.borderWidth = 7;
    lose.border = kWhite;
    // Entry 0 is the win look and entry 1 the loss look; the banner starts with the win one.
    cleared->bannerWinLose = {Sprite::Shape(win), Sprite::Shape(lose)};
    cleared->banner = Fill(bannerObject, win);
    cleared->banner->raycastTarget = false;
    GameObject* titleArea = Stretch(bannerObject, "TitleArea", 40, 20, 40, 20);
    cleared->txtTitlePopup = Label(titleArea, "Title", "Cleared!", kTitleSize, kWhite);
    cleared->txtTitlePopup->SetOutlineWidth(5);
    cleared->txtTitlePopup->SetOutlineColor(Color::Hex(0x7a4a12, 0.8f));
    cleared->txtTitlePopup->SetShadow(true);

    GameObject* starRow = Place(popup.frame, "Stars", {0.5f, 1}, {0, -170}, {720, 230});
    cleared->starRow = starRow;
    GameObject* reason = Place(popup.frame, "Reason", {0.5f, 1}, {0, -170}, {800, 230});
    Emoji(reason, "Icon", "🧺", {0.5f, 1}, {0, -10}, 110);
    cleared->txtReason = Label(Place(reason, "TextArea", {0.5f, 0}, {0, 10}, {800, 90}), "Text",
                               cleared->reasonLost, kBodySize, kInk);
    cleared->reasonRow = reason;
    // Starts hidden because it would cover the stars, which have the same anchor and offset.
    reason->SetActive(false);
    for (int i = 0; i < 3; ++i) {
        // The middle star is larger and higher: slots 0, 1 and 2 get x -230, 0 and 230, y -40, 0
        // and -40, and sizes 180, 210 and 180.
        const Vec2 at{float(i - 1) * 230.0f, i == 1 ? 0.0f : -40.0f};
        const float size = i == 1 ? 210.0f : 180.0f;
        GameObject* slot = Place(starRow, "Slot" + std::to_string(i), {0.5f, 1}, at, {size, size});
        // The same star, faint and dark, marks the empty slot. The bright one is stretched over it
        // and stays off until it is earned, so `stars` holds only the bright ones.
        auto* dark = slot->AddComponent<engine::Image>(Sprite::Emoji("⭐"));
        dark->SetColor(Color::Hex(0x5d5478, 0.28f));
        dark->raycastTarget = false;
        GameObject* star = Stretch(slot, "Star");
        star->AddComponent<engine::Image>(Sprite::Emoji("⭐"))->raycastTarget = false;
        star->SetActive(false);
        cleared->stars[size_t(i)] = star;
    }

    GameObject* levelArea = Place(popup.frame, "LevelArea", {0.5f, 1}, {0, -430}, {600, 80});
    // Caption and number are two labels so that the number can change alone. The caption is
    // aligned right and the number left, so they meet in the middle of the 600 wide area, with 20
    // units between their 290 wide halves.
    Label(Place(levelArea, "CaptionArea", {0, 0.5f}, {0, 0}, {290, 80}), "Caption", "Level",
          kBodySize, kSoftInk, engine::TextAlign::Right);
    cleared->txtLevel = Label(Place(levelArea, "NumberArea", {1, 0.5f}, {0, 0}, {290, 80}),
                              "Number", "1", kBodySize, kInk, engine::TextAlign::Left);

    GameObject* scoreArea = Place(popup.frame, "ScoreArea", {0.5f, 1}, {0, -530}, {520, 120});
    Fill(scoreArea, Rounded(kWellTop, kWellBottom, 60, 0))->raycastTarget = false;
    Emoji(scoreArea, "Trophy", "🏆", {0, 0.5f}, {24, 0}, 90);
    cleared->txtScore =
        Label(Stretch(scoreArea, "ScoreText", 120, 10, 30, 10), "Score", "0", kTitleSize, kInk);

    GameObject* bonus = Place(popup.frame, "BonusArea", {0.5f, 1}, {0, -690}, {800, 190});
    Fill(bonus, Rounded(Color::Hex(0xfff6dc), Color::Hex(0xffebb3), 48, 0))->raycastTarget = false;
    cleared->bonusArea = bonus;
    cleared->boosterBonus = BoosterPicture(bonus, {0, 0.5f}, {24, 0}, 150, 0.8f);
    // Indexed by kind id, as in the gift popup.
    for (const BoosterKind& kind : kBoosterKinds)
        cleared->boostersImage[size_t(kind.id)] = BoosterSprite(kind.id);
    Label(Place(bonus, "CaptionArea", {0, 0.5f}, {190, 0}, {260, 130}), "Caption", "Free\nbooster",
          kBodySize, kInk)
        ->SetWrap(true);
    MadeButton get = MakeButton(bonus, "ButtonBonus", {1, 0.5f}, {-24, 0}, {320, 130}, kWarm, "+1",
                                "🎬", [cleared] { cleared->ButtonBonusBooster(); });
    cleared->btnBonus = get.button;
    cleared->animBonusButton = get.object->AddComponent<engine::Animator>();
    // Ties the animator's "Get" flag to a glow on the bonus button.
    cleared->animBonusButton->MapBool("Get", engine::AnimationKind::Glow);

    // Next is the invitation; Home and Replay share the row under it at the same height, so
    // their labels keep the buttons' full size.
    cleared->btnNext =
        MakeButton(popup.frame, "ButtonNext", {0.5f, 0}, {0, cleared->secondaryY + 180}, {640, 160},
                   kPrimary, "Next Level", "", [cleared] { cleared->ButtonNext(); })
            .object;
    // Centres at -210 and 210 with a width of 390 leave 30 units between the two buttons. Next
    // sits 180 above this row, more than the row's height of 150, so the rows do not touch.
    cleared->secondaryButtons[0] =
        MakeButton(popup.frame, "ButtonHome", {0.5f, 0}, {-210, cleared->secondaryY}, {390, 150},
                   kSecondary, "Home", "🏠", [cleared] { cleared->ButtonHome(); })
            .object;
    cleared->secondaryButtons[1] =
        MakeButton(popup.frame, "ButtonReplay", {0.5f, 0}, {210, cleared->secondaryY}, {390, 150},
                   kCaution, "Replay", "🔄", [cleared] { cleared->ButtonReplay(); })
            .object;
    return cleared;
}

// The shell's close handler leads to ButtonX, and the name given to CallOn has to stay the same as
// the popup's own.
Revive* BuildRevive(GameObject* parent) {
    MadePopup popup = MakePopup(parent, "Revive", {900, 900}, "Second chance?",
                                CallOn(parent, "Revive", &Revive::ButtonX));
    auto* revive = popup.root->AddComponent<Revive>();
    revive->frame = popup.frame;
    Emoji(popup.frame, "Icon", "💖", {0.5f, 1}, {0, -170}, 200);
    Hint(popup.frame, "Watch a video: the tray's cards\ngo back and you play on.", -395,
         {800, 160});
    MakeButton(popup.frame, "ButtonRevive", {0.5f, 0}, {0, 70}, {560, 160}, kPrimary, "Revive", "🎬",
               [revive] { revive->ButtonRevive(); });
    return revive;
}

// Builds the name entry. The shell gets no close handler, so Skip and Save are the buttons that
// lead out. Title, medal and hint are handed over along with the input, so the component can
// change them.
Username* BuildUsername(GameObject* parent) {
    MadePopup popup = MakePopup(parent, "Username", {940, 960}, "Run complete!", nullptr);
    auto* username = popup.root->AddComponent<Username>();
    username->frame = popup.frame;
    username->txtTitle = popup.title;
    username->medal = &Emoji(popup.frame, "Icon", "🏅", {0.5f, 1}, {0, -150}, 140)->Object();
    username->txtHint = Hint(popup.frame, "Enter your name for the leaderboard", -305, {760, 130});

    GameObject* field = Place(popup.frame, "EnterName", {0.5f, 1}, {0, -460}, {720, 120});
    engine::ShapeStyle box = Rounded(Color::Hex(0xfaf7fd), Color::Hex(0xf1ebfa), 30, 0);
    box.borderWidth = 4;
    box.border = kAccentLight;
    Fill(field, box);
    auto* input = field->AddComponent<engine::InputField>();
    input->characterLimit = kMaxNameLength;
    // Both texts get the same insets, so a typed name appears exactly where the placeholder stood.
    for (const char* name : {"Placeholder", "Text"}) {
        GameObject* t = Stretch(field, name, 36, 10, 36, 10);
        auto* text = t->AddComponent<engine::Text>("", kBodySize, kInk);
        text->SetAlignment(engine::TextAlign::Left);
        // Compared as a std::string, because comparing two char pointers would compare addresses
        // and not letters.
        if (std::string(name) == "Placeholder") {
            text->SetText("Your name");
            text->SetColor(kFaintInk);
            input->placeholder = text;
        } else {
            input->textComponent = text;
        }
    }
    username->enterName = input;
    input->onValueChanged.AddListener(
        [username](const std::string& name) { username->NameChanged(name); });
    // Submitting from the keyboard takes the same path as the Save button; the text passed along
    // is not used.
    input->onSubmit.AddListener([username](const std::string&) { username->ButtonSave(); });

    // One line that stays inside the panel when it pulses to 1.2 times its size.
    GameObject* warning = Place(popup.frame, "Warning", {0.5f, 1}, {0, -605}, {720, 80});
    // At 1.2 times its size the 720 wide area measures 864, still within the 940 wide panel. The
    // limit in the text comes from the constant that also limits the input, so the two cannot
    // drift apart.
    username->warningLabel =
        Label(warning, "Text",
              "Letters and digits only, up to " + std::to_string(kMaxNameLength) + " characters",
              kCaptionSize, kSoftInk);
    // The same colour the label is built with, so going back to it after a broken rule restores
    // the first look.
    username->ruleColor = kSoftInk;
    username->brokenRuleColor = kWarning;
    username->warningText = warning;
    // Skip covers x from -420 to -80 and Save from -40 to 420: a 40 unit gap, with equal margins
    // on both sides.
    username->buttonSkip = MakeButton(popup.frame, "ButtonSkip", {0.5f, 0}, {-250, 70}, {340, 150},
                                      kChip, "Skip", "", [username] { username->ButtonSkip(); })
                               .object;
    username->buttonSave = MakeButton(popup.frame, "ButtonSave", {0.5f, 0}, {190, 70}, {460, 150},
                                      kPrimary, "Save", "", [username] { username->ButtonSave(); })
                               .object;
    return username;
}

// Builds the offer of a booster for a video. Title and description start empty and are handed to
// the component together with the picture, since they depend on the booster offered.
BoostersPopups* BuildBoostersPopups(GameObject* parent) {
    MadePopup popup = MakePopup(parent, "Booster", {900, 1060}, "",
                                CallOn(parent, "Booster", &BoostersPopups::ButtonNo));
    auto* boosters = popup.root->AddComponent<BoostersPopups>();
    boosters->frame = popup.frame;
    boosters->nameBooster = popup.title;
    boosters->imgBooser = BoosterPicture(popup.frame, {0.5f, 1}, {0, -180}, 320, 1.6f);
    boosters->imgAddOne = AddOneBadge(popup.frame, {0.5f, 1}, {130, -170}, {140, 96});
    boosters->describe = Hint(popup.frame, "", -540, {760, 170});
    Hint(popup.frame, "Watch a short video to get it", -730, {760, 70}, kCaptionSize);
    MakeButton(popup.frame, "ButtonGet", {0.5f, 0}, {0, 70}, {560, 160}, kPrimary, "Get it", "🎬",
               [boosters] { boosters->ButtonGet(); });
    return boosters;
}

// Without a close handler on the shell, "Got it" is the one button that leads to ButtonExit.
DescibeBooster* BuildDescibeBooster(GameObject* parent) {
    MadePopup popup = MakePopup(parent, "Describe", {880, 880}, "New booster!", nullptr);
    auto* describe = popup.root->AddComponent<DescibeBooster>();
    describe->frame = popup.frame;
    describe->imgBooster = BoosterPicture(popup.frame, {0.5f, 1}, {0, -170}, 260, 1.3f);
    GameObject* textArea = Place(popup.frame, "TextArea", {0.5f, 1}, {0, -455}, {760, 190});
    describe->textDescibe = Label(textArea, "Text", "", kBodySize, kInk);
    describe->textDescibe->SetWrap(true);
    MakeButton(popup.frame, "ButtonOk", {0.5f, 0}, {0, 60}, {440, 150}, kPrimary, "Got it", "",
               [describe] { describe->ButtonExit(); });
    return describe;
}

// Fills the view's popup fields except noticePopups, which is left as it is, as is gameScene.
// Everything goes under one `parent`, where the CallOn handlers search by name, so the settings
// popup has to be a child of it named "Settings" for its close handler to work.
void BuildGamePopups(GameObject* parent, GameView* view) {
    view->giftBoosterPopups = BuildGiftBooster(parent);
    view->clearedPopups = BuildCleared(parent);
    view->revivePopup = BuildRevive(parent);
    view->usernamePopups = BuildUsername(parent);
    view->boostersPopups = BuildBoostersPopups(parent);
    view->descibeBoosterPopups = BuildDescibeBooster(parent);
    view->settingsPopups =
        BuildSettingsPopup(parent, CallOn(parent, "Settings", &SettingsPopup::ButtonExit), true);
    view->quitPopups =
        BuildConfirm(parent, {"Quit", "Quit level?", "🚪",
                              "You will lose your progress\nin this level.", "Stay", "Quit"});
    // Both confirmations have the same type; the object name and the view's field tell them apart.
    view->restartPopups =
        BuildConfirm(parent, {"Restart", "Restart level?", "🔄",
                              "You will lose your progress\nin this level.", "Stay", "Restart"});
}

}  // namespace game
