/*
 * Builds the home screen's object tree in code and connects it to its logic. `BuildHomeScene`
 * makes the root and its components, has `BuildPages` create the three pages and the tab bar, then
 * adds the popups and the flight layer, and attaches the controller last. The page builders store
 * the widgets they make in `HomeScene`, `LeaderBoardsPopup` or `CollectionPage`, which drive them
 * afterwards. Presses on the home page and the tabs reach the controller through `Call`, which
 * looks it up on the root at that moment, so buttons can be wired before it exists.
 */
#include "home/home_scene_builder.h"

#include <algorithm>

#include "audio/audio_game.h"
#include "audio/clip_library.h"
#include "audio/sounds.h"
#include "common/asset_path.h"
#include "engine/core/pool.h"
#include "engine/ui/canvas.h"
#include "engine/ui/modal.h"
#include "engine/ui/page_scroll.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/ui_input.h"
#include "home/collection_page.h"
#include "home/home_controller.h"
#include "home/home_model.h"
#include "home/home_scene.h"
#include "home/home_view.h"
#include "home/items_collection.h"
#include "home/items_top_player.h"
#include "home/leader_boards_popup.h"
#include "home/vertical_scroll.h"
#include "player/collection_store.h"
#include "ui_kit/back_key.h"
#include "ui_kit/backdrop.h"
#include "ui_kit/widgets.h"

namespace game {

using engine::Color;
using engine::GameObject;
using engine::Text;
using engine::Vec2;
using namespace ui_kit;

namespace home_build {
namespace {

// Used both as the bar's height and as the bottom inset of the paged view, so the pages end
// exactly where the bar begins.
constexpr float kTabBarHeight = 230.0f;
// One page's width, used for the page size, the spacing between pages and the total width of the
// content. The three must agree, or a page would not line up with its scroll position.
constexpr float kPageWidth = engine::Canvas::kReferenceWidth;

// The title area starts 160 from the left, which clears the picture: that one begins at 20 and is
// 120 wide.
GameObject* PageHeader(GameObject* page, const std::string& emoji, const std::string& title) {
    GameObject* header = Place(page, "Header", {0.5f, 1}, {0, -50}, {900, 150});
    Emoji(header, "Icon", emoji, {0, 0.5f}, {20, 0}, 120);
    GameObject* area = Stretch(header, "TitleArea", 160, 0, 0, 0);
    Text* text = Label(area, "Title", title, 84, kWhite, engine::TextAlign::Left);
    text->SetOutlineWidth(4);
    text->SetOutlineColor(kAccent);
    text->SetShadow(true);
    text->SetShadowColor(kTitleShadow);
    return header;
}

// Factory for the leaderboard's row pool. It makes an unfilled row with empty texts and leaves all
// three card looks on the item, so a reused row can switch between them without building new
// shapes.
GameObject* MakeLeaderRow(GameObject* parent) {
    GameObject* row = parent->CreateChild("Row");
    // Tied to the parent's top edge and as wide as the parent, so a row is placed in the list by
    // its vertical position alone.
    row->SetAnchors({0, 1}, {1, 1});
    row->SetPivot({0.5f, 1});
    row->SetSizeDelta({0, 150});
    GameObject* card = Stretch(row, "Card", 10, 12, 10, 12);
    auto* item = row->AddComponent<ItemsTopPlayer>();
    item->cardNormal = engine::Sprite::Shape(Rounded(kPanelTop, kPanelBottom, kCardRadius, 10));
    engine::ShapeStyle medal = Rounded(kGoldTop, Faded(kGoldBottom, 0.6f), kCardRadius, 10);
    medal.borderWidth = 3;
    medal.border = Faded(kGoldBottom, 0.9f);
    item->cardMedal = engine::Sprite::Shape(medal);
    // The player's own row: the accent's rim on the plain card.
    engine::ShapeStyle mine = Rounded(kPanelTop, kWellTop, kCardRadius, 10);
    mine.borderWidth = 6;
    mine.border = kAccentLight;
    item->cardMine = engine::Sprite::Shape(mine);
    item->card = Fill(card, item->cardNormal.shape);
    // The card lets touches through to the list behind it, which has to receive the drag.
    item->card->raycastTarget = false;
    GameObject* rankArea = Place(card, "Rank", {0, 0.5f}, {20, 0}, {110, 110});
    item->numberTop = Label(rankArea, "Number", "", kBodySize, kSoftInk);
    item->imgTop = Emoji(card, "Medal", "🥇", {0, 0.5f}, {130, 0}, 100);
    GameObject* nameArea = Stretch(card, "NameArea", 250, 0, 260, 0);
    item->nameUser = Label(nameArea, "Name", "", 52, kInk, engine::TextAlign::Left);
    GameObject* pointArea = Place(card, "Points", {1, 0.5f}, {-30, 0}, {240, 100});
    item->point = Label(pointArea, "Value", "", 52, kScoreInk, engine::TextAlign::Right);
    return row;
}

// Builds the board's frame, list, own row, empty and loading states, and the switch between the
// two boards. Distances come from the fields of `LeaderBoardsPopup`, because the component must
// size the same parts later; change them there and not here. The own row, the loading state, the
// board line and the switch start hidden.
LeaderBoardsPopup* BuildLeaderboardPage(GameObject* page, engine::PageScroll* pages) {
    PageHeader(page, "🏆", "Leaderboard");
    auto* board = page->AddComponent<LeaderBoardsPopup>();
    // Hangs from the header; the board sizes it to its rows.
    GameObject* frame = page->CreateChild("Frame");
    frame->SetAnchors({0, 1}, {1, 1});
    frame->SetPivot({0.5f, 1});
    frame->SetAnchoredPosition({0, -board->frameTop});
    // The frame is 50 narrower than the page on each side. Its height is only the padding at
    // first, and since its pivot is at the top, it grows downwards and leaves the header alone.
    frame->SetSizeDelta({-100, board->framePadding});
    Fill(frame, PanelStyle())->raycastTarget = false;
    board->frame = frame;
    board->spriteTop = {engine::Sprite::Emoji("🥇"), engine::Sprite::Emoji("🥈"),
                        engine::Sprite::Emoji("🥉")};

    GameObject* view = Stretch(frame, "List", board->listSide, board->listInset,
                               board->listSide, board->listInset);
    board->listView = view;
    view->AddComponent<engine::RectMask>();
    // A clear image that stays a raycast target: the cards and the frame take no touches, so this
    // is what a finger finds over the list, gaps between rows included.
    auto* hit = view->AddComponent<engine::Image>();
    hit->SetColor(Color::Clear());
    GameObject* content = Place(view, "Content", {0.5f, 1}, {0, 0}, {0, 150});
    // Replaces the fixed width from `Place` with the full width of the view. The pivot at the top
    // keeps the first row in place when the content's height changes.
    content->SetAnchors({0, 1}, {1, 1});
    content->SetPivot({0.5f, 1});
    auto* scroll = view->AddComponent<VerticalScroll>();
    scroll->content = content;
    // The list lies inside the paged view, so it is given the page scroll that handles the other
    // direction.
    scroll->crossAxis = pages;
    board->listContent = content;

    GameObject* own = frame->CreateChild("Own");
    own->SetAnchors({0, 0}, {1, 0});
    own->SetPivot({0.5f, 0});
    own->SetAnchoredPosition({0, board->listInset});
    // The same side margin as the list, taken off twice, makes this row line up with the rows
    // above it.
    own->SetSizeDelta({-2 * board->listSide, board->rowHeight});
    own->SetActive(false);
    board->ownArea = own;

    GameObject* poolObject = frame->CreateChild("RowPool");
    // The pool gets the function and not a finished row, so it can make rows itself.
    board->userTemplate = poolObject->AddComponent<engine::ObjectPool>(MakeLeaderRow);

    GameObject* empty = Stretch(frame, "Empty", 60, 200, 60, 200);
    Emoji(empty, "Icon", "🏆", {0.5f, 0.5f}, {0, 170}, 260);
    GameObject* textArea = Place(empty, "TextArea", {0.5f, 0.5f}, {0, -120}, {780, 220});
    Text* text =
        Label(textArea, "Text", "Play a ranked run to get on the board!", kBodySize, kSoftInk);
    text->SetWrap(true);
    board->emptyState = empty;

    GameObject* loading = Stretch(frame, "Loading", 60, 200, 60, 200);
    board->loadingIcon = &Emoji(loading, "Icon", "⏳", {0.5f, 0.5f}, {0, 120}, 200)->Object();
    GameObject* loadingText = Place(loading, "TextArea", {0.5f, 0.5f}, {0, -110}, {780, 100});
    Label(loadingText, "Text", "Asking the world board…", kBodySize, kSoftInk);
    loading->SetActive(false);
    board->loadingState = loading;

    // Which board this is, in a small line under the title.
    GameObject* line = Place(page, "BoardLine", {0.5f, 1}, {0, -board->lineTop}, {940, 56});
    board->lineArea = line;
    board->boardLine = Label(line, "Text", "", kCaptionSize, kSoftInk);
    line->SetActive(false);

    // All time or this week: two halves of one pill, the chosen one lit.
    GameObject* choice =
        Place(page, "BoardSwitch", {0.5f, 1}, {0, -board->switchTop}, {640, board->switchHeight});
    Fill(choice, Rounded(Faded(kWhite, 0.9f), Faded(kWellTop, 0.9f), 48, 8))->raycastTarget = false;
    const char* halves[] = {"All time", "This week"};
    // The index ties everything together: 0 is all time and 1 is this week, in the texts, the
    // highlights, the labels and the call to `ButtonBoard`.
    for (int i = 0; i < 2; ++i) {
        GameObject* half = choice->CreateChild(i == 0 ? "AllTime" : "ThisWeek");
        // Half 0 covers 0 to 0.5 of the pill and half 1 covers 0.5 to 1. The inset of 8 on every
        // side leaves each 304 wide out of 320.
        half->SetAnchors({float(i) * 0.5f, 0}, {float(i + 1) * 0.5f, 1});
        half->SetOffsets({8, 8}, {-8, -8});
        auto* hit = half->AddComponent<engine::Image>();
        hit->SetColor(Color::Clear());
        // Made before the label, so that the lit shape lies behind the words.
        GameObject* lit = Stretch(half, "Highlight", 0, 0, 0, 0);
        Fill(lit, Rounded(kAccentLight, kAccent, 40, 0))->raycastTarget = false;
        board->switchHighlights[size_t(i)] = lit;
        board->switchLabels[size_t(i)] = Label(half, "Label", halves[i], kCaptionSize, kSoftInk);
        auto* button = half->AddComponent<engine::Button>();
        button->playPressSound = false;
        button->AddListener([board, i] { board->ButtonBoard(i); });
    }
    choice->SetActive(false);
    board->boardSwitch = choice;
    return board;
}

// Builds one cell for each kind, in order of kind, so the position in `entries` is also the kind's
// number. The cells are sized by fractions of the grid and follow the frame whatever its size.
CollectionPage* BuildCollectionPage(GameObject* page) {
    PageHeader(page, "📚", "Collection");
    auto* collection = page->AddComponent<CollectionPage>();
    GameObject* progressArea = Place(page, "Progress", {0.5f, 1}, {0, -196}, {440, 80});
    Fill(progressArea, Rounded(Faded(kWhite, 0.85f), Faded(kPanelBottom, 0.85f), 40, 8))
        ->raycastTarget = false;
    collection->progress = Label(progressArea, "Text", "", kBodySize, kInk);
    GameObject* frame = Stretch(page, "Frame", 50, 40, 50, 300);
    Fill(frame, PanelStyle())->raycastTarget = false;
    GameObject* grid = Stretch(frame, "Grid", 30, 30, 30, 30);
    collection->grid = grid;
    // Both looks are made once and handed to every cell.
    const engine::Sprite collected =
        engine::Sprite::Shape(Rounded(kPanelTop, kWellTop, kCardRadius - 4, 10));
    const engine::Sprite missing =
        engine::Sprite::Shape(Rounded(kWellTop, kWellBottom, kCardRadius - 4, 0));
    constexpr int kColumns = 3;
    // Whole-number division, so the kind count has to be a multiple of the columns. Twelve kinds
    // would give 4 rows; a thirteenth would get row 4 and anchors below the grid.
    constexpr int kRows = CollectionStore::kKindCount / kColumns;
    for (int kind = 0; kind < CollectionStore::kKindCount; ++kind) {
        const int row = kind / kColumns;
        const int column = kind % kColumns;
        GameObject* cell = grid->CreateChild(CardKind(kind).name);
        // Anchors count up from the bottom while rows count down from the top, hence the
        // subtraction from 1. With 4 rows, kind 5 is row 1, column 2: it spans 2/3 to 1 across and
        // 0.5 to 0.75 up.
        cell->SetAnchors({float(column) / kColumns, 1.0f - float(row + 1) / kRows},
                         {float(column + 1) / kColumns, 1.0f - float(row) / kRows});
        cell->SetOffsets({10, 10}, {-10, -10});
        auto* entry = cell->AddComponent<ItemsCollection>();
        entry->cardCollected = collected;
        entry->cardMissing = missing;
        // Each cell starts with the look of a missing item.
        entry->card = Fill(cell, missing.shape);
        entry->card->raycastTarget = false;
        entry->rect = cell;
        GameObject* picture = Stretch(cell, "Picture", 20, 70, 20, 14);
        entry->imgMeme = picture->AddComponent<engine::Image>();
        entry->imgMeme->raycastTarget = false;
        GameObject* nameArea = Place(cell, "NameArea", {0.5f, 0}, {0, 12}, {270, 60});
        // Stretches the name across the cell in place of the fixed 270, with 8 free on either
        // side.
        nameArea->SetAnchors({0, 0}, {1, 0});
        nameArea->SetSizeDelta({-16, 60});
        entry->txtNameMeme = Label(nameArea, "Name", "", kCaptionSize, kInk);
        collection->entries.push_back(entry);
    }
    return collection;
}

// Fills the middle page and hands its widgets to `scene`. Positions that the scene changes later,
// such as the play height and the shared width and offset, are read from its fields, so the first
// layout agrees with what `Initialize` and `LayOutModeRow` set.
void BuildHomePage(GameObject* page, HomeScene* scene) {
    GameObject* stars = Place(page, "TotalStars", {0, 1}, {40, -40}, {330, 120});
    Fill(stars, Rounded(Faded(kWhite, 0.92f), Faded(kGoldTop, 0.92f), 60, 12))->raycastTarget =
        false;
    Emoji(stars, "Icon", "⭐", {0, 0.5f}, {18, 0}, 90);
    GameObject* starsArea = Stretch(stars, "TextArea", 115, 10, 20, 10);
    scene->totalStars = Label(starsArea, "Text", "0/90", 56, kInk);

    MakeButton(page, "ButtonSetting", {1, 1}, {-40, -40}, {130, 130}, kChip, "", "⚙️",
               [scene] { scene->ButtonSetting(); });

    // The adventure's boosters, where the daily gift flies to.
    GameObject* boosters = Place(page, "Boosters", {0.5f, 1}, {100, -40}, {500, 120});
    Fill(boosters, Rounded(Faded(kWhite, 0.92f), Faded(kWhite, 0.8f), 60, 12))->raycastTarget =
        false;
    // One slot per kind the adventure keeps, sharing the pill's width; the picture gives way
    // before the count does.
    const std::vector<Booster> stocked = AdventureStocked();
    // Four kinds give a step of 120, a picture of 66 and a slot of 110, which leaves 44 for the
    // count. Three give a step of 160, where the picture stops at its limit of 84. With no kinds
    // the loop does not run and the step goes unused.
    const float step = 480.0f / float(stocked.size());
    const float icon = std::min(84.0f, 0.55f * step);
    for (size_t i = 0; i < stocked.size(); ++i) {
        const BoosterKind& kind = KindOf(stocked[i]);
        GameObject* slot = Place(boosters, "Booster" + std::to_string(i), {0, 0.5f},
                                 {20.0f + float(i) * step, 0}, {step - 10.0f, 100});
        Emoji(slot, "Icon", std::string(kind.picture), {0, 0.5f}, {0, 0}, icon);
        GameObject* countArea = Stretch(slot, "CountArea", icon, 10, 0, 10);
        // Stored under the kind's id and not under `i`, because `HomeScene` looks slots up by
        // `Booster`. Kinds outside the stocked list keep null pointers, which the scene skips.
        scene->boosterCounts[size_t(kind.id)] = Label(countArea, "Count", "0", 52, kInk);
        scene->boosterSlots[size_t(kind.id)] = slot;
    }

    GameObject* logo = Place(page, "Logo", {0.5f, 0.71f}, {0, 40}, {960, 460});
    const char* tiles[] = {"🍎", "🍇", "🍪"};
    for (int i = 0; i < 3; ++i) {
        // The tiles stand at -230, 0 and 230. The outer two hang 34 lower and lean 8 degrees in
        // opposite directions, and the middle one stays straight.
        GameObject* tile =
            Place(logo, std::string("Tile") + char('A' + i), {0.5f, 1},
                  {float(i - 1) * 230.0f, -10.0f - (i == 1 ? 0.0f : 34.0f)}, {210, 210});
        tile->SetLocalRotation(float(1 - i) * 8.0f);
        // The board's tile look, twice the size: violet rim, white face on its upper part.
        engine::ShapeStyle rim = Rounded(kTileRimTop, kTileRimBottom, 44, 18);
        rim.borderWidth = 4;
        rim.border = kTileRimBorder;
        Fill(tile, rim)->raycastTarget = false;
        // The inset is 22 at the bottom and 6 on the other sides, so the rim shows as a thick
        // lower edge.
        GameObject* face = Stretch(tile, "Face", 6, 22, 6, 6);
        engine::ShapeStyle white = Rounded(kTileFaceTop, kTileFaceBottom, 40, 0);
        white.borderWidth = 4;
        white.border = Faded(kWhite, 0.95f);
        Fill(face, white)->raycastTarget = false;
        Emoji(face, "Picture", tiles[i], {0.5f, 0.5f}, {0, 0}, 150);
    }
    GameObject* titleArea = Place(logo, "TitleArea", {0.5f, 0}, {0, 10}, {960, 210});
    Text* title = Label(titleArea, "Title", "Tile Tray", 168, kWhite);
    title->SetOutlineWidth(7);
    title->SetOutlineColor(kAccent);
    title->SetShadow(true);
    title->SetShadowColor(kTitleShadow);
    title->SetShadowOffset({0, -8});

    // A frosted stage holds the ways to play, so the page reads as one finished block.
    GameObject* stage = page->CreateChild("Stage");
    stage->SetAnchors({0, 0}, {1, 0.52f});
    stage->SetOffsets({80, 80}, {-80, 0});
    engine::ShapeStyle frosted = Rounded(Faded(kWhite, 0.5f), Faded(kWhite, 0.3f), kPanelRadius);
    frosted.borderWidth = 4;
    frosted.border = Faded(kWhite, 0.75f);
    frosted.shadowBlur = 0;
    Fill(stage, frosted)->raycastTarget = false;
    scene->stage = stage;

    // Play, ranked, daily and map all use the same anchor height and are spaced by offsets of 0,
    // -260 and -450. In the tutorial `Initialize` moves only Play, which works because the others
    // are hidden then. The first label stays until `SetPlayLabel` replaces it.
    MadeButton play = MakeButton(page, "ButtonPlay", {0.5f, scene->playHeight}, {0, 0}, {700, 230},
                                 kPrimary, "Tutorial", "", [scene] { scene->ButtonPlay(); });
    play.label->SetFontSize(96);
    scene->playLabel = play.label;
    scene->buttonPlay = play.object;

    MadeButton ranked =
        MakeButton(page, "ButtonRanked", {0.5f, scene->playHeight}, {0, -260}, {620, 165}, kWarm,
                   "Ranked", "🏆", [scene] { scene->ButtonRanked(); });
    scene->toggleRank = ranked.object;
    // Must equal the width the button was just built with, since `LayOutModeRow` returns to this
    // value when the daily button is away.
    scene->rankedWidth = 620;
    // Shown beside the ranked control while a world leaderboard is configured.
    MadeButton daily = MakeButton(page, "ButtonDaily", {0.5f, scene->playHeight},
                                  {scene->sharedOffset, -260}, {scene->sharedWidth, 165}, kWarm,
                                  "Daily", "📅", [scene] { scene->ButtonDaily(); });
    // Hidden until `SetDaily` asks for it outside the tutorial.
    daily.object->SetActive(false);
    scene->buttonDaily = daily.object;
    scene->dailyLabel = daily.label;
    MadeButton map =
        MakeButton(page, "ButtonSelectLevel", {0.5f, scene->playHeight}, {0, -450}, {620, 165},
                   kSecondary, "Level Map", "🗺️", [scene] { scene->ButtonSelectLevel(); });
    scene->buttonSelectLevel = map.object;
}

// Builds three tabs in the order of the pages. Each press first calls the tab's handler on the
// controller and then turns to the page of the same index.
void BuildTabBar(GameObject* root, GameObject* screen, HomeScene* scene) {
    GameObject* bar = Place(screen, "TabBar", {0.5f, 0}, {0, 0}, {0, kTabBarHeight});
    // Spans the whole width of the screen: with these anchors the width of 0 given to `Place`
    // means nothing is added to it.
    bar->SetAnchors({0, 0}, {1, 0});
    // Takes the touches that fall between the tabs, since the plate lets them through.
    bar->AddComponent<engine::Image>()->SetColor(Color::Clear());
    // Only the top corners are round: the plate runs on below the screen's edge.
    GameObject* plate = Stretch(bar, "Plate", 0, -kPanelRadius, 0, 0);
    engine::ShapeStyle style = Rounded(kPanelTop, kPanelBottom, kPanelRadius, 30);
    style.shadowOffset = {0, 6};
    Fill(plate, style)->raycastTarget = false;
    struct Tab {
        const char* name;
        const char* emoji;
        const char* label;
        // A pointer to a controller method, so that the table can name an action while no
        // controller exists yet.
        void (HomeController::*open)();
    };
    // The order must match the page numbers in `HomeScene`: leaderboard 0, home 1, collection 2.
    // Home has nothing to open, so its handler only plays the button sound.
    const Tab tabs[] = {{"TabLeaderboard", "🏆", "Ranking", &HomeController::OpenLeaderBoard},
                        {"TabHome", "🏠", "Home", &HomeController::PlayButtonSound},
                        {"TabCollection", "📚", "Collection", &HomeController::OpenCollection}};
    for (int i = 0; i < 3; ++i) {
        GameObject* tab = bar->CreateChild(tabs[i].name);
        tab->SetAnchors({float(i) / 3.0f, 0}, {float(i + 1) / 3.0f, 1});
        tab->SetOffsets({12, 18}, {-12, -18});
        auto* hit = tab->AddComponent<engine::Image>();
        hit->SetColor(Color::Clear());
        GameObject* highlight = Stretch(tab, "Highlight", 18, 0, 18, 0);
        engine::ShapeStyle selected = Rounded(kWellTop, kWellBottom, kCardRadius, 0);
        selected.borderWidth = 4;
        selected.border = Faded(kAccentLight, 0.45f);
        // Highlights and labels are added in tab order, because `HighlightTab` compares their
        // position in the list with the page number.
        scene->tabHighlights.push_back(Fill(highlight, selected));
        Emoji(tab, "Icon", tabs[i].emoji, {0.5f, 1}, {0, -10}, 104);
        GameObject* labelArea = Place(tab, "LabelArea", {0.5f, 0}, {0, 8}, {320, 60});
        scene->tabLabels.push_back(
            Label(labelArea, "Label", tabs[i].label, kCaptionSize, kSoftInk));
        auto* button = tab->AddComponent<engine::Button>();
        // The button's own sound is off, as the Home handler already plays one and a press would
        // otherwise sound twice.
        button->playPressSound = false;
        // Copied out of the table, which is gone when this function returns, while the listener
        // lives on with the button.
        const auto open = tabs[i].open;
        button->AddListener([root, scene, open, i] {
            if (open)
                Call(root, open);
            scene->ChangeTab(i);
        });
        scene->tabGroup.push_back(tab);
    }
}

}  // namespace

// Finds the controller at the time of the press. Without one on the root the press does nothing,
// which covers the time before `BuildHomeScene` has added it. `root` itself must not be null.
void Call(GameObject* root, void (HomeController::*handler)()) {
    if (auto* controller = root->GetComponent<HomeController>())
        (controller->*handler)();
}

// Builds the paged view and everything in it. The scene component comes first because the builders
// write into it, and the page scroll comes before the leaderboard, whose list keeps a pointer to
// it.
Pages BuildPages(GameObject* root, GameObject* screen) {
    Pages made;
    auto* scene = screen->AddComponent<HomeScene>();
    scene->rectTransform = screen;
    made.scene = scene;

    GameObject* view = Stretch(screen, "Pages", 0, kTabBarHeight, 0, 0);
    // Clips the content to the view, so the neighbouring pages stay out of sight.
    view->AddComponent<engine::RectMask>();
    // Gives the view a surface to touch, so a drag can start on an empty part of a page.
    auto* drag = view->AddComponent<engine::Image>();
    drag->SetColor(Color::Clear());
    GameObject* content = view->CreateChild("Content");
    // Tied to the left edge and as high as the view. The content is three pages wide, so page 1
    // begins one page width in and page 2 begins two in.
    content->SetAnchors({0, 0}, {0, 1});
    content->SetPivot({0, 0.5f});
    content->SetSizeDelta({kPageWidth * 3, 0});
    auto* pages = view->AddComponent<engine::PageScroll>();
    pages->content = content;
    pages->pageCount = 3;
    scene->scrollRect = pages;

    const char* names[] = {"Leaderboard", "Main", "Collection"};
    GameObject* page[3];
    for (int i = 0; i < 3; ++i) {
        page[i] = content->CreateChild(names[i]);
        page[i]->SetAnchors({0, 0}, {0, 1});
        page[i]->SetPivot({0, 0.5f});
        page[i]->SetAnchoredPosition({kPageWidth * float(i), 0});
        page[i]->SetSizeDelta({kPageWidth, 0});
    }
    made.leaderBoard = BuildLeaderboardPage(page[0], pages);
    BuildHomePage(page[1], scene);
    made.collection = BuildCollectionPage(page[2]);
    BuildTabBar(root, screen, scene);

    // The second half of a press's way: the widget calls the method on `HomeScene`, that runs this
    // callback, and `Call` passes it to the controller.
    scene->onButtonPlay = [root] { Call(root, &HomeController::ButtonPlay); };
    scene->onButtonRanked = [root] { Call(root, &HomeController::ButtonRanked); };
    scene->onButtonDaily = [root] { Call(root, &HomeController::ButtonDaily); };
    scene->onButtonSelectLevel = [root] { Call(root, &HomeController::ButtonSelectLevel); };
    scene->onButtonSetting = [root] { Call(root, &HomeController::OpenSetting); };
    return made;
}

}  // namespace home_build

// Creates the root with its components, then the layers from back to front: backdrop, screen,
// popups, flights. The order of creation matters twice, since it decides what covers what and
// since later parts take pointers to earlier ones.
void BuildHomeScene(engine::Runtime& runtime) {
    GameObject* root = runtime.CreateObject("Home");
    auto* canvas = root->AddComponent<engine::Canvas>();

    BuildBackdrop(root, kHomeBackdrop);
    // The controller is looked up when the key is pressed, because it is added only at the end of
    // this function.
    root->AddComponent<BackKey>()->fallbackAction = [root] {
        if (auto* c = root->GetComponent<HomeController>())
            c->AskQuitGame();
    };

    GameObject* soundObject = root->CreateChild("Sounds");
    // Needs the `ClipLibrary` system to be present in the runtime before the scene is built.
    auto* sounds =
        soundObject->AddComponent<Sounds>(runtime.GetSystem<ClipLibrary>().SceneSounds());
    auto* audioGame = root->AddComponent<AudioGame>();
    audioGame->sounds = sounds;

    auto* model = root->AddComponent<HomeModel>();
    model->totalLevelNormal = HomeModel::LevelsInManifest(
        AssetPath("levels/adventure/manifest.json"), HomeModel::kDefaultLevels);

    GameObject* screen = Stretch(root, "Screen");
    home_build::Pages pages = home_build::BuildPages(root, screen);

    auto* view = root->AddComponent<HomeView>();
    view->homeScene = pages.scene;
    GameObject* popups = Stretch(root, "Popups");
    home_build::BuildPopups(root, popups, view);
    // Made after the popups so that flying boosters pass over them. `FlyBoosters` launches nothing
    // while this pointer is null.
    pages.scene->flightLayer = Stretch(root, "Flights");

    // Runs after `BuildPages` because it needs the scroll, the tabs and the play button, and
    // before the controller is added, so the controller starts with a scene already on its first
    // page.
    pages.scene->Created();

    // The controller receives its partners through its constructor, so each of them has to exist
    // by now.
    HomeController::Wiring wiring;
    wiring.view = view;
    wiring.model = model;
    wiring.audioGame = audioGame;
    wiring.canvas = canvas;
    wiring.leaderBoard = pages.leaderBoard;
    wiring.collection = pages.collection;
    root->AddComponent<HomeController>(wiring);
}

}  // namespace game
