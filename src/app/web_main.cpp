// The game in a browser page: the browser calls back once per display frame and the game runs
// one frame at a time, never waiting in the page.
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <memory>
#include <random>
#include <string>

#include "app/options.h"
#include "app/scenes.h"
#include "app/web/test_hook.h"
#include "audio/clip_library.h"
#include "engine/backend/backend.h"
#include "engine/backend/sdl/sdl_backend.h"
#include "engine/core/logger.h"
#include "engine/core/runtime.h"
#include "platform/web/browser/page_browser.h"
#include "platform/web/web_page.h"
#include "platform/web/web_platform.h"

namespace {

// Where the browser's storage is mounted: the player's store and analytics live here.
constexpr const char* kDataDir = "/persist";

struct WebGame {
    explicit WebGame(platform::PageBrowser& b) : browser(b) {}
    // The scene goes first, since services call into the platform while they are torn down.
    ~WebGame() { runtime.Shutdown(); }

    platform::PageBrowser& browser;
    engine::Runtime runtime;
    std::unique_ptr<engine::SdlBackend> backend;
    std::unique_ptr<platform::WebPlatform> platform;
    std::unique_ptr<engine::FrameLoop> loop;
    std::unique_ptr<platform::WebPage> page;
};

platform::PageBrowser* browser = nullptr;
std::unique_ptr<WebGame> game;

// The Back gesture as the key that closes the top popup.
void PressBack() {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_AC_BACK;
    e.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    SDL_PushEvent(&e);
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* event, void* page) {
    static_cast<platform::WebPage*>(page)->SetHidden(event->hidden != 0);
    return EM_FALSE;
}

std::unique_ptr<WebGame> Start(platform::PageBrowser& page) {
    auto g = std::make_unique<WebGame>(page);
    engine::Runtime& runtime = g->runtime;
    runtime.Rng().Seed(std::random_device{}());
    game::RegisterScenes(runtime);
    runtime.GetSystem<game::ClipLibrary>().StartMaking();

    engine::SdlBackendOptions window;
    // No child process to ask: the browser's WebGL draws.
    window.probeGl = false;
    window.width = int(page.CssWidth());
    window.height = int(page.CssHeight());
    std::string error;
    g->backend = engine::SdlBackend::Create(runtime, window, &error);
    if (!g->backend) {
        engine::Logger::Error("cannot start: ", error);
        return nullptr;
    }
    g->platform = std::make_unique<platform::WebPlatform>(runtime, page, kDataDir);
    g->platform->Install(runtime);
    if (!runtime.LoadSceneNow(app::Options{}.scene))
        return nullptr;
    platform::web::InstallTestHook(runtime);
    g->loop = std::make_unique<engine::FrameLoop>(runtime, *g->backend);
    engine::SdlBackend* backend = g->backend.get();
    g->page = std::make_unique<platform::WebPage>(
        page, *g->loop,
        platform::WebPage::Hooks{[backend](bool paused) { backend->PauseSound(paused); },
                                 PressBack});
    emscripten_set_visibilitychange_callback(g->page.get(), EM_FALSE, OnVisibility);
    engine::Logger::Debug("renderer: ", backend->RendererName());
    return g;
}

void Frame() {
    if (!game) {
        // The player's files come first: the game starts with them or not at all.
        if (!browser->StorageReady())
            return;
        game = Start(*browser);
        if (!game) {
            emscripten_cancel_main_loop();
            return;
        }
    }
    if (!game->page->Frame()) {
        emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, nullptr);
        platform::web::RemoveTestHook();
        game.reset();
        emscripten_cancel_main_loop();
    }
}

}  // namespace

int main() {
    browser = new platform::PageBrowser(kDataDir);
    // At the display's rate; main returns and the page keeps the game.
    emscripten_set_main_loop(Frame, 0, EM_FALSE);
    return 0;
}
