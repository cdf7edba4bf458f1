/*
 * Builds a tree of shapes from JSON and answers how far a point lies from its edge. Parse checks
 * the whole description up front and recurses for union, subtract and intersect, so Distance can
 * index points and children without testing them again. Distance undoes the shape's offset and
 * rotation on the sample point, measures the plain geometry, and takes off `grow` last; children
 * do the same with their own settings inside their parent's space. Coverage turns that distance
 * into an antialiased pixel value.
 */
#include "tools/assetgen/sprites/Shape.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace assetgen {

namespace {

bool ReadVec2(const nlohmann::json& j, glm::vec2& out) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return false;
    out = {j[0].get<float>(), j[1].get<float>()};
    return true;
}

// A missing optional key succeeds and leaves `out` alone, so the caller's initial value serves as
// the default. A key of the wrong type fails whether required or not.
bool ReadNumber(const nlohmann::json& parent, const char* key, float& out, bool required) {
    if (!parent.contains(key)) return !required;
    if (!parent[key].is_number()) return false;
    out = parent[key].get<float>();
    return true;
}

float SegmentDistance(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    const glm::vec2 pa = p - a, ba = b - a;
    const float len2 = glm::dot(ba, ba);
    // Clamping holds the nearest point between the ends, which is what rounds the caps: from (0,0)
    // to (10,0), the point (13,4) gives h = 1 and distance 5. A segment of zero length is measured
    // as the point `a`.
    const float h = len2 > 0.0f ? std::clamp(glm::dot(pa, ba) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::length(pa - ba * h);
}

// Exact distance to a simple polygon, signed by the even-odd rule.
float PolygonDistance(glm::vec2 p, const std::vector<glm::vec2>& v) {
    // Squared distances are compared throughout, and one square root is taken at the end. `v` must
    // not be empty; Parse lets no polygon through with fewer than three points.
    float d = glm::dot(p - v[0], p - v[0]);
    float sign = 1.0f;
    // `j` trails `i` and starts at the last point, so the closing edge is covered too.
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        const glm::vec2 e = v[j] - v[i];
        const glm::vec2 w = p - v[i];
        const glm::vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
        d = std::min(d, glm::dot(b, b));
        const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        // The sign flips for each edge that crosses the horizontal line through `p` on its right;
        // an odd number of flips means inside. Using >= at one end and < at the other makes a
        // corner shared by two edges count properly when `p` is level with it.
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sign = -sign;
    }
    return sign * std::sqrt(d);
}

}  // namespace

// The first known key in the order tested below decides the kind, so a description holding both
// "roundrect" and "circle" is a roundrect. `canvasCentre` and `fields` pass unchanged to the
// children.
std::unique_ptr<Shape> Shape::Parse(const nlohmann::json& json, const std::string& pointer,
                                    const glm::vec2& canvasCentre, std::string& error, const FieldMap* fields) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<Shape> {
        error = pointer + ": " + why;
        return nullptr;
    };
    if (!json.is_object()) return fail("a shape is an object");
    auto shape = std::make_unique<Shape>();

    auto children = [&](const char* key) -> bool {
        const auto& list = json[key];
        if (!list.is_array() || list.empty()) {
            error = pointer + "/" + key + ": expected a non-empty list of shapes";
            return false;
        }
        for (size_t i = 0; i < list.size(); ++i) {
            auto child = Parse(list[i], pointer + "/" + key + "/" + std::to_string(i), canvasCentre, error, fields);
            // The child has already put its own, deeper pointer in `error`, such as "/union/1", so
            // callers return nullptr instead of using `fail`, which would overwrite it.
            if (!child) return false;
            shape->m_children.push_back(std::move(child));
        }
        return true;
    };

    if (json.contains("roundrect")) {
        const auto& r = json["roundrect"];
        if (!r.is_array() || r.size() != 4) return fail("roundrect is [x, y, w, h]");
        for (const auto& n : r)
            if (!n.is_number()) return fail("roundrect is [x, y, w, h]");
        shape->m_kind = Kind::RoundRect;
        shape->m_halfSize = glm::vec2(r[2].get<float>(), r[3].get<float>()) * 0.5f;
        // The corner and size become a centre and half size, the form Distance uses: [10, 20, 40,
        // 30] gives half size (20, 15) and centre (30, 35).
        shape->m_centre = glm::vec2(r[0].get<float>(), r[1].get<float>()) + shape->m_halfSize;
        if (!ReadNumber(json, "radius", shape->m_radius, false)) return fail("radius must be a number");
        // A radius beyond the shorter half side is cut back to it: 50 on a 40 by 30 box becomes
        // 15, giving fully round ends.
        shape->m_radius = std::clamp(shape->m_radius, 0.0f, std::min(shape->m_halfSize.x, shape->m_halfSize.y));
    } else if (json.contains("circle") || json.contains("ring")) {
        const bool ring = json.contains("ring");
        shape->m_kind = ring ? Kind::Ring : Kind::Circle;
        if (!ReadVec2(json[ring ? "ring" : "circle"], shape->m_centre)) return fail("the centre is [x, y]");
        if (!ReadNumber(json, "radius", shape->m_radius, true)) return fail("needs a \"radius\" number");
        if (ring && !ReadNumber(json, "width", shape->m_width, true)) return fail("a ring needs a \"width\" number");
    } else if (json.contains("star")) {
        glm::vec2 centre;
        float outer = 0.0f, inner = 0.0f, points = 5.0f, angle = 0.0f;
        if (!ReadVec2(json["star"], centre)) return fail("the star's centre is [x, y]");
        if (!ReadNumber(json, "outer", outer, true) || !ReadNumber(json, "inner", inner, true))
            return fail("a star needs \"outer\" and \"inner\" radii");
        if (!ReadNumber(json, "points", points, false) || points < 3.0f || points > 32.0f)
            return fail("points must be 3..32");
        if (!ReadNumber(json, "angle", angle, false)) return fail("angle must be a number");
        shape->m_kind = Kind::Polygon;
        // A fraction is dropped, so 5.5 points make 5. Each point needs an outer and an inner
        // vertex: five points give ten vertices, 36 degrees apart.
        const int n = static_cast<int>(points);
        for (int i = 0; i < n * 2; ++i) {
            // The first point stands straight up (y grows downwards).
            const float a = (angle - 90.0f) * std::numbers::pi_v<float> / 180.0f +
                            static_cast<float>(i) * std::numbers::pi_v<float> / static_cast<float>(n);
            const float r = (i % 2 == 0) ? outer : inner;
            shape->m_points.push_back(centre + r * glm::vec2(std::cos(a), std::sin(a)));
        }
    } else if (json.contains("polygon") || json.contains("lines")) {
        const bool lines = json.contains("lines");
        const auto& list = json[lines ? "lines" : "polygon"];
        // Distance reads the first two points of a polyline without a check and relies on this
        // minimum.
        if (!list.is_array() || list.size() < (lines ? 2u : 3u))
            return fail(lines ? "lines need two points or more" : "a polygon needs three points or more");
        for (const auto& p : list) {
            glm::vec2 v;
            if (!ReadVec2(p, v)) return fail("a point is [x, y]");
            shape->m_points.push_back(v);
        }
        shape->m_kind = lines ? Kind::Lines : Kind::Polygon;
        if (lines && !ReadNumber(json, "width", shape->m_width, true)) return fail("lines need a \"width\" number");
    } else if (json.contains("union")) {
        shape->m_kind = Kind::Union;
        if (!children("union")) return nullptr;
    } else if (json.contains("subtract")) {
        shape->m_kind = Kind::Subtract;
        if (!children("subtract")) return nullptr;
    } else if (json.contains("intersect")) {
        shape->m_kind = Kind::Intersect;
        if (!children("intersect")) return nullptr;
    } else if (json.contains("field")) {
        const std::string name = json["field"].is_string() ? json["field"].get<std::string>() : "";
        const auto found = fields ? fields->find(name) : FieldMap::const_iterator();
        // `fields` is tested first because, without a map, `found` is a default iterator that must
        // not be compared with anything.
        if (!fields || found == fields->end()) return fail("no field '" + name + "'");
        shape->m_kind = Kind::Field;
        shape->m_field = found->second;
    } else {
        return fail("unknown shape (roundrect, circle, ring, polygon, star, lines, union, subtract, intersect, field)");
    }

    // Read after the kind, so these settings apply to combined shapes as well as simple ones.
    if (!ReadNumber(json, "grow", shape->m_grow, false)) return fail("grow must be a number");
    if (json.contains("offset") && !ReadVec2(json["offset"], shape->m_offset)) return fail("offset is [dx, dy]");
    if (json.contains("rotate")) {
        float degrees = 0.0f;
        if (!ReadNumber(json, "rotate", degrees, true)) return fail("rotate must be a number of degrees");
        shape->m_pivot = canvasCentre;
        if (json.contains("pivot") && !ReadVec2(json["pivot"], shape->m_pivot)) return fail("pivot is [x, y]");
        // Quarter turns are exact so that mirrored sprites stay pixel for pixel the same.
        const float radians = degrees * std::numbers::pi_v<float> / 180.0f;
        const float quarter = degrees / 90.0f;
        if (quarter == std::round(quarter)) {
            static constexpr float kCos[4] = {1, 0, -1, 0};
            static constexpr float kSin[4] = {0, 1, 0, -1};
            // The remainder of a negative number is negative in C++, hence the added 4: -90
            // degrees gives -1, then 3, the same entry as 270.
            const int q = ((static_cast<int>(quarter) % 4) + 4) % 4;
            shape->m_cos = kCos[q];
            shape->m_sin = kSin[q];
        } else {
            shape->m_cos = std::cos(radians);
            shape->m_sin = std::sin(radians);
        }
        shape->m_rotated = true;
    }
    return shape;
}

float Shape::Distance(glm::vec2 p) const {
    // Undoing the offset before the rotation means the shape is turned about its pivot first and
    // moved afterwards, so the offset itself is not rotated.
    p -= m_offset;
    if (m_rotated) {
        // Sample the unrotated shape: turn the point the other way about the pivot.
        const glm::vec2 d = p - m_pivot;
        p = m_pivot + glm::vec2(m_cos * d.x + m_sin * d.y, -m_sin * d.x + m_cos * d.y);
    }
    float d = 0.0f;
    switch (m_kind) {
        case Kind::RoundRect: {
            // `q` is measured from the box shrunk by the radius. With half size (20, 15), radius 5
            // and a point 25 right of the centre, q is (10, -10) and the distance 10 - 5 = 5.
            // Inside, the first term is zero and the larger, negative part of `q` counts: -15 at
            // the centre.
            const glm::vec2 q = glm::abs(p - m_centre) - (m_halfSize - glm::vec2(m_radius));
            d = glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - m_radius;
            break;
        }
        case Kind::Circle:
            d = glm::length(p - m_centre) - m_radius;
            break;
        case Kind::Ring:
            // The stroke straddles the radius: radius 20 and width 4 fill from 18 to 22.
            d = std::abs(glm::length(p - m_centre) - m_radius) - m_width * 0.5f;
            break;
        case Kind::Polygon:
            d = PolygonDistance(p, m_points);
            break;
        case Kind::Lines: {
            d = SegmentDistance(p, m_points[0], m_points[1]);
            for (size_t i = 2; i < m_points.size(); ++i)
                d = std::min(d, SegmentDistance(p, m_points[i - 1], m_points[i]));
            d -= m_width * 0.5f;
            break;
        }
        case Kind::Union:
            d = m_children[0]->Distance(p);
            for (size_t i = 1; i < m_children.size(); ++i) d = std::min(d, m_children[i]->Distance(p));
            break;
        case Kind::Subtract:
            d = m_children[0]->Distance(p);
            // Negating a cut's distance swaps its inside and outside, so max keeps what is in the
            // first child and outside every cut. Order matters here, unlike in union and
            // intersect.
            for (size_t i = 1; i < m_children.size(); ++i) d = std::max(d, -m_children[i]->Distance(p));
            break;
        case Kind::Intersect:
            d = m_children[0]->Distance(p);
            for (size_t i = 1; i < m_children.size(); ++i) d = std::max(d, m_children[i]->Distance(p));
            break;
        case Kind::Field:
            d = m_field->Distance(p);
            break;
    }
    // Lowering the distance moves the edge outwards: a point 3 pixels outside with grow 2 is then
    // 1 pixel outside.
    return d - m_grow;
}

float Shape::Coverage(glm::vec2 p) const {
    // Coverage ramps over one pixel centred on the edge: distance -0.5 gives 1, 0 gives 0.5 and
    // 0.5 gives 0.
    return std::clamp(0.5f - Distance(p), 0.0f, 1.0f);
}

}  // namespace assetgen
