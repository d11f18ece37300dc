#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

namespace game {

// The booster kinds, in the order of the booster row and of every stock array.
enum class Booster { remove = 0, undo = 1, shuffle = 2, slot = 3, hint = 4 };

// How the tray answers a booster that took effect.
enum class TrayAnswer { None, Hop, Shake, Pulse };

// What differs from one booster kind to the next. The game knows a kind by this entry; only
// what a booster does to the board and the tray is written per kind in code.
struct BoosterKind {
    Booster id;
    // Its button's object name and caption.
    std::string_view name;
    std::string_view caption;
    // The get-more popup's title and text.
    std::string_view title;
    std::string_view describe;
    // The emoji that pictures it on every screen.
    std::string_view picture;
    // The tray's animation trigger when it takes effect (empty: none), and what it plays.
    std::string_view animation;
    TrayAnswer answer;
    // The effect a press of its button plays.
    std::string_view sound;
    // Kept between uses: a count in the adventure, a state per ranked run (0 none, 1 in hand,
    // 2 or more used). A kind without stock is bought and applied at once, once per attempt.
    bool stocked;
    // The store keys of its adventure count (empty: never stored) and of its ranked-run state.
    std::string_view adventureKey;
    std::string_view rankKey;
    // The adventure count of a player who never had one stored.
    int startingStock;
    // The tutorial level that introduces it; kAfterTutorial for a kind first met afterwards.
    int tutorialLevel;
    // The tutorial's description of it.
    std::string_view lesson;
    // The daily gift may give it; the gift of every fifth level and the result's bonus may.
    bool dailyGift;
    bool levelGift;
};

inline constexpr int kAfterTutorial = -1;

inline constexpr std::array kBoosterKinds{
    BoosterKind{.id = Booster::remove,
                .name = "Remove",
                .caption = "Remove",
                .title = "Remove",
                .describe = "Sends three cards from the tray back to the board.",
                .picture = "🧹",
                .animation = "Restore",
                .answer = TrayAnswer::Hop,
                .sound = "button1",
                .stocked = true,
                .adventureKey = "brm",
                .rankKey = "rrm",
                .startingStock = 0,
                .tutorialLevel = 0,
                .lesson = "Tap Remove to send three cards from the tray back to the board.",
                .dailyGift = true,
                .levelGift = true},
    BoosterKind{.id = Booster::undo,
                .name = "Undo",
                .caption = "Undo",
                .title = "Undo",
                .describe = "Takes back the last card you put in the tray.",
                .picture = "↩️",
                .animation = "Revoke",
                .answer = TrayAnswer::Shake,
                .sound = "button1",
                .stocked = true,
                .adventureKey = "bud",
                .rankKey = "rud",
                .startingStock = 0,
                .tutorialLevel = 1,
                .lesson = "Tap Undo to take back the card you placed last.",
                .dailyGift = true,
                .levelGift = true},
    BoosterKind{.id = Booster::shuffle,
                .name = "Shuffle",
                .caption = "Shuffle",
                .title = "Shuffle",
                .describe = "Mixes up the pictures of the cards on the board.",
                .picture = "🔀",
                .animation = "Shuffle",
                .answer = TrayAnswer::Pulse,
                .sound = "button1",
                .stocked = true,
                .adventureKey = "bsf",
                .rankKey = "rsf",
                .startingStock = 0,
                .tutorialLevel = 2,
                .lesson = "Tap Shuffle to mix up the pictures on the board.",
                .dailyGift = true,
                .levelGift = true},
    // Its button shows from the start of the tutorial, like the padlocked cell it opens.
    BoosterKind{.id = Booster::slot,
                .name = "Slot",
                .caption = "Slot",
                .title = "Extra Slot",
                .describe = "Gives the tray an eighth slot for this level.",
                .picture = "➕",
                .animation = "",
                .answer = TrayAnswer::None,
                .sound = "button1",
                .stocked = false,
                .adventureKey = "",
                .rankKey = "rsl",
                .startingStock = 0,
                .tutorialLevel = 3,
                .lesson = "Tap Slot to give the tray an eighth place for this level.",
                .dailyGift = false,
                .levelGift = false},
    // Met after the tutorial, with one to try.
    BoosterKind{.id = Booster::hint,
                .name = "Hint",
                .caption = "Hint",
                .title = "Hint",
                .describe = "Lights up a card you can take without losing the level.",
                .picture = "💡",
                .animation = "Hint",
                .answer = TrayAnswer::Pulse,
                .sound = "button1",
                .stocked = true,
                .adventureKey = "bht",
                .rankKey = "rht",
                .startingStock = 1,
                .tutorialLevel = kAfterTutorial,
                .lesson = "",
                .dailyGift = true,
                .levelGift = false},
};

inline constexpr size_t kBoosterCount = kBoosterKinds.size();

constexpr bool KindsInBoosterOrder() {
    for (size_t i = 0; i < kBoosterCount; ++i) {
        if (size_t(kBoosterKinds[i].id) != i)
            return false;
    }
    return true;
}
static_assert(KindsInBoosterOrder(), "the table lists the kinds in Booster order");

// One int per kind, indexed by Booster.
using BoosterStock = std::array<int, kBoosterCount>;

constexpr const BoosterKind& KindOf(Booster booster) {
    return kBoosterKinds[size_t(booster)];
}

// The kind a tutorial level introduces, or nullptr.
constexpr const BoosterKind* KindIntroducedAt(int tutorialLevel) {
    for (const BoosterKind& kind : kBoosterKinds) {
        if (tutorialLevel >= 0 && kind.tutorialLevel == tutorialLevel)
            return &kind;
    }
    return nullptr;
}

// The kinds with `flag` set, in table order.
inline std::vector<Booster> BoostersWhere(bool BoosterKind::*flag) {
    std::vector<Booster> kinds;
    for (const BoosterKind& kind : kBoosterKinds) {
        if (kind.*flag)
            kinds.push_back(kind.id);
    }
    return kinds;
}

// The kinds the adventure keeps a count of, in table order.
inline std::vector<Booster> AdventureStocked() {
    std::vector<Booster> kinds;
    for (const BoosterKind& kind : kBoosterKinds) {
        if (!kind.adventureKey.empty())
            kinds.push_back(kind.id);
    }
    return kinds;
}

}  // namespace game
