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
#include "platform/platform.h"
#include "player/collection_store.h"
#include "player/player_service.h"
#include "rules/boosters.h"

namespace game {

GameController::GameController(GameModel& gameModel, const GameControllerRefs& refs)
    : GameControllerRefs(refs), model(gameModel) {}

GameController::~GameController() = default;

void GameController::Awake() {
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
        return;
    }
    if (adsService) {
        isLoadRewardSuccess = adsService->IsRewardedReady();
        std::weak_ptr<bool> live = alive;
        adsService->OnRewardedAdsLoad = [this, live](bool isReady) {
            if (!live.expired())
                CheckHideButtonWatchAds(isReady);
        };
    }
}

void GameController::OnDestroy() {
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
    cards->PassFunc([this](Card* card) { MoveCardToBar(card); },
                    [this] { StartRoutine(ClearedAllCard()); });
    SetupSlotOnTheTray();
    currentLevel = playerService->GetCurrentLevel();
    model.Mode = GameMode(playerService->GetGameMode());
    baseCapacity = model.maxCardOnBar;
    StartGame();
}

void GameController::StartGame() {
    if (model.Mode == GameMode::Rank) {
        score = playerService->GetScoreRankMode();
        rankBooster = playerService->GetDataRankMode();
        if (rules::StartsWithSlot(rules::GameMode::Rank, rankBooster))
            model.maxCardOnBar = baseCapacity + 1;
    }
    GameScene* hud = view ? view->gameScene : nullptr;
    if (hud)
        hud->Initialize(model.Mode, model.timeFillScore, model.combo2, model.combo3, model.combo4,
                        currentLevel + 1, score);
    currentBooster = kLevelStartAnimation;
    StartRoutine(SetAnimBooster(std::string(kLevelStartAnimation)));
    if (model.Mode == GameMode::Adventure) {
        adventureBooster = playerService->GetDataAdventureMode();
        if (hud)
            hud->ChangeQuantityBooster(adventureBooster);
    } else if (hud && model.Mode == GameMode::Rank) {
        hud->ChangeQuantityBooster(rankBooster);
    }
    LoadListCard();
    model.dictCardClassification.clear();
    for (const TypeCard& kind : model.listAllTypeCard)
        model.dictCardClassification.emplace(kind.typeCard, kind.spriteIcon);
    LoadLevel(currentLevel);
}

int GameController::ChangeListCard() const {
    switch (model.Mode) {
        case GameMode::Tutorial:
            if (currentLevel < 0 || size_t(currentLevel) >= model.amountImageTutorial.size())
                return 0;
            return model.amountImageTutorial[size_t(currentLevel)];
        case GameMode::Adventure: {
            if (model.amountImageNormal.empty())
                return 0;
            const size_t last = model.amountImageNormal.size() - 1;
            return model.amountImageNormal[std::min(size_t(std::max(currentLevel, 0)), last)];
        }
        case GameMode::Rank:
            return kTypeCount;
    }
    return 0;
}

void GameController::LoadListCard() {
    const int wanted = ChangeListCard();
    const size_t count = std::min(size_t(std::max(wanted, 0)), model.listAllTypeCard.size());
    listTypeCardInLevel.assign(model.listAllTypeCard.begin(),
                               model.listAllTypeCard.begin() + std::ptrdiff_t(count));
}

void GameController::LoadLevel(int levelLoad) {
    isClicked = true;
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
    level = std::move(*loaded.level);
    levelLoaded = true;
    MilestoneScore(int(level.Nodes.size()));
    SetupMapOnLevel();
    if (model.Mode == GameMode::Tutorial)
        FocusBooster();
}

void GameController::ShowLevelFailure(const std::string& message) {
    engine::Logger::Error("the level cannot be played: ", message);
    isClicked = false;
    if (!view)
        return;
    if (view->noticePopups)
        view->noticePopups->Prepare("This level cannot be opened.\n" + message, true);
    view->OpenPopup(UIPopups::Notice);
}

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
    if (s != 1.0f) {
        const float drawn = s * Card::kShownScale;
        board.SetLocalScale({drawn, drawn});
        offset = level.rect.Center() * drawn;
    }
    const engine::Vec2 c = level.rect.Center();
    const engine::Vec2 L = cardsRectTransform->LocalPosition();
    engine::Vec2 P{0, 0};
    if (c.SqrLength() >= 1e-10f) {
        P.x = c.x != 0 ? L.x - offset.x : 0.0f;
        P.y = c.y != 0 ? L.y - offset.y : 0.0f;
    }
    cardsRectTransform->SetLocalPosition(P);
    SetPositionRemoveCard(c.x, c.y - 0.5f * level.rect.height - heightCard);
    cards->Initialize(level, listTypeCardInLevel, model.dictCardClassification);
    BeginRun();
}

void GameController::BeginRun() {
    RunLog* log = GetRuntime().FindSystem<RunLog>();
    if (!log)
        return;
    rules::RunRecord run;
    const std::vector<std::string>& files = model.LevelsOf(model.Mode);
    if (currentLevel >= 0 && size_t(currentLevel) < files.size())
        run.level = files[size_t(currentLevel)];
    rules::LevelSetup& s = run.setup;
    s.mode = rules::GameMode(int(model.Mode));
    s.level = currentLevel;
    s.kinds = int(listTypeCardInLevel.size());
    s.score = score;
    if (model.Mode == GameMode::Rank)
        s.stock = rankBooster;
    else if (model.Mode == GameMode::Adventure)
        s.stock = adventureBooster;
    s.tuning.capacity = baseCapacity;
    s.tuning.flight = model.timeMovingCard;
    s.tuning.shrink = model.timeDestroyCard;
    s.tuning.combo = {double(model.combo2), double(model.combo3), double(model.combo4)};
    run.seed = cards->dealSeed;
    log->Begin(std::move(run), startTime);
}

void GameController::LogMove(rules::MoveKind kind, int card, Booster booster) {
    if (RunLog* log = GetRuntime().FindSystem<RunLog>())
        log->Add(kind, GetRuntime().Clock().time, card, rules::Booster(int(booster)));
}

rules::Figures GameController::RunFigures() const {
    rules::Figures f;
    const bool won = levelLoaded && cards && cards->root && cards->root->Childrens.empty();
    f.end = won ? rules::End::Won : isGameOver ? rules::End::Lost : rules::End::Playing;
    f.score = score;
    f.stars = rules::StarLevel(int(model.Star));
    f.x2 = x2;
    f.x3 = x3;
    f.x4 = x4;
    f.comboPeak = x4 > 0 ? 4 : x3 > 0 ? 3 : x2 > 0 ? 2 : 1;
    f.used = {type0, type1, type2, type3, typeHint};
    if (model.Mode == GameMode::Rank)
        f.stock = rankBooster;
    else if (model.Mode == GameMode::Adventure)
        f.stock = adventureBooster;
    f.revived = revived;
    return f;
}

}  // namespace game
