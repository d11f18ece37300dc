/*
 * Carries one attempt from service lookup to a dealt level, then passes moves to the rules and
 * shows the events they return. Awake finds the services and Start calls StartGame, which goes
 * through LoadLevel and SetupMapOnLevel to DealLevel, where the rules' game is created. From then
 * on a move goes through Play and its events through Present, while RunTimedRules does the same
 * for steps that fall due by the clock. The rules' game holds the attempt's state, so code here
 * must allow for it being null before the deal.
 */
#include "gameplay/game_controller.h"

#include "ads_analytics/ads_service.h"
#include "ads_analytics/tracking_service.h"
#include "audio/audio_game.h"
#include "audio/audio_service.h"
#include "common/display_service.h"
#include "common/game_parameter.h"
#include "common/game_service.h"
#include "common/game_services.h"
#include "engine/core/logger.h"
#include "engine/core/runtime.h"
#include "engine/ui/canvas.h"
#include "gameplay/game_scene.h"
#include "gameplay/game_view.h"
#include "gameplay/run_log.h"
#include "levels/board.h"
#include "platform/platform.h"
#include "player/collection_store.h"
#include "player/player_service.h"
#include "rules/deal.h"
#include "rules/ranked_run.h"

namespace game {

GameController::GameController(GameModel& gameModel, const GameControllerRefs& refs)
    : GameControllerRefs(refs), model(gameModel) {}

// Defined here because the header only forward-declares CollectionStore, and destroying its
// unique_ptr needs the complete type.
GameController::~GameController() = default;

void GameController::Awake() {
    // Without services hasServices stays false, and Start then returns before it touches the
    // player store or deals a level.
    GameServices* services = GameServices::FindOrLoadEntry(GetRuntime());
    if (!services)
        return;
    hasServices = true;
    playerService = services->GetService<PlayerService>();
    adsService = services->GetService<AdsService>();
    audioService = services->GetService<AudioService>();
    displayService = services->GetService<DisplayService>();
    trackingService = services->GetService<TrackingService>();
    gameService = services->GetService<GameService>();
    if (platform::Preferences* prefs =
            GetRuntime().GetSystem<platform::PlatformLink>().platform.preferences)
        collectionStore = std::make_unique<CollectionStore>(*prefs);

    GetDataPassedFromHomeScene();
    // A reload has no launch parameters: the mode that runs is the stored one, not the authored.
    if (playerService)
        model.Mode = GameMode(playerService->GetGameMode());

    if (audioService) {
        if (audioGame)
            audioGame->Initialized(*audioService);
        audioService->PlayMusic();
    }

    const platform::Device* device =
        GetRuntime().GetSystem<platform::PlatformLink>().platform.device;
    if (model.Mode == GameMode::Adventure && device && !device->IsNetworkReachable()) {
        if (view && view->noticePopups)
            view->noticePopups->Prepare("No internet connection.\nVideo rewards are off.", false);
        if (view)
            view->OpenPopup(UIPopups::Notice);
        // Leaves only the ad setup out: isLoadRewardSuccess stays false, and Start still runs the
        // level behind the notice.
        return;
    }
    if (adsService) {
        isLoadRewardSuccess = adsService->IsRewardedReady();
        // The ads service keeps this callback, so it checks the weak pointer before using `this`;
        // OnDestroy expires it by resetting `alive`.
        std::weak_ptr<bool> live = alive;
        adsService->OnRewardedAdsLoad = [this, live](bool isReady) {
            if (!live.expired())
                CheckHideButtonWatchAds(isReady);
        };
    }
}

void GameController::OnDestroy() {
    // The log is closed first, while the rules' game still exists to give its figures.
    if (RunLog* log = GetRuntime().FindSystem<RunLog>())
        log->End(RunFigures());
    *alive = false;
    alive.reset();
    // The service outlives the scene: nothing of this attempt may run after it.
    if (adsService) {
        adsService->OnRewardedAdsLoad = nullptr;
        adsService->InitRewardedAd(nullptr, nullptr);
    }
}

std::function<void()> GameController::WhileAlive(std::function<void()> action) {
    // Only a weak pointer is captured. A strong one would keep the flag alive inside the callback,
    // and the check below would never see the scene end.
    std::weak_ptr<bool> live = alive;
    return [live, action = std::move(action)] {
        if (!live.expired() && action)
            action();
    };
}

void GameController::GetDataPassedFromHomeScene() {
    if (!playerService)
        return;
    // Mode, level and a fresh rank run are one launch: they land together.
    const auto group = playerService->Group();
    if (auto launch = GameParameter::TakeInto(GetRuntime(), *playerService)) {
        model.Mode = launch->mode;
        currentLevel = launch->level;
    }
}

void GameController::Start() {
    if (!hasServices)
        return;
    if (canvas)
        canvasScale = canvas->rect.localScale.x;
    if (view && displayService)
        view->AvoidCutouts(displayService->SafeArea());
    startTime = GetRuntime().Clock().time;
    cards->PassFunc([this](Card* card) { MoveCardToBar(card); });
    if (view && view->gameScene)
        bindings.push_back(view->gameScene->OnPopupHold.Add([this](bool held) {
            // A popup's hold goes through Play as a tap does, so an accepted one also enters the
            // run log. The null check covers popups opened before a deal, such as the notice of a
            // failed load.
            if (game)
                Present(Play(held ? rules::MoveKind::Hold : rules::MoveKind::Release).events);
        }));
    SetupSlotOnTheTray();
    currentLevel = playerService->GetCurrentLevel();
    model.Mode = GameMode(playerService->GetGameMode());
    StartGame();
}

void GameController::StartGame() {
    const int score = model.Mode == GameMode::Rank ? playerService->GetScoreRankMode() : 0;
    GameScene* hud = view ? view->gameScene : nullptr;
    // Levels count from 0 here, so the HUD is given level 0 as 1.
    if (hud)
        hud->Initialize(model.Mode, model.timeFillScore, currentLevel + 1, score);
    currentBooster = kLevelStartAnimation;
    StartRoutine(SetAnimBooster(std::string(kLevelStartAnimation)));
    if (hud && model.Mode != GameMode::Tutorial)
        hud->ChangeQuantityBooster(StoredStock());
    // Must come before LoadLevel, which checks the length of this list, and DealLevel, which takes
    // the number of kinds from it.
    LoadListCard();
    model.dictCardClassification.clear();
    for (const TypeCard& kind : model.listAllTypeCard)
        model.dictCardClassification.emplace(kind.typeCard, kind.spriteIcon);
    LoadLevel(currentLevel);
}

int GameController::ChangeListCard() const {
    switch (model.Mode) {
        case GameMode::Tutorial:
            // A tutorial level outside the table gives 0 kinds, which LoadLevel turns into a
            // failure notice.
            if (currentLevel < 0 || size_t(currentLevel) >= model.amountImageTutorial.size())
                return 0;
            return model.amountImageTutorial[size_t(currentLevel)];
        case GameMode::Adventure: {
            if (model.amountImageNormal.empty())
                return 0;
            const size_t last = model.amountImageNormal.size() - 1;
            // Levels past the table repeat its last entry and negative ones use the first: with
            // three entries, level 7 reads index 2 and level -1 reads index 0.
            return model.amountImageNormal[std::min(size_t(std::max(currentLevel, 0)), last)];
        }
        case GameMode::Rank:
            // The server checks ranked runs against the rules' count.
            static_assert(rules::kRankKinds == kTypeCount, "a ranked level deals every kind");
            return rules::kRankKinds;
    }
    return 0;
}

void GameController::LoadListCard() {
    const int wanted = ChangeListCard();
    // Capped to the kinds that exist, so the copy stays in range. LoadLevel compares the uncapped
    // number with the list: 12 wanted of 10 known leaves 10 here and is reported there.
    const size_t count = std::min(size_t(std::max(wanted, 0)), model.listAllTypeCard.size());
    listTypeCardInLevel.assign(model.listAllTypeCard.begin(),
                               model.listAllTypeCard.begin() + std::ptrdiff_t(count));
}

void GameController::LoadLevel(int levelLoad) {
    LevelLoadResult loaded;
    switch (model.Mode) {
        case GameMode::Rank:
            loaded = model.LevelRank(levelLoad);
            break;
        case GameMode::Adventure:
            numberBonusBooster = int(DrawLevelGift());
            loaded = model.LevelNormal(levelLoad);
            break;
        case GameMode::Tutorial:
            loaded = model.LevelTutorial(levelLoad);
            break;
    }
    if (!loaded.level) {
        std::string message;
        for (const std::string& error : loaded.errors)
            message += (message.empty() ? "" : "\n") + error;
        ShowLevelFailure(message.empty() ? "the level could not be opened" : message);
        return;
    }
    const int wanted = ChangeListCard();
    if (wanted < 1) {
        ShowLevelFailure("level " + std::to_string(levelLoad) + " has no number of kinds");
        return;
    }
    if (size_t(wanted) > listTypeCardInLevel.size()) {
        ShowLevelFailure("level " + std::to_string(levelLoad) + " asks for " +
                         std::to_string(wanted) + " kinds of card, but " +
                         std::to_string(listTypeCardInLevel.size()) + " are known");
        return;
    }
    // Stored only after the checks have passed, so a rejected level leaves the previous `level`
    // untouched. The layout and the deal below both read it.
    level = std::move(*loaded.level);
    levelLoaded = true;
    SetupMapOnLevel();
    // The focus comes last because SetupMapOnLevel ends in the deal, and the tutorial's tray
    // pre-load needs dealt cards.
    if (model.Mode == GameMode::Tutorial)
        FocusBooster();
}

void GameController::ShowLevelFailure(const std::string& message) {
    engine::Logger::Error("the level cannot be played: ", message);
    if (!view)
        return;
    if (view->noticePopups)
        view->noticePopups->Prepare("This level cannot be opened.\n" + message, true);
    view->OpenPopup(UIPopups::Notice);
}

// A pile that fits keeps scale 1, and one that is only too wide shrinks by W / A. One that is too
// tall but narrower than S shrinks by its height alone: with W 1000, H 1200 and S 1080, a pile of
// 900 by 1500 gives 1200 / 1500 = 0.8. When B equals H the last line decides, and its H / B of 1
// keeps a narrow pile from being enlarged.
float GameController::BoardScale(float W, float H, float A, float B, float S) {
    if (A < W && B < H)
        return 1.0f;
    if (B < H)
        return W / A;
    if (B > H && A < S)
        return H / B;
    return std::min(W / A, H / B);
}

float GameController::AdjustMap() const {
    // The pile is measured as drawn at the board's own scale, so a small pile shows its cards at
    // full size and a large one shrinks to the area.
    const engine::Vec2 area = showMap->Size();
    // The screen's width is taken in layout units too: in pixels, a 4K screen let a tall pile
    // keep a width far past the board area.
    const float k = Card::kShownScale;
    return BoardScale(area.x, area.y, (level.rect.width + widthCard) * k,
                      (level.rect.height + heightCard) * k, engine::Canvas::kReferenceWidth);
}

void GameController::SetupMapOnLevel() {
    const float s = AdjustMap();
    engine::GameObject& board = cards->Object();
    board.SetLocalPosition({0, 0});
    engine::Vec2 offset{0, 0};
    // AdjustMap's result is relative to kShownScale, so the two are multiplied before they become
    // the board's scale. At exactly 1 the board keeps the scale it has and the offset stays zero.
    if (s != 1.0f) {
        const float drawn = s * Card::kShownScale;
        board.SetLocalScale({drawn, drawn});
        offset = ToVec2(level.rect.Center()) * drawn;
    }
    const engine::Vec2 c = ToVec2(level.rect.Center());
    const engine::Vec2 L = cardsRectTransform->LocalPosition();
    engine::Vec2 P{0, 0};
    if (c.SqrLength() >= 1e-10f) {
        P.x = c.x != 0 ? L.x - offset.x : 0.0f;
        P.y = c.y != 0 ? L.y - offset.y : 0.0f;
    }
    cardsRectTransform->SetLocalPosition(P);
    // The y passed on lies one card height below the lower edge of the level's rectangle: centre 0
    // and height 800 with cards 100 high give -500.
    SetPositionRemoveCard(c.x, c.y - 0.5f * level.rect.height - heightCard);
    DealLevel();
}

BoosterStock GameController::StoredStock() const {
    if (!playerService)
        return {};
    switch (model.Mode) {
        case GameMode::Adventure:
            return playerService->GetDataAdventureMode();
        case GameMode::Rank:
            return playerService->GetDataRankMode();
        case GameMode::Tutorial:
            break;
    }
    return {};
}

void GameController::DealLevel() {
    rules::LevelSetup setup;
    setup.mode = rules::GameMode(int(model.Mode));
    setup.level = currentLevel;
    setup.kinds = int(listTypeCardInLevel.size());
    if (model.Mode == GameMode::Rank)
        setup.score = playerService->GetScoreRankMode();
    setup.stock = StoredStock();
    setup.tuning.capacity = model.maxCardOnBar;
    setup.tuning.flight = model.timeMovingCard;
    setup.tuning.shrink = model.timeDestroyCard;
    setup.tuning.combo = {double(model.combo2), double(model.combo3), double(model.combo4)};

    // The same deal the solver checks, drawn from the runtime's generator where it stands; the
    // generator goes on after the deal, and the level's shuffles draw from the deal's own stream,
    // so a run replays from its seed.
    engine::Random& rng = GetRuntime().Rng();
    // The state before any draw, which BeginRun records; the rules' game below starts from the
    // state the dealer reaches after dealing.
    dealSeed = rules::Seed{rng.State()};
    rules::Random dealer(dealSeed);
    std::vector<int> kinds = rules::DealKinds(int(level.Nodes.size()), setup.kinds, dealer);
    rng.SetState(dealer.State().state);
    // The previous attempt is destroyed before `pile` is overwritten, so no game exists while the
    // pile it was built from changes.
    game.reset();
    pile = levels::PileOf(level);
    game = std::make_unique<rules::Game>(pile, setup, std::move(kinds), dealer.State());
    tempCard.clear();
    scoreAt.clear();
    scoreAtHead = 0;

    // The cards are laid out from the new game's board, so the game has to be created first.
    cards->Initialize(level, game->GetBoard(), listTypeCardInLevel, model.dictCardClassification);
    MilestoneScore();
    BeginRun();
    ScheduleTimedRules();
}

void GameController::Redeal(std::vector<int> kinds) {
    if (!game)
        return;
    // A short list is filled up with kind 0 and a long one is cut, so there is exactly one kind
    // per card of the pile.
    kinds.resize(size_t(pile.CardCount()), 0);
    // Copied out before the reset, because the game that supplies it is about to be destroyed.
    const rules::LevelSetup setup = game->GetSetup();
    game.reset();
    game = std::make_unique<rules::Game>(pile, setup, std::move(kinds), dealSeed);
    cards->ShowKinds(game->GetBoard());
    if (recording) {
        recording = false;
        if (RunLog* log = GetRuntime().FindSystem<RunLog>())
            log->Cancel();
    }
    ScheduleTimedRules();
}

void GameController::BeginRun() {
    RunLog* log = GetRuntime().FindSystem<RunLog>();
    recording = log != nullptr;
    if (!log)
        return;
    rules::RunRecord run;
    const std::vector<std::string>& files = model.LevelsOf(model.Mode);
    // An index outside the mode's file list leaves the record's level name empty, and the run is
    // still recorded.
    if (currentLevel >= 0 && size_t(currentLevel) < files.size())
        run.level = files[size_t(currentLevel)];
    run.setup = game->GetSetup();
    run.seed = dealSeed;
    log->Begin(std::move(run));
}

double GameController::GameTime() const {
    return GetRuntime().Clock().time - startTime;
}

Card* GameController::TrayCard(int index) const {
    if (!game || index < 0 || index >= game->GetTray().Size())
        return nullptr;
    return cards->CardOf(game->GetTray().CardAt(index));
}

rules::Game::Outcome GameController::Play(rules::MoveKind kind, int card, Booster booster) {
    // The rules may have run a timed step a hair past this frame's clock: a move is never
    // earlier than what they have run.
    const rules::Move move{std::max(GameTime(), game->Time()), kind, card,
                           rules::Booster(int(booster))};
    const rules::Game::Outcome outcome = game->Apply(move);
    // Refused moves stay out of the log. The logged time is the one given to the rules: with the
    // clock at 12.0 and the rules already at 12.0000005, both get 12.0000005.
    if (outcome.Ok() && recording) {
        if (RunLog* log = GetRuntime().FindSystem<RunLog>())
            log->Add(move);
    }
    return outcome;
}

void GameController::Present(std::span<const rules::Event> events) {
    // Copied: what a move shows may give the rules another move, which reuses their events.
    if (showing.size() <= showingDepth)
        showing.resize(showingDepth + 1);
    // A nested call takes the next list, so events shown at depth 1 leave the outer call's list at
    // depth 0 intact.
    const size_t depth = showingDepth++;
    showing[depth].assign(events.begin(), events.end());
    bool skipNext = false;
    for (size_t i = 0; i < showing[depth].size(); ++i) {
        // PresentOne sets the flag when it has shown the following event together with its own,
        // which must then not be shown twice.
        if (skipNext) {
            skipNext = false;
            continue;
        }
        // Copied and looked up by index each time, since a nested Present may grow `showing` and
        // leave a reference to its inner list dangling.
        const rules::Event e = showing[depth][i];
        const bool last = i + 1 == showing[depth].size();
        const rules::Event next = last ? rules::Event{} : showing[depth][i + 1];
        PresentOne(e, last ? nullptr : &next, skipNext);
    }
    --showingDepth;
    // Only the outermost call does this, once the moves made while showing have been applied too.
    if (showingDepth == 0) {
        SyncTimeline();
        ScheduleTimedRules();
    }
}

void GameController::SyncTimeline() {
    if (game && view && view->gameScene)
        view->gameScene->HoldTimeline(game->GetTimeline().Held());
}

namespace {

// A frame this close to a step's time runs it. The float tuning puts a step a hair (about
// 1e-8 s) past the frame a flight and a shrink after its tap; the rules still count it at its
// own time.
constexpr double kDueSlack = 1e-6;

}  // namespace

void GameController::ScheduleTimedRules() {
    // While RunTimedRules is presenting, this call comes from inside that routine. Its loop reads
    // the next due time again anyway, and restarting here would stop the routine that is running.
    if (!game || runningTimedRules)
        return;
    const double due = game->NextDue();
    // A wait that ends earlier wakes up in time and looks again.
    if (!(due < timedDue) && GetRuntime().Routines().IsRunning(timedRules))
        return;
    StopRoutine(timedRules);
    timedDue = due;
    if (due < rules::Timeline::kNever)
        timedRules = StartRoutine(RunTimedRules());
}

engine::Routine GameController::RunTimedRules() {
    while (game) {
        const double due = game->NextDue();
        timedDue = due;
        if (!(due < rules::Timeline::kNever))
            break;
        const double wait = due - GameTime();
        if (wait > kDueSlack) {
            co_await engine::Seconds(wait);
            // Goes back to read the due time afresh, as moves made during the wait may have
            // shifted it.
            continue;
        }
        runningTimedRules = true;
        // Within the slack the clock can still be just short of the step: at 2.99999999 with a
        // step due at 3.0, the rules are advanced to 3.0. The clock alone would stop before the
        // step.
        Present(game->Advance(std::max(GameTime(), due)));
        runningTimedRules = false;
    }
    // With nothing pending, the next real due time counts as earlier than this one, so
    // ScheduleTimedRules starts a new wait.
    timedDue = rules::Timeline::kNever;
}

rules::Figures GameController::RunFigures() const {
    // Empty figures stand in before a deal, which lets OnDestroy close the log of a scene whose
    // level never opened.
    return game ? game->GetFigures() : rules::Figures{};
}

}  // namespace game
