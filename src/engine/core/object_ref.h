#pragma once

#include <cstdint>

#include "engine/core/object.h"
#include "engine/core/runtime.h"

namespace engine {

// A reference to an object that does not keep it alive, for whoever lives outside the scene tree
// (platform and service objects): the runtime resolves it to the object until the object starts
// being destroyed, and to null from then on, whoever destroyed it and in whatever order.
class ObjectRef {
public:
    ObjectRef() = default;
    explicit ObjectRef(const GameObject* object) : id_(object ? object->Id() : 0) {}

    GameObject* Get(const Runtime& runtime) const { return id_ ? runtime.Resolve(id_) : nullptr; }
    void Reset() { id_ = 0; }
    bool IsSet() const { return id_ != 0; }

private:
    uint64_t id_ = 0;
};

// The same for a component: it lives exactly as long as its object.
template <typename T>
class ComponentRef {
public:
    ComponentRef() = default;
    explicit ComponentRef(T* component)
        : object_(component ? &component->Object() : nullptr), component_(component) {}

    T* Get(const Runtime& runtime) const { return object_.Get(runtime) ? component_ : nullptr; }

private:
    ObjectRef object_;
    T* component_ = nullptr;
};

}  // namespace engine
