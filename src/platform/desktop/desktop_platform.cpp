/*
 * Builds the desktop implementations and gives the runtime's platform link plain pointers to them,
 * so this object has to stay alive for as long as the link is used.
 */
#include "platform/desktop/desktop_platform.h"

#include "engine/core/runtime.h"

namespace platform {

// The offline option goes to both the device and the HTTP client.
DesktopPlatform::DesktopPlatform(engine::Runtime& runtime, const std::string& dataDir,
                                 const DeviceOptions& device, AdBehaviour ads)
    : preferences_(dataDir),
      device_(runtime, device),
      timer_(runtime),
      ads_(runtime, ads),
      analytics_(runtime, dataDir),
      attribution_(dataDir),
      http_(runtime, device.offline) {}

void DesktopPlatform::Install(engine::Runtime& runtime) {
    Platform& p = runtime.GetSystem<PlatformLink>().platform;
    p.preferences = &preferences_;
    p.device = &device_;
    p.haptics = &haptics_;
    p.timer = &timer_;
    p.ads = &ads_;
    p.analytics = &analytics_;
    p.attribution = &attribution_;
    p.http = &http_;
}

}  // namespace platform
