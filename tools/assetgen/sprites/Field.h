#pragma once
// A shape given as a grid of signed distances (pixels, negative inside), made from a coverage mask drawn at a
// finer resolution: how a rendered 3D figure joins the shapes of a plate, so it can be outlined, shadowed and
// lit like any drawn shape.
#include <glm/glm.hpp>

#include <memory>
#include <mutex>
#include <vector>

namespace assetgen {

class DistanceField {
public:
    // `inside` is width*height flags at `oversample` times the sprite's resolution (rows from the top). The
    // distances are worked out on first use, so fields made one after another are solved by the painters
    // side by side.
    DistanceField(int width, int height, int oversample, std::vector<uint8_t> inside);

    // Signed distance in sprite pixels at p (sprite pixels); far outside the grid reads as far outside.
    [[nodiscard]] float Distance(glm::vec2 p) const;
    [[nodiscard]] bool Empty() const { return m_empty; }

private:
    int m_width;
    int m_height;
    int m_oversample;
    bool m_empty = true;
    std::vector<uint8_t> m_inside;
    mutable std::once_flag m_solved;
    mutable std::vector<float> m_distance;  // in sprite pixels
};

}  // namespace assetgen
