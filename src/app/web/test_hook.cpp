#include "app/web/test_hook.h"

// The browser build only; the desktop build globs this folder too.
#ifdef __EMSCRIPTEN__

#include <emscripten.h>
#include <emscripten/html5.h>
#include <malloc.h>

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "common/game_mode.h"
#include "engine/backend/sdl/sdl_backend.h"
#include "engine/backend/sdl/sdl_renderer.h"
#include "engine/core/object.h"
#include "engine/core/runtime.h"
#include "engine/render/viewport.h"
#include "engine/ui/input_field.h"
#include "engine/ui/modal.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "gameplay/card.h"
#include "gameplay/cards.h"
#include "gameplay/game_controller.h"
#include "platform/platform.h"
#include "player/player_service.h"

extern "C" {
int tiletray_storage_asked();
int tiletray_storage_saved();
}

namespace platform::web {
namespace {

engine::Runtime* g_runtime = nullptr;
engine::SdlBackend* g_backend = nullptr;
constexpr const char* kCanvas = "#canvas";

// From the game's pixels (y up from the viewport's bottom) to the page's CSS pixels.
struct ToPage {
    engine::Viewport viewport;
    float screenHeight = 0;
    double cssPerPixelX = 1;
    double cssPerPixelY = 1;

    nlohmann::json Rect(const engine::Rect& r) const {
        const double left = (viewport.x + r.x) * cssPerPixelX;
        const double top = (viewport.y + (screenHeight - r.y - r.height)) * cssPerPixelY;
        return {
            {"x", left}, {"y", top}, {"w", r.width * cssPerPixelX}, {"h", r.height * cssPerPixelY}};
    }
};

ToPage PageMapping(const engine::Runtime& runtime) {
    int pixelsWide = 0, pixelsHigh = 0;
    double cssWide = 0, cssHigh = 0;
    emscripten_get_canvas_element_size(kCanvas, &pixelsWide, &pixelsHigh);
    emscripten_get_element_css_size(kCanvas, &cssWide, &cssHigh);
    ToPage map;
    map.viewport = engine::FitPortrait(pixelsWide, pixelsHigh);
    map.screenHeight = runtime.ScreenSize().y;
    if (pixelsWide > 0 && pixelsHigh > 0) {
        map.cssPerPixelX = cssWide / pixelsWide;
        map.cssPerPixelY = cssHigh / pixelsHigh;
    }
    return map;
}

// Every active pressable widget and modal panel under `object`, cards left out (they are listed
// with the board).
void Walk(const engine::GameObject& object, const ToPage& map, nlohmann::json& buttons,
          nlohmann::json& popups) {
    if (!object.ActiveInHierarchy() || object.IsDestroying())
        return;
    if (object.GetComponent<engine::Modal>())
        popups.push_back(object.Path());
    const auto* widget = object.GetComponent<engine::Selectable>();
    if (widget && widget->Enabled() && !object.GetComponent<game::Card>()) {
        nlohmann::json entry = map.Rect(object.WorldRect());
        entry["path"] = object.Path();
        entry["on"] = widget->interactable;
        if (const auto* label = object.GetComponentInChildren<engine::Text>())
            entry["text"] = label->text;
        if (const auto* field = object.GetComponent<engine::InputField>())
            entry["value"] = field->Value();
        buttons.push_back(std::move(entry));
    }
    for (size_t i = 0; i < object.ChildCount(); ++i)
        Walk(*object.Child(i), map, buttons, popups);
}

// For each card in the board's graph, the cards it lies on, so a test can plan its taps.
const char* ModeName(game::GameMode mode) {
    switch (mode) {
        case game::GameMode::Tutorial:
            return "tutorial";
        case game::GameMode::Rank:
            return "rank";
        default:
            return "adventure";
    }
}

// Every shown text under `object`.
void Texts(const engine::GameObject& object, const ToPage& map, nlohmann::json& texts) {
    if (!object.ActiveInHierarchy() || object.IsDestroying())
        return;
    if (const auto* text = object.GetComponent<engine::Text>()) {
        nlohmann::json entry = map.Rect(object.WorldRect());
        entry["path"] = object.Path();
        entry["text"] = text->text;
        texts.push_back(std::move(entry));
    }
    for (size_t i = 0; i < object.ChildCount(); ++i)
        Texts(*object.Child(i), map, texts);
}

nlohmann::json State(engine::Runtime& runtime) {
    const ToPage map = PageMapping(runtime);
    nlohmann::json state;
    state["scene"] = runtime.CurrentSceneName();
    state["loading"] = runtime.IsSceneLoadPending();
    // Whether anything moves, and the frames run so far: a test taps what stands still.
    state["busy"] = runtime.IsBusy();
    state["shown"] = !g_backend || g_backend->ShowsCurrentScene();
    state["frame"] = runtime.Clock().frameCount;
    state["time"] = runtime.Clock().unscaledTime;
    const engine::Vec2 screen = runtime.ScreenSize();
    state["screen"] = {{"w", screen.x}, {"h", screen.y}};
    nlohmann::json buttons = nlohmann::json::array();
    nlohmann::json popups = nlohmann::json::array();
    for (const engine::GameObject* root : {runtime.SceneRoot(), runtime.SurvivorRoot()}) {
        for (size_t i = 0; root && i < root->ChildCount(); ++i)
            Walk(*root->Child(i), map, buttons, popups);
    }
    state["buttons"] = std::move(buttons);
    state["popups"] = std::move(popups);

    nlohmann::json cards = nlohmann::json::array();
    nlohmann::json tray = nlohmann::json::array();
    const engine::GameObject* game = runtime.Find("Game");
    const auto* controller = game ? game->GetComponent<game::GameController>() : nullptr;
    if (controller) {
        const rules::Game* rules = controller->Rules();
        state["level"] = {{"mode", ModeName(controller->model.Mode)},
                          {"number", controller->currentLevel},
                          {"loaded", controller->levelLoaded},
                          {"ended", controller->isLevelEnd},
                          {"lost", rules && rules->GetEnd() == rules::End::Lost},
                          {"score", rules ? rules->Score() : 0},
                          {"coachLines", controller->coachSeen.size()},
                          {"coachCard", controller->coachCard ? controller->coachCard->Id : -1}};
        if (controller->cards && rules) {
            const rules::Board& board = rules->GetBoard();
            for (int id : board.InBoardOrder()) {
                const game::Card* card = controller->cards->CardOf(id);
                nlohmann::json entry = map.Rect(card->Object().WorldRect());
                entry["id"] = card->Id;
                entry["kind"] = int(card->Type);
                entry["free"] = card->Interactable();
                // A card that came back from the tray lies on nothing.
                std::vector<int> over;
                if (board.ReturnSlotOf(id) < 0) {
                    for (int under : board.GetPile().Children(id))
                        over.push_back(under);
                }
                entry["over"] = over;
                cards.push_back(std::move(entry));
            }
        }
        for (int i = 0; i < controller->TraySize(); ++i)
            tray.push_back(int(controller->TrayCard(i)->Type));
    }
    state["cards"] = std::move(cards);
    state["tray"] = std::move(tray);
    // The copies of the files asked for and those in the browser's storage: equal, nothing a kill
    // of the browser could lose.
    state["storage"] = {{"asked", tiletray_storage_asked()}, {"saved", tiletray_storage_saved()}};
    // The player's progress as the store has it now, so a test can act at the write of it.
    if (const platform::Preferences* store =
            runtime.GetSystem<platform::PlatformLink>().platform.preferences) {
        state["progress"] = {
            {"mode", ModeName(game::GameMode(store->GetInt(game::PlayerService::GameModeKey)))},
            {"highestLevel", store->GetInt(game::PlayerService::levelKey)}};
    }
    const struct mallinfo heap = mallinfo();
    state["heap"] = {{"used", size_t(heap.uordblks)}, {"arena", size_t(heap.arena)}};
    if (g_backend) {
        // The pictures the renderer keeps: their records are on the heap, bounded with them.
        const engine::SdlRenderer& renderer = g_backend->Renderer();
        state["heap"]["textureBytes"] = renderer.CachedTextureBytes();
        state["heap"]["stripBytes"] = renderer.StripBytes();
        state["heap"]["texturesMade"] = renderer.TexturesMade();
    }
    return state;
}

}  // namespace
}  // namespace platform::web

// The page reaches the hook through this export; the string lives until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tiletray_test_state() {
    static std::string text;
    text = platform::web::g_runtime ? platform::web::State(*platform::web::g_runtime).dump()
                                    : std::string("null");
    return text.c_str();
}

// Every shown text with its place, for a test that reads a page of the game.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tiletray_test_texts() {
    static std::string text;
    nlohmann::json texts = nlohmann::json::array();
    if (engine::Runtime* runtime = platform::web::g_runtime) {
        const platform::web::ToPage map = platform::web::PageMapping(*runtime);
        for (const engine::GameObject* root : {runtime->SceneRoot(), runtime->SurvivorRoot()}) {
            for (size_t i = 0; root && i < root->ChildCount(); ++i)
                platform::web::Texts(*root->Child(i), map, texts);
        }
    }
    text = texts.dump();
    return text.c_str();
}

namespace platform::web {

void RemoveTestHook() {
    g_runtime = nullptr;
    g_backend = nullptr;
}

void InstallTestHook(engine::Runtime& runtime, engine::SdlBackend& backend) {
    g_runtime = &runtime;
    g_backend = &backend;
    // One statement each: a comma between them would split the macro's argument.
    EM_ASM({
        var test = Module["tiletrayTest"] = {};
        test["state"] = function() {
            return JSON.parse(UTF8ToString(Module["_tiletray_test_state"]()));
        };
        test["texts"] = function(prefix) {
            var texts = JSON.parse(UTF8ToString(Module["_tiletray_test_texts"]()));
            return texts.filter(function(t) { return t.path.startsWith(prefix || ""); });
        };
    });
}

}  // namespace platform::web

#endif  // __EMSCRIPTEN__
