#include "engine/sdk/SdkSystem.h"

#include "engine/core/Time.h"
#include "engine/sdk/PublisherSdk.h"

namespace engine::sdk {

SdkSystem::SdkSystem(Engine& engine) {
    engine.Schedule(FramePhase::Sdk, this);
}

void SdkSystem::Tick(FramePhase) {
    // Adverts run on the wall clock of the device, not on the game's scaled time.
    Current().Tick(Time::unscaledDeltaTime);
}

}  // namespace engine::sdk
