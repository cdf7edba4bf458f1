#pragma once
// Rect, Ray and Bounds live in the core, shared with physics and the UI.
#include "engine/core/Geometry.h"
