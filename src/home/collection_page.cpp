/*
 * Fills each entry from the card kind whose number equals the entry's index, then writes the count
 * of collected kinds.
 */
#include "home/collection_page.h"

#include <string>

#include "player/collection_store.h"

namespace game {

void CollectionPage::Refresh(const CollectionStore& store) {
    for (size_t i = 0; i < entries.size(); ++i) {
        const int kind = int(i);
        ItemCollection item;
        item.idMeme = kind;
        item.nameMeme = CardKind(kind).name;
        item.spriteMeme = engine::Sprite::Emoji(CardKind(kind).emoji);
        // Zero marks a collected kind and -1 one still missing.
        item.isCollect = store.IsCollected(kind) ? 0 : -1;
        entries[i]->SetCollectionInfo(item, grid);
    }
    if (progress) {
        progress->SetText(std::to_string(store.CollectedCount()) + "/" +
                          std::to_string(CollectionStore::kKindCount) + " collected");
    }
}

}  // namespace game
