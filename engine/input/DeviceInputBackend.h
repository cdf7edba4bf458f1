#pragma once
// The device's own pointer and keys, whichever device the build is for: on the desktop SDL's mouse, fingers and
// keyboard (SdlInputBackend), fed with the events the window polls; in a browser the canvas's touch and mouse
// events (PageInput), which the page reports by itself.
#include "engine/input/InputEvent.h"

#include <memory>
#include <vector>

union SDL_Event;

namespace engine {

class DeviceInputBackend : public InputBackend {
public:
    DeviceInputBackend(int windowWidth, int windowHeight);
    ~DeviceInputBackend() override;
    DeviceInputBackend(const DeviceInputBackend&) = delete;
    DeviceInputBackend& operator=(const DeviceInputBackend&) = delete;

    // One event the window polled (the desktop's); the browser build has none and ignores it.
    bool HandleEvent(const SDL_Event& event);
    void Poll(std::vector<InputEvent>& events) override;

private:
    class Device;
    std::unique_ptr<Device> m_device;
};

}  // namespace engine
