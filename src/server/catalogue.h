#pragma once

#include <optional>
#include <string>
#include <vector>

#include "rules/pile.h"
#include "rules/random.h"

namespace server {

// A level file as the server keeps it: its name below the levels folder, the SHA-256 of its
// bytes (what a client's copy must match), its pile and the kinds the game deals on it.
struct LevelFile {
    std::string name;
    std::string hash;
    rules::Pile pile;
    int kinds = 0;
};

// The day's challenge: the same for everyone on a UTC day, chosen from the date alone.
struct DailyChoice {
    int64_t day = 0;
    std::string date;
    int number = 0;
    rules::Seed seed;
    const LevelFile* level = nullptr;
};

// The levels the server checks runs on: the ranked pack in order, and the Adventure pack the
// daily challenge draws from.
class Catalogue {
public:
    Catalogue(std::vector<LevelFile> rank, std::vector<LevelFile> adventure);

    // Reads <levels>/rank and <levels>/adventure (manifest.json and each level it lists) and the
    // game's config (game.json) for the kinds of each Adventure level.
    static std::optional<Catalogue> Load(const std::string& levelsDir,
                                         const std::string& configPath, std::string& error);

    const std::vector<LevelFile>& Rank() const { return rank_; }
    const std::vector<LevelFile>& Adventure() const { return adventure_; }
    DailyChoice Daily(int64_t day) const;

    // The first Adventure level a daily challenge may be: the ones before teach the game.
    static constexpr int kFirstDailyLevel = 10;

private:
    std::vector<LevelFile> rank_;
    std::vector<LevelFile> adventure_;
};

// A regular file of at most `maxBytes`; false with `error` naming the file otherwise.
bool ReadSmallFile(const std::string& path, size_t maxBytes, std::string& text, std::string& error);

}  // namespace server
