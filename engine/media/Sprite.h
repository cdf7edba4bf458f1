#pragma once
// A rectangle of a texture with a pivot, as drawn by UI images and particles.
#include "engine/media/Geometry.h"
#include "engine/media/Texture.h"

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Sprite {
public:
    static constexpr std::array<std::string_view, 1> kExtensions{".png"};
    // The whole image as a sprite, clamped bilinear texture. A sidecar beside it ("name.sprite.json" for
    // "name.png": {"border": [left, bottom, right, top], "pivot": [x, y], "pixelsPerUnit": 100,
    // "outline": [[x, y], ...]}, every member optional) gives its nine-slice borders in pixels, pivot, scale and
    // outline; without one the pivot is the centre, there are no borders or outline and 100 pixels make a unit.
    // A bad member is one error line and keeps its default.
    static std::shared_ptr<Sprite> LoadFromFile(const std::filesystem::path& file);
    // A sprite on part of a texture. rect is in pixels from the bottom-left; pivot is normalised in the rect.
    // A rect outside the texture is clipped to it (one error line).
    static std::shared_ptr<Sprite> Create(std::shared_ptr<const Texture> texture, const Rect& rect,
                                          const glm::vec2& pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100.0f);

    [[nodiscard]] const std::shared_ptr<const Texture>& GetTexture() const { return m_texture; }
    [[nodiscard]] const Rect& GetRect() const { return m_rect; }
    // Normalised in the rect (0,0 bottom-left, 1,1 top-right).
    [[nodiscard]] const glm::vec2& Pivot() const { return m_pivot; }
    [[nodiscard]] float PixelsPerUnit() const { return m_pixelsPerUnit; }
    // Texture coordinates of the rect: (uMin, vMin, uMax, vMax), v going up like the pixel rows.
    [[nodiscard]] glm::vec4 UV() const;
    // Size in pixels (the rect's size): what an image's "native size" takes.
    [[nodiscard]] glm::vec2 Size() const { return {m_rect.width, m_rect.height}; }

    // Nine-slice borders in pixels: left, bottom, right, top.
    glm::vec4 border{0.0f};
    // Where the sprite can show: a convex polygon in pixels of the rect from its bottom-left corner,
    // counter-clockwise, 3 to kMostOutlineCorners corners (tools/assetgen writes one around the visible pixels).
    // A simple image fills only this part of its rect. Empty: the whole rect.
    std::vector<glm::vec2> outline;
    static constexpr size_t kMostOutlineCorners = 16;
    std::string name;

private:
    std::shared_ptr<const Texture> m_texture;
    Rect m_rect;
    glm::vec2 m_pivot{0.5f, 0.5f};
    float m_pixelsPerUnit = 100.0f;
};

}  // namespace engine
