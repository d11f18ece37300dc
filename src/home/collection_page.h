#pragma once

#include <vector>

#include "engine/core/object.h"
#include "engine/ui/text.h"
#include "home/items_collection.h"

namespace game {

class CollectionStore;

// The collection page: one entry per card kind and a count of those collected.
class CollectionPage : public engine::Component {
public:
    std::vector<ItemsCollection*> entries;
    engine::GameObject* grid = nullptr;
    engine::Text* progress = nullptr;

    // Shows every kind as the store knows it.
    void Refresh(const CollectionStore& store);
};

}  // namespace game
