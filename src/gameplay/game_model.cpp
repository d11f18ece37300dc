#include "gameplay/game_model.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/logger.h"

namespace game {
namespace {

using nlohmann::json;

template <typename T>
bool Take(const json& doc, const char* key, T& out, const std::string& path) {
    auto it = doc.find(key);
    if (it == doc.end())
        return true;
    try {
        out = it->get<T>();
        return true;
    } catch (const json::exception&) {
        engine::Logger::Warning(path, ": \"", key, "\" has the wrong type; the default stays");
        return false;
    }
}

}  // namespace

const char* GameModel::PackName(GameMode mode) {
    switch (mode) {
        case GameMode::Tutorial:
            return "tutorial";
        case GameMode::Adventure:
            return "adventure";
        case GameMode::Rank:
            return "rank";
    }
    return "adventure";
}

const std::vector<std::string>& GameModel::LevelsOf(GameMode mode) const {
    switch (mode) {
        case GameMode::Tutorial:
            return levelsTutorial;
        case GameMode::Rank:
            return levelsRank;
        case GameMode::Adventure:
            break;
    }
    return levelsNormal;
}

LevelLoadResult GameModel::Load(const std::vector<std::string>& list, int level, const char* mode) {
    if (level < 0 || size_t(level) >= list.size()) {
        LevelLoadResult result;
        result.errors.push_back("level " + std::to_string(level) + " is not in the " + mode +
                                " list, which has " + std::to_string(list.size()) + " levels");
        return result;
    }
    return LoadLevelFile(list[size_t(level)]);
}

bool GameModel::LoadConfig(const std::string& path) {
    std::ifstream in(path);
    if (!in)
        return true;
    json doc;
    try {
        doc = json::parse(in);
    } catch (const json::exception& e) {
        engine::Logger::Error(path, ": not a valid JSON file (", e.what(), "); defaults are used");
        return false;
    }
    if (!doc.is_object()) {
        engine::Logger::Error(path, ": the file is not a JSON object; defaults are used");
        return false;
    }
    bool ok = true;
    ok &= Take(doc, "amountImageTutorial", amountImageTutorial, path);
    ok &= Take(doc, "amountImageNormal", amountImageNormal, path);
    ok &= Take(doc, "maxCardOnBar", maxCardOnBar, path);
    ok &= Take(doc, "timeMovingCard", timeMovingCard, path);
    ok &= Take(doc, "timeDestroyCard", timeDestroyCard, path);
    ok &= Take(doc, "timeBackCard", timeBackCard, path);
    ok &= Take(doc, "timeShowPopup", timeShowPopup, path);
    ok &= Take(doc, "timeFillScore", timeFillScore, path);
    ok &= Take(doc, "combo2", combo2, path);
    ok &= Take(doc, "combo3", combo3, path);
    ok &= Take(doc, "combo4", combo4, path);
    return ok;
}

bool GameModel::LoadPacks(const std::string& root) {
    bool ok = true;
    for (GameMode mode : {GameMode::Tutorial, GameMode::Adventure, GameMode::Rank}) {
        const std::filesystem::path dir = std::filesystem::path(root) / PackName(mode);
        const std::string manifest = (dir / "manifest.json").string();
        std::vector<std::string>& list = mode == GameMode::Tutorial    ? levelsTutorial
                                         : mode == GameMode::Adventure ? levelsNormal
                                                                       : levelsRank;
        list.clear();
        std::ifstream in(manifest);
        if (!in) {
            engine::Logger::Warning(manifest, ": no level pack for this mode");
            ok = false;
            continue;
        }
        try {
            const json doc = json::parse(in);
            for (const json& entry : doc.at("levels"))
                list.push_back((dir / entry.at("file").get<std::string>()).string());
        } catch (const json::exception& e) {
            engine::Logger::Error(manifest, ": cannot read the level list (", e.what(), ")");
            list.clear();
            ok = false;
        }
    }
    return ok;
}

void GameModel::UseSingleLevel(const std::string& file) {
    levelsTutorial = {file};
    levelsNormal = {file};
    levelsRank = {file};
}

std::vector<DetailBoosterPopup> GameModel::DefaultDetailBoosterPopups() {
    return {
        {Booster::remove, engine::Sprite::Emoji("🧹"), "Remove",
         "Sends three cards from the tray back to the board."},
        {Booster::undo, engine::Sprite::Emoji("↩️"), "Undo",
         "Takes back the last card you put in the tray."},
        {Booster::shuffle, engine::Sprite::Emoji("🔀"), "Shuffle",
         "Mixes up the pictures of the cards on the board."},
        {Booster::slot, engine::Sprite::Emoji("➕"), "Extra Slot",
         "Gives the tray an eighth slot for this level."},
    };
}

}  // namespace game
