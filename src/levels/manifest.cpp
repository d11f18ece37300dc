/*
 * Converts a pack's manifest between JSON text and Manifest structs. Reading works on text already
 * in memory and either yields a complete manifest or nothing; writing builds the text by hand
 * around the JSON library so that each level takes a single line. The two sides share their key
 * names, so a key that is added or renamed has to change in both.
 */
#include "levels/manifest.h"

#include <fstream>
#include <nlohmann/json.hpp>

namespace levels {

using nlohmann::ordered_json;

std::optional<Manifest> ParseManifest(std::string_view text, const std::string& name,
                                      std::string* error) {
    // Both at() on a missing key and get() on a value of the wrong type throw, like a syntax error
    // does, so the single catch below handles them all and a half-filled manifest is never
    // returned. Keys not asked for are ignored.
    try {
        const ordered_json doc = ordered_json::parse(text);
        Manifest m;
        m.mode = doc.at("mode").get<std::string>();
        m.seed = doc.at("seed").get<uint64_t>();
        m.deals = doc.at("deals").get<int>();
        m.capacity = doc.at("capacity").get<int>();
        m.checkDeals = doc.at("check").at("deals").get<int>();
        m.checkNodeLimit = doc.at("check").at("nodeLimit").get<int64_t>();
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
    // Every inner pair starts with a string, so the library builds an object here, not an array of
    // arrays.
    doc["check"] = {{"deals", m.checkDeals}, {"nodeLimit", m.checkNodeLimit}};
    std::string out = doc.dump(2);
    // The indented dump ends in a newline and a closing brace; these two characters go, and the
    // brace is written again after the list.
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
        // The separator comes before every entry but the first, so no trailing comma appears, and
        // an empty list still gives valid JSON.
        out += (i ? ",\n    " : "\n    ") + level.dump();
    }
    out += "\n  ]\n}\n";
    std::ofstream file(path, std::ios::trunc);
    file << out;
    // A failed open leaves the stream failed and the insertion then does nothing, so this test
    // covers the open too.
    if (!file) {
        if (error)
            *error = path + ": cannot write the file";
        return false;
    }
    return true;
}

}  // namespace levels
