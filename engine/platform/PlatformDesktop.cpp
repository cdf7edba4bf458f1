// The frame loop and storage of the desktop build: a plain loop, and files that are durable once written.
#include "engine/platform/Platform.h"

namespace engine {

void Platform::RunFrameLoop(FrameFunction frame, std::function<void()> after) {
    while (frame()) {
    }
    if (after) after();
}

void Platform::PersistData() {}

}  // namespace engine
