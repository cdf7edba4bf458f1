#pragma once
// Lines of text as quads from a font's glyph atlas. Pixel units, y up; the pen starts on the baseline.
#include "engine/media/Font.h"
#include "engine/render/GpuCache.h"
#include "engine/render/QuadBatch.h"

#include <glm/glm.hpp>

#include <string_view>

namespace engine {

// Adds one quad per visible glyph of `line` (no line breaks) starting at `pen`; `scale` multiplies the
// glyph metrics (text drawn at one atlas size and shown bigger or smaller). Returns the pen after the line.
glm::vec2 AddGlyphRun(QuadBatch& quads, GpuCache& cache, const Font& font, std::u32string_view line, int pixelSize,
                      glm::vec2 pen, float scale, const glm::vec4& color);

}  // namespace engine
