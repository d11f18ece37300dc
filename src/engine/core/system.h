#pragma once

namespace engine {

struct FrameClock;

// A per-runtime subsystem ticked by the frame loop after components and routines (tweens,
// animators, particles, input routing).
class System {
public:
    virtual ~System() = default;
    virtual void Update(const FrameClock& clock) = 0;
    // Called at the end of a frame, before objects marked for destruction go away; a system drops
    // whatever it holds for objects whose IsDestroying() is true.
    virtual void OnObjectsDestroying() {}
    // True while the system animates something, so the loop keeps frames coming.
    virtual bool IsBusy() const { return false; }
};

}  // namespace engine
