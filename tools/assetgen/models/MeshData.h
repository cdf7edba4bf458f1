#pragma once
// Triangle soups with per-vertex colour and skin, grouped in parts that each get one material.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace assetgen {

// How a part is shaded: lit by the scene, glowing (unlit), or see-through (unlit, alpha-blended).
enum class Surface { Lit, Glow, Glass };

// Up to four bones and their weights; the weights sum to one.
struct Skin {
    std::array<int, 4> joints{0, 0, 0, 0};
    std::array<float, 4> weights{1.0f, 0.0f, 0.0f, 0.0f};

    static Skin One(int joint) { return Skin{{joint, 0, 0, 0}, {1.0f, 0.0f, 0.0f, 0.0f}}; }
    static Skin Two(int a, int b, float weightOfB);
    // Blends two skins and keeps the four strongest influences.
    static Skin Mix(const Skin& a, const Skin& b, float t);
};

struct Vertex {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    glm::vec4 color{1.0f};
    Skin skin;
};

struct Part {
    Surface surface = Surface::Lit;
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;

    [[nodiscard]] size_t Triangles() const { return indices.size() / 3; }
    std::uint32_t Add(const Vertex& v);
    void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
    // Appends another part's triangles.
    void Append(const Part& other);
    // Smooth normals from the triangles (area-weighted), written over the current ones.
    void SmoothNormals();
};

// A mesh: its parts in drawing order, one glTF primitive each.
struct MeshData {
    std::string name;
    std::vector<Part> parts;

    Part& PartFor(Surface surface);
    [[nodiscard]] size_t Triangles() const;
    void Transform(const glm::mat4& m);
};

// A closed tube through rings of equal vertex count. Rings go along the tube's axis and wind right-handed about
// it (side x front = axis, as EllipseRing(c, side, front, ...) makes them), so the outside faces out. Ends are
// capped with a fan to one centre vertex when `capStart`/`capEnd` hold.
struct Ring {
    std::vector<glm::vec3> points;
    glm::vec4 color{1.0f};
    std::vector<glm::vec4> colors;  // per point, when not empty
    Skin skin;
    std::vector<Skin> skins;  // per point, when not empty
};
void Tube(Part& part, const std::vector<Ring>& rings, bool capStart, bool capEnd);

// An open sheet over a grid of rows; the outside faces along (next row - row) x (next column - column).
void Sheet(Part& part, const std::vector<std::vector<Vertex>>& grid, bool wrapColumns);

// An ellipse of `count` points around `center` in the plane of `side` and `front`, starting at `side`.
std::vector<glm::vec3> EllipseRing(const glm::vec3& center, const glm::vec3& side, const glm::vec3& front, float rs,
                                   float rf, int count);

// Solid helpers for props (static parts, bone 0).
void Box(Part& part, const glm::vec3& center, const glm::vec3& half, const glm::vec4& color,
         const glm::mat3& basis = glm::mat3(1.0f));
void Cylinder(Part& part, const glm::vec3& base, float radius, float height, int sides, const glm::vec4& color,
              bool capTop = true, bool capBottom = true, float topRadius = -1.0f);
void Sphere(Part& part, const glm::vec3& center, const glm::vec3& radii, int sides, int rings, const glm::vec4& color);
// A flat disc facing `normal`, colour `inner` at the centre fading to `outer` at the rim.
void Disc(Part& part, const glm::vec3& center, const glm::vec3& normal, float radius, int sides, const glm::vec4& inner,
          const glm::vec4& outer);
// A flat quad facing `normal`, with its corners' colours bottom-left, bottom-right, top-right, top-left.
void Quad(Part& part, const glm::vec3& center, const glm::vec3& right, const glm::vec3& up,
          const std::array<glm::vec4, 4>& colors);

// "#RRGGBB" or "#RRGGBBAA" as linear-ish 0..1 values (we keep sRGB: the renderer does no colour conversion).
glm::vec4 Hex(const std::string& text);
glm::vec4 Mix(const glm::vec4& a, const glm::vec4& b, float t);
// A stable hash of integers to 0..1, for patterns (sequins, wood grain) that must be the same every run.
float Hash01(int a, int b, int c = 0);

inline constexpr float kPi = std::numbers::pi_v<float>;
// Smoothstep of t clamped to 0..1: eases in and out of a blend.
inline float Smooth(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

}  // namespace assetgen
