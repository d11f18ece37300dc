/*
 * Boots the game on a headless SDL backend and turns its window into an image by way of a PNG
 * file. Open has to succeed before WindowShot, which uses the backend that Open creates. Both hand
 * a failure back as an assertion result with a message, so a test can stop on it.
 */
#include "look/look_screen.h"

#include <unistd.h>

#include <filesystem>

#include "engine/backend/sdl/sdl_png.h"
#include "gameplay/game_scene_builder.h"

namespace game {

::testing::AssertionResult LookScreen::Open(Which which, int width, int height) {
    engine::SdlBackendOptions options;
    options.headless = true;
    options.audio = false;
    options.width = width;
    options.height = height;
    std::string error;
    backend = engine::SdlBackend::Create(Runtime(), options, &error);
    if (!backend)
        return ::testing::AssertionFailure() << error;
    // Read back from the runtime once the backend exists and set before the boot, so the game
    // starts with a fake device that reports the runtime's screen size.
    game.fake.device.SetScreen(Runtime().ScreenSize().x, Runtime().ScreenSize().y);
    if (!game.Boot("Scenes/Entry", 3))
        return ::testing::AssertionFailure() << "the game did not boot";
    if (which == Which::Game) {
        LaunchGame(Runtime(), GameMode::Adventure, 0, "");
        game.driver.Frames(2);
        if (!Runtime().Find("Game"))
            return ::testing::AssertionFailure() << "the game scene did not open";
    }
    game.driver.Advance(0.5);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult LookScreen::WindowShot(engine::PixelImage* image) {
    // The process id keeps test programs running side by side from overwriting each other's shot.
    const std::string path =
        ::testing::TempDir() + "/look_" + std::to_string(::getpid()) + "_window.png";
    std::string error;
    if (!backend->Screenshot(Runtime(), path, &error, true) ||
        !engine::LoadPng(path, image, &error)) {
        return ::testing::AssertionFailure() << error;
    }
    std::filesystem::remove(path);
    return ::testing::AssertionSuccess();
}

}  // namespace game
