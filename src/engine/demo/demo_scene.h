#pragma once

namespace engine {

class Runtime;

// Registers "Demo": a few objects that tween and a routine that counts, to show the runtime
// running with no game attached.
void RegisterDemoScene(Runtime& runtime);

}  // namespace engine
