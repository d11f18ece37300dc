#include "engine/backend/sdl/sdl_backend.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <optional>
#include <thread>

#include "engine/backend/sdl/sdl_gl_probe.h"
#include "engine/core/logger.h"
#include "engine/core/runtime.h"
#include "engine/core/threads.h"
#include "engine/ui/text_metrics.h"

namespace engine {
namespace {

SDL_Renderer* MakeSoftwareRenderer(SDL_Window* window) {
    // Without this the window surface would be drawn through a GL texture on a CPU rasteriser.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

// A scene built at the end of the last frame starts in the next one. Drawn before that, it
// would show its objects before they set themselves up, and be drawn afresh a frame later. The
// same holds for any object made at the top of the scene during the last frame.
bool SceneStarting(const Runtime& runtime) {
    const GameObject* scene = runtime.SceneRoot();
    for (size_t i = 0; i < scene->ChildCount(); ++i) {
        const GameObject& root = *scene->Child(i);
        if (!root.ActiveInHierarchy() || root.IsDestroying())
            continue;
        for (size_t k = 0; k < root.ComponentCount(); ++k) {
            const Component* c = root.ComponentAt(k);
            if (c->Enabled() && !c->Started())
                return true;
        }
    }
    return false;
}

uint64_t SceneId(const Runtime& runtime) {
    const GameObject* scene = runtime.SceneRoot();
    return scene->ChildCount() > 0 ? scene->Child(0)->Id() : 0;
}

// Drawing the frame and making pictures ahead share this much of it, so a frame that makes
// pictures costs about what a busy one does; at least a little is made in every frame.
constexpr double kFrameSeconds = 0.0025;
constexpr double kLeastSeconds = 0.0005;
// A scene whose pictures and layers take longer than this many frames to make is drawn anyway.
constexpr int kMostHeldFrames = 60;

}  // namespace

std::unique_ptr<SdlBackend> SdlBackend::Create(Runtime& runtime, const SdlBackendOptions& options,
                                               std::string* error) {
    std::unique_ptr<SdlBackend> backend(new SdlBackend(runtime));
    if (!backend->Open(options, error))
        return nullptr;
    return backend;
}

bool SdlBackend::Open(const SdlBackendOptions& options, std::string* error) {
    if (options.headless) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    }
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        *error = std::string("no display available (") + SDL_GetError() + ")";
        return false;
    }
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    // SDL falls back to an invisible window when it finds no display; a player needs a real one.
    if (!options.headless && (driver == "offscreen" || driver == "dummy")) {
        *error = "no display available (DISPLAY and WAYLAND_DISPLAY are not usable)";
        return false;
    }
    offscreen_ = driver == "offscreen" || driver == "dummy";
    RendererChoice choice = options.renderer;
    if (options.headless)
        choice = RendererChoice::Software;
    int width = options.width, height = options.height;
    if (width <= 0 || height <= 0) {
        SDL_Rect usable{0, 0, 540, 960};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0)
            usable = {0, 0, 540, 1000};
        // Leave room for the title bar the window manager adds.
        height = std::max(320, usable.h - 48);
        width = height * 9 / 16;
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.headless)
        flags |= SDL_WINDOW_HIDDEN;
    window_ = SDL_CreateWindow("Tile Tray", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                               height, flags);
    if (!window_) {
        *error = std::string("cannot open a window (") + SDL_GetError() + ")";
        return false;
    }
    fonts_ = std::make_unique<SdlFonts>();
    if (choice == RendererChoice::Auto && options.probeGl && !GpuDevicePresent()) {
        Logger::Debug("no GPU device, so GL would render on the CPU; using the software renderer");
        choice = RendererChoice::Software;
    }
    if (choice == RendererChoice::Auto && options.probeGl) {
        // Asked as late as possible, so the check runs while the window opens.
        std::optional<GlProbe> own;
        GlProbe& probe = options.glProbe ? *options.glProbe : own.emplace("");
        const std::string& gl = probe.Renderer();
        if (IsCpuRasteriser(gl)) {
            Logger::Debug("GL renders on the CPU (", gl, probe.FromCache() ? ", as before" : "",
                          "); using the software renderer");
            choice = RendererChoice::Software;
        }
    }
    if (choice == RendererChoice::Software) {
        sdlRenderer_ = MakeSoftwareRenderer(window_);
    } else {
        sdlRenderer_ =
            SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        if (!sdlRenderer_) {
            Logger::Warning("no accelerated renderer (", SDL_GetError(), "); drawing in software");
            sdlRenderer_ = MakeSoftwareRenderer(window_);
        }
    }
    if (!sdlRenderer_) {
        *error = std::string("cannot create a renderer (") + SDL_GetError() + ")";
        return false;
    }
    Logger::Debug("renderer: ", RendererName());
    keepsSurface_ = RendererName() == "software";
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) {
        Logger::Warning("PNG support unavailable: ", IMG_GetError());
    }

    runtime_.GetSystem<TextMetrics>().SetMeasurer(fonts_.get());
    renderer_ =
        std::make_unique<SdlRenderer>(sdlRenderer_, *fonts_, runtime_.GetSystem<TextMetrics>());
    // A window's frames leave the pictures made ahead to a helper. Off-screen, where scripts and
    // tests step frames and count what each made, frames make them in slices.
    renderer_->PrepareOnHelper(kThreads && !offscreen_);
    if (options.audio && !options.headless) {
        // Opens on its own thread; plays asked for meanwhile start once it is there.
        audio_ = std::make_unique<SdlAudioOutput>();
        audio_->Open();
        runtime_.GetSystem<Audio>().SetOutput(audio_.get());
    }
    SDL_StopTextInput();
    SyncScreenSize(runtime_);
    return true;
}

SdlBackend::~SdlBackend() {
    if (audio_)
        runtime_.GetSystem<Audio>().SetOutput(nullptr);
    if (fonts_)
        runtime_.GetSystem<TextMetrics>().SetMeasurer(nullptr);
    // Audio sources may still hold channels of this output; the silent output takes over.
    audio_.reset();
    renderer_.reset();
    fonts_.reset();
    if (sdlRenderer_)
        SDL_DestroyRenderer(sdlRenderer_);
    if (window_)
        SDL_DestroyWindow(window_);
    // Reference-counted, so another window of the same process (tests, benchmarks) keeps going.
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlBackend::PauseSound(bool paused) {
    if (audio_)
        audio_->SetPaused(paused);
}

std::string SdlBackend::RendererName() const {
    SDL_RendererInfo info;
    if (!sdlRenderer_ || SDL_GetRendererInfo(sdlRenderer_, &info) != 0)
        return "none";
    return info.name;
}

double SdlBackend::Now() {
    return double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency());
}

void SdlBackend::SyncScreenSize(Runtime& runtime) {
    int dw = 0, dh = 0, ww = 0, wh = 0;
    SDL_GetRendererOutputSize(sdlRenderer_, &dw, &dh);
    SDL_GetWindowSize(window_, &ww, &wh);
    pixelsPerPoint_ = {ww > 0 ? float(dw) / float(ww) : 1.0f,
                       wh > 0 ? float(dh) / float(wh) : 1.0f};
    const Viewport v = FitPortrait(dw, dh);
    if (!(v == viewport_))
        forceRedraw_ = true;
    viewport_ = v;
    const Vec2 size{float(v.width), float(v.height)};
    if (!(runtime.ScreenSize() == size))
        runtime.SetScreenSize(size);
}

bool SdlBackend::PumpEvents(Runtime& runtime) {
    pumped_ = Now();
    SDL_Event e;
    bool open = true;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) {
            open = false;
        } else if (e.type == SDL_WINDOWEVENT) {
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                e.window.event == SDL_WINDOWEVENT_RESIZED) {
                SyncScreenSize(runtime);
            }
            // The window system may have lost the picture; an unchanged frame must be re-sent.
            forceRedraw_ = true;
        } else if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11 && !e.key.repeat) {
            const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
            SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        } else if (e.type == SDL_RENDER_TARGETS_RESET || e.type == SDL_RENDER_DEVICE_RESET) {
            forceRedraw_ = true;
        } else if (holding_ && (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_FINGERDOWN ||
                                e.type == SDL_KEYDOWN)) {
            // The screen still shows the last scene: a press aims at that, not at the new one.
        } else {
            input_.Handle(e, runtime, viewport_, pixelsPerPoint_);
        }
    }
    input_.SyncTextInput(runtime);
    if (audio_) {
        if (const std::optional<std::string> why = audio_->TakeFailure())
            Logger::Warning("no audio device (", *why, "); the game plays silently");
    }
    return open;
}

void SdlBackend::Present(Runtime& runtime) {
    // The frame's share counts from reading its input, as the game's update is part of it.
    const double start = pumped_ > 0 ? pumped_ : Now();
    pumped_ = 0;
    if (SceneStarting(runtime))
        return;
    BuildDrawList(runtime, list_);
    holding_ = HoldForPictures(runtime, start);
    if (holding_)
        return;
    // The first frame has nothing to show meanwhile and every picture to make: all at once,
    // on helper threads where there are.
    if (presented_ == 0)
        renderer_->MakeAll(list_, viewport_, kThreads);
    if (renderer_->Draw(list_, viewport_, forceRedraw_)) {
        forceRedraw_ = false;
        Show();
        presented_++;
    }
    PrepareAhead(runtime, Now() - start);
}

void SdlBackend::Show() {
    // The software renderer draws into the window's surface; sending the window system only the
    // areas drawn afresh is what its present does for the whole window.
    const std::vector<std::array<int, 4>>& areas = renderer_->WindowAreasRedrawn();
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(sdlRenderer_, &width, &height);
    const bool whole = areas.size() == 1 && areas[0] == std::array<int, 4>{0, 0, width, height};
    if (keepsSurface_ && !areas.empty() && !whole) {
        std::vector<SDL_Rect> rects;
        for (const auto& a : areas)
            rects.push_back({a[0], a[1], a[2], a[3]});
        SDL_RenderFlush(sdlRenderer_);
        if (SDL_UpdateWindowSurfaceRects(window_, rects.data(), int(rects.size())) == 0)
            return;
    }
    SDL_RenderPresent(sdlRenderer_);
}

bool SdlBackend::HoldForPictures(Runtime& runtime, double start) {
    const uint64_t id = SceneId(runtime);
    if (id == shownScene_)
        return false;
    // Nothing to keep showing, or the window lost it.
    if (presented_ == 0 || forceRedraw_) {
        shownScene_ = id;
        return false;
    }
    if (heldScene_ != id) {
        heldScene_ = id;
        heldFrames_ = 0;
        heldFilled_ = false;
        renderer_->Prepare(list_, viewport_);
    }
    if (heldFrames_ < kMostHeldFrames) {
        heldFrames_++;
        if (!heldFilled_) {
            const bool made = renderer_->Preparing();
            if (made &&
                renderer_->PrepareSome(std::max(kLeastSeconds, kFrameSeconds - (Now() - start))))
                return true;
            // Then its layers' pictures, so that its first frame on the screen only composes.
            const double left = kFrameSeconds - (Now() - start);
            if (made && left < kLeastSeconds)
                return true;
            bool drew = false;
            if (renderer_->FillSome(list_, viewport_, std::max(kLeastSeconds, left), &drew))
                return true;
            heldFilled_ = true;
            if (drew)
                return true;
        }
        // What the rest of the scene draws is listed to be made ahead in a frame of its own.
        if (!PreparedFor(id)) {
            QueueResting(runtime);
            return true;
        }
    }
    shownScene_ = id;
    return false;
}

bool SdlBackend::PreparedFor(uint64_t scene) const {
    return scene == preparedScene_ && viewport_ == preparedViewport_;
}

void SdlBackend::QueueResting(Runtime& runtime) {
    preparedScene_ = SceneId(runtime);
    preparedViewport_ = viewport_;
    DrawList resting;
    BuildRestingDrawList(runtime, resting);
    renderer_->Prepare(resting, viewport_);
}

void SdlBackend::PrepareAhead(Runtime& runtime, double spent) {
    const double budget = std::max(kLeastSeconds, kFrameSeconds - spent);
    if (!PreparedFor(SceneId(runtime))) {
        QueueResting(runtime);
        return;
    }
    // A helper's pictures are taken as they are; the frame does not wait for more.
    if (renderer_->Preparing())
        renderer_->PrepareSome(renderer_->PreparesOnHelper() ? 0 : budget);
}

void SdlBackend::WaitForEvent(double maxSeconds) {
    if (maxSeconds <= 0)
        return;
    if (offscreen_) {
        // SDL would poll here every millisecond for events that cannot come.
        Sleep(std::min(maxSeconds, 1.0));
        return;
    }
    const int ms = int(std::min(maxSeconds * 1000.0, 1000.0 * 60));
    if (ms <= 0) {
        Sleep(maxSeconds);
        return;
    }
    SDL_WaitEventTimeout(nullptr, ms);
}

bool SdlBackend::HasPendingInput() {
    SDL_PumpEvents();
    return SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE;
}

void SdlBackend::Sleep(double seconds) {
    if (seconds > 0)
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

bool SdlBackend::Screenshot(Runtime& runtime, const std::string& path, std::string* error,
                            bool wholeWindow) {
    BuildDrawList(runtime, list_);
    renderer_->Draw(list_, viewport_, true);
    Viewport area = viewport_;
    if (wholeWindow) {
        area = {};
        SDL_GetRendererOutputSize(sdlRenderer_, &area.width, &area.height);
    }
    PixelImage image;
    bool ok = renderer_->ReadPixels(area, &image);
    if (ok) {
        SDL_Surface* surface =
            SDL_CreateRGBSurfaceWithFormatFrom(image.pixels.data(), image.width, image.height, 32,
                                               image.width * 4, SDL_PIXELFORMAT_ARGB8888);
        ok = surface && IMG_SavePNG(surface, path.c_str()) == 0;
        if (!ok && error)
            *error = IMG_GetError();
        if (surface)
            SDL_FreeSurface(surface);
    } else if (error) {
        *error = SDL_GetError();
    }
    forceRedraw_ = false;
    SDL_RenderPresent(sdlRenderer_);
    presented_++;
    return ok;
}

}  // namespace engine
