/*
 * Loads the level packs and the game's config once, then picks each day's challenge from them.
 * Loading stops at the first file that fails, with its message in error, so a catalogue it returns
 * has levels in both packs and a kind count on every level. The daily choice uses no clock and
 * keeps no state: it hashes the date text, so the same packs and date give the same level and
 * seed.
 */
#include "server/catalogue.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "levels/board.h"
#include "levels/level_asset.h"
#include "levels/manifest.h"
#include "levels/sha256.h"
#include "rules/ranked_run.h"
#include "server/calendar.h"

namespace server {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr size_t kMaxConfigBytes = size_t(1) << 20;
// What the game accepts as a level's kinds.
constexpr int kMinKinds = 1;
constexpr int kMaxKinds = 100;
// The game.json keys that change the tuning a run is played with; the server checks runs
// against the game's defaults, so a config that sets one is refused at start-up.
constexpr const char* kTuningKeys[] = {"maxCardOnBar", "timeMovingCard", "timeDestroyCard",
                                       "combo2",       "combo3",         "combo4"};

// Appends the levels in manifest order, which becomes their numbering. One bad level fails the
// whole pack, since skipping it would shift the number of every level after it.
bool ReadPack(const fs::path& root, const std::string& mode, std::vector<LevelFile>& out,
              std::string& error) {
    const fs::path dir = root / mode;
    std::string text;
    if (!ReadSmallFile((dir / "manifest.json").string(), levels::kMaxManifestBytes, text, error))
        return false;
    const auto manifest = levels::ParseManifest(text, (dir / "manifest.json").string(), &error);
    if (!manifest)
        return false;
    for (const levels::ManifestEntry& entry : manifest->levels) {
        const fs::path file = dir / entry.file;
        std::string bytes;
        if (!ReadSmallFile(file.string(), game::kMaxLevelFileBytes, bytes, error))
            return false;
        const game::LevelLoadResult level = game::ParseLevelJson(bytes, file.string());
        if (!level.level) {
            error = level.errors.empty() ? file.string() + ": not a level" : level.errors.front();
            return false;
        }
        LevelFile f;
        f.name = mode + "/" + entry.file;
        // The hash is taken over the raw bytes, not the parsed level, so even a change of
        // whitespace gives a different one.
        f.hash = levels::Sha256::Hex(bytes);
        f.pile = levels::PileOf(*level.level);
        out.push_back(std::move(f));
    }
    if (out.empty()) {
        error = (dir / "manifest.json").string() + ": lists no level";
        return false;
    }
    return true;
}

bool ReadKinds(const std::string& path, std::vector<int>& kinds, std::string& error) {
    std::string text;
    if (!ReadSmallFile(path, kMaxConfigBytes, text, error))
        return false;
    // With exceptions off, malformed text yields a discarded value, which the object check below
    // refuses too.
    const json doc = json::parse(text, nullptr, false);
    if (!doc.is_object()) {
        error = path + ": not a JSON object";
        return false;
    }
    for (const char* key : kTuningKeys) {
        if (doc.contains(key)) {
            error = path + ": \"" + key +
                    "\" changes the tuning, but ranked runs are checked with the game's defaults";
            return false;
        }
    }
    const auto list = doc.find("amountImageNormal");
    if (list == doc.end() || !list->is_array() || list->empty()) {
        error = path + ": \"amountImageNormal\" must list the kinds of each Adventure level";
        return false;
    }
    for (const json& entry : *list) {
        // The range is checked at 64 bits before the value is narrowed to int, so a huge number is
        // refused instead of wrapping into range.
        if (!entry.is_number_integer() || entry.get<int64_t>() < kMinKinds ||
            entry.get<int64_t>() > kMaxKinds) {
            error = path + ": \"amountImageNormal\" holds " + entry.dump() + ", not " +
                    std::to_string(kMinKinds) + " to " + std::to_string(kMaxKinds);
            return false;
        }
        kinds.push_back(entry.get<int>());
    }
    return true;
}

// Takes the first eight bytes with the highest first, so the result does not depend on the
// machine's byte order.
uint64_t FirstWord(const std::array<uint8_t, 32>& digest) {
    uint64_t word = 0;
    for (int i = 0; i < 8; ++i)
        word = word << 8 | digest[size_t(i)];
    return word;
}

}  // namespace

// Checks type and size before allocating, so a directory or an oversized file is refused without
// being read. On failure text may already have been resized, so callers should use it only on
// true.
bool ReadSmallFile(const std::string& path, size_t maxBytes, std::string& text,
                   std::string& error) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec || !fs::is_regular_file(status)) {
        error = path + (ec || !fs::exists(status) ? ": missing" : ": not a regular file");
        return false;
    }
    const auto size = fs::file_size(path, ec);
    if (ec || size > maxBytes) {
        error = path + ": larger than " + std::to_string(maxBytes) + " bytes";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    text.assign(size_t(size), '\0');
    // A file that could not be opened fails here as well, as does one that has shrunk since its
    // size was taken; an empty file passes.
    if (!in.read(text.data(), std::streamsize(size))) {
        error = path + ": cannot be read";
        return false;
    }
    return true;
}

Catalogue::Catalogue(std::vector<LevelFile> rank, std::vector<LevelFile> adventure)
    : rank_(std::move(rank)), adventure_(std::move(adventure)) {}

std::optional<Catalogue> Catalogue::Load(const std::string& levelsDir,
                                         const std::string& configPath, std::string& error) {
    std::vector<LevelFile> rank;
    std::vector<LevelFile> adventure;
    std::vector<int> kinds;
    // The order matters only for which error is reported. ReadKinds succeeds only with a non-empty
    // list, which keeps kinds.size() - 1 below from wrapping.
    if (!ReadPack(levelsDir, "rank", rank, error) ||
        !ReadPack(levelsDir, "adventure", adventure, error) || !ReadKinds(configPath, kinds, error))
        return std::nullopt;
    // As the game deals them: the last entry stands for every later level.
    for (size_t i = 0; i < adventure.size(); ++i)
        adventure[i].kinds = kinds[std::min(i, kinds.size() - 1)];
    for (LevelFile& f : rank)
        f.kinds = rules::kRankKinds;
    return Catalogue(std::move(rank), std::move(adventure));
}

DailyChoice Catalogue::Daily(int64_t day) const {
    DailyChoice c;
    c.day = day;
    c.date = DateText(day);
    const int count = int(adventure_.size());
    // With 40 levels the choice falls on 10 to 39. With 10 or fewer there is nothing past the
    // first ones, so the whole pack is used.
    const int first = count > kFirstDailyLevel ? kFirstDailyLevel : 0;
    // The level and the seed hash different texts, so one does not follow from the other. Changing
    // either text, or the number of levels, changes the challenge of days already played.
    const uint64_t pick = FirstWord(levels::Sha256::Of("tiletray daily level " + c.date));
    c.number = first + int(pick % uint64_t(std::max(count - first, 1)));
    // The digest's 64 hex digits are a full generator state; the result is dereferenced unchecked,
    // so this relies on Parse accepting that form.
    c.seed = *rules::Seed::Parse(levels::Sha256::Hex("tiletray daily seed " + c.date));
    // Points into this catalogue's own list, so the choice must not outlive it. It is null only
    // for an empty pack, which Load refuses but the constructor allows.
    c.level = count > 0 ? &adventure_[size_t(c.number)] : nullptr;
    return c;
}

}  // namespace server
