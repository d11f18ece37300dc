/*
 * Keeps services in a map for lookup by type, beside a list of the types in order of registration.
 * Both must change together, because Clear walks the list from the back to release the newest
 * service first.
 */
#include "common/game_service_container.h"

#include <algorithm>

namespace game {

void GameServiceContainer::AddService(std::type_index interfaceType,
                                      std::shared_ptr<void> service) {
    if (!service)
        return;
    // An existing entry is left alone, so a repeated type does not enter the list twice.
    if (container_.try_emplace(interfaceType, std::move(service)).second) {
        order_.push_back(interfaceType);
    }
}

void* GameServiceContainer::GetService(std::type_index interfaceType) const {
    auto it = container_.find(interfaceType);
    return it == container_.end() ? nullptr : it->second.get();
}

void GameServiceContainer::RemoveService(std::type_index interfaceType) {
    if (container_.erase(interfaceType))
        std::erase(order_, interfaceType);
}

void GameServiceContainer::Clear() {
    while (!order_.empty()) {
        container_.erase(order_.back());
        order_.pop_back();
    }
    container_.clear();
}

}  // namespace game
