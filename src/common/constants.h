/*
 * Holds the tags and scene names that the game's code shares, plus a pixels-per-unit scale.
 */
#pragma once

namespace game {

struct Constants {
    static constexpr float PixelsPerUnit = 100.0f;
    static constexpr const char* ServicesTag = "Services";
    static constexpr const char* ParamsTag = "Params";
    static constexpr const char* EntryScene = "Scenes/Entry";
    static constexpr const char* MainScene = "Scenes/Home";
};

}  // namespace game
