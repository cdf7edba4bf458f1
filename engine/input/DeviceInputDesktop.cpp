// The desktop's device input: SDL's events, as the window polls them.
#include "engine/input/DeviceInputBackend.h"
#include "engine/input/SdlInputBackend.h"

namespace engine {

class DeviceInputBackend::Device : public SdlInputBackend {
public:
    using SdlInputBackend::SdlInputBackend;
};

DeviceInputBackend::DeviceInputBackend(int windowWidth, int windowHeight)
    : m_device(std::make_unique<Device>(windowWidth, windowHeight)) {}

DeviceInputBackend::~DeviceInputBackend() = default;

bool DeviceInputBackend::HandleEvent(const SDL_Event& event) {
    return m_device->HandleEvent(event);
}

void DeviceInputBackend::Poll(std::vector<InputEvent>& events) {
    m_device->Poll(events);
}

}  // namespace engine
