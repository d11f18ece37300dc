/*
 * Steps a runtime in fixed ticks, seeding its random source before a scene loads so that loading
 * already draws from that seed.
 */
#include "engine/backend/null/test_driver.h"

#include <cmath>

namespace engine {

TestDriver::TestDriver(uint64_t seed) : seed_(seed) {
    runtime_.Rng().Seed(seed);
}

bool TestDriver::Boot(std::string_view scene, uint64_t seed) {
    seed_ = seed;
    runtime_.Rng().Seed(seed);
    return runtime_.LoadSceneNow(scene);
}

void TestDriver::Advance(double seconds) {
    if (seconds <= 0)
        return;
    // Rounds to the nearest frame: 0.5 s gives 30, while 0.001 s rounds to 0 and is raised to 1.
    const long frames = std::max(1L, std::lround(seconds / kStep));
    Frames(int(frames));
}

void TestDriver::Frames(int count) {
    for (int i = 0; i < count; ++i)
        runtime_.Tick(kStep);
}

bool TestDriver::Press(std::string_view path) {
    GameObject* object = Find(path);
    if (!object || !object->ActiveInHierarchy())
        return false;
    for (size_t i = 0; i < object->ComponentCount(); ++i) {
        Component* c = object->ComponentAt(i);
        // Disabled components are passed over, and the first to take the press ends the search.
        if (c->Enabled() && c->TryPress())
            return true;
    }
    return false;
}

}  // namespace engine
