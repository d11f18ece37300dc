/*
 * Assembles the game scene in code and starts it. BuildGameScene hangs the model, view, HUD, tray,
 * popups and sounds under one root object, gathers the pieces the controller needs into
 * GameControllerRefs, then creates the controller and binds the buttons to it. The helpers above
 * it build single parts, and some write their pointers straight into the HUD. LaunchGame passes
 * its choices on through shared places: the level file goes into the GameAssets system, where
 * BuildGameScene reads it, and the mode and level into a tagged object.
 */
#include "gameplay/game_scene_builder.h"

#include <string>

#include "audio/audio_game.h"
#include "audio/clip_library.h"
#include "audio/sounds.h"
#include "common/constants.h"
#include "common/game_parameter.h"
#include "engine/core/pool.h"
#include "engine/render/render_layer.h"
#include "engine/ui/animator.h"
#include "engine/ui/canvas.h"
#include "engine/ui/focus_group.h"
#include "engine/ui/modal.h"
#include "engine/ui/particle_burst.h"
#include "game_screen/game_popups_builder.h"
#include "gameplay/demo_player.h"
#include "gameplay/game_assets.h"
#include "gameplay/game_controller.h"
#include "gameplay/game_hud_builder.h"
#include "gameplay/game_scene_bindings.h"
#include "gameplay/game_view.h"
#include "gameplay/gameplay_popups_builder.h"
#include "gameplay/tutorial_focus.h"
#include "gameplay/ui_build.h"
#include "ui_kit/back_key.h"
#include "ui_kit/backdrop.h"
#include "ui_kit/style.h"

namespace game {
namespace {

using namespace ui_build;

// The board uses the same scale, so a card keeps its size on the way into the tray.
constexpr float kTrayScale = Card::kShownScale;
constexpr int kSlotFrames = 8;

GameObject* BuildTray(GameObject* view, GameScene* hud) {
    GameObject* tray = Place(view->CreateChild("Tray"), {0.5f, 0.0f}, {0, 335}, {0, 0});
    tray->SetLocalScale({kTrayScale, kTrayScale});

    // Neighbouring cells are 3 units closer than a card is wide. x0 puts the first of the eight at
    // minus 3.5 steps, which centres the row.
    const float step = Card::kWidth - 3.0f;
    const float x0 = -step * float(kSlotFrames - 1) * 0.5f;
    // GameScene::Start looks this object up by its name to give it a shake.
    GameObject* frames = Place(tray->CreateChild("Frames"), {0.5f, 0.5f}, {0, 0}, {0, 0});
    frames->AddComponent<engine::RenderLayer>();
    GameObject* panel = Place(frames->CreateChild("Panel"), {0.5f, 0.5f}, {0, 0},
                              {step * kSlotFrames + 36.0f, Card::kHeight + 40.0f});
    // A white panel like the popups', its slots recessed wells the cards drop into.
    Panel(panel, Rounded(34.0f, ui_kit::kPanelTop, ui_kit::kPanelBottom, 4.0f, ui_kit::kAccentLight,
                         16.0f));
    for (int i = 0; i < kSlotFrames; ++i) {
        GameObject* slot =
            Place(frames->CreateChild(Numbered("Slot", i)), {0.5f, 0.5f}, {x0 + step * float(i), 0},
                  {Card::kWidth - 8.0f, Card::kHeight - 6.0f});
        const bool locked = i == kSlotFrames - 1;
        ShapeStyle well = Rounded(18.0f, locked ? ui_kit::kWellBottom : ui_kit::kWellTop,
                                  locked ? Color::Hex(0xd2c4fb) : ui_kit::kWellBottom, 3.0f,
                                  Color::Hex(0xc9b9f5));
        Panel(slot, well);
        if (locked) {
            engine::Image* lock = Emoji(slot, "Lock", "🔒", {0, 0}, {56, 53});
            lock->SetColor(Color::Hex(0xffffff, 0.85f));
            hud->slotLock = &lock->Object();
        }
    }
    for (int n : {7, 8}) {
        const float width = step * float(n) + 18.0f;
        // Centred on the first n cells: for 7 that is half a step left of the tray's middle, for 8
        // the middle itself.
        GameObject* full =
            Place(tray->CreateChild(Numbered("Full", n, "Slot")), {0.5f, 0.5f},
                  {x0 + step * float(n - 1) * 0.5f, 0}, {width, Card::kHeight + 18.0f});
        const Color w = ui_kit::kWarning;
        Panel(full,
              Rounded(24.0f, Color{w.r, w.g, w.b, 0.16f}, Color{w.r, w.g, w.b, 0.28f}, 6.0f, w));
        full->SetActive(false);
        (n == 7 ? hud->full7Slot : hud->full8Slot) = full;
    }
    // Draws nothing; it marks the first cell's centre at full card size, and BuildGameScene later
    // reaches the tray through its parent.
    GameObject* firstSlot =
        Place(tray->CreateChild("FirstSlot"), {0.5f, 0.5f}, {x0, 0}, {Card::kWidth, Card::kHeight});
    return firstSlot;
}

// The tutorial's word on a win or a loss: a pill over the board, under the popups.
void BuildMessage(GameObject* view, GameScene* hud) {
    GameObject* message = Place(view->CreateChild("Message"), {0.5f, 0.5f}, {0, 120}, {820, 190});
    // A radius of 95 is half the height of 190, so the ends are full half circles.
    ShapeStyle pill =
        Rounded(95.0f, ui_kit::kPanelTop, ui_kit::kPanelBottom, 5.0f, ui_kit::kAccentLight, 24.0f);
    Panel(message, pill);
    hud->txtMessage =
        Label(message, "Text", "", ui_kit::kTitleSize, ui_kit::kInk, {0, 0}, {740, 150});
    hud->message = message;
    message->SetActive(false);
}

engine::AnimationKind AnimationOf(TrayAnswer answer) {
    // With no default, a compiler can warn about a new answer that is not listed. None is here
    // just to complete the list; BoosterAnimator filters it out before calling.
    switch (answer) {
        case TrayAnswer::Hop:
            return engine::AnimationKind::Bounce;
        case TrayAnswer::Shake:
            return engine::AnimationKind::Shake;
        case TrayAnswer::None:
        case TrayAnswer::Pulse:
            break;
    }
    return engine::AnimationKind::Pulse;
}

// The tray hops as a level starts, and answers each booster with its own trigger.
engine::Animator* BoosterAnimator(GameObject* tray) {
    auto* animator = tray->AddComponent<engine::Animator>();
    animator->bounceHeight = 18.0f;
    animator->pulseScale = 0.05f;
    animator->MapTrigger(std::string(GameController::kLevelStartAnimation),
                         engine::AnimationKind::Bounce, 0.3f);
    for (const BoosterKind& kind : kBoosterKinds) {
        if (!kind.animation.empty() && kind.answer != TrayAnswer::None)
            animator->MapTrigger(std::string(kind.animation), AnimationOf(kind.answer), 0.3f);
    }
    return animator;
}

engine::ObjectPool* BuildClearEffectPool(GameObject* root) {
    GameObject* poolObject = root->CreateChild("ClearEffects");
    return poolObject->AddComponent<engine::ObjectPool>([](GameObject* parent) {
        GameObject* effect = parent->CreateChild("Sparkle");
        effect->SetSize({10, 10});
        auto* burst = effect->AddComponent<engine::ParticleBurst>();
        burst->count = 24;
        burst->particleSize = 42.0f;
        burst->speed = 620.0f;
        burst->duration = 0.7f;
        burst->destroyWhenDone = true;
        return effect;
    });
}

}  // namespace

void BuildGameScene(engine::Runtime& runtime) {
    GameObject* root = runtime.CreateObject("Game");
    root->AddComponent<engine::Canvas>();
    auto* model = root->AddComponent<GameModel>();
    const GameAssets& assets = runtime.GetSystem<GameAssets>();
    model->LoadConfig(assets.configPath);
    // A single level file takes the place of the packs, which are then not loaded.
    if (assets.levelFile.empty())
        model->LoadPacks(assets.levelRoot);
    else
        model->UseSingleLevel(assets.levelFile);

    ui_kit::BuildBackdrop(root, ui_kit::kGameBackdrop);
    // Only the path is stored at this point, as View does not exist yet; its parts must match the
    // names the objects get later.
    root->AddComponent<ui_kit::BackKey>()->fallbackButton = "View/Hud/TopBar/Settings";

    GameObject* viewObject = root->CreateChild("View");
    viewObject->StretchToParent();
    auto* view = viewObject->AddComponent<GameView>();

    GameObject* showMap = viewObject->CreateChild("ShowMap");
    showMap->StretchToParent();
    // Leaves 40 units free at the sides, 560 at the bottom, where the tray stands, and 400 at the
    // top.
    showMap->SetOffsets({40, 560}, {-40, -400});
    GameObject* cardsRect = showMap->CreateChild("CardsRect");
    GameObject* board = cardsRect->CreateChild("Board");
    board->SetLocalScale({Card::kShownScale, Card::kShownScale});
    board->AddComponent<engine::RenderLayer>();
    // The arrows walk the free cards, and a tapped card hands the focus to its neighbour.
    board->AddComponent<engine::FocusGroup>();
    auto* cards = board->AddComponent<Cards>();

    // The HUD comes first, since BuildTray and BuildMessage write the padlock, the outlines and
    // the message into it.
    GameScene* hud = BuildHud(viewObject);
    view->gameScene = hud;
    GameObject* firstSlot = BuildTray(viewObject, hud);

    GameObject* effects = viewObject->CreateChild("Effects");
    effects->StretchToParent();
    GameObject* cardRect = viewObject->CreateChild("CardRect");
    cardRect->SetSize({Card::kWidth, Card::kHeight});
    cardRect->SetActive(false);

    hud->effects = effects;
    hud->focusParent = BuildFocusParent(viewObject);
    BuildMessage(viewObject, hud);
    BuildGamePopups(viewObject, view);
    view->noticePopups = BuildNotice(viewObject);

    GameObject* soundObject = root->CreateChild("Sounds");
    auto* sounds =
        soundObject->AddComponent<Sounds>(runtime.GetSystem<ClipLibrary>().SceneSounds());
    auto* audioGame = root->AddComponent<AudioGame>();
    audioGame->sounds = sounds;

    GameControllerRefs refs;
    refs.view = view;
    refs.audioGame = audioGame;
    refs.sounds = sounds;
    refs.canvas = root;
    refs.showMap = showMap;
    refs.cardsRectTransform = cardsRect;
    refs.cards = cards;
    refs.firstSlot = firstSlot;
    refs.cardRect = cardRect;
    refs.destroyCard = effects;
    refs.vfxCard = BuildClearEffectPool(root);
    // The parent of firstSlot is the tray, so the animator acts on frames and outlines together.
    refs.animatorBooster = BoosterAnimator(firstSlot->Parent());
    auto* controller = root->AddComponent<GameController>(*model, refs);

    // Comes after the popups are built, because one still null here would be passed over and its
    // buttons left without these handlers.
    BindGameScene(*controller, *view);
    if (assets.autoplay)
        root->AddComponent<DemoPlayer>(*controller);
    if (auto* homeButton = viewObject->FindChild("Notice/Frame/Home")) {
        // leadsHome is read at the press, not when the listener is added, so the same button can
        // go home or back to the game.
        homeButton->GetComponent<engine::Button>()->AddListener([controller, view] {
            if (controller->audioGame)
                controller->audioGame->PlayButton2();
            if (view->noticePopups->leadsHome)
                view->GoToHome();
            else
                view->OpenPopup(UIPopups::Game);
        });
    }
}

void LaunchGame(engine::Runtime& runtime, GameMode mode, int level, const std::string& levelFile) {
    // Written on each launch, so an empty name clears the file of an earlier launch and brings the
    // packs back.
    runtime.GetSystem<GameAssets>().levelFile = levelFile;
    // A tagged object that already exists is left as it is; mode and level are stored only when
    // there is none.
    if (!runtime.FindWithTag(Constants::ParamsTag)) {
        engine::GameObject* object = runtime.CreateObject("GameParameter");
        object->SetTag(Constants::ParamsTag);
        auto* parameter = object->AddComponent<GameParameter>();
        parameter->OnGameMode = mode;
        parameter->LoadLevel = level;
    }
    // Comes last, so that the level file and the parameters are in place before the scene loads.
    runtime.LoadScene("Game");
}

}  // namespace game
