/*
 * Keeps waiting instances as children of the pool's own object, so that child list is the only
 * record of them. Get reparents the last usable child or calls the factory, and Release does the
 * reverse move.
 */
#include "engine/core/pool.h"

namespace engine {

GameObject* ObjectPool::Get(GameObject* parent) {
    GameObject& holder = Object();
    for (size_t i = holder.ChildCount(); i-- > 0;) {
        GameObject* waiting = holder.Child(i);
        // A child queued for destruction stays attached until it is detached later, so it must not
        // be handed out.
        if (waiting->IsDestroying())
            continue;
        waiting->SetParent(parent, false);
        waiting->SetLocalPosition({0, 0});
        waiting->SetLocalScale({1, 1});
        waiting->SetLocalRotation(0);
        waiting->SetActive(true);
        return waiting;
    }
    created_++;
    return factory_(parent);
}

void ObjectPool::Release(GameObject* instance) {
    if (!instance || instance->IsDestroying())
        return;
    instance->SetActive(false);
    instance->SetParent(&Object(), false);
}

size_t ObjectPool::WaitingCount() const {
    size_t n = 0;
    for (size_t i = 0; i < Object().ChildCount(); ++i) {
        if (!Object().Child(i)->IsDestroying())
            n++;
    }
    return n;
}

}  // namespace engine
