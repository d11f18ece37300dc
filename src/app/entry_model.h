#pragma once

#include <cstddef>
#include <string>

#include "engine/core/object.h"

namespace game {

// The per-build identifiers and addresses of the entry scene. The keys are settings: they are
// handed to the services and never written to the log.
class EntryModel : public engine::Component {
public:
    std::string attributionDevKey;
    std::string attributionAppIdAndroid;
    std::string tosURL = "url";
    std::string privacyURL = "url";
    std::string rateURL = "url";
    std::string sdkKey;
    std::string rewardedIdAndroid;

    static constexpr size_t kMaxFileBytes = size_t(1) << 20;

    // Takes the fields a build file gives; an unreadable or malformed file, or one that is not a
    // regular file of at most kMaxFileBytes, is reported with its name and changes nothing, a
    // field of the wrong type keeps its value. False on any problem.
    bool LoadFrom(const std::string& path);
};

}  // namespace game
