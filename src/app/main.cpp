/*
 * Takes the program from the command line to an exit code. The prefs and reset commands answer and
 * leave early; for a normal run the options, the level file and the script are checked before the
 * data directory is made or a window opens. Then the runtime, the backend and the desktop platform
 * are built, the first scene is loaded, and control goes to a script, a fixed number of headless
 * frames or the frame loop. The locals of main are destroyed in reverse order of declaration, and
 * the teardown depends on that order.
 */
#include <chrono>
#include <cstdio>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "app/frame_stats.h"
#include "app/options.h"
#include "app/prefs_command.h"
#include "app/scenes.h"
#include "app/script.h"
#include "app/script_recorder.h"
#include "app/script_runner.h"
#include "audio/clip_library.h"
#include "common/game_mode.h"
#include "engine/backend/sdl/sdl_backend.h"
#include "engine/backend/sdl/sdl_gl_probe.h"
#include "engine/core/bounded_file.h"
#include "engine/core/logger.h"
#include "engine/core/runtime.h"
#include "engine/demo/demo_scene.h"
#include "engine/demo/gallery.h"
#include "engine/demo/render_check.h"
#include "gameplay/game_assets.h"
#include "gameplay/game_scene_builder.h"
#include "gameplay/run_log.h"
#include "platform/desktop/desktop_platform.h"

namespace {

using Clock = std::chrono::steady_clock;

// Any other name gives Adventure, the empty one included, so --level-file without --mode plays as
// adventure.
game::GameMode ModeFromName(const std::string& name) {
    if (name == "tutorial")
        return game::GameMode::Tutorial;
    if (name == "rank")
        return game::GameMode::Rank;
    return game::GameMode::Adventure;
}

// Off-screen: frames are computed, drawn only for screenshots.
class HeadlessHost : public app::ScriptHost {
public:
    explicit HeadlessHost(engine::SdlBackend& backend) : backend_(backend) {}
    // Nothing is presented and nothing sleeps, so a script runs as fast as its ticks can be
    // computed.
    void Frame(engine::Runtime& runtime, double seconds) override { runtime.Tick(seconds); }
    bool Screenshot(engine::Runtime& runtime, const std::string& path,
                    std::string* error) override {
        return backend_.Screenshot(runtime, path, error);
    }
    bool WindowScreenshot(engine::Runtime& runtime, const std::string& path,
                          std::string* error) override {
        return backend_.Screenshot(runtime, path, error, true);
    }

private:
    engine::SdlBackend& backend_;
};

// In a window: each frame is shown, and waits take real time.
class WindowHost : public app::ScriptHost {
public:
    // `frames` is the backend itself or one that measures it.
    WindowHost(engine::SdlBackend& backend, engine::Backend& frames)
        : backend_(backend), frames_(frames) {}
    void Frame(engine::Runtime& runtime, double seconds) override {
        // A false from PumpEvents only asks the runtime to quit; the frame in hand is still ticked
        // and presented.
        if (!frames_.PumpEvents(runtime))
            runtime.Quit();
        const double start = frames_.Now();
        runtime.Tick(seconds);
        frames_.Present(runtime);
        // Sleeps for what the work left of the frame: with seconds at 0.016 and 0.005 spent on the
        // tick and the present, 0.011 remains.
        frames_.Sleep(seconds - (frames_.Now() - start));
    }
    bool Screenshot(engine::Runtime& runtime, const std::string& path,
                    std::string* error) override {
        return backend_.Screenshot(runtime, path, error);
    }
    bool WindowScreenshot(engine::Runtime& runtime, const std::string& path,
                          std::string* error) override {
        return backend_.Screenshot(runtime, path, error, true);
    }

private:
    engine::SdlBackend& backend_;
    // Input, presenting and waiting go through this reference, so a FrameStats given here measures
    // scripted frames too; screenshots need the SdlBackend itself.
    engine::Backend& frames_;
};

// Far more than any recorded session; the limit only keeps a wrong file from filling memory.
constexpr size_t kMaxScriptBytes = size_t(16) << 20;

// Prints the reason itself, whether the file cannot be read or does not parse, so the caller only
// has to choose the exit code.
bool ReadScript(const std::string& path, app::ParsedScript* script) {
    const engine::FileText file = engine::ReadBoundedFile(path, kMaxScriptBytes);
    if (!file.Ok()) {
        std::fprintf(stderr, "tiletray: cannot read the script \"%s\": %s\n", path.c_str(),
                     file.what.c_str());
        return false;
    }
    *script = app::ParseScript(file.text);
    if (!script->error.empty()) {
        std::fprintf(stderr, "tiletray: %s: %s\n", path.c_str(), script->error.c_str());
        return false;
    }
    return true;
}

// The simulated phone and ad behaviour from the command line; false with a message on error.
bool PlatformSettings(const app::Options& options, platform::DeviceOptions* device,
                      platform::AdBehaviour* ads, std::string* error) {
    // Without --safe-area the device keeps the value it came with.
    if (!options.safeArea.empty()) {
        platform::PixelRect rect;
        if (!platform::ParsePixelRect(options.safeArea, rect, *error))
            return false;
        device->safeArea = rect;
    }
    // Cut-outs are added in the order given; the first one that does not parse ends the check,
    // with its message left in error.
    for (const std::string& text : options.cutouts) {
        platform::PixelRect rect;
        if (!platform::ParsePixelRect(text, rect, *error))
            return false;
        device->cutouts.push_back(rect);
    }
    device->offline = options.offline;
    return platform::ParseAdBehaviour(options.ads, *ads, *error);
}

// `tiletray prefs [--data-dir DIR]`: what the store holds, for players and support;
// `tiletray prefs set KEY TYPE VALUE [--data-dir DIR]` stores one entry.
int PrefsCommand(std::vector<std::string> args) {
    std::vector<std::string> set;
    if (!args.empty() && args[0] == "set") {
        if (args.size() < 4) {
            std::fprintf(stderr, "tiletray prefs set: expected KEY TYPE VALUE\n");
            return 2;
        }
        // The four words are cut out of args so that ParseOptions sees only options: "set coins
        // int 5 --data-dir d" leaves "--data-dir d".
        set.assign(args.begin() + 1, args.begin() + 4);
        args.erase(args.begin(), args.begin() + 4);
    }
    const app::ParseResult parsed = app::ParseOptions(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "tiletray prefs: %s\n", parsed.error.c_str());
        return 2;
    }
    const std::string dir =
        parsed.options.dataDir.empty() ? app::DefaultDataDir() : parsed.options.dataDir;
    // Only a write may create the directory; a plain listing leaves the disk as it was.
    if (!set.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        return app::RunPrefsSet(dir, set[0], set[1], set[2]);
    }
    return app::RunPrefsCommand(dir, std::cout);
}

// `tiletray reset [--data-dir DIR]`: a fresh start.
int ResetCommand(const std::vector<std::string>& args) {
    const app::ParseResult parsed = app::ParseOptions(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "tiletray reset: %s\n", parsed.error.c_str());
        return 2;
    }
    const std::string dir =
        parsed.options.dataDir.empty() ? app::DefaultDataDir() : parsed.options.dataDir;
    // No directory is made here, unlike for prefs set: without a store file there is nothing to
    // reset, and RunResetCommand says so.
    return app::RunResetCommand(dir, std::cout, std::cerr);
}

// ParseOptions lets only auto, accelerated and software through, so what reaches the last line is
// auto.
engine::RendererChoice Choice(const std::string& name) {
    if (name == "software")
        return engine::RendererChoice::Software;
    if (name == "accelerated")
        return engine::RendererChoice::Accelerated;
    return engine::RendererChoice::Auto;
}

}  // namespace

int main(int argc, char** argv) {
    // Taken before all other work, so the first-frame time logged below includes reading the
    // options, opening the store and making the window.
    const Clock::time_point started = Clock::now();
#ifdef __GLIBC__
    // Every thread takes from one heap: a heap of its own for each helper (the first frame's
    // pictures, the sound) would stay resident after what it held is freed.
    mallopt(M_ARENA_MAX, 1);
#endif
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Handled ahead of ParseOptions, so a child started to check GL does just that and exits,
    // before a data directory, a log or a runtime is set up.
    if (args.size() == 1 && args[0] == engine::kProbeGlOption)
        return engine::RunGlProbeChild();
    // These two words count as commands only in first place; the command gets the arguments after
    // it.
    if (!args.empty() && args[0] == "prefs")
        return PrefsCommand({args.begin() + 1, args.end()});
    if (!args.empty() && args[0] == "reset")
        return ResetCommand({args.begin() + 1, args.end()});
    const app::ParseResult parsed = app::ParseOptions(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "tiletray: %s\n\n%s", parsed.error.c_str(), app::Usage().c_str());
        return 2;
    }
    const app::Options& options = parsed.options;
    if (options.help) {
        std::printf("%s", app::Usage().c_str());
        return 0;
    }
    if (options.headless && !options.recordFile.empty()) {
        std::fprintf(stderr, "tiletray: --record records a player, so it needs a window\n");
        return 2;
    }

    if (const std::string error = app::CheckLevelFile(options); !error.empty()) {
        std::fprintf(stderr, "tiletray: %s\n", error.c_str());
        return 2;
    }

    platform::DeviceOptions deviceOptions;
    platform::AdBehaviour adBehaviour = platform::AdBehaviour::Fill;
    if (std::string error; !PlatformSettings(options, &deviceOptions, &adBehaviour, &error)) {
        std::fprintf(stderr, "tiletray: %s\n\n%s", error.c_str(), app::Usage().c_str());
        return 2;
    }

    app::ParsedScript script;
    // The whole script is parsed up front, so a mistake in its last line ends the run now and not
    // halfway through play.
    if (!options.scriptFile.empty() && !ReadScript(options.scriptFile, &script))
        return 2;

    const std::string dataDir = options.dataDir.empty() ? app::DefaultDataDir() : options.dataDir;
    std::error_code ec;
    // Passing ec keeps a failure from throwing. A directory that cannot be made shows up below,
    // when the log file does not open, and the run goes on with a warning.
    std::filesystem::create_directories(dataDir, ec);
    // Started first, so a check in a child runs while the game starts.
    std::unique_ptr<engine::GlProbe> glProbe;
    // A probe is made only if a window will open, the renderer is left to choose and there is a
    // GPU device. Otherwise glProbe stays null, and window.glProbe is null with it. It is declared
    // before the backend, so it outlives it.
    if (!options.headless && Choice(options.renderer) == engine::RendererChoice::Auto &&
        engine::GpuDevicePresent())
        glProbe = std::make_unique<engine::GlProbe>(dataDir + "/gl-renderer");
    if (!engine::Logger::OpenFile(dataDir + "/tiletray.log")) {
        engine::Logger::Warning("cannot write the log file in ", dataDir);
    }

    engine::Runtime runtime;
    // Kept in a variable because the recorder is given the same seed further down; a recorded run
    // can then name its seed even when it was drawn at random.
    const uint64_t seed = options.seedGiven ? options.seed : std::random_device{}();
    runtime.Rng().Seed(seed);
    engine::RegisterDemoScene(runtime);
    engine::RegisterRenderCheckScene(runtime);
    engine::RegisterGalleryScene(runtime);
    game::RegisterScenes(runtime);
    runtime.GetSystem<game::GameAssets>().autoplay = options.autoplay;
    // Recording alone also logs the runs: --record play.txt writes them to play.txt.runs, unless
    // --runs names another folder.
    if (!options.runsDir.empty() || !options.recordFile.empty()) {
        runtime.GetSystem<game::RunLog>().folder =
            options.runsDir.empty() ? options.recordFile + ".runs" : options.runsDir;
    }
    // The effects are made while the first screen is drawn, not before it.
    runtime.GetSystem<game::ClipLibrary>().StartMaking();

    engine::SdlBackendOptions window;
    window.renderer = Choice(options.renderer);
    window.headless = options.headless;
    window.glProbe = glProbe.get();
    window.width = options.width;
    window.height = options.height;
    // ParseOptions refuses sizes below 16, so a width of 0 can only mean that no --size was given.
    if (options.headless && window.width == 0) {
        window.width = 540;
        window.height = 960;
    }
    std::string error;
    std::unique_ptr<engine::SdlBackend> backend;
    std::unique_ptr<app::FrameStats> stats;
    // Declared after the runtime and the backend, so it goes before them; the scene goes first of
    // all, since services call into the platform while they are torn down. Its store opens (or,
    // on a first start, is made) on a thread of its own while SDL opens the window.
    std::optional<platform::DesktopPlatform> desktop;
    {
        auto open = [&] { desktop.emplace(runtime, dataDir, deviceOptions, adBehaviour); };
        std::optional<std::thread> opening;
        try {
            opening.emplace(open);
        } catch (const std::system_error&) {
            // If the system gives no thread, the store opens here, before the window: slower, with
            // the same result.
            open();
        }
        backend = engine::SdlBackend::Create(runtime, window, &error);
        // Joined before backend is looked at, so desktop is complete on the paths below and the
        // failure return is covered as well. Destroying a std::thread that is still joinable would
        // end the program.
        if (opening)
            opening->join();
    }
    if (!backend) {
        if (options.headless) {
            std::fprintf(stderr, "tiletray: %s\n", error.c_str());
        } else {
            std::fprintf(stderr, "tiletray: %s; to run without a display, add --headless\n",
                         error.c_str());
        }
        return 1;
    }
    if (!options.frameStatsFile.empty()) {
        // The lambda refers to the variable backend, which is declared before stats and so
        // outlives it. Since stats writes most of its file in its destructor, early returns
        // further down still produce the measurements.
        stats = std::make_unique<app::FrameStats>(
            *backend, [&backend] { return backend->Presented(); }, options.frameStatsFile);
        if (!stats->Ok()) {
            std::fprintf(stderr, "tiletray: cannot write \"%s\"\n", options.frameStatsFile.c_str());
            return 2;
        }
        stats->SetRenderer(backend->RendererName());
    }
    // From here on frames are presented through this reference, so the loop and the script host
    // need not know whether they are being measured.
    engine::Backend& frames = stats ? static_cast<engine::Backend&>(*stats) : *backend;
    // The platform and the server's address are put in place before the first scene loads, because
    // the entry scene builds the services.
    desktop->Install(runtime);
    runtime.GetSystem<platform::PlatformLink>().platform.server = options.server;
    // Calls Shutdown on every return from here on. Being declared after the runtime, the backend,
    // stats and desktop, it runs while they all still exist; moved above desktop, it would run
    // after the platform is gone.
    struct SceneTeardown {
        engine::Runtime& runtime;
        ~SceneTeardown() { runtime.Shutdown(); }
    } teardown{runtime};
    const bool playLevel = !options.mode.empty() || !options.levelFile.empty();
    if (playLevel) {
        // The entry scene builds the services and hands over to home; the level then opens
        // as the home screen would open it.
        if (!runtime.LoadSceneNow("Scenes/Entry"))
            return 1;
        // Ticks of zero length let the entry scene, and then the launched level, take their step
        // without moving game time forward.
        runtime.Tick(0);
        game::LaunchGame(runtime, ModeFromName(options.mode), options.level, options.levelFile);
        runtime.Tick(0);
    } else if (!runtime.LoadSceneNow(options.scene)) {
        return 1;
    }

    // The recorder is made on every run, but without --record it is neither opened nor attached to
    // the backend.
    app::ScriptRecorder recorder(runtime);
    if (!options.recordFile.empty()) {
        if (!recorder.Open(options.recordFile, seed, options.scene)) {
            std::fprintf(stderr, "tiletray: cannot write \"%s\"\n", options.recordFile.c_str());
            return 2;
        }
        // Attached only once the file is open and the first scene is loaded, so start-up itself is
        // not recorded.
        backend->SetInputListener(&recorder);
    }

    // Shows a picture before input is first read. FrameStats allows for this frame by starting its
    // clock in Present when no PumpEvents came before.
    if (!options.headless) {
        runtime.Tick(0);
        frames.Present(runtime);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
        engine::Logger::Debug("first frame after ", ms, " ms on the ", backend->RendererName(),
                              " renderer");
    }

    if (!options.scriptFile.empty()) {
        // Both hosts hold nothing but references, so making the one that is not used costs next to
        // nothing.
        HeadlessHost headless(*backend);
        WindowHost windowed(*backend, frames);
        app::ScriptHost& host =
            options.headless ? static_cast<app::ScriptHost&>(headless) : windowed;
        app::ScriptRunner runner(runtime, host, std::cout);
        const app::ScriptOutcome outcome = runner.Run(script.commands);
        // A failed script's own exit code becomes the program's, in a window as well as headless.
        if (outcome.exitCode != 0) {
            std::fprintf(stderr, "tiletray: %s: %s\n", options.scriptFile.c_str(),
                         outcome.message.c_str());
            return outcome.exitCode;
        }
        // In a window, a script that ends without quitting falls through to the frame loop, and
        // the player carries on from where it stopped. Headless, nobody could carry on, so the run
        // ends.
        if (outcome.quit || options.headless)
            return 0;
    } else if (options.headless) {
        // The default 120 frames of 1/60 second make 2 seconds of game time, computed without
        // waiting.
        for (int i = 0; i < options.frames && !runtime.QuitRequested(); ++i) {
            runtime.Tick(1.0 / 60.0);
        }
        std::printf("ran %d frames of \"%s\"\n", options.frames,
                    runtime.CurrentSceneName().c_str());
        return 0;
    }
    engine::RunFrameLoop(runtime, frames);
    return 0;
}
