#include "levels/manifest.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

namespace levels {

using nlohmann::ordered_json;

namespace {

// Four decimals keep a manifest readable; the intervals are worked out again from the counts.
double Rounded(double share) {
    return std::round(share * 1e4) / 1e4;
}

LevelDifficulty ReadDifficulty(const ordered_json& d) {
    LevelDifficulty out;
    out.deals = d.at("deals").get<int>();
    for (const auto& [skill, rate] : d.at("players").items()) {
        out.players.push_back(
            {skill, WilsonRate(rate.at("wins").get<int>(), rate.at("deals").get<int>())});
    }
    out.winnable = d.at("winnable").get<double>();
    out.undecided = d.at("undecided").get<double>();
    const ordered_json& slots = d.at("slots");
    out.slotDeals = slots.at("deals").get<int>();
    out.slotMedianLow = slots.at("low").get<int>();
    out.slotMedianHigh = slots.at("high").get<int>();
    out.slotMax = slots.at("max").get<int>();
    out.slotUndecided = slots.at("undecided").get<double>();
    out.hiddenAtStart = d.at("hidden").get<double>();
    return out;
}

ordered_json DifficultyJson(const LevelDifficulty& d) {
    ordered_json players = ordered_json::object();
    for (const LevelDifficulty::Player& p : d.players) {
        players[p.skill] = {{"wins", p.rate.wins},
                            {"deals", p.rate.trials},
                            {"rate", Rounded(p.rate.rate)},
                            {"low", Rounded(p.rate.low)},
                            {"high", Rounded(p.rate.high)}};
    }
    return {{"deals", d.deals},
            {"players", players},
            {"winnable", Rounded(d.winnable)},
            {"undecided", Rounded(d.undecided)},
            {"slots",
             {{"deals", d.slotDeals},
              {"low", d.slotMedianLow},
              {"high", d.slotMedianHigh},
              {"max", d.slotMax},
              {"undecided", Rounded(d.slotUndecided)}}},
            {"hidden", Rounded(d.hiddenAtStart)}};
}

}  // namespace

const Rate* LevelDifficulty::RateOf(std::string_view skill) const {
    for (const Player& p : players) {
        if (p.skill == skill)
            return &p.rate;
    }
    return nullptr;
}

std::optional<Manifest> ParseManifest(std::string_view text, const std::string& name,
                                      std::string* error) {
    try {
        const ordered_json doc = ordered_json::parse(text);
        Manifest m;
        m.mode = doc.at("mode").get<std::string>();
        m.seed = doc.at("seed").get<uint64_t>();
        m.deals = doc.at("deals").get<int>();
        m.capacity = doc.at("capacity").get<int>();
        m.checkDeals = doc.at("check").at("deals").get<int>();
        m.checkNodeLimit = doc.at("check").at("nodeLimit").get<int64_t>();
        if (doc.contains("measure")) {
            const ordered_json& measure = doc.at("measure");
            MeasureSettings settings;
            settings.deals = measure.at("deals").get<int>();
            settings.seed = measure.at("seed").get<uint64_t>();
            settings.capacity = measure.at("capacity").get<int>();
            settings.nodeLimit = measure.at("nodeLimit").get<int64_t>();
            settings.slotDeals = measure.at("slotDeals").get<int>();
            m.measure = settings;
        }
        for (const auto& e : doc.at("levels")) {
            ManifestEntry entry;
            entry.file = e.at("file").get<std::string>();
            entry.name = e.at("name").get<std::string>();
            entry.shape = e.at("shape").get<std::string>();
            entry.kinds = e.at("kinds").get<int>();
            entry.cards = e.at("cards").get<int>();
            entry.seed = e.at("seed").get<uint64_t>();
            entry.optimalWinRate = e.at("optimalWinRate").get<double>();
            entry.unknownShare = e.at("unknownShare").get<double>();
            entry.greedyWinRate = e.at("greedyWinRate").get<double>();
            entry.slotPeak = e.at("slotPeak").get<int>();
            entry.checkWins = e.at("checkWins").get<int>();
            entry.target = e.at("target").get<double>();
            entry.rest = e.at("rest").get<bool>();
            if (e.contains("difficulty"))
                entry.difficulty = ReadDifficulty(e.at("difficulty"));
            m.levels.push_back(std::move(entry));
        }
        return m;
    } catch (const nlohmann::json::exception& e) {
        if (error)
            *error = name + ": " + e.what();
        return std::nullopt;
    }
}

bool WriteManifest(const Manifest& m, const std::string& path, std::string* error) {
    ordered_json doc;
    doc["mode"] = m.mode;
    doc["seed"] = m.seed;
    doc["deals"] = m.deals;
    doc["capacity"] = m.capacity;
    doc["check"] = {{"deals", m.checkDeals}, {"nodeLimit", m.checkNodeLimit}};
    if (m.measure) {
        doc["measure"] = {{"deals", m.measure->deals},
                          {"seed", m.measure->seed},
                          {"capacity", m.measure->capacity},
                          {"nodeLimit", m.measure->nodeLimit},
                          {"slotDeals", m.measure->slotDeals}};
    }
    std::string out = doc.dump(2);
    out.erase(out.size() - 2);  // reopen the object for the one-line-per-level list
    out += ",\n  \"levels\": [";
    for (size_t i = 0; i < m.levels.size(); ++i) {
        const ManifestEntry& e = m.levels[i];
        ordered_json level = {{"file", e.file},
                              {"name", e.name},
                              {"shape", e.shape},
                              {"kinds", e.kinds},
                              {"cards", e.cards},
                              {"seed", e.seed},
                              {"optimalWinRate", e.optimalWinRate},
                              {"unknownShare", e.unknownShare},
                              {"greedyWinRate", e.greedyWinRate},
                              {"slotPeak", e.slotPeak},
                              {"checkWins", e.checkWins},
                              {"target", e.target},
                              {"rest", e.rest}};
        if (e.difficulty)
            level["difficulty"] = DifficultyJson(*e.difficulty);
        out += (i ? ",\n    " : "\n    ") + level.dump();
    }
    out += "\n  ]\n}\n";
    std::ofstream file(path, std::ios::trunc);
    file << out;
    if (!file) {
        if (error)
            *error = path + ": cannot write the file";
        return false;
    }
    return true;
}

}  // namespace levels
