/*
 * Reduces the pixels a predicate accepts to one padded box clamped to the image, or to an empty
 * list when no box is worth having.
 */
#include "tools/assetgen/sprites/Outline.h"

#include <algorithm>
#include <limits>

namespace assetgen {

std::vector<glm::vec2> VisibleOutline(int width, int height, const std::function<bool(int x, int y)>& visible) {
    constexpr float kFar = std::numeric_limits<float>::max();
    glm::vec2 lo(kFar), hi(-kFar);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (!visible(x, y)) continue;
            // A bilinear sampler reads this pixel anywhere within one pixel of its centre.
            const glm::vec2 centre(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            lo = glm::min(lo, centre - 1.0f);
            hi = glm::max(hi, centre + 1.0f);
        }
    // `lo` still holds its huge start value when no pixel was visible.
    if (lo.x > hi.x) return {};
    const glm::vec2 size(static_cast<float>(width), static_cast<float>(height));
    lo = glm::max(lo, glm::vec2(0.0f));
    hi = glm::min(hi, size);
    const glm::vec2 box = hi - lo;
    // On a 100 by 100 image a 98 by 98 box (96%) is dropped, a 97 by 97 one (94%) kept.
    if (box.x * box.y > 0.95f * size.x * size.y) return {};
    return {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
}

}  // namespace assetgen
