// The game in a browser page: the browser calls back once per display frame and the game runs
// one frame at a time, never waiting in the page.
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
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
#include "platform/web/browser/fetch_http.h"
#include "platform/web/browser/page_browser.h"
#include "platform/web/web_page.h"
#include "platform/web/web_platform.h"
#include "platform/web/web_text_box.h"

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
    std::unique_ptr<platform::FetchHttp> http;
    std::unique_ptr<engine::FrameLoop> loop;
    std::unique_ptr<platform::WebPage> page;
    std::unique_ptr<platform::WebTextBox> textBox;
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

void PressKey(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    SDL_PushEvent(&e);
}

// The keys the page's text box hands the game, as a keyboard sends them.
void PressTextKey(engine::Key key) {
    switch (key) {
        case engine::Key::End:
            PressKey(SDLK_END);
            break;
        case engine::Key::Backspace:
            PressKey(SDLK_BACKSPACE);
            break;
        case engine::Key::Enter:
            PressKey(SDLK_RETURN);
            break;
        default:
            break;
    }
}

// Typed text as SDL's text events, each within its size and cut between code points.
void TypeText(const std::string& text) {
    constexpr size_t kRoom = sizeof(SDL_TextInputEvent::text) - 1;
    for (size_t at = 0; at < text.size();) {
        size_t end = std::min(text.size(), at + kRoom);
        while (end < text.size() && end > at &&
               (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        text.copy(e.text.text, end - at, at);
        SDL_PushEvent(&e);
        at = end;
    }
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
    g->http = std::make_unique<platform::FetchHttp>(runtime);
    platform::Platform& p = runtime.GetSystem<platform::PlatformLink>().platform;
    p.http = g->http.get();
    // ?server=URL names the world leaderboard; without it, the server that served the page is
    // asked whether it keeps one.
    p.server = page.PageParameter("server");
    if (p.server.empty())
        p.serverCandidate = page.PageOrigin();
    if (!runtime.LoadSceneNow(app::Options{}.scene))
        return nullptr;
    g->loop = std::make_unique<engine::FrameLoop>(runtime, *g->backend);
    engine::SdlBackend* backend = g->backend.get();
    platform::web::InstallTestHook(runtime, *backend);
    g->page = std::make_unique<platform::WebPage>(
        page, *g->loop,
        platform::WebPage::Hooks{[backend](bool paused) { backend->PauseSound(paused); },
                                 PressBack});
    g->textBox = std::make_unique<platform::WebTextBox>(
        runtime, page, platform::WebTextBox::Hooks{PressTextKey, TypeText});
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
    if (!game->page->Hidden())
        game->textBox->Frame();
    if (!game->page->Frame()) {
        emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, nullptr);
        platform::web::RemoveTestHook();
        game.reset();
        emscripten_cancel_main_loop();
    }
}

bool TextFieldAt(float x, float y) {
    return game && game->textBox && game->textBox->FieldAt(x, y);
}

}  // namespace

// The page asks, inside a tap, whether it lands on a text field (CSS pixels of the canvas).
extern "C" EMSCRIPTEN_KEEPALIVE int tiletray_text_field_at(float x, float y) {
    return TextFieldAt(x, y) ? 1 : 0;
}

int main() {
    browser = new platform::PageBrowser(kDataDir);
    // At the display's rate; main returns and the page keeps the game.
    emscripten_set_main_loop(Frame, 0, EM_FALSE);
    return 0;
}
