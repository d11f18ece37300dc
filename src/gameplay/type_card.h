#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/ui/sprite.h"

namespace game {

// The card kinds, in the order levels take them.
enum class Type {
    Apple,
    Dango,
    Carrot,
    Moon,
    Star,
    Heart,
    Grape,
    Bone,
    Candy,
    Watermelon,
    Cloud,
    Broccoli,
    Dolphin,
    Icecream,
    Cookie,
};

inline constexpr int kTypeCount = 15;

// A kind with the picture its cards show.
struct TypeCard {
    Type typeCard = Type::Apple;
    engine::Sprite spriteIcon;
};

// The emoji of each kind, indexed by Type.
inline const std::array<const char*, kTypeCount>& TypeEmoji() {
    static const std::array<const char*, kTypeCount> emoji = {"🍎",      "🍡",    "🥕", "🌙", "⭐",
                                                              "❤️", "🍇",    "🦴", "🍬", "🍉",
                                                              "☁️", "🥦", "🐬",    "🍦", "🍪"};
    return emoji;
}

// Every kind with its emoji, in Type order.
inline std::vector<TypeCard> AllTypeCards() {
    std::vector<TypeCard> all;
    for (int i = 0; i < kTypeCount; ++i)
        all.push_back({Type(i), engine::Sprite::Emoji(TypeEmoji()[size_t(i)])});
    return all;
}

}  // namespace game
