#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/analytics.h"
#include "platform/desktop/ndjson_writer.h"

namespace platform {

// The desktop attribution service: every call becomes one line of attribution.ndjson in the data
// directory, {"t":<unix ms>,"name":…,"values":{…}}. Init is logged as "init" with the app id
// and the dev key masked as "***" (it is a secret of the build); Start as "start".
class NdjsonAttribution : public Attribution {
public:
    static constexpr const char* kEventsFile = "attribution.ndjson";

    // `nowMs` tells the time in Unix milliseconds (the system clock when empty).
    explicit NdjsonAttribution(const std::string& dataDir, std::function<int64_t()> nowMs = {});

    void Init(const std::string& devKey, const std::string& appId) override;
    void Start() override;
    void SendEvent(const std::string& name,
                   const std::map<std::string, std::string>& values) override;

private:
    std::function<int64_t()> nowMs_;
    NdjsonWriter events_;
};

}  // namespace platform
