/*
 * Keeps one shared service per interface type and hands out borrowed raw pointers, null for an
 * unknown type.
 */
#include "app/game_service_container.h"

namespace game {

void GameServiceContainer::AddService(std::type_index interfaceType,
                                      std::shared_ptr<void> service) {
    if (!service)
        return;
    // try_emplace leaves an existing entry in place, so the first registration wins until
    // RemoveService.
    container_.try_emplace(interfaceType, std::move(service));
}

void* GameServiceContainer::GetService(std::type_index interfaceType) const {
    auto it = container_.find(interfaceType);
    return it == container_.end() ? nullptr : it->second.get();
}

void GameServiceContainer::RemoveService(std::type_index interfaceType) {
    container_.erase(interfaceType);
}

}  // namespace game
