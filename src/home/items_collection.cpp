#include "home/items_collection.h"

#include <array>

namespace game {
namespace {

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
    return kKinds[size_t(kind) % kKinds.size()];
}

void ItemsCollection::SetCollectionInfo(const ItemCollection& item, engine::GameObject* parent) {
    engine::GameObject& box = rect ? *rect : Object();
    if (parent && box.Parent() != parent)
        box.SetParent(parent, false);
    if (txtNameMeme)
        txtNameMeme->text = item.nameMeme;
    if (imgMeme) {
        imgMeme->sprite = item.spriteMeme;
        imgMeme->color = item.isCollect >= 0 ? engine::Color::White() : engine::Color::Black();
    }
}

void ItemsCollection::ClickedItem() {
    if (OnItemClicked)
        OnItemClicked();
}

}  // namespace game
