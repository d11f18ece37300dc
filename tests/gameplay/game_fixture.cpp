/*
 * Builds levels, writes them to a temporary folder, boots the game on them and offers helpers to
 * read and tap the running attempt. The constructor points the game's config and level paths into
 * that folder, so what SetKinds and WriteLevel write is what the game finds there. A test prepares
 * files, `coached` and `boosters` first, then calls Open, and only after that uses the accessors,
 * which reach through the live controller without null checks.
 */
#include <gtest/gtest.h>

#include "gameplay/game_fixture.h"

#include <atomic>
#include <fstream>
#include <random>

#include "engine/core/logger.h"
#include "gameplay/game_assets.h"
#include "gameplay/game_scene_builder.h"

namespace game {

std::string LevelFixture(const std::string& name) {
    return std::string(TILETRAY_TEST_DIR) + "/fixtures/levels/" + name;
}

LevelAsset FlatLevel(int count) {
    LevelAsset level;
    const int columns = 7;
    for (int i = 0; i < count; ++i) {
        auto node = std::make_shared<Node>();
        node->Id = i;
        // Card 9 falls in column 2 of row 1, so it sits at (-100, -120); rows run downwards.
        node->Position = {float(i % columns) * 100.0f - 300.0f, -float(i / columns) * 120.0f};
        level.Nodes.push_back(node);
        // Each node hangs directly from the root and has no children, which is what leaves all
        // cards free.
        level.Root.Childrens.push_back(node);
    }
    // Rounds up, so 15 cards give (15 + 6) / 7 = 3 rows. The rect spans card positions, not card
    // edges: 600 wide and 240 high for those 15. A single short row is narrower, 200 for three
    // cards. Expects at least one card.
    const int rows = (count + columns - 1) / columns;
    const float width = float(std::min(count, columns) - 1) * 100.0f;
    level.rect = {-300.0f, -float(rows - 1) * 120.0f, width, float(rows - 1) * 120.0f};
    return level;
}

TempFolder::TempFolder() {
    // The counter separates folders within one process, the random number those of test processes
    // running side by side.
    static std::atomic<int> next{0};
    std::random_device seed;
    path = std::filesystem::temp_directory_path() /
           ("tiletray_gameplay_" + std::to_string(seed()) + "_" + std::to_string(next++));
    std::filesystem::create_directories(path);
}

TempFolder::~TempFolder() {
    std::error_code ec;
    // With the error code overload a folder that cannot be removed is ignored instead of throwing
    // out of the destructor.
    std::filesystem::remove_all(path, ec);
}

std::string TempFolder::Write(const std::string& name, const std::string& text) const {
    const std::string file = (path / name).string();
    // `name` may contain subfolders, and opening a stream does not create them.
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is returned.
    std::ofstream(file) << text;
    return file;
}

std::string TempFolder::WriteLevel(const std::string& name, const LevelAsset& level) const {
    return Write(name, WriteLevelJson(level));
}

GameFixture::GameFixture() {
    // The switch is shared by the whole process, so the destructor turns it on again.
    engine::Logger::SetStderr(false);
    GameAssets& assets = game.Runtime().GetSystem<GameAssets>();
    assets.configPath = (folder.path / "game.json").string();
    assets.levelRoot = (folder.path / "levels").string();
}

GameFixture::~GameFixture() {
    engine::Logger::SetStderr(true);
}

// Replaces the whole game.json, with the same one-entry list for normal and tutorial levels.
void GameFixture::SetKinds(int kinds) {
    folder.Write("game.json", "{\"amountImageNormal\": [" + std::to_string(kinds) +
                                  "], \"amountImageTutorial\": [" + std::to_string(kinds) + "]}");
}

bool GameFixture::Open(GameMode mode, const std::string& file, int level) {
    if (!game.Boot("Scenes/Entry", 1))
        return false;
    // The player service is fetched only after Boot. Its coach and stock settings must be saved
    // before LaunchGame, so that the attempt starts from them.
    player = game.Get<PlayerService>();
    if (player && coached)
        player->SetCoached();
    if (player && boosters)
        player->SaveQuantityBoosterAdventure(*boosters);
    LaunchGame(game.Runtime(), mode, level, file);
    game.driver.Frames(2);
    return game.Runtime().Find("Game") != nullptr && player != nullptr;
}

bool GameFixture::OpenFlat(int cards, GameMode mode) {
    return Open(mode, folder.WriteLevel("flat.json", FlatLevel(cards)));
}

GameController& GameFixture::Controller() const {
    return *game.driver.Find("Game")->GetComponent<GameController>();
}

Cards& GameFixture::Board() const {
    return *Controller().cards;
}

GameScene& GameFixture::Hud() const {
    return *Controller().view->gameScene;
}

std::vector<Card*> GameFixture::FreeCards() const {
    std::vector<Card*> free;
    const rules::Board& board = Rules().GetBoard();
    for (int id : board.InBoardOrder()) {
        if (board.IsFree(id))
            free.push_back(Board().CardOf(id));
    }
    return free;
}

Card* GameFixture::FreeCard(Type type) const {
    for (Card* card : FreeCards()) {
        if (card->Type == type)
            return card;
    }
    return nullptr;
}

// Lists each kind among the free cards once, in the order its first free card comes on the board.
std::vector<Type> GameFixture::KindsOnBoard() const {
    std::vector<Type> kinds;
    for (const Card* card : FreeCards()) {
        if (std::find(kinds.begin(), kinds.end(), card->Type) == kinds.end())
            kinds.push_back(card->Type);
    }
    return kinds;
}

bool GameFixture::Tap(Card* card) {
    if (!card)
        return false;
    // The small allowance keeps clock rounding from costing an extra frame. The first tap never
    // waits, because lastTap_ starts far in the past, and a press that fails leaves lastTap_ as it
    // was.
    const double gap = rules::Tuning{}.minTapGap - 1e-6;
    while (game.Runtime().Clock().time < lastTap_ + gap)
        game.driver.Frames(1);
    const bool pressed = game.driver.Press(card->Object().Path());
    if (pressed)
        lastTap_ = game.Runtime().Clock().time;
    return pressed;
}

void GameFixture::AdReady() {
    platform::FakeAdSdk& ads = game.fake.ads;
    // An assertion here leaves only this helper, not the calling test.
    ASSERT_FALSE(ads.loadRequests.empty());
    ads.DeliverLoaded(ads.loadRequests.front());
}

void GameFixture::WatchAd() {
    platform::FakeAdSdk& ads = game.fake.ads;
    ASSERT_FALSE(ads.loadRequests.empty());
    // Copied, so all three deliveries name the same unit even if the request list changes in
    // between. The reward arrives while the ad is still up, before it is hidden.
    const std::string unit = ads.loadRequests.front();
    ads.DeliverDisplayed(unit);
    ads.DeliverReceived(unit);
    ads.DeliverHidden(unit);
}

std::vector<Card*> GameFixture::TrayCards() const {
    std::vector<Card*> tray;
    for (size_t i = 0; i < TraySize(); ++i)
        tray.push_back(TrayCard(int(i)));
    return tray;
}

std::vector<Type> GameFixture::TrayKinds() const {
    std::vector<Type> kinds;
    for (size_t i = 0; i < TraySize(); ++i)
        kinds.push_back(TrayCard(int(i))->Type);
    return kinds;
}

::testing::AssertionResult GameFixture::TrayAtRest() const {
    const GameController& c = Controller();
    for (size_t i = 0; i < TraySize(); ++i) {
        const engine::GameObject& card = TrayCard(int(i))->Object();
        const engine::Vec2 want = c.AdditionalCardPositionOnBar(int(i));
        const engine::Vec2 at = card.LocalPosition();
        // The slot position is compared with a local position, which only makes sense under
        // firstSlot, so the parent is checked first.
        if (card.Parent() != c.firstSlot)
            return ::testing::AssertionFailure() << "tray card " << i << " is not in the tray";
        if ((at - want).Length() > 0.01f ||
            (card.rect.localScale - engine::Vec2{1, 1}).Length() > 1e-4f)
            return ::testing::AssertionFailure()
                   << "tray card " << i << " rests at (" << at.x << ", " << at.y << ") scale "
                   << card.rect.localScale.x << ", slot is (" << want.x << ", " << want.y << ")";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace game
