#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "rules/ranked_run.h"
#include "rules/run.h"
#include "server/catalogue.h"

namespace server::test {

// A folder of its own under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    void Write(const std::string& name, const std::string& text) const;

private:
    std::filesystem::path path_;
};

// A level file of `cards` cards side by side, all free.
std::string FlatLevelJson(int cards);
// A catalogue of flat levels: `rank` ranked levels of 45 cards, `adventure` Adventure levels
// of 30 cards with 6 kinds each.
Catalogue FlatCatalogue(int rank, int adventure);

// A ranked run as a player makes it, through the rules: each level from what the one before
// carried, dealt from seed.ForLevel(k), a tap every `gap` seconds by the casual player's choice,
// until a level is lost or `levels` are played. Texts as rules::WriteRun writes them.
struct PlayedRun {
    std::vector<std::string> hashes;
    std::vector<rules::RunRecord> runs;
    int score = 0;
    rules::End end = rules::End::Playing;
};
PlayedRun PlayRanked(const std::vector<LevelFile>& levels, const rules::Seed& seed, int levels_,
                     double gap = 0.4);
// The daily challenge played the same way.
PlayedRun PlayDaily(const LevelFile& level, const rules::Seed& seed, int number);

// {"name":..., "score":..., "levels":[{"hash":..., "run":...}, ...]}
std::string FinishBody(const std::string& name, int score, const PlayedRun& run);

}  // namespace server::test
