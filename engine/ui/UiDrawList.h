#pragma once
// What a canvas draws this frame, ready for the renderer: textured, tinted quads in screen pixels, back to front.
//
// Vertices come four per quad (bottom-left, top-left, top-right, bottom-right; two triangles 0-1-2 and 0-2-3),
// positions in screen pixels from the bottom-left corner, y up; uv 0..1 with v going up like Texture rows;
// colour with straight alpha, canvas-group alpha included. Consecutive quads with the same texture and clip
// share one command. A command without a texture draws plain colour (sample white). A clip is a screen-pixel
// box the quads are cut to (scissor).
#include "engine/core/Geometry.h"
#include "engine/media/Texture.h"
#include "engine/ui/Graphic.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace engine {

struct UiDrawCommand {
    std::shared_ptr<const Texture> texture;
    std::optional<Rect> clip;
    std::uint32_t firstVertex = 0;
    std::uint32_t vertexCount = 0;  // a multiple of 4
};

struct UiDrawList {
    std::vector<UiVertex> vertices;
    std::vector<UiDrawCommand> commands;

    void Clear() {
        vertices.clear();
        commands.clear();
    }
    [[nodiscard]] size_t QuadCount() const { return vertices.size() / 4; }
};

}  // namespace engine
