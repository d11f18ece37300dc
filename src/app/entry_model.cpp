#include "app/entry_model.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/logger.h"

namespace game {

bool EntryModel::LoadFrom(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        engine::Logger::Warning("cannot read the build settings ", path, "; using the defaults");
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json json = nlohmann::json::parse(text.str(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        engine::Logger::Warning("the build settings ", path,
                                " are not a JSON object; using the defaults");
        return false;
    }
    bool ok = true;
    const std::pair<const char*, std::string*> fields[] = {
        {"attributionDevKey", &attributionDevKey},
        {"attributionAppIdAndroid", &attributionAppIdAndroid},
        {"tosURL", &tosURL},
        {"privacyURL", &privacyURL},
        {"rateURL", &rateURL},
        {"sdkKey", &sdkKey},
        {"rewardedIdAndroid", &rewardedIdAndroid}};
    for (const auto& [name, field] : fields) {
        auto it = json.find(name);
        if (it == json.end())
            continue;
        if (!it->is_string()) {
            // Only the field's name: its value may be a key.
            engine::Logger::Warning("the build settings ", path, ": \"", name,
                                    "\" is not a text; keeping its default");
            ok = false;
            continue;
        }
        *field = it->get<std::string>();
    }
    return ok;
}

}  // namespace game
