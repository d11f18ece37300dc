#pragma once

#include <functional>

#include "engine/core/object.h"

namespace engine {

// Hands out instances of a template object. Instances handed back wait, inactive, as children of
// the pool's own object, so they go away with the pool's scene.
class ObjectPool : public Component {
public:
    // Builds one fresh instance as a child of the given parent.
    using Factory = std::function<GameObject*(GameObject* parent)>;

    explicit ObjectPool(Factory factory) : factory_(std::move(factory)) {}

    // An instance under `parent`, active, at its parent's origin with scale 1 and no rotation:
    // a reused one when any waits, a new one otherwise.
    GameObject* Get(GameObject* parent);
    // Takes an instance back for later reuse.
    void Release(GameObject* instance);
    size_t WaitingCount() const;
    size_t CreatedCount() const { return created_; }

private:
    Factory factory_;
    size_t created_ = 0;
};

}  // namespace engine
