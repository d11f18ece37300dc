/*
 * Reads the build settings from a JSON file of limited size into the model's text fields, changing
 * only those for which the file holds a text. An unreadable or malformed file leaves the whole
 * model as it was.
 */
#include "app/entry_model.h"

#include <nlohmann/json.hpp>

#include "engine/core/bounded_file.h"
#include "engine/core/logger.h"

namespace game {

bool EntryModel::LoadFrom(const std::string& path) {
    const engine::FileText file = engine::ReadBoundedFile(path, kMaxFileBytes);
    if (!file.Ok()) {
        engine::Logger::Warning("cannot read the build settings ", file.Error(),
                                "; using the defaults");
        return false;
    }
    // The last argument turns parse exceptions off, so broken JSON gives a discarded value, tested
    // next. Valid JSON of another kind, such as a list, is refused there too.
    nlohmann::json json = nlohmann::json::parse(file.text, nullptr, false);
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
        // A missing field is no error: it keeps its default and the result can still be true.
        if (it == json.end())
            continue;
        if (!it->is_string()) {
            // Only the field's name: its value may be a key.
            engine::Logger::Warning("the build settings ", path, ": \"", name,
                                    "\" is not a text; keeping its default");
            // One bad field does not stop the rest: with a number as tosURL and a text as sdkKey,
            // sdkKey is still taken and the result is false.
            ok = false;
            continue;
        }
        *field = it->get<std::string>();
    }
    return ok;
}

}  // namespace game
