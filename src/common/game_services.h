#pragma once

#include <memory>

#include "common/event.h"
#include "common/game_service_container.h"
#include "engine/core/object.h"

namespace game {

// The component on the persistent "GameServices" object (tag "Services") that owns the container.
class GameServices : public engine::Component {
public:
    Event<> OnDestroyAction;

    template <typename T>
    void AddService(std::shared_ptr<T> provider) {
        gameServiceContainer.AddService<T>(std::move(provider));
    }
    template <typename T>
    void AddService(std::unique_ptr<T> provider) {
        gameServiceContainer.AddService<T>(std::move(provider));
    }
    template <typename T>
    T* GetService() const {
        return gameServiceContainer.GetService<T>();
    }
    GameServiceContainer& Container() { return gameServiceContainer; }

    // The holder of this run, or null when the scene was opened without passing the entry scene.
    static GameServices* Find(engine::Runtime& runtime);
    // Finds the holder; without one, asks for the entry scene and returns null. For the scene
    // controllers at their creation.
    static GameServices* FindOrLoadEntry(engine::Runtime& runtime);

    void Awake() override;
    void OnDestroy() override;

private:
    GameServiceContainer gameServiceContainer;
};

}  // namespace game
