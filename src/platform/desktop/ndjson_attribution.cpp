/*
 * Records attribution calls as JSON lines with a time, a name and a set of text values. Init and
 * Start are events too and go through SendEvent, the one place where lines are built and appended.
 */
#include "platform/desktop/ndjson_attribution.h"

#include <filesystem>
#include <nlohmann/json.hpp>

namespace platform {

NdjsonAttribution::NdjsonAttribution(const std::string& dataDir, std::function<int64_t()> nowMs)
    : nowMs_(nowMs ? std::move(nowMs) : std::function<int64_t()>(UnixMillis)),
      events_((std::filesystem::path(dataDir) / kEventsFile).string()) {}

void NdjsonAttribution::Init(const std::string& devKey, const std::string& appId) {
    // The key is never written; an empty one is told apart so a missing setting shows.
    SendEvent("init", {{"app_id", appId}, {"dev_key", devKey.empty() ? "" : "***"}});
}

void NdjsonAttribution::Start() {
    SendEvent("start", {});
}

void NdjsonAttribution::SendEvent(const std::string& name,
                                  const std::map<std::string, std::string>& values) {
    nlohmann::ordered_json line = nlohmann::ordered_json::object();
    line["t"] = nowMs_();
    line["name"] = name;
    line["values"] = nlohmann::ordered_json::object();
    // The map is sorted by key, so the values come out in that order whatever order the caller
    // listed them in.
    for (const auto& [key, value] : values)
        line["values"][key] = value;
    events_.Append(line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

}  // namespace platform
