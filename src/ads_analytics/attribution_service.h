#pragma once

#include <string>

#include "platform/analytics.h"

namespace game {

// Starts the install-attribution service with the build's dev key and app id.
class AttributionService {
public:
    AttributionService(const std::string& devKey, const std::string& appId,
                       platform::Attribution& attribution) {
        attribution.Init(devKey, appId);
        attribution.Start();
    }
};

}  // namespace game
