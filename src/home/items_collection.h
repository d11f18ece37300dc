#pragma once

#include <functional>
#include <string>

#include "engine/core/object.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"

namespace game {

// One card kind of the collection; `isCollect` below 0 means not collected yet.
struct ItemCollection {
    int idMeme = 0;
    std::string nameMeme;
    engine::Sprite spriteMeme;
    int isCollect = -1;
};

// The name and emoji picture of each of the fifteen card kinds, in kind order.
struct CardKindInfo {
    const char* name;
    const char* emoji;
};
const CardKindInfo& CardKind(int kind);

// A collection entry: the picture in colour once collected, a black silhouette before.
class ItemsCollection : public engine::Component {
public:
    engine::GameObject* rect = nullptr;
    engine::Text* txtNameMeme = nullptr;
    engine::Image* imgMeme = nullptr;
    // The entry's card: raised once collected, sunk into the panel before.
    engine::Image* card = nullptr;
    engine::Sprite cardCollected;
    engine::Sprite cardMissing;
    std::function<void()> OnItemClicked;

    void SetCollectionInfo(const ItemCollection& item, engine::GameObject* parent);
    void ClickedItem();
};

}  // namespace game
