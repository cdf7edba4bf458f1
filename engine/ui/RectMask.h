#pragma once
// Clips everything below it to its rect, for drawing and for pointer hits (scroll views' viewports).
// The clip is the screen-space box around the rect, so it suits rects that are not rotated.
#include "engine/core/Component.h"

namespace engine {

class RectMask : public Component {};

}  // namespace engine
