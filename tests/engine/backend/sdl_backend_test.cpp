#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/backend/null/test_driver.h"
#include "engine/backend/sdl/sdl_backend.h"

namespace engine {
namespace {

// A driver that may not block looks for input instead of waiting for it: the look must see what
// waits and leave it for PumpEvents.
TEST(SdlBackendTest, PendingInputIsSeenWithoutBeingTaken) {
    TestDriver driver;
    SdlBackendOptions options;
    options.headless = true;
    options.width = 90;
    options.height = 160;
    std::string error;
    std::unique_ptr<SdlBackend> backend = SdlBackend::Create(driver.GetRuntime(), options, &error);
    ASSERT_TRUE(backend) << error;
    ASSERT_TRUE(backend->PumpEvents(driver.GetRuntime()));
    EXPECT_FALSE(backend->HasPendingInput());
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_a;
    ASSERT_EQ(SDL_PushEvent(&key), 1);
    EXPECT_TRUE(backend->HasPendingInput());
    EXPECT_TRUE(backend->HasPendingInput()) << "looking takes nothing";
    ASSERT_TRUE(backend->PumpEvents(driver.GetRuntime()));
    EXPECT_FALSE(backend->HasPendingInput());
}

}  // namespace
}  // namespace engine
