#pragma once

#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace game {

// Owns the services of a run, one per exact type. The first registration of a type wins.
class GameServiceContainer {
public:
    GameServiceContainer() = default;
    GameServiceContainer(GameServiceContainer&&) = default;
    GameServiceContainer& operator=(GameServiceContainer&&) = default;
    // Services are released newest first: later ones may hold references to earlier ones.
    ~GameServiceContainer() { Clear(); }
    void Clear();

    // Ignored when the service is missing or the type is already registered.
    void AddService(std::type_index interfaceType, std::shared_ptr<void> service);
    template <typename T>
    void AddService(std::shared_ptr<T> provider) {
        if (!provider)
            return;
        AddService(std::type_index(typeid(T)), std::shared_ptr<void>(std::move(provider)));
    }
    template <typename T>
    void AddService(std::unique_ptr<T> provider) {
        AddService<T>(std::shared_ptr<T>(std::move(provider)));
    }

    // The service registered under exactly this type, or null.
    void* GetService(std::type_index interfaceType) const;
    template <typename T>
    T* GetService() const {
        return static_cast<T*>(GetService(std::type_index(typeid(T))));
    }

    void RemoveService(std::type_index interfaceType);
    template <typename T>
    void RemoveService() {
        RemoveService(std::type_index(typeid(T)));
    }

    size_t Count() const { return container_.size(); }
    // The types registered, oldest first.
    const std::vector<std::type_index>& RegistrationOrder() const { return order_; }

private:
    std::unordered_map<std::type_index, std::shared_ptr<void>> container_;
    std::vector<std::type_index> order_;
};

}  // namespace game
