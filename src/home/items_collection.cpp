/*
 * Fills a collection entry, picking its card, text colour and picture tint by whether it is
 * collected, and looks up card kinds in a fixed table.
 */
#include "home/items_collection.h"

#include <array>

#include "ui_kit/style.h"

namespace game {
namespace {

// A kind is its position here, so moving an entry changes what existing kind numbers show.
constexpr std::array<CardKindInfo, 15> kKinds{{
    {"Apple", "🍎"},
    {"Dango", "🍡"},
    {"Carrot", "🥕"},
    {"Moon", "🌙"},
    {"Star", "⭐"},
    {"Heart", "❤️"},
    {"Grape", "🍇"},
    {"Bone", "🦴"},
    {"Candy", "🍬"},
    {"Watermelon", "🍉"},
    {"Cloud", "☁️"},
    {"Broccoli", "🥦"},
    {"Dolphin", "🐬"},
    {"Icecream", "🍦"},
    {"Cookie", "🍪"},
}};

}  // namespace

const CardKindInfo& CardKind(int kind) {
    // Kinds past the end wrap round: 15 gives Apple again and 16 Dango.
    return kKinds[size_t(kind) % kKinds.size()];
}

void ItemsCollection::SetCollectionInfo(const ItemCollection& item, engine::GameObject* parent) {
    engine::GameObject& box = rect ? *rect : Object();
    if (parent && box.Parent() != parent)
        box.SetParent(parent, false);
    // Zero already counts as collected.
    const bool collected = item.isCollect >= 0;
    if (card)
        card->SetSprite(collected ? cardCollected : cardMissing);
    if (txtNameMeme) {
        txtNameMeme->SetText(item.nameMeme);
        txtNameMeme->SetColor(collected ? ui_kit::kInk : ui_kit::kSoftInk);
    }
    if (imgMeme) {
        imgMeme->SetSprite(item.spriteMeme);
        // White has to be set too, to undo the black of an earlier fill.
        imgMeme->SetColor(collected ? engine::Color::White() : engine::Color::Black());
    }
}

void ItemsCollection::ClickedItem() {
    if (OnItemClicked)
        OnItemClicked();
}

}  // namespace game
