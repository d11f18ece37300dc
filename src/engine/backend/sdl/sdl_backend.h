#pragma once

#include <memory>
#include <string>

#include "engine/backend/backend.h"
#include "engine/backend/sdl/sdl_audio.h"
#include "engine/backend/sdl/sdl_fonts.h"
#include "engine/backend/sdl/sdl_input.h"
#include "engine/backend/sdl/sdl_renderer.h"
#include "engine/render/draw_list.h"

struct SDL_Window;
struct SDL_Renderer;

namespace engine {

class InputListener;
class GlProbe;

enum class RendererChoice { Auto, Accelerated, Software };

struct SdlBackendOptions {
    RendererChoice renderer = RendererChoice::Auto;
    // Off-screen video, the software renderer and no sound device: for scripts and tests.
    bool headless = false;
    // Window size in points; 0 fits a 9:16 window to the desktop's usable height.
    int width = 0;
    int height = 0;
    bool audio = true;
    // With the Auto choice: where the answer of the GL check comes from (started early by the
    // caller, so it runs meanwhile); without one, Open checks in a child itself.
    GlProbe* glProbe = nullptr;
    // Off where no child process can check GL (a browser page): Auto then means accelerated.
    bool probeGl = true;
};

// The desktop window "Tile Tray": an SDL window and renderer, input, fonts, the mixer and
// screenshots. It installs its text measurer and audio output into the runtime and removes them
// again when it goes.
class SdlBackend : public Backend {
public:
    // Opens the window; nullptr with a message when there is no display or no renderer.
    static std::unique_ptr<SdlBackend> Create(Runtime& runtime, const SdlBackendOptions& options,
                                              std::string* error);
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    double Now() override;
    bool PumpEvents(Runtime& runtime) override;
    void Present(Runtime& runtime) override;
    void WaitForEvent(double maxSeconds) override;
    void Sleep(double seconds) override;
    bool HasPendingInput() override;
    // Also while pictures of the scene are still being made ahead of their first use.
    bool WantsFrames() const override { return input_.PointerHeld() || renderer_->Preparing(); }
    bool Holding() const override { return holding_; }

    // Draws the current frame afresh and saves it as a PNG: the game's viewport, or with
    // `wholeWindow` the window with its bars.
    bool Screenshot(Runtime& runtime, const std::string& path, std::string* error,
                    bool wholeWindow = false);
    void SetInputListener(InputListener* listener) { input_.SetListener(listener); }
    // Holds every sound where it is (true) or lets it go on, as when the game goes to the
    // background and back.
    void PauseSound(bool paused);
    // Makes the next Present draw even if nothing changed (the window lost its picture).
    void Invalidate() { forceRedraw_ = true; }
    // Sets the runtime's screen size from the window now (Create does it once).
    void SyncScreenSize(Runtime& runtime);

    const Viewport& GetViewport() const { return viewport_; }
    // The SDL renderer in use ("software", "opengl", ...).
    std::string RendererName() const;
    SdlRenderer& Renderer() { return *renderer_; }
    long Presented() const { return presented_; }
    // False while the screen still shows the last scene until the new one's pictures are made;
    // a press meanwhile aims at the old picture and is dropped.
    bool ShowsCurrentScene() const { return !holding_; }

private:
    SdlBackend(Runtime& runtime) : runtime_(runtime) {}
    bool Open(const SdlBackendOptions& options, std::string* error);
    // After a new scene or viewport, queues the pictures of every object, hidden popups
    // included; later frames make them in the time their drawing left (`spent` was used).
    void PrepareAhead(Runtime& runtime, double spent);
    bool PreparedFor(uint64_t scene) const;
    void QueueResting(Runtime& runtime);
    // A new scene's first frame waits, while the last frame stays on the screen, until the
    // pictures it draws are made and its layers drawn, a share of each frame; true while it
    // waits.
    bool HoldForPictures(Runtime& runtime, double start);
    // Shows the frame just drawn: only the areas drawn afresh, where the window keeps the rest.
    void Show();

    Runtime& runtime_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdlRenderer_ = nullptr;
    std::unique_ptr<SdlFonts> fonts_;
    std::unique_ptr<SdlRenderer> renderer_;
    std::unique_ptr<SdlAudioOutput> audio_;
    SdlInput input_;
    DrawList list_;
    uint64_t preparedScene_ = 0;
    Viewport preparedViewport_;
    // The scene whose frame is on the screen, and the one waiting for its pictures.
    uint64_t shownScene_ = 0;
    uint64_t heldScene_ = 0;
    int heldFrames_ = 0;
    bool heldFilled_ = false;
    bool holding_ = false;
    Viewport viewport_;
    Vec2 pixelsPerPoint_{1, 1};
    bool forceRedraw_ = true;
    // The renderer draws into the window's own surface (SDL's software renderer).
    bool keepsSurface_ = false;
    // Off-screen video delivers no input, so idle waits can simply sleep.
    bool offscreen_ = false;
    long presented_ = 0;
    // When the frame being run read its input, or 0.
    double pumped_ = 0;
};

}  // namespace engine
