#pragma once

namespace game {

// The popups of the home and game views; Main (home) and Game (game) close every popup.
enum class UIPopups {
    Main,
    LeaderBoard,
    Collection,
    LevelSelect,
    Game,
    Settings,
    Quit,
    Booster,
    Username,
    Cleared,
    Describe,
    Rateus,
    Revive,
    GiftBooster,
    Notice,
    DailyGift,
    Restart,
    QuitGame,
    ResetProgress,
    ResetConfirm,
};

}  // namespace game
