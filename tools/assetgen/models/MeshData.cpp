/*
 * Builds triangle geometry from simple shapes and groups it by surface. The shape functions append
 * vertices and indices to a Part the caller hands in, which may already hold other shapes. Tube,
 * Sheet and Sphere first fill a local Part, smooth its normals and then append it, so the
 * smoothing cannot reach geometry that was there before. Box, Disc and Quad write straight into
 * the target with normals they compute themselves. Winding decides which way a triangle faces, so
 * the order of ring points and grid rows matters to callers.
 */
#include "MeshData.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace assetgen {

// The weight of a is the remainder, so the two sum to one: Two(3, 5, 0.25) gives joints 3 and 5
// the weights 0.75 and 0.25. A weight outside 0..1 is clamped and ends up as a single-joint skin.
Skin Skin::Two(int a, int b, float weightOfB) {
    weightOfB = std::clamp(weightOfB, 0.0f, 1.0f);
    // Equal joints collapse into One, so a joint does not take two slots. Unused slots hold joint
    // 0 with weight 0, so the weight tells whether a slot counts.
    if (a == b || weightOfB <= 0.0f) return One(a);
    if (weightOfB >= 1.0f) return One(b);
    return Skin{{a, b, 0, 0}, {1.0f - weightOfB, weightOfB, 0.0f, 0.0f}};
}

// Scales a by 1 - t and b by t, merges shared joints, then renormalises. One(1) mixed with Two(1,
// 2, 0.5) at t = 0.5 gives joint 1 the weight 0.5 + 0.25 = 0.75 and joint 2 the weight 0.25.
Skin Skin::Mix(const Skin& a, const Skin& b, float t) {
    std::vector<std::pair<int, float>> all;
    auto add = [&](int joint, float weight) {
        // Drops the padding slots, which would otherwise show up as influences of joint 0.
        if (weight <= 0.0f) return;
        for (auto& [j, w] : all)
            if (j == joint) {
                w += weight;
                return;
            }
        all.emplace_back(joint, weight);
    };
    for (int i = 0; i < 4; ++i) add(a.joints[i], a.weights[i] * (1.0f - t));
    for (int i = 0; i < 4; ++i) add(b.joints[i], b.weights[i] * t);
    // Strongest first; ties by joint so the order never depends on the input order.
    std::sort(all.begin(), all.end(), [](const auto& x, const auto& y) {
        return x.second != y.second ? x.second > y.second : x.first < y.first;
    });
    Skin out{{0, 0, 0, 0}, {0.0f, 0.0f, 0.0f, 0.0f}};
    float total = 0.0f;
    // Cutting to four slots can lose weight, so the kept ones are divided by their own sum. Eight
    // equal influences of 0.125 keep four with a total of 0.5, and each becomes 0.25.
    for (size_t i = 0; i < all.size() && i < 4; ++i) total += all[i].second;
    // Without a positive weight there is nothing to divide by, so a comes back unchanged.
    if (all.empty() || total <= 0.0f) return a;
    for (size_t i = 0; i < all.size() && i < 4; ++i) {
        out.joints[i] = all[i].first;
        out.weights[i] = all[i].second / total;
    }
    return out;
}

// The returned index counts from the start of this part and is what Triangle expects. Equal
// vertices are not merged, which lets shapes keep sharp edges by adding a position twice.
std::uint32_t Part::Add(const Vertex& v) {
    vertices.push_back(v);
    return static_cast<std::uint32_t>(vertices.size() - 1);
}

void Part::Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    indices.push_back(a);
    indices.push_back(b);
    indices.push_back(c);
}

// The vertex count is taken before the insert and shifts the incoming indices: with 10 vertices
// here, index 2 of the other part becomes 12. The other part must not be this one, and its surface
// is ignored.
void Part::Append(const Part& other) {
    const auto base = static_cast<std::uint32_t>(vertices.size());
    vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
    for (std::uint32_t i : other.indices) indices.push_back(base + i);
}

// Vertices are smoothed across triangles that share their index. Two vertices at the same position
// with different indices keep separate normals, so a seam between them stays visible.
void Part::SmoothNormals() {
    std::vector<glm::vec3> sum(vertices.size(), glm::vec3(0.0f));
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const glm::vec3& a = vertices[indices[t]].position;
        const glm::vec3& b = vertices[indices[t + 1]].position;
        const glm::vec3& c = vertices[indices[t + 2]].position;
        // The cross product is twice the triangle's area long, so leaving it unnormalised gives
        // the area weighting. Its direction follows the winding a, b, c.
        const glm::vec3 n = glm::cross(b - a, c - a);
        for (int k = 0; k < 3; ++k) sum[indices[t + k]] += n;
    }
    for (size_t i = 0; i < vertices.size(); ++i) {
        const float len = glm::length(sum[i]);
        // A vertex without triangles, or whose triangle normals cancel out, keeps the normal it
        // had instead of being divided by zero.
        if (len > 1e-12f) vertices[i].normal = sum[i] / len;
    }
}

// Finds the part for a surface or adds an empty one at the end. The first request for each surface
// therefore sets its place in the drawing order.
Part& MeshData::PartFor(Surface surface) {
    for (Part& p : parts)
        if (p.surface == surface) return p;
    // One part per surface at most: with room for all of them, references to parts stay valid.
    if (parts.capacity() < 3) parts.reserve(3);
    parts.push_back(Part{surface, {}, {}});
    return parts.back();
}

size_t MeshData::Triangles() const {
    size_t n = 0;
    for (const Part& p : parts) n += p.Triangles();
    return n;
}

// The matrix must be invertible. Index order is left alone, so a mirroring matrix would turn the
// triangles inside out.
void MeshData::Transform(const glm::mat4& m) {
    // Normals need the inverse transpose to stay perpendicular under uneven scaling: stretching x
    // by 2 halves a normal's x before it is normalised. The mat3 leaves out the translation.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(m)));
    for (Part& p : parts)
        for (Vertex& v : p.vertices) {
            v.position = glm::vec3(m * glm::vec4(v.position, 1.0f));
            v.normal = glm::normalize(normalMatrix * v.normal);
        }
}

namespace {

// Per-point colours and skins win over the ring's single ones when present, and must then be as
// long as the points. The normal stays at its default until SmoothNormals overwrites it.
Vertex RingVertex(const Ring& ring, size_t k) {
    Vertex v;
    v.position = ring.points[k];
    v.color = ring.colors.empty() ? ring.color : ring.colors[k];
    v.skin = ring.skins.empty() ? ring.skin : ring.skins[k];
    return v;
}

glm::vec3 Centroid(const std::vector<glm::vec3>& points) {
    glm::vec3 c(0.0f);
    for (const auto& p : points) c += p;
    // The divisor is at least 1, so an empty list yields the origin.
    return c / static_cast<float>(std::max<size_t>(points.size(), 1));
}

}  // namespace

// Point k of ring i becomes local vertex i * n + k, and each pair of neighbouring rings is joined
// by 2 * n triangles. Fewer than two rings add nothing.
void Tube(Part& part, const std::vector<Ring>& rings, bool capStart, bool capEnd) {
    if (rings.size() < 2) return;
    const size_t n = rings.front().points.size();
    for (const Ring& r : rings)
        if (r.points.size() != n) throw std::runtime_error("tube rings differ in size");
    Part local;
    for (const Ring& r : rings)
        for (size_t k = 0; k < n; ++k) local.Add(RingVertex(r, k));
    for (size_t i = 0; i + 1 < rings.size(); ++i)
        for (size_t k = 0; k < n; ++k) {
            const auto a = static_cast<std::uint32_t>(i * n + k);
            // The modulo joins the last point back to the first without a duplicate vertex, so the
            // seam is smooth too. With n = 12, i = 0 and k = 11 the corners are 11, 0, 23 and 12.
            const auto b = static_cast<std::uint32_t>(i * n + (k + 1) % n);
            const auto c = static_cast<std::uint32_t>((i + 1) * n + k);
            const auto d = static_cast<std::uint32_t>((i + 1) * n + (k + 1) % n);
            local.Triangle(a, b, c);
            local.Triangle(b, d, c);
        }
    // The fan reuses the ring's own vertices, so smoothing rounds the edge between side and cap.
    // The start cap is wound in reverse because it faces back along the axis.
    auto cap = [&](size_t ringIndex, bool atStart) {
        const Ring& r = rings[ringIndex];
        Vertex centre = RingVertex(r, 0);
        centre.position = Centroid(r.points);
        if (!r.skins.empty()) centre.skin = r.skins[0];
        // Centres come after the ring vertices, so the indices computed from ringIndex * n still
        // hold.
        const std::uint32_t c = local.Add(centre);
        for (size_t k = 0; k < n; ++k) {
            const auto a = static_cast<std::uint32_t>(ringIndex * n + k);
            const auto b = static_cast<std::uint32_t>(ringIndex * n + (k + 1) % n);
            if (atStart)
                local.Triangle(c, b, a);
            else
                local.Triangle(c, a, b);
        }
    };
    if (capStart) cap(0, true);
    if (capEnd) cap(rings.size() - 1, false);
    local.SmoothNormals();
    part.Append(local);
}

// Rows must be as long as the first, which must not be empty, because vertices are addressed as i
// * n + k. The normals passed in are replaced by smoothed ones.
void Sheet(Part& part, const std::vector<std::vector<Vertex>>& grid, bool wrapColumns) {
    if (grid.size() < 2) return;
    const size_t n = grid.front().size();
    Part local;
    for (const auto& row : grid)
        for (const Vertex& v : row) local.Add(v);
    // An open sheet has one column of cells fewer than vertices; wrapping adds the cells that join
    // the last column to the first.
    const size_t columns = wrapColumns ? n : n - 1;
    for (size_t i = 0; i + 1 < grid.size(); ++i)
        for (size_t k = 0; k < columns; ++k) {
            const auto a = static_cast<std::uint32_t>(i * n + k);
            const auto b = static_cast<std::uint32_t>(i * n + (k + 1) % n);
            const auto c = static_cast<std::uint32_t>((i + 1) * n + k);
            const auto d = static_cast<std::uint32_t>((i + 1) * n + (k + 1) % n);
            local.Triangle(a, c, b);
            local.Triangle(b, c, d);
        }
    local.SmoothNormals();
    part.Append(local);
}

// With side and front perpendicular unit vectors, rs and rf are the radii along them. A count of 4
// gives side, front, -side and -front. The first point is not repeated at the end, since Tube
// closes the ring.
std::vector<glm::vec3> EllipseRing(const glm::vec3& center, const glm::vec3& side, const glm::vec3& front, float rs,
                                   float rf, int count) {
    std::vector<glm::vec3> points;
    points.reserve(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) {
        const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(k) / static_cast<float>(count);
        points.push_back(center + side * (rs * std::cos(a)) + front * (rf * std::sin(a)));
    }
    return points;
}

void Box(Part& part, const glm::vec3& center, const glm::vec3& half, const glm::vec4& color, const glm::mat3& basis) {
    // Six faces with their own vertices, so edges stay sharp.
    static const glm::vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const glm::vec3& n : normals) {
        // Any axis perpendicular to n will do for u: X for the top and bottom faces, Y for the
        // others.
        const glm::vec3 u = std::abs(n.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
        const glm::vec3 v = glm::cross(n, u);
        const glm::vec3 corners[4] = {n - u - v, n + u - v, n + u + v, n - u + v};
        std::uint32_t idx[4];
        for (int i = 0; i < 4; ++i) {
            Vertex vert;
            // The half sizes scale the unit corners before the basis turns them, so they are
            // measured along the box's own axes.
            vert.position = center + basis * (corners[i] * half);
            vert.normal = glm::normalize(basis * n);
            vert.color = color;
            idx[i] = part.Add(vert);
        }
        // Wound so that the right-hand normal is n.
        const glm::vec3 a = corners[0], b = corners[1], c = corners[2];
        // The test looks at the unit corners, so its result carries over to the placed face if
        // half is positive and basis is a rotation.
        if (glm::dot(glm::cross(b - a, c - a), n) > 0.0f) {
            part.Triangle(idx[0], idx[1], idx[2]);
            part.Triangle(idx[0], idx[2], idx[3]);
        } else {
            part.Triangle(idx[0], idx[2], idx[1]);
            part.Triangle(idx[0], idx[3], idx[2]);
        }
    }
}

void Cylinder(Part& part, const glm::vec3& base, float radius, float height, int sides, const glm::vec4& color,
              bool capTop, bool capBottom, float topRadius) {
    // A negative top radius, the default, means straight sides; 0 makes a cone.
    if (topRadius < 0.0f) topRadius = radius;
    Ring bottom, top;
    // Around from +X towards -Z, so the right-hand side of bottom-to-top is outward.
    bottom.points = EllipseRing(base, {1, 0, 0}, {0, 0, -1}, radius, radius, sides);
    top.points = EllipseRing(base + glm::vec3(0, height, 0), {1, 0, 0}, {0, 0, -1}, topRadius, topRadius, sides);
    bottom.color = top.color = color;
    // Sides smooth, caps flat: the caps are their own fans.
    Tube(part, {bottom, top}, false, false);
    // Each fan adds its own centre and rim vertices with a flat normal. Sharing the side's
    // vertices would bend the light around the edge.
    auto fan = [&](const Ring& r, bool up) {
        Vertex c;
        c.position = Centroid(r.points);
        c.normal = up ? glm::vec3(0, 1, 0) : glm::vec3(0, -1, 0);
        c.color = color;
        const std::uint32_t ci = part.Add(c);
        std::vector<std::uint32_t> rim;
        for (const auto& p : r.points) {
            Vertex v = c;
            v.position = p;
            rim.push_back(part.Add(v));
        }
        for (size_t k = 0; k < rim.size(); ++k) {
            const std::uint32_t a = rim[k], b = rim[(k + 1) % rim.size()];
            if (up)
                part.Triangle(ci, a, b);
            else
                part.Triangle(ci, b, a);
        }
    };
    if (capTop) fan(top, true);
    if (capBottom) fan(bottom, false);
}

// Stacks latitude rings from south to north and closes the poles with fans. It needs at least 3
// rings: 4 gives latitudes of -45, 0 and 45 degrees, while 2 would leave one ring, for which Tube
// adds no vertices.
void Sphere(Part& part, const glm::vec3& center, const glm::vec3& radii, int sides, int rings, const glm::vec4& color) {
    std::vector<Ring> rs;
    for (int i = 1; i < rings; ++i) {
        const float lat = std::numbers::pi_v<float> * (static_cast<float>(i) / static_cast<float>(rings) - 0.5f);
        Ring r;
        r.points = EllipseRing(center + glm::vec3(0, radii.y * std::sin(lat), 0), {1, 0, 0}, {0, 0, -1},
                               radii.x * std::cos(lat), radii.z * std::cos(lat), sides);
        r.color = color;
        rs.push_back(r);
    }
    // Pole caps: the fan centres sit at the poles.
    Part local;
    Tube(local, rs, false, false);
    const auto n = static_cast<std::uint32_t>(sides);
    // First index of the northernmost ring, valid because Tube filled an empty part. With 8 sides
    // and 4 rings it is 16, and the poles get 24 and 25.
    const auto last = static_cast<std::uint32_t>((rs.size() - 1) * n);
    Vertex south, north;
    south.position = center - glm::vec3(0, radii.y, 0);
    north.position = center + glm::vec3(0, radii.y, 0);
    south.color = north.color = color;
    const std::uint32_t s = local.Add(south), no = local.Add(north);
    for (std::uint32_t k = 0; k < n; ++k) {
        local.Triangle(s, (k + 1) % n, k);
        local.Triangle(no, last + k, last + (k + 1) % n);
    }
    // Smooths again, because the normals from Tube did not yet include the pole triangles.
    local.SmoothNormals();
    part.Append(local);
}

void Disc(Part& part, const glm::vec3& center, const glm::vec3& normal, float radius, int sides, const glm::vec4& inner,
          const glm::vec4& outer) {
    const glm::vec3 n = glm::normalize(normal);
    // The helper must not be nearly parallel to n, or the cross product below would shrink towards
    // zero.
    const glm::vec3 helper = std::abs(n.y) > 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
    const glm::vec3 u = glm::normalize(glm::cross(helper, n));
    const glm::vec3 v = glm::cross(n, u);
    Vertex c;
    c.position = center;
    c.normal = n;
    c.color = inner;
    const std::uint32_t ci = part.Add(c);
    std::vector<std::uint32_t> rim;
    for (int k = 0; k < sides; ++k) {
        const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(k) / static_cast<float>(sides);
        Vertex r = c;
        r.position = center + (u * std::cos(a) + v * std::sin(a)) * radius;
        r.color = outer;
        rim.push_back(part.Add(r));
    }
    for (size_t k = 0; k < rim.size(); ++k) {
        const std::uint32_t a = rim[k], b = rim[(k + 1) % rim.size()];
        const glm::vec3 pa = part.vertices[a].position, pb = part.vertices[b].position;
        if (glm::dot(glm::cross(pa - center, pb - center), n) > 0.0f)
            part.Triangle(ci, a, b);
        else
            part.Triangle(ci, b, a);
    }
}

// The right and up vectors are half extents, so the quad is twice as wide and high as they are
// long. It faces along right x up.
void Quad(Part& part, const glm::vec3& center, const glm::vec3& right, const glm::vec3& up,
          const std::array<glm::vec4, 4>& colors) {
    const glm::vec3 n = glm::normalize(glm::cross(right, up));
    const glm::vec3 corners[4] = {center - right - up, center + right - up, center + right + up, center - right + up};
    std::uint32_t idx[4];
    for (int i = 0; i < 4; ++i) {
        Vertex v;
        v.position = corners[i];
        v.normal = n;
        v.color = colors[static_cast<size_t>(i)];
        idx[i] = part.Add(v);
    }
    part.Triangle(idx[0], idx[1], idx[2]);
    part.Triangle(idx[0], idx[2], idx[3]);
}

// The leading # is optional, and six digits mean full opacity. "#FF4FA3" gives 255, 79 and 163
// over 255, about 1.0, 0.31 and 0.64. Another length throws, as does a pair that does not start as
// a hex number.
glm::vec4 Hex(const std::string& text) {
    std::string s = text;
    if (!s.empty() && s[0] == '#') s = s.substr(1);
    if (s.size() != 6 && s.size() != 8) throw std::runtime_error("bad colour '" + text + "'");
    auto byte = [&](size_t at) { return static_cast<float>(std::stoi(s.substr(at, 2), nullptr, 16)) / 255.0f; };
    return {byte(0), byte(2), byte(4), s.size() == 8 ? byte(6) : 1.0f};
}

glm::vec4 Mix(const glm::vec4& a, const glm::vec4& b, float t) {
    return a + (b - a) * t;
}

// Unsigned arithmetic wraps in a defined way, so results repeat across runs and platforms. The
// argument order counts, which lets callers draw different values from the same pair.
float Hash01(int a, int b, int c) {
    std::uint32_t h = 2166136261u;
    for (int v : {a, b, c}) {
        h ^= static_cast<std::uint32_t>(v);
        h *= 16777619u;
        h ^= h >> 13;
    }
    // The remainder runs from 0 to 10006, so both 0 and 1 can come out.
    return static_cast<float>(h % 10007u) / 10006.0f;
}

}  // namespace assetgen
