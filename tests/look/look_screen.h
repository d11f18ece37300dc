#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/game_boot.h"
#include "common/game_mode.h"
#include "engine/backend/sdl/sdl_backend.h"

namespace game {

// A real screen of the game drawn by the SDL renderer off-screen at a window size.
struct LookScreen {
    enum class Which { Home, Game };

    GameBoot game;
    std::unique_ptr<engine::SdlBackend> backend;

    // Opens the window, then the home screen or the first adventure level; false on failure.
    ::testing::AssertionResult Open(Which which, int width, int height);
    engine::Runtime& Runtime() { return game.Runtime(); }
    // The whole window as drawn now, bars included.
    ::testing::AssertionResult WindowShot(engine::PixelImage* image);
};

}  // namespace game
