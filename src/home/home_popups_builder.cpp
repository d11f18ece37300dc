/*
 * Builds the home scene's popups and joins their buttons to the HomeController on `root`. Each
 * builder makes the popup's objects, fills the pointers and callbacks of its component, and leaves
 * that component in the view. A press usually runs from the button to the popup component and from
 * there, through a callback, to the controller. The callbacks hold `root` and find the controller
 * when they run, so the popups don't need it while they are being built. They also hold raw
 * pointers, so `root` and the popup objects must outlive any press.
 */
#include "engine/core/pool.h"
#include "engine/ui/animator.h"
#include "engine/ui/page_scroll.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "game_screen/game_popups_builder.h"
#include "game_screen/settings_popup_builder.h"
#include "home/home_controller.h"
#include "home/home_scene_builder.h"
#include "home/home_view.h"
#include "home/toggle_controller.h"
#include "ui_kit/widgets.h"

namespace game::home_build {

using engine::Color;
using engine::GameObject;
using engine::Text;
using engine::Vec2;
using namespace ui_kit;

namespace {

// The popup itself comes from the shared settings builder; only its callbacks are set here. The
// reset entry merely starts the chain of questions that BuildConfirms wires up.
void BuildSettings(GameObject* root, GameObject* parent, HomeView* view) {
    SettingsPopup* settings = BuildSettingsPopup(
        parent, [root] { Call(root, &HomeController::ClosePopups); }, false);
    // The volume handlers look the controller up by hand because they have a value to pass on.
    // Without a controller on `root` the change is dropped.
    settings->onButtonMusicChange = [root](float v) {
        if (auto* c = root->GetComponent<HomeController>())
            c->SaveMusicVolume(v);
    };
    settings->onButtonSoundChange = [root](float v) {
        if (auto* c = root->GetComponent<HomeController>())
            c->SaveSoundVolume(v);
    };
    settings->onButtonExit = [root] { Call(root, &HomeController::ClosePopups); };
    settings->onButtonTerms = [root] { Call(root, &HomeController::OpenTerm); };
    settings->onButtonPrivacy = [root] { Call(root, &HomeController::OpenPrivacy); };
    settings->onButtonReset = [root] { Call(root, &HomeController::ButtonResetProgress); };
    view->settingsPopup = settings;
}

// Factory for the level map's button pool. It makes a button with no level in it: the number is
// empty and all three looks are prepared as sprites, with the normal one showing. The click goes
// through the ItemsButton, so a button given another level needs no new listener.
GameObject* MakeMapButton(GameObject* parent) {
    GameObject* object = parent->CreateChild("Level");
    object->SetSizeDelta({196, 226});
    auto* item = object->AddComponent<ItemsButton>();
    item->rect = object;
    item->spriteNormal = engine::Sprite::Shape(Rounded(kPanelTop, kWellTop, 44, 12));
    engine::ShapeStyle current = Rounded(kGoldBottom, kWarm.top, 44, 16);
    current.borderWidth = 6;
    current.border = kWhite;
    item->spriteCurrentLevel = engine::Sprite::Shape(current);
    item->spriteLocked = engine::Sprite::Shape(Rounded(kWellTop, kWellBottom, 44, 0));
    item->BG = Fill(object, item->spriteNormal.shape);
    item->button = object->AddComponent<engine::Button>();
    item->button->playPressSound = false;
    // A locked level has its own look; the grey tint of a disabled button would muddy it.
    item->button->disabledColor = kWhite;
    item->button->AddListener([item] { item->ClickedItem(); });
    GameObject* numberArea = Place(object, "NumberArea", {0.5f, 1}, {0, -18}, {180, 120});
    item->txtNumberMap = Label(numberArea, "Number", "", 80, kInk);
    engine::Image* lock = Emoji(object, "Lock", "🔒", {0.5f, 0.5f}, {0, 0}, 90);
    lock->SetColor(Faded(kWhite, 0.7f));
    item->lockMap = &lock->Object();
    item->starArea = Place(object, "Stars", {0.5f, 0}, {0, 22}, {180, 60});
    // Both sprites hold the same glyph, so swapping one for the other doesn't change a star's look
    // by itself.
    item->starLight = engine::Sprite::Emoji("⭐");
    item->starDark = engine::Sprite::Emoji("⭐");
    for (int i = 0; i < 3; ++i) {
        // The stars sit at x -58, 0 and 58, the middle one 6 higher, which makes a shallow arc.
        engine::Image* star = Emoji(item->starArea, "Star" + std::to_string(i), "⭐", {0.5f, 0.5f},
                                    {float(i - 1) * 58.0f, i == 1 ? 6.0f : 0.0f}, 56);
        item->stars[size_t(i)] = star;
    }
    return object;
}

// A round page arrow with a drawn chevron; `direction` is -1 for back, 1 for forward.
engine::Button* ArrowButton(GameObject* parent, const std::string& name, engine::Vec2 anchor,
                            engine::Vec2 position, float direction, std::function<void()> onClick) {
    constexpr float kSize = 140;
    ButtonLook look = kSecondary;
    // A radius of half the side turns the 140 square into a circle.
    look.radius = kSize * 0.5f;
    MadeButton made = MakeButton(parent, name, anchor, position, {kSize, kSize}, look, "", "",
                                 std::move(onClick));
    // Two bars tilted against each other make the chevron. For direction 1 the top bar is at (-4,
    // 13) turned -45 and the bottom one at (-4, -13) turned 45, so they meet on the right; -1
    // flips the x offset and both angles, and they meet on the left.
    for (int i = 0; i < 2; ++i) {
        const float side = i == 0 ? 1.0f : -1.0f;
        GameObject* bar = Place(made.object, i == 0 ? "ChevronTop" : "ChevronBottom", {0.5f, 0.5f},
                                {-direction * 4.0f, side * 13.0f}, {56, 18});
        bar->SetLocalRotation(-direction * side * 45.0f);
        Fill(bar, Rounded(kWhite, kWhite, 9, 0))->raycastTarget = false;
    }
    return made.button;
}

// Builds the map's frame only: star total, scrolling viewport, button pool and page controls. No
// level button is made here; LevelSelect gets the pool and the content object to fill.
void BuildLevelSelect(GameObject* root, GameObject* parent, HomeView* view) {
    MadePopup popup = MakePopup(parent, "LevelSelect", {1000, 1720}, "Level Map",
                                [root] { Call(root, &HomeController::ClosePopups); });
    auto* map = popup.root->AddComponent<LevelSelect>();
    map->frame = popup.frame;
    map->onButtonExit = [root] { Call(root, &HomeController::ClosePopups); };
    map->cellSize = {225, 245};

    GameObject* stars = Place(popup.frame, "TotalStars", {0.5f, 1}, {0, -160}, {320, 90});
    Fill(stars, Rounded(kGoldTop, kGoldBottom, 45, 0))->raycastTarget = false;
    Emoji(stars, "Icon", "⭐", {0, 0.5f}, {14, 0}, 70);
    GameObject* starsArea = Stretch(stars, "TextArea", 90, 6, 16, 6);
    // Placeholder text that fits the default of 30 levels with three stars each.
    map->totalStars = Label(starsArea, "Text", "0/90", kBodySize, kInk);

    // The size goes with cellSize: 920 holds four cells of 225 across, and 1225 is exactly five
    // rows of 245. Change one and the other has to follow, or the mask cuts through a row or
    // column.
    GameObject* viewport = Place(popup.frame, "Grid", {0.5f, 1}, {0, -280}, {920, 1225});
    viewport->AddComponent<engine::RectMask>();
    // Fully transparent, but it gives the viewport a surface to hit in the gaps between the level
    // buttons.
    auto* hit = viewport->AddComponent<engine::Image>();
    hit->SetColor(Color::Clear());
    GameObject* content = viewport->CreateChild("Content");
    // Pinned to the viewport's left edge and stretched to its height, with the pivot on the left,
    // so a wider content grows to the right and the first page stays in place. It starts one
    // viewport wide.
    content->SetAnchors({0, 0}, {0, 1});
    content->SetPivot({0, 0.5f});
    content->SetSizeDelta({920, 0});
    auto* pages = viewport->AddComponent<engine::PageScroll>();
    pages->content = content;
    map->pages = pages;
    map->itemMapContent = content;
    GameObject* poolObject = popup.frame->CreateChild("ButtonPool");
    map->itemMapTemplate = poolObject->AddComponent<engine::ObjectPool>(MakeMapButton);

    GameObject* page = Place(popup.frame, "Page", {0.5f, 0}, {0, 55}, {280, 90});
    Fill(page, Rounded(kWellTop, kWellBottom, 45, 0))->raycastTarget = false;
    map->pageText =
        Label(Stretch(page, "TextArea", 16, 6, 16, 6), "Text", "1 / 1", kBodySize, kInk);
    // The current page is read at the press, not captured at build time, so repeated presses keep
    // moving from wherever the map stands.
    map->buttonPrevious =
        ArrowButton(popup.frame, "ButtonPrevious", {0.5f, 0}, {-300, 30}, -1, [root, pages] {
            Call(root, &HomeController::PlayButtonSound);
            pages->ChangePage(pages->CurrentPage() - 1);
        });
    map->buttonNext =
        ArrowButton(popup.frame, "ButtonNext", {0.5f, 0}, {300, 30}, 1, [root, pages] {
            Call(root, &HomeController::PlayButtonSound);
            pages->ChangePage(pages->CurrentPage() + 1);
        });
    // The arrow handlers never call ShowPage; it runs from this event, connected once the page
    // text and both arrows are set on the map.
    pages->onPageChanged.AddListener([map](int current) { map->ShowPage(current); });
    view->levelSelect = map;
}

// The chosen star count travels from the toggles to RateUs, and from its onButtonYes to
// ButtonYesToRate. Closing the popup takes the other path, ClosePopups, and passes no rating.
void BuildRateUs(GameObject* root, GameObject* parent, HomeView* view) {
    MadePopup popup = MakePopup(parent, "RateUs", {900, 760}, "Enjoying Tile Tray?",
                                [root] { Call(root, &HomeController::ClosePopups); });
    auto* rate = popup.root->AddComponent<RateUs>();
    rate->frame = popup.frame;
    GameObject* hintArea = Place(popup.frame, "HintArea", {0.5f, 1}, {0, -150}, {760, 80});
    Label(hintArea, "Hint", "Tap a star to rate us", kBodySize, kSoftInk);
    GameObject* tray = Place(popup.frame, "StarTray", {0.5f, 1}, {0, -260}, {840, 200});
    Fill(tray, Rounded(kWellTop, kWellBottom, 100, 0))->raycastTarget = false;
    GameObject* row = Place(popup.frame, "Stars", {0.5f, 1}, {0, -275}, {800, 170});
    // Spacing of 158 puts the centres at -316, -158, 0, 158 and 316; with stars 140 wide the row
    // reaches 386 to each side, inside its half width of 400.
    for (int i = 0; i < 5; ++i) {
        GameObject* starObject = Place(row, "Star" + std::to_string(i), {0.5f, 0.5f},
                                       {float(i - 2) * 158.0f, 0}, {140, 140});
        // The dark star stays underneath all the time. The lit copy on top is the toggle's
        // checkmark, so switching the toggle only has to show or hide that copy.
        auto* dark = starObject->AddComponent<engine::Image>(engine::Sprite::Emoji("⭐"));
        dark->SetColor(kUnlitStar);
        GameObject* lit = Stretch(starObject, "Lit");
        lit->AddComponent<engine::Image>(engine::Sprite::Emoji("⭐"))->raycastTarget = false;
        auto* toggle = starObject->AddComponent<engine::Toggle>();
        toggle->checkmark = lit;
        auto* animator = starObject->AddComponent<engine::Animator>();
        animator->MapTrigger("open", engine::AnimationKind::Pulse, 0.25f);
        auto* controller = starObject->AddComponent<ToggleController>();
        controller->Bind(toggle, animator);
        rate->starToggles.push_back(toggle);
    }
    // Has to come after the loop, when all five toggles are in starToggles, in order from left to
    // right.
    rate->BindStars();
    MakeButton(popup.frame, "ButtonYes", {0.5f, 0}, {0, 60}, {560, 160}, kPrimary, "Rate", "💖",
               [rate] { rate->ButtonYes(); });
    rate->onButtonYes = [root](int star) {
        if (auto* c = root->GetComponent<HomeController>())
            c->ButtonYesToRate(star);
    };
    rate->onButtonExit = [root] { Call(root, &HomeController::ClosePopups); };
    view->rateUsPopup = rate;
}

// The popup gets no close callback, so Claim is the one button built here that leads out of it.
void BuildDailyGift(GameObject* root, GameObject* parent, HomeView* view) {
    MadePopup popup = MakePopup(parent, "DailyGift", {900, 1040}, "Daily Gift", nullptr);
    auto* gift = popup.root->AddComponent<DailyGift>();
    gift->frame = popup.frame;
    // A warm glow behind the present.
    GameObject* glow = Place(popup.frame, "Glow", {0.5f, 1}, {0, -170}, {250, 250});
    engine::ShapeStyle halo = Rounded(kGoldTop, kGoldBottom, 125, 24);
    // With no offset the warm shadow spreads evenly around the circle and reads as light, where a
    // shifted one would look like a drop shadow.
    halo.circle = true;
    halo.shadowColor = Faded(kWarm.top, 0.5f);
    halo.shadowOffset = {0, 0};
    Fill(glow, halo)->raycastTarget = false;
    Emoji(popup.frame, "Icon", "🎁", {0.5f, 1}, {0, -180}, 230);
    GameObject* hintArea = Place(popup.frame, "HintArea", {0.5f, 1}, {0, -440}, {780, 80});
    Label(hintArea, "Hint", "A new day, a new gift!", kBodySize, kSoftInk);
    for (size_t i = 0; i < DailyGift::kKinds; ++i) {
        // Centres the row whatever the number of kinds: three cells would stand at -230, 0 and
        // 230, two at -115 and 115.
        const float x = (float(i) - 0.5f * float(DailyGift::kKinds - 1)) * 230.0f;
        GameObject* cell =
            Place(popup.frame, "Booster" + std::to_string(i), {0.5f, 0}, {x, 280}, {200, 200});
        Fill(cell, Rounded(kWellTop, kWellBottom, kCardRadius, 0))->raycastTarget = false;
        // `kinds` may hold fewer entries than kKinds. The cell is built all the same with an empty
        // picture, so each slot of `pictures` gets an image.
        const std::string picture =
            i < gift->kinds.size() ? std::string(KindOf(gift->kinds[i]).picture) : "";
        gift->pictures[i] = Emoji(cell, "Icon", picture, {0.5f, 0.5f}, {0, 8}, 124);
        GameObject* countArea = Place(cell, "CountArea", {1, 0}, {10, -10}, {100, 66});
        engine::ShapeStyle badge = Rounded(kPrimary.top, kPrimary.bottom, 33, 8);
        badge.borderWidth = 4;
        badge.border = kWhite;
        Fill(countArea, badge)->raycastTarget = false;
        Text* count = Label(countArea, "Count", "+1", kCaptionSize, kWhite);
        count->SetShadow(true);
    }
    MakeButton(popup.frame, "ButtonClaim", {0.5f, 0}, {0, 60}, {560, 160}, kPrimary, "Claim", "",
               [gift] { gift->ButtonClaim(); });
    gift->OnButtonClaim = [root] { Call(root, &HomeController::ButtonClaim); };
    view->dailyGiftPopup = gift;
}

// Message and location are built empty, and the notice keeps pointers to both texts so they can be
// filled in later.
void BuildStoreNotice(GameObject* root, GameObject* parent, HomeView* view) {
    // No close button: OK is how the player says they have read it.
    MadePopup popup = MakePopup(parent, "StoreNotice", {900, 1200}, "Your progress", nullptr);
    auto* notice = popup.root->AddComponent<StoreNotice>();
    notice->frame = popup.frame;
    Emoji(popup.frame, "Icon", "💾", {0.5f, 1}, {0, -170}, 150);
    GameObject* messageArea = Place(popup.frame, "MessageArea", {0.5f, 1}, {0, -330}, {780, 400});
    notice->txtMessage = Label(messageArea, "Message", "", kBodySize, kInk);
    notice->txtMessage->SetWrap(true);
    // A path has no spaces to wrap at: on its own line it shrinks alone, not the words above.
    GameObject* whereArea = Place(popup.frame, "WhereArea", {0.5f, 1}, {0, -750}, {800, 180});
    Fill(whereArea, Rounded(kWellTop, kWellBottom, 30, 0))->raycastTarget = false;
    notice->txtWhere =
        Label(Stretch(whereArea, "TextArea", 24, 12, 24, 12), "Where", "", kCaptionSize, kSoftInk);
    notice->txtWhere->SetWrap(true);
    MakeButton(popup.frame, "ButtonOk", {0.5f, 0}, {0, 60}, {440, 150}, kPrimary, "OK", "",
               [notice] { notice->ButtonOk(); });
    notice->onButtonOk = [root] { Call(root, &HomeController::ButtonNoticeOk); };
    view->noticePopup = notice;
}

}  // namespace

// The three questions share one popup type, so onButtonQuitGame is the "yes" callback of the reset
// popups too, and onButtonExit the "no" of all three. Reset takes two separate popups: yes on the
// first calls ButtonYesResetProgress, and only yes on the second reaches ButtonYesResetConfirm.
// Joining the first straight to the last would skip the second question.
void BuildConfirms(GameObject* root, GameObject* parent, HomeView* view) {
    auto close = [root] { Call(root, &HomeController::ClosePopups); };
    view->quitGamePopup = BuildConfirm(
        parent, {"QuitGame", "Quit the game?", "🚪", "Your progress is saved.", "Stay", "Quit"});
    view->quitGamePopup->onButtonExit = close;
    view->quitGamePopup->onButtonQuitGame = [root] {
        Call(root, &HomeController::ButtonYesQuitGame);
    };
    view->resetPopup = BuildConfirm(
        parent, {"ResetProgress", "Reset progress?", "⚠",
                 "Levels, stars, scores and boosters\nall start over.", "Keep", "Reset"});
    view->resetPopup->onButtonExit = close;
    view->resetPopup->onButtonQuitGame = [root] {
        Call(root, &HomeController::ButtonYesResetProgress);
    };
    view->resetConfirmPopup = BuildConfirm(
        parent, {"ResetConfirm", "Are you sure?", "⚠", "This cannot be undone.", "Keep", "Reset"});
    view->resetConfirmPopup->onButtonExit = close;
    view->resetConfirmPopup->onButtonQuitGame = [root] {
        Call(root, &HomeController::ButtonYesResetConfirm);
    };
}

// Sets every popup pointer of the view that this builder is responsible for, eight in all, so
// nothing should open a popup through the view before this returns.
void BuildPopups(GameObject* root, GameObject* parent, HomeView* view) {
    BuildLevelSelect(root, parent, view);
    BuildSettings(root, parent, view);
    BuildDailyGift(root, parent, view);
    BuildRateUs(root, parent, view);
    BuildStoreNotice(root, parent, view);
    BuildConfirms(root, parent, view);
}

}  // namespace game::home_build
