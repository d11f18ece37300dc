#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/game_mode.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "gameplay/boosters_popups.h"
#include "gameplay/star_level.h"
#include "gameplay/type_card.h"
#include "levels/level_asset.h"

namespace game {

// The game scene's tuning values and level lists. The constructor values are the defaults;
// LoadConfig and LoadPacks take what the game's files say.
class GameModel : public engine::Component {
public:
    // The level files of each mode, indexed by level number from 0. A level is read when it is
    // played, so opening the scene does not parse every level of the game.
    std::vector<std::string> levelsTutorial;
    std::vector<std::string> levelsNormal;
    std::vector<std::string> levelsRank;
    GameMode Mode = GameMode::Adventure;
    std::vector<TypeCard> listAllTypeCard = AllTypeCards();
    std::map<game::Type, engine::Sprite> dictCardClassification;
    std::vector<int32_t> amountImageTutorial{3, 3, 4, 5};
    std::vector<int32_t> amountImageNormal{4, 5, 6, 6, 7, 8, 8, 9, 10, 11, 12};

    int32_t maxCardOnBar = 7;
    float timeMovingCard = 0.2f;
    float timeDestroyCard = 0.3f;
    float timeBackCard = 0.1f;
    float timeShowPopup = 0.65f;
    // How long a lost level shows its full tray, cards and all, before they go.
    float timeLossBeat = 0.8f;
    float timeFillScore = 0.005f;
    int32_t combo2 = 8;
    int32_t combo3 = 7;
    int32_t combo4 = 5;
    std::vector<engine::Vec2> returnPosition = std::vector<engine::Vec2>(6);
    // What the get-more popup shows of each booster, indexed by Booster.
    std::vector<DetailBoosterPopup> detailBoosterPopups = DefaultDetailBoosterPopups();

    // A private copy of entry `level` of a mode's list; the index is used as it is. A number
    // outside the list or a file that cannot be read comes back as errors, never a crash.
    // With `hash`, also the SHA-256 of the file's bytes as read, in hex.
    LevelLoadResult LevelTutorial(int level, std::string* hash = nullptr) const {
        return Load(levelsTutorial, level, "tutorial", hash);
    }
    LevelLoadResult LevelNormal(int level, std::string* hash = nullptr) const {
        return Load(levelsNormal, level, "adventure", hash);
    }
    LevelLoadResult LevelRank(int level, std::string* hash = nullptr) const {
        return Load(levelsRank, level, "rank", hash);
    }
    const std::vector<std::string>& LevelsOf(GameMode mode) const;

    static constexpr size_t kMaxConfigBytes = size_t(1) << 20;
    // The allowed kinds per level; a level asking more than there are pictures is refused when
    // it opens.
    static constexpr int kMinKinds = 1;
    static constexpr int kMaxKinds = 100;
    // The longest card, tray or popup time, and the longest combo timeline, in seconds.
    static constexpr double kMaxSeconds = 5;
    static constexpr double kMaxComboSeconds = 60;

    // Takes the tuning keys of game.json; a missing file or key keeps the default. A file that
    // is not a regular one of at most kMaxConfigBytes or is malformed keeps every default, and a
    // value of the wrong type or out of its range keeps that key's default; each is logged with
    // the file, the key and the allowed range. False on any problem.
    bool LoadConfig(const std::string& path);
    // Fills the three lists from <root>/<mode>/manifest.json. Missing packs are logged.
    bool LoadPacks(const std::string& root);
    // Every mode's list holds only this file, as level 0.
    void UseSingleLevel(const std::string& file);

    static std::vector<DetailBoosterPopup> DefaultDetailBoosterPopups();
    // The folder name of a mode's pack.
    static const char* PackName(GameMode mode);

private:
    static LevelLoadResult Load(const std::vector<std::string>& list, int level, const char* mode,
                                std::string* hash);
};

}  // namespace game
