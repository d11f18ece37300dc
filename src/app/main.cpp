#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/options.h"
#include "engine/backend/null/null_backend.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/demo/demo_scene.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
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

    const std::string dataDir = options.dataDir.empty() ? app::DefaultDataDir() : options.dataDir;
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (!engine::Log::OpenFile(dataDir + "/tiletray.log")) {
        engine::Log::Warning("cannot write the log file in ", dataDir);
    }

    engine::Runtime runtime;
    runtime.Rng().Seed(options.seedGiven ? options.seed : std::random_device{}());
    engine::RegisterDemoScene(runtime);
    if (!runtime.LoadSceneNow(options.scene)) return 1;

    // Only the headless backend exists so far; a window comes with the desktop backend.
    if (!options.headless) engine::Log::Warning("no window backend yet; running headless");
    engine::NullBackend backend;
    for (int i = 0; i < options.frames && !runtime.QuitRequested(); ++i) {
        runtime.Tick(1.0 / 60.0);
        backend.Present(runtime);
    }
    std::printf("ran %d frames of \"%s\"\n", options.frames, runtime.CurrentSceneName().c_str());
    return 0;
}
