#pragma once

#ifndef TILETRAY_THREADS
#define TILETRAY_THREADS 1
#endif

namespace engine {

// Whether work may go to threads of its own. A browser page has threads only with shared memory,
// which needs cross-origin isolation; a build without them runs the same work on the main thread,
// a little at a time. The parts that would start a thread take this as their default, so a test
// can run either way in any build.
inline constexpr bool kThreads = TILETRAY_THREADS != 0;

}  // namespace engine
