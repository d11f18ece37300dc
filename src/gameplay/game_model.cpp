/*
 * Reads the tuning values and level lists from disk, and loads one level at a time on request.
 * LoadConfig checks each key on its own, so a bad value is logged and costs only that key its
 * setting. LoadPacks turns each mode's manifest into a list of file paths without opening the
 * levels; Load later picks a path by index and parses it. Problems come back as false or as errors
 * in the result, and malformed JSON is caught here.
 */
#include "gameplay/game_model.h"

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <type_traits>

#include "engine/core/bounded_file.h"
#include "engine/core/logger.h"
#include "gameplay/booster_look.h"
#include "levels/manifest.h"
#include "levels/sha256.h"

namespace game {
namespace {

using nlohmann::json;

// Whole numbers may be written 7 or 7.0. The range is checked before the value is narrowed.
bool IsWhole(const json& value) {
    // The value must already be known to be a number, because get<double> throws on other types;
    // both callers test that first. 7.0 passes, 7.5 does not.
    return value.is_number_integer() || std::trunc(value.get<double>()) == value.get<double>();
}

// A stream drops trailing zeros, so limits read as 100 and 0.0001 in messages where std::to_string
// would give 100.000000 and 0.000100.
std::string Show(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

template <typename T>
bool TakeNumber(const json& doc, const char* key, T& out, double min, double max,
                const std::string& path) {
    auto it = doc.find(key);
    // An absent key is no problem: the default stays and the result is still true.
    if (it == doc.end())
        return true;
    // The type of the target decides the rule: an int32_t field takes whole numbers only, a float
    // field takes fractions too.
    constexpr bool whole = std::is_integral_v<T>;
    const std::string allowed = std::string(whole ? "a whole number" : "a number") + " from " +
                                Show(min) + " to " + Show(max);
    const double value = it->is_number() ? it->get<double>() : 0;
    std::string wrong;
    if (!it->is_number()) {
        wrong = "has the wrong type (" + it->dump() + ")";
    } else if ((whole && !IsWhole(*it)) || !(value >= min && value <= max)) {
        // For maxCardOnBar, with its range of 3 to 7, both 8 and 6.5 end up here, while 6.0 passes
        // and is stored as 6.
        wrong = "is " + it->dump();
    }
    if (!wrong.empty()) {
        // Nothing has been written to out yet, so the message shows the value that remains in
        // force.
        engine::Logger::Warning(path, ": \"", key, "\" ", wrong, "; it must be ", allowed,
                                "; the default ", Show(double(out)), " stays");
        return false;
    }
    out = T(value);
    return true;
}

// A list of kind counts: at least one entry, each a whole number within the range.
bool TakeKinds(const json& doc, const char* key, std::vector<int32_t>& out,
               const std::string& path) {
    auto it = doc.find(key);
    if (it == doc.end())
        return true;
    const std::string allowed = "1 or more entries, each " + Show(GameModel::kMinKinds) + " to " +
                                Show(GameModel::kMaxKinds);
    if (!it->is_array()) {
        engine::Logger::Warning(path, ": \"", key, "\" has the wrong type (", it->dump(),
                                "); it must be a list of ", allowed, "; the default list stays");
        return false;
    }
    if (it->empty()) {
        engine::Logger::Warning(path, ": \"", key, "\" is empty but needs ", allowed,
                                "; the default list stays");
        return false;
    }
    // Entries are gathered aside and moved to out only when all have passed. For [4, 5, 200] the
    // message names entry 2, counted from 0, and the whole default list stays, not a list cut down
    // to 4 and 5.
    std::vector<int32_t> kinds;
    kinds.reserve(it->size());
    for (size_t i = 0; i < it->size(); ++i) {
        const json& entry = (*it)[i];
        const double value = entry.is_number() ? entry.get<double>() : 0;
        if (!entry.is_number() || !IsWhole(entry) ||
            !(value >= GameModel::kMinKinds && value <= GameModel::kMaxKinds)) {
            engine::Logger::Warning(path, ": \"", key, "\" entry ", i, " is ", entry.dump(),
                                    " but the list needs ", allowed, "; the default list stays");
            return false;
        }
        kinds.push_back(int32_t(value));
    }
    out = std::move(kinds);
    return true;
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
    // Reached only by a value outside the three modes, which falls back to adventure just as
    // LevelsOf falls back to levelsNormal.
    return "adventure";
}

// The reference is to the model's own list, so a later LoadPacks or UseSingleLevel changes what
// the caller sees.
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

LevelLoadResult GameModel::Load(const std::vector<std::string>& list, int level, const char* mode,
                                std::string* hash) {
    // Levels count from 0, so in a list of three the numbers 0 to 2 are good and 3 is refused. An
    // empty list refuses every number.
    if (level < 0 || size_t(level) >= list.size()) {
        LevelLoadResult result;
        result.errors.push_back("level " + std::to_string(level) + " is not in the " + mode +
                                " list, which has " + std::to_string(list.size()) + " levels");
        return result;
    }
    const std::string& path = list[size_t(level)];
    if (!hash)
        return LoadLevelFile(path);
    // One read for both, so the fingerprint is of the very bytes that were played.
    const engine::FileText file = engine::ReadBoundedFile(path, kMaxLevelFileBytes);
    // If the number or the read fails, *hash keeps its old content. Once the bytes are in, it is
    // set before parsing, so a level that fails to parse still has its hash.
    if (!file.Ok()) {
        LevelLoadResult result;
        result.errors.push_back(file.Error());
        return result;
    }
    *hash = levels::Sha256::Hex(file.text);
    return ParseLevelJson(file.text, path);
}

bool GameModel::LoadConfig(const std::string& path) {
    const engine::FileText file = engine::ReadBoundedFile(path, kMaxConfigBytes);
    // Tested before Ok(), so that running without the file counts as success and logs nothing.
    if (file.problem == engine::FileProblem::Missing)
        return true;
    if (!file.Ok()) {
        engine::Logger::Warning(file.Error(), "; defaults are used");
        return false;
    }
    json doc;
    try {
        doc = json::parse(file.text);
    } catch (const json::exception& e) {
        engine::Logger::Error(path, ": not a valid JSON file (", e.what(), "); defaults are used");
        return false;
    }
    // Without this test a valid file holding, say, a list would look as if every key were absent,
    // and the defaults would be used without a word.
    if (!doc.is_object()) {
        engine::Logger::Error(path, ": the file is not a JSON object; defaults are used");
        return false;
    }
    // The results are joined with &= and not &&, so every key is still read and reported after one
    // has failed.
    bool ok = true;
    ok &= TakeKinds(doc, "amountImageTutorial", amountImageTutorial, path);
    ok &= TakeKinds(doc, "amountImageNormal", amountImageNormal, path);
    // Three slots make a triple; the extra-slot booster adds an eighth to at most seven.
    ok &= TakeNumber(doc, "maxCardOnBar", maxCardOnBar, 3, 7, path);
    ok &= TakeNumber(doc, "timeMovingCard", timeMovingCard, 0, kMaxSeconds, path);
    ok &= TakeNumber(doc, "timeDestroyCard", timeDestroyCard, 0, kMaxSeconds, path);
    ok &= TakeNumber(doc, "timeBackCard", timeBackCard, 0, kMaxSeconds, path);
    ok &= TakeNumber(doc, "timeShowPopup", timeShowPopup, 0, kMaxSeconds, path);
    // A share of the bar per frame: 0 would never show a star.
    ok &= TakeNumber(doc, "timeFillScore", timeFillScore, 0.0001, 1, path);
    ok &= TakeNumber(doc, "combo2", combo2, 1, kMaxComboSeconds, path);
    ok &= TakeNumber(doc, "combo3", combo3, 1, kMaxComboSeconds, path);
    ok &= TakeNumber(doc, "combo4", combo4, 1, kMaxComboSeconds, path);
    return ok;
}

bool GameModel::LoadPacks(const std::string& root) {
    bool ok = true;
    // The modes are independent: a missing or broken pack makes the result false, but the
    // remaining packs are still loaded.
    for (GameMode mode : {GameMode::Tutorial, GameMode::Adventure, GameMode::Rank}) {
        const std::filesystem::path dir = std::filesystem::path(root) / PackName(mode);
        const std::string manifest = (dir / "manifest.json").string();
        std::vector<std::string>& list = mode == GameMode::Tutorial    ? levelsTutorial
                                         : mode == GameMode::Adventure ? levelsNormal
                                                                       : levelsRank;
        // Cleared before reading, so a second call does not append to the first, and a pack that
        // fails leaves an empty list instead of old paths.
        list.clear();
        const engine::FileText file = engine::ReadBoundedFile(manifest, levels::kMaxManifestBytes);
        if (file.problem == engine::FileProblem::Missing) {
            engine::Logger::Warning(manifest, ": no level pack for this mode");
            ok = false;
            continue;
        }
        if (!file.Ok()) {
            engine::Logger::Error(file.Error());
            ok = false;
            continue;
        }
        try {
            const json doc = json::parse(file.text);
            // Each file name is taken relative to its manifest's folder: "a.json" in the rank pack
            // becomes <root>/rank/a.json. A missing "levels" or "file" key throws and lands in the
            // catch below.
            for (const json& entry : doc.at("levels"))
                list.push_back((dir / entry.at("file").get<std::string>()).string());
        } catch (const json::exception& e) {
            engine::Logger::Error(manifest, ": cannot read the level list (", e.what(), ")");
            // The error may come after some entries were added; dropping them avoids a list that
            // stops partway.
            list.clear();
            ok = false;
        }
    }
    return ok;
}

// The file is not opened here, so a bad path shows up only when level 0 is loaded.
void GameModel::UseSingleLevel(const std::string& file) {
    levelsTutorial = {file};
    levelsNormal = {file};
    levelsRank = {file};
}

std::vector<DetailBoosterPopup> GameModel::DefaultDetailBoosterPopups() {
    std::vector<DetailBoosterPopup> details;
    // Entries follow the order of kBoosterKinds, so looking one up by Booster works only while
    // that table is sorted by id from 0.
    for (const BoosterKind& kind : kBoosterKinds)
        details.push_back(
            {kind.id, BoosterSprite(kind.id), std::string(kind.title), std::string(kind.describe)});
    return details;
}

}  // namespace game
