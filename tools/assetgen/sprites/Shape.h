#pragma once
// Shapes as signed distance fields in pixels (negative inside), so every edge is antialiased the same way and a
// shape can be grown, outlined or shadowed by moving the threshold. Coordinates are pixels, y going down.
//
//   {"roundrect": [x, y, w, h], "radius": r}        {"circle": [cx, cy], "radius": r}
//   {"ring": [cx, cy], "radius": r, "width": w}     {"polygon": [[x, y], ...]}
//   {"star": [cx, cy], "outer": r, "inner": r, "points": 5}
//   {"lines": [[x, y], ...], "width": w}            (a polyline of round-capped strokes)
//   {"union": [shape, ...]}  {"subtract": [shape, cut, ...]}  {"intersect": [shape, ...]}
//   {"field": "name"}                               (a distance field the program made, e.g. a rendered figure)
// Any shape may add "grow": px (outwards; negative shrinks, and rounds a polygon's corners when paired with a
// shrink of the points), "offset": [dx, dy] and "rotate": degrees about "pivot": [x, y] (default the canvas centre).
#include "tools/assetgen/sprites/Field.h"

#include <glm/glm.hpp>
#include <nlohmann/json_fwd.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace assetgen {

using FieldMap = std::map<std::string, std::shared_ptr<const DistanceField>>;

class Shape {
public:
    // nullptr and the reason (with the JSON pointer) in `error` when the description is wrong.
    static std::unique_ptr<Shape> Parse(const nlohmann::json& json, const std::string& pointer,
                                        const glm::vec2& canvasCentre, std::string& error,
                                        const FieldMap* fields = nullptr);

    [[nodiscard]] float Distance(glm::vec2 p) const;
    // Antialiased coverage of the pixel whose centre is p.
    [[nodiscard]] float Coverage(glm::vec2 p) const;

private:
    enum class Kind { RoundRect, Circle, Ring, Polygon, Lines, Union, Subtract, Intersect, Field };

    Kind m_kind = Kind::Circle;
    glm::vec2 m_centre{0.0f};
    glm::vec2 m_halfSize{0.0f};
    float m_radius = 0.0f;
    float m_width = 0.0f;
    std::vector<glm::vec2> m_points;
    std::vector<std::unique_ptr<Shape>> m_children;
    std::shared_ptr<const DistanceField> m_field;

    float m_grow = 0.0f;
    glm::vec2 m_offset{0.0f};
    bool m_rotated = false;
    glm::vec2 m_pivot{0.0f};
    float m_cos = 1.0f;
    float m_sin = 0.0f;
};

}  // namespace assetgen
