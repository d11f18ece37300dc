#pragma once

#include "engine/core/runtime.h"

namespace game {

// Registers the game's scenes: "Scenes/Entry", which builds the services, and "Scenes/Home".
//
// Start-up, in main:
//   1. game::RegisterScenes(runtime);
//   2. fill runtime.GetSystem<platform::PlatformLink>().platform with the desktop platform
//      (preferences, device, haptics, timer, ads, analytics, attribution), all outliving the
//      runtime;
//   3. optionally runtime.GetSystem<game::ClipLibrary>().StartMaking() to make the effects on a
//      worker while the first screen is drawn;
//   4. runtime.LoadSceneNow("Scenes/Entry"), then run the frame loop.
void RegisterScenes(engine::Runtime& runtime);

// Builds the entry scene into the current scene; for RegisterScenes and tests.
void BuildEntryScene(engine::Runtime& runtime);

}  // namespace game
