#pragma once
// The outline a sprite is drawn within, so that the canvas fills the part of it that can show and not its
// transparent margins.
#include <glm/glm.hpp>

#include <functional>
#include <vector>

namespace assetgen {

// The smallest box around the pixels for which `visible(x, y)` holds (x from the left, y from the bottom), in
// pixels from the bottom-left corner, counter-clockwise from its bottom-left corner. Each pixel counts as the
// square a bilinear sampler can read it in (half a pixel beyond its own), so nothing outside the box can show.
// Empty when no pixel is visible or when the box would leave out less than a twentieth of the image.
//
// A box and not a polygon cut closer (an octagon round a disc leaves out twice as much): a software
// rasteriser shades the 4 x 4 pixel blocks along every edge between two triangles once for each, and the
// octagon's five inner edges cost a 70-pixel image more than its cut corners saved, measured in bench_render.
[[nodiscard]] std::vector<glm::vec2> VisibleOutline(int width, int height,
                                                    const std::function<bool(int x, int y)>& visible);

}  // namespace assetgen
