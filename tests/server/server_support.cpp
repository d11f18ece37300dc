/*
 * Builds the material the server tests feed in: temporary folders, simple levels whose cards are
 * all free, and runs played through the real rules. A run is played by making greedy taps on a
 * live game and recording them, then replaying the record to get its score and end. FinishBody
 * turns such a run into the JSON a finish request carries. Hashes and runs are kept in two lists
 * that match by index, and that pairing has to survive any change a test makes.
 */
#include "server/server_support.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <random>

#include "levels/board.h"
#include "levels/greedy.h"
#include "levels/level_asset.h"
#include "levels/sha256.h"
#include "rules/replay.h"

namespace server::test {

TempDir::TempDir() {
    std::random_device random;
    const auto base = std::filesystem::temp_directory_path();
    // create_directory returns false when the folder already exists, so a name in use leads to
    // another number and two tests never share a folder. Other errors throw.
    do {
        path_ = base / ("tiletray-server-test-" + std::to_string(random()));
    } while (!std::filesystem::create_directory(path_));
}

TempDir::~TempDir() {
    // The error_code form reports a failed removal through `ec` instead of throwing, which a
    // destructor must not do.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void TempDir::Write(const std::string& name, const std::string& text) const {
    const auto file = path_ / name;
    // Makes the folders in between, so a name such as "web/index.html" works in an empty folder.
    // Binary mode keeps the bytes as given.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

std::string FlatLevelJson(int cards) {
    nlohmann::json nodes = nlohmann::json::array();
    nlohmann::json root = nlohmann::json::array();
    // Nine cards a row, 60 apart: card 10 lies at (60, 60) and card 44, the last of 45, at (480,
    // 240). Each card is a root without parents or children, so none waits for another.
    for (int i = 0; i < cards; ++i) {
        nodes.push_back({{"id", i},
                         {"position", {(i % 9) * 60, (i / 9) * 60}},
                         {"parentCount", 0},
                         {"children", nlohmann::json::array()}});
        root.push_back(i);
    }
    return nlohmann::json{{"rect", {{"x", 0}, {"y", 0}, {"width", 480}, {"height", 600}}},
                          {"root", root},
                          {"nodes", nodes}}
        .dump();
}

namespace {

LevelFile FlatFile(const std::string& name, int cards, int kinds) {
    const std::string text = FlatLevelJson(cards);
    LevelFile f;
    f.name = name;
    // The hash is taken from the text that is parsed below. The name is not part of that text, so
    // flat levels with the same number of cards share one hash; only a different card count gives
    // a different one.
    f.hash = levels::Sha256::Hex(text);
    f.pile = levels::PileOf(*game::ParseLevelJson(text, name).level);
    f.kinds = kinds;
    return f;
}

rules::RunRecord PlayLevel(const LevelFile& level, const rules::LevelSetup& setup,
                           const rules::Seed& seed, double gap) {
    rules::RunRecord run;
    run.level = level.name;
    run.setup = setup;
    run.seed = seed;
    rules::Game game(level.pile, setup, seed);
    // Taps come at 0.6, 1.0, 1.4 s and so on with a gap of 0.4. The loop ends when the game is
    // over, when no card can be chosen or when a tap is refused.
    double t = 0.6;
    while (!game.Over()) {
        const int card = levels::ChooseGreedyCard(game.GetBoard(), game.GetTray());
        if (card < 0)
            break;
        const rules::Move m{t, rules::MoveKind::Tap, card};
        if (!game.Apply(m).Ok())
            break;
        // Recorded only after the game accepted it, so the record has no move that a replay would
        // refuse.
        run.moves.push_back(m);
        t += gap;
    }
    return run;
}

}  // namespace

Catalogue FlatCatalogue(int rank, int adventure) {
    std::vector<LevelFile> r;
    std::vector<LevelFile> a;
    for (int i = 0; i < rank; ++i)
        r.push_back(FlatFile("rank/" + std::to_string(i) + ".json", 45, rules::kRankKinds));
    for (int i = 0; i < adventure; ++i)
        a.push_back(FlatFile("adventure/" + std::to_string(i) + ".json", 30, 6));
    return Catalogue(std::move(r), std::move(a));
}

PlayedRun PlayRanked(const std::vector<LevelFile>& levels, const rules::Seed& seed, int count,
                     double gap) {
    PlayedRun played;
    rules::Carry carry;
    for (int k = 0; k < count && k < int(levels.size()); ++k) {
        rules::RunRecord run =
            PlayLevel(levels[size_t(k)], rules::RankSetup(k, carry), seed.ForLevel(k), gap);
        const rules::ReplayResult r = rules::Replay(levels[size_t(k)].pile, run);
        // The next level starts from this score and stock, so the score of the last level played
        // is the total of the run and is assigned below, not added.
        carry = {r.figures.score, r.figures.stock};
        played.hashes.push_back(levels[size_t(k)].hash);
        played.runs.push_back(std::move(run));
        played.score = r.figures.score;
        played.end = r.figures.end;
        if (r.figures.end != rules::End::Won)
            break;
    }
    return played;
}

// Uses the seed as it is, without ForLevel, since a daily run has one level.
PlayedRun PlayDaily(const LevelFile& level, const rules::Seed& seed, int number) {
    PlayedRun played;
    played.runs.push_back(PlayLevel(level, rules::DailySetup(number, level.kinds), seed, 0.4));
    const rules::ReplayResult r = rules::Replay(level.pile, played.runs[0]);
    played.hashes.push_back(level.hash);
    played.score = r.figures.score;
    played.end = r.figures.end;
    return played;
}

// The score is passed apart from the run so that a test can claim a different one. `hashes` needs
// an entry for each run, and dump() throws if the name is not valid UTF-8.
std::string FinishBody(const std::string& name, int score, const PlayedRun& run) {
    nlohmann::json levels = nlohmann::json::array();
    for (size_t i = 0; i < run.runs.size(); ++i)
        levels.push_back({{"hash", run.hashes[i]}, {"run", rules::WriteRun(run.runs[i])}});
    return nlohmann::json{{"name", name}, {"score", score}, {"levels", levels}}.dump();
}

}  // namespace server::test
