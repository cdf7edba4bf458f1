#include "Sets.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace assetgen {

namespace {

// A missing key falls back to the built-in colour. A value that is not a string throws from the
// JSON library, and one of the wrong length throws from Hex.
glm::vec4 Color(const nlohmann::json& palette, const char* key, const char* fallback) {
    return Hex(palette.value(key, fallback));
}

// A chrome pole: bands of light and dark around it fake the reflection of the room.
void Pole(Part& part, const glm::vec3& base, float height, float radius) {
    const glm::vec4 dark(0.36f, 0.37f, 0.45f, 1.0f), light(0.93f, 0.95f, 1.0f, 1.0f);
    std::vector<Ring> rings;
    // Two rings are enough, since the pole is straight and its colours change around it, not along
    // it.
    for (int i = 0; i <= 1; ++i) {
        Ring r;
        r.points = EllipseRing(base + glm::vec3(0, height * static_cast<float>(i), 0), {1, 0, 0}, {0, 0, -1}, radius,
                               radius, 12);
        for (int k = 0; k < 12; ++k) {
            const float a = 2.0f * kPi * static_cast<float>(k) / 12.0f;
            // The doubled angle gives two light and two dark bands per turn. Squaring narrows the
            // light ones: a band value of 0.5 drops to 0.25.
            const float band = 0.5f + 0.5f * std::sin(a * 2.0f + 0.6f);
            r.colors.push_back(Mix(dark, light, band * band));
        }
        rings.push_back(r);
    }
    Tube(part, rings, true, true);
    // The foot starts just below the base and ends 0.02 above it, so its open underside is hidden
    // in the floor.
    Cylinder(part, base + glm::vec3(0, -0.005f, 0), radius * 3.2f, 0.025f, 14, dark, true, false);
    // The upper collar ends exactly at the pole's full height.
    Cylinder(part, base + glm::vec3(0, height - 0.04f, 0), radius * 2.2f, 0.04f, 12, light);
}

// A cone of light from `top` down to a pool on the floor, fading out towards the floor.
void Beam(Part& part, const glm::vec3& top, const glm::vec3& floor, float topRadius, float floorRadius,
          const glm::vec4& color) {
    const glm::vec3 axis = glm::normalize(floor - top);
    // The beam must not run along Z, or this cross product would vanish. Since side x front equals
    // axis, the rings wind as Tube expects from top to floor.
    const glm::vec3 side = glm::normalize(glm::cross(glm::vec3(0, 0, 1), axis));
    const glm::vec3 front = glm::cross(axis, side);
    std::vector<Ring> rings;
    // Opacity at the lamp, halfway and at the floor. The alpha of the given colour is not used.
    const float alphas[3] = {0.34f, 0.16f, 0.0f};
    for (int i = 0; i < 3; ++i) {
        const float t = static_cast<float>(i) / 2.0f;
        Ring r;
        // Radius and centre move together in a straight line: from 0.07 to 0.55, the middle ring
        // gets 0.31.
        r.points = EllipseRing(top + (floor - top) * t, side, front, topRadius + (floorRadius - topRadius) * t,
                               topRadius + (floorRadius - topRadius) * t, 14);
        r.color = glm::vec4(glm::vec3(color), alphas[i]);
        rings.push_back(r);
    }
    Tube(part, rings, false, false);
    // The pool of light on the floor.
    Disc(part, floor + glm::vec3(0, 0.01f, 0), {0, 1, 0}, floorRadius * 1.1f, 16, glm::vec4(glm::vec3(color), 0.28f),
         glm::vec4(glm::vec3(color), 0.0f));
}

// A person seen from behind, in the dark: head and shoulders.
void Spectator(Part& part, const glm::vec3& at, float size, const glm::vec4& color, float raise, Part& glow,
               const glm::vec4& stick) {
    // The given point is the middle of the shoulders, not the feet, so callers add the body's
    // height themselves.
    Sphere(part, at + glm::vec3(0, 0.0f, 0), glm::vec3(0.24f, 0.2f, 0.17f) * size, 8, 4, color);
    Sphere(part, at + glm::vec3(0, 0.27f * size, 0), glm::vec3(0.11f, 0.13f, 0.11f) * size, 7, 4,
           Mix(color, glm::vec4(1.0f), 0.05f));
    // A raise of 0 leaves out both arm and stick; larger values lengthen the arm.
    if (raise > 0.0f) {
        // The stick starts where the arm ends: with size 1 and raise 1 the arm runs from 0.05 to
        // 0.55 above the shoulders, and the hand is at 0.55.
        const glm::vec3 hand = at + glm::vec3(0.2f * size, 0.55f * size * raise, 0.02f);
        Cylinder(part, at + glm::vec3(0.17f * size, 0.05f, 0), 0.035f * size, 0.5f * size * raise, 5, color, true,
                 false);
        // The stick goes into the glow part because it is unlit, while the arm belongs to the
        // body's part.
        Cylinder(glow, hand, 0.018f, 0.22f, 6, stick);
    }
}

// The show stage's deck ends at this z, above a pit where the audience stands.
constexpr float kStageFront = 1.9f;
constexpr float kPitY = -1.1f;
// The pole stands on a podium on the deck.
constexpr float kPodiumTop = 0.0f, kPodiumHeight = 0.14f, kFloorY = kPodiumTop - kPodiumHeight;

// The show stage's colours, from the recipe's palette.
struct ShowColors {
    glm::vec4 night, magenta, pink, cyan, panel;
};

ShowColors ShowPalette(const nlohmann::json& r) {
    return {Color(r, "night", "#1B1030"), Color(r, "magenta", "#C2185B"), Color(r, "pink", "#FF4FA3"),
            Color(r, "cyan", "#3FE0FF"), Color(r, "panel", "#2A1A44")};
}

// The stage deck, lighter under the pole, ending at a front edge above the audience's pit; the podium on it.
StaticNode StageFloor(const ShowColors& c) {
    StaticNode floor{"Floor", {}, {}};
    Part& lit = floor.mesh.PartFor(Surface::Lit);
    std::vector<std::vector<Vertex>> deck;
    for (int r = 0; r <= 6; ++r) {
        std::vector<Vertex> row;
        const float z = -6.0f + (kStageFront + 6.0f) * static_cast<float>(r) / 6.0f;
        for (int k = 0; k <= 8; ++k) {
            Vertex v;
            v.position = {-7.0f + 14.0f * static_cast<float>(k) / 8.0f, kFloorY, z};
            v.normal = {0, 1, 0};
            const float d = glm::length(glm::vec2(v.position.x, v.position.z));
            v.color = Mix(Mix(c.night, c.magenta, 0.25f), c.night, std::clamp(d / 6.0f, 0.0f, 1.0f));
            row.push_back(v);
        }
        deck.push_back(row);
    }
    Sheet(lit, deck, false);
    Quad(lit, {0, (kFloorY + kPitY) * 0.5f, kStageFront}, {7.0f, 0, 0}, {0, (kFloorY - kPitY) * 0.5f, 0},
         {c.night * 0.5f, c.night * 0.5f, c.panel, c.panel});
    Quad(lit, {0, kPitY, kStageFront + 3.0f}, {7.0f, 0, 0}, {0, 0, -3.0f},
         {c.night * 0.6f, c.night * 0.6f, c.night * 0.6f, c.night * 0.6f});
    // The podium: a dark drum with a glowing rim and a lighter top.
    Cylinder(lit, {0, kFloorY, 0}, 1.25f, kPodiumHeight, 28, c.panel, false, false);
    Disc(lit, {0, kPodiumTop, 0}, {0, 1, 0}, 1.25f, 28, Mix(c.panel, c.pink, 0.25f), Mix(c.panel, c.night, 0.3f));
    Part& glow = floor.mesh.PartFor(Surface::Glow);
    Cylinder(glow, {0, kPodiumTop - 0.05f, 0}, 1.262f, 0.025f, 28, c.pink, false, false);
    Cylinder(glow, {0, kFloorY + 0.01f, 0}, 1.35f, 0.012f, 28, Mix(c.pink, c.night, 0.3f), false, false);
    Box(glow, {0, kFloorY - 0.02f, kStageFront + 0.01f}, {7.0f, 0.02f, 0.01f}, c.pink);
    return floor;
}

// The backdrop: a curved wall from magenta at the floor to night above, with neon strips.
StaticNode StageBackdrop(const ShowColors& c) {
    StaticNode backdrop{"Backdrop", {}, {}};
    Part& glow = backdrop.mesh.PartFor(Surface::Glow);
    const int columns = 18, rows = 5;
    const float radius = 5.0f;
    std::vector<std::vector<Vertex>> grid;
    for (int row = rows; row >= 0; --row) {
        std::vector<Vertex> line;
        const float t = static_cast<float>(row) / rows;
        for (int k = columns; k >= 0; --k) {
            const float a = (-75.0f + 150.0f * static_cast<float>(k) / columns) * kPi / 180.0f;
            Vertex v;
            v.position = {radius * std::sin(a), kFloorY + 6.0f * t, -radius * std::cos(a) + 0.8f};
            const float glowBand = std::exp(-std::pow((t - 0.18f) / 0.22f, 2.0f));
            v.color = Mix(Mix(c.night, c.magenta, 0.85f * glowBand + 0.1f), c.night, std::pow(t, 1.4f) * 0.6f);
            line.push_back(v);
        }
        grid.push_back(line);
    }
    Sheet(glow, grid, false);
    for (int i = -3; i <= 3; ++i) {
        const float a = static_cast<float>(i) * 0.32f;
        const glm::vec3 at(4.9f * std::sin(a), kFloorY + 2.2f, -4.9f * std::cos(a) + 0.8f);
        const glm::mat3 turn = glm::mat3(glm::rotate(glm::mat4(1.0f), -a, glm::vec3(0, 1, 0)));
        Box(glow, at, {0.03f, 2.0f - 0.15f * std::abs(static_cast<float>(i)), 0.02f}, i % 2 == 0 ? c.pink : c.cyan,
            turn);
    }
    return backdrop;
}

// Spot lights on a truss, their beams meeting on the pole.
StaticNode StageSpotLights(const ShowColors& c) {
    StaticNode lights{"SpotLights", {}, {}};
    Part& lit = lights.mesh.PartFor(Surface::Lit);
    Part& glow = lights.mesh.PartFor(Surface::Glow);
    Part& glass = lights.mesh.PartFor(Surface::Glass);
    const float trussY = 4.4f, trussZ = -0.9f;
    Box(lit, {0, trussY, trussZ}, {3.2f, 0.05f, 0.05f}, glm::vec4(0.12f, 0.1f, 0.16f, 1.0f));
    const float xs[5] = {-2.6f, -1.3f, 0.0f, 1.3f, 2.6f};
    for (int i = 0; i < 5; ++i) {
        const glm::vec4 color = i % 2 == 0 ? c.pink : c.cyan;
        const glm::vec3 lamp(xs[i], trussY - 0.12f, trussZ + 0.05f);
        Cylinder(lit, lamp + glm::vec3(0, -0.05f, 0), 0.09f, 0.18f, 8, glm::vec4(0.1f, 0.09f, 0.14f, 1.0f));
        Disc(glow, lamp + glm::vec3(0, -0.06f, 0), {0, -1, 0}, 0.075f, 8, glm::vec4(1.0f), color);
        if (i == 2) continue;
        const glm::vec3 target(xs[i] * 0.25f, kPodiumTop, 0.25f * static_cast<float>(i - 2) * 0.2f);
        Beam(glass, lamp + glm::vec3(0, -0.06f, 0), target, 0.07f, 0.55f, color);
    }
    // A straight white-pink key light on the pole from above.
    Beam(glass, {0, trussY - 0.2f, trussZ + 0.05f}, {0, kPodiumTop, 0.2f}, 0.08f, 0.8f,
         Mix(c.pink, glm::vec4(1.0f), 0.5f));
    return lights;
}

// The audience: dark heads and shoulders between the camera and the stage, some with glow sticks.
StaticNode StageAudience(const ShowColors& c) {
    StaticNode audience{"Audience", {}, {}};
    Part& lit = audience.mesh.PartFor(Surface::Lit);
    Part& glow = audience.mesh.PartFor(Surface::Glow);
    const glm::vec4 body(0.05f, 0.03f, 0.09f, 1.0f);
    for (int row = 0; row < 2; ++row) {
        const int count = row == 0 ? 6 : 7;
        for (int i = 0; i < count; ++i) {
            const float spread = row == 0 ? 0.85f : 0.75f;
            const float x = (static_cast<float>(i) - static_cast<float>(count - 1) * 0.5f) * spread +
                            (Hash01(row, i) - 0.5f) * 0.2f;
            const float z = kStageFront + 0.6f + 0.8f * static_cast<float>(row) + (Hash01(i, row, 3) - 0.5f) * 0.15f;
            const float size = 0.92f + 0.16f * Hash01(row, i, 7);
            const float raise = Hash01(i, row, 11) > 0.6f ? 1.0f : 0.0f;
            Spectator(lit, {x, kPitY + 1.3f + 0.15f * static_cast<float>(row), z}, size,
                      Mix(body, c.night, Hash01(i, row, 5) * 0.5f), raise, glow, (i + row) % 2 == 0 ? c.pink : c.cyan);
        }
    }
    return audience;
}

SetModel ShowStage(const nlohmann::json& r) {
    const ShowColors colors = ShowPalette(r);
    SetModel set{"Scene02", true, {}};
    set.nodes.push_back(StageFloor(colors));
    StaticNode pole{"Pole", {}, {}};
    Pole(pole.mesh.PartFor(Surface::Lit), {0, kPodiumTop, 0}, 3.3f, 0.025f);
    set.nodes.push_back(std::move(pole));
    set.nodes.push_back(StageBackdrop(colors));
    set.nodes.push_back(StageSpotLights(colors));
    set.nodes.push_back(StageAudience(colors));
    return set;
}

// The dressing room's colours, from the recipe's palette.
struct RoomColors {
    glm::vec4 wood, woodDark, wall, wallTop, gold, bulb, mirror, rose, velvet, teal, lilac, mint;
};

RoomColors RoomPalette(const nlohmann::json& r) {
    return {Color(r, "wood", "#8A5233"),    Color(r, "woodDark", "#5A321F"), Color(r, "wall", "#7B3A52"),
            Color(r, "wallTop", "#4A2140"), Color(r, "gold", "#FFC83D"),     Color(r, "bulb", "#FFF1C2"),
            Color(r, "mirror", "#B9C8F0"),  Color(r, "rose", "#C2185B"),     Color(r, "velvet", "#E0407F"),
            Color(r, "teal", "#3FE0FF"),    Color(r, "lilac", "#9C6ADE"),    Color(r, "mint", "#5FE0B0")};
}

// The room itself: plank floor, walls and the two rugs.
StaticNode RoomShell(const RoomColors& c) {
    StaticNode room{"Room", {}, {}};
    Part& lit = room.mesh.PartFor(Surface::Lit);
    // Floor planks running across the room, each a slightly different tone.
    for (int i = 0; i < 12; ++i) {
        const float z = -2.6f + 0.5f * static_cast<float>(i);
        const glm::vec4 plank = Mix(c.wood, c.woodDark, 0.15f + 0.5f * Hash01(i, 1));
        Quad(lit, {0, 0, z + 0.25f}, {0, 0, -0.245f}, {4.5f, 0, 0},
             {plank, plank, Mix(plank, c.woodDark, 0.2f), plank});
    }
    // The back wall, a wainscot of wood below a rail.
    Quad(lit, {0, 2.0f, -2.6f}, {4.5f, 0, 0}, {0, 1.1f, 0}, {c.wall, c.wall, c.wallTop, c.wallTop});
    Quad(lit, {0, 0.45f, -2.59f}, {4.5f, 0, 0}, {0, 0.45f, 0}, {c.woodDark, c.woodDark, c.wood, c.wood});
    Box(lit, {0, 0.92f, -2.57f}, {4.5f, 0.025f, 0.03f}, c.wood);
    // Side walls, angled in a little so the room closes around the camera's view.
    Quad(lit, {-4.4f, 1.6f, -0.6f}, {0, 0, 2.0f}, {0, 1.6f, 0}, {c.wall, c.wall, c.wallTop, c.wallTop});
    Quad(lit, {4.4f, 1.6f, -0.6f}, {0, 0, -2.0f}, {0, 1.6f, 0}, {c.wall, c.wall, c.wallTop, c.wallTop});
    // The walls go on up in their top colour: a tall phone's wider view of the room sees above 3 m.
    Quad(lit, {0, 4.3f, -2.6f}, {4.5f, 0, 0}, {0, 1.2f, 0}, {c.wallTop, c.wallTop, c.wallTop, c.wallTop});
    Quad(lit, {-4.4f, 4.35f, -0.6f}, {0, 0, 2.0f}, {0, 1.15f, 0}, {c.wallTop, c.wallTop, c.wallTop, c.wallTop});
    Quad(lit, {4.4f, 4.35f, -0.6f}, {0, 0, -2.0f}, {0, 1.15f, 0}, {c.wallTop, c.wallTop, c.wallTop, c.wallTop});
    // Rugs: one at the dancer's spot, one at the teacher's.
    Disc(lit, {0, 0.006f, 0}, {0, 1, 0}, 0.85f, 20, Mix(c.rose, c.velvet, 0.4f), Mix(c.rose, c.woodDark, 0.3f));
    Disc(lit, {0.75f, 0.005f, -0.05f}, {0, 1, 0}, 0.6f, 20, Mix(c.rose, c.gold, 0.2f), Mix(c.rose, c.woodDark, 0.4f));
    return room;
}

// The mirror with bulbs over the dressing table, the stool in front of it.
StaticNode DressingTable(const RoomColors& c) {
    StaticNode mirrorNode{"Mirror", {}, {}};
    Part& lit = mirrorNode.mesh.PartFor(Surface::Lit);
    Part& glow = mirrorNode.mesh.PartFor(Surface::Glow);
    const glm::vec3 centre(1.25f, 1.65f, -2.52f);
    Box(lit, centre, {0.62f, 0.72f, 0.03f}, Mix(c.gold, c.woodDark, 0.35f));
    Quad(glow, centre + glm::vec3(0, 0, 0.035f), {0.52f, 0, 0}, {0, 0.62f, 0},
         {Mix(c.mirror, c.rose, 0.25f), Mix(c.mirror, c.rose, 0.25f), Mix(c.mirror, glm::vec4(1.0f), 0.35f),
          Mix(c.mirror, glm::vec4(1.0f), 0.35f)});
    for (int i = 0; i < 16; ++i) {
        glm::vec3 p;
        if (i < 5)
            p = {-0.5f + 0.25f * static_cast<float>(i), 0.68f, 0};
        else if (i < 10)
            p = {-0.5f + 0.25f * static_cast<float>(i - 5), -0.68f, 0};
        else if (i < 13)
            p = {-0.58f, -0.34f + 0.34f * static_cast<float>(i - 10), 0};
        else
            p = {0.58f, -0.34f + 0.34f * static_cast<float>(i - 13), 0};
        Sphere(glow, centre + p + glm::vec3(0, 0, 0.05f), glm::vec3(0.035f), 6, 4, c.bulb);
    }
    // Table, its legs and a few bottles.
    Box(lit, {1.25f, 0.78f, -2.3f}, {0.75f, 0.03f, 0.25f}, c.wood);
    for (float x : {0.55f, 1.95f})
        for (float z : {-2.5f, -2.1f}) Box(lit, {x, 0.38f, z}, {0.025f, 0.38f, 0.025f}, c.woodDark);
    const glm::vec4 bottles[4] = {c.rose, c.gold, c.teal, c.velvet};
    for (int i = 0; i < 4; ++i)
        Cylinder(lit, {0.8f + 0.2f * static_cast<float>(i), 0.81f, -2.35f}, 0.03f, 0.1f + 0.04f * Hash01(i, 2), 8,
                 bottles[i], true, false, 0.018f);
    // The stool.
    Cylinder(lit, {1.25f, 0.52f, -1.75f}, 0.21f, 0.07f, 14, c.velvet);
    Cylinder(lit, {1.25f, 0.48f, -1.75f}, 0.19f, 0.04f, 14, Mix(c.gold, c.woodDark, 0.3f), false, true);
    for (int i = 0; i < 3; ++i) {
        const float a = 2.0f * kPi * static_cast<float>(i) / 3.0f + 0.4f;
        Box(lit, {1.25f + 0.13f * std::cos(a), 0.25f, -1.75f + 0.13f * std::sin(a)}, {0.018f, 0.25f, 0.018f},
            Mix(c.gold, c.woodDark, 0.3f));
    }
    return mirrorNode;
}

// The rail of clothes: hanging dresses in the game's colours.
StaticNode ClothesRail(const RoomColors& c) {
    StaticNode rail{"ClothesRail", {}, {}};
    Part& lit = rail.mesh.PartFor(Surface::Lit);
    const glm::vec4 metal(0.8f, 0.78f, 0.82f, 1.0f);
    const float x0 = -2.9f, x1 = -1.5f, z = -2.0f, y = 1.75f;
    Box(lit, {(x0 + x1) * 0.5f, y, z}, {(x1 - x0) * 0.5f + 0.05f, 0.015f, 0.015f}, metal);
    for (float x : {x0 - 0.05f, x1 + 0.05f}) {
        Box(lit, {x, y * 0.5f, z}, {0.015f, y * 0.5f, 0.015f}, metal);
        Box(lit, {x, 0.02f, z}, {0.02f, 0.02f, 0.25f}, metal);
    }
    const glm::vec4 colors[6] = {c.rose, c.gold, c.teal, c.velvet, c.lilac, c.mint};
    for (int i = 0; i < 6; ++i) {
        const float x = x0 + 0.1f + (x1 - x0 - 0.2f) * static_cast<float>(i) / 5.0f;
        const float len = 0.75f + 0.35f * Hash01(i, 9);
        std::vector<Ring> rings;
        for (int k = 0; k <= 3; ++k) {
            const float t = static_cast<float>(k) / 3.0f;
            Ring ring;
            // Flat across the rail, flaring towards the hem.
            ring.points = EllipseRing({x, y - 0.06f - len * t, z}, {0, 0, 1}, {-1, 0, 0}, 0.16f + 0.12f * t * t,
                                      0.05f + 0.02f * t, 8);
            ring.color = Mix(colors[i], glm::vec4(0, 0, 0, 1), 0.15f * t);
            rings.push_back(ring);
        }
        // Rings run down, so wind the other way round.
        for (Ring& ring : rings) std::reverse(ring.points.begin(), ring.points.end());
        Tube(lit, rings, true, true);
        Box(lit, {x, y - 0.03f, z}, {0.01f, 0.03f, 0.01f}, metal);
    }
    return rail;
}

// A practice pole standing at `at`.
StaticNode PracticePole(const char* name, const glm::vec3& at) {
    StaticNode practice{name, {}, at};
    Pole(practice.mesh.PartFor(Surface::Lit), {0, 0, 0}, 3.2f, 0.025f);
    return practice;
}

// Warm lamps on the wall.
StaticNode WallLamps(const RoomColors& c) {
    StaticNode lamps{"WallLamps", {}, {}};
    Part& glow = lamps.mesh.PartFor(Surface::Glow);
    Part& lit = lamps.mesh.PartFor(Surface::Lit);
    for (float x : {2.7f, -0.2f, -3.0f}) {
        Sphere(glow, {x, 2.35f, -2.48f}, glm::vec3(0.09f, 0.12f, 0.06f), 8, 5, c.bulb);
        Box(lit, {x, 2.2f, -2.56f}, {0.05f, 0.03f, 0.04f}, c.gold);
    }
    return lamps;
}

SetModel DressingRoom(const nlohmann::json& r) {
    const RoomColors colors = RoomPalette(r);
    SetModel set{"Scene01", true, {}};
    set.nodes.push_back(RoomShell(colors));
    set.nodes.push_back(DressingTable(colors));
    set.nodes.push_back(ClothesRail(colors));
    // The teacher's spot: a practice pole; her model's origin goes on its axis.
    set.nodes.push_back(PracticePole("PracticePole", {0.6f, 0.0f, -0.1f}));
    // The dancer's practice pole beside it, where she shows the moves in the routine builder (her builder station
    // stands on its axis); far enough from the middle of the room that she dresses clear of it.
    set.nodes.push_back(PracticePole("DancerPracticePole", {-0.6f, 0.0f, 0.1f}));
    set.nodes.push_back(WallLamps(colors));
    return set;
}

// The coin: a gold disc standing up, facing +Z, with a rim and a raised star on both faces.
SetModel Coin(const nlohmann::json& r) {
    const glm::vec4 gold = Color(r, "gold", "#FFC83D"), deep = Color(r, "goldDeep", "#D9911E"),
                    shine = Color(r, "goldShine", "#FFF0A8");
    SetModel set{"coin", false, {}};
    StaticNode coin{"Coin", {}, {}};
    Part& lit = coin.mesh.PartFor(Surface::Lit);
    // The second value is half the coin's thickness, so the two faces lie at -half and +half.
    const float radius = 0.15f, half = 0.018f;
    // Built around +Y, then stood up.
    Cylinder(lit, {0, -half, 0}, radius, 2.0f * half, 24, deep, false, false);
    // Both faces run through the same code, with the sign setting height and normal.
    for (int face : {-1, 1}) {
        const float y = static_cast<float>(face) * half;
        const glm::vec3 n(0, static_cast<float>(face), 0);
        // Closes the open cylinder; 24 sides, a multiple of 4, make the two rims meet.
        Disc(lit, {0, y, 0}, n, radius, 24, gold, Mix(gold, deep, 0.5f));
        // A five-pointed star, slightly raised.
        Part star;
        Vertex centre;
        // The middle rises 0.006 above the face and the rim 0.002, so the star is a low pyramid
        // that does not share a plane with the disc.
        centre.position = {0, y + static_cast<float>(face) * 0.006f, 0};
        centre.normal = n;
        centre.color = shine;
        const std::uint32_t c = star.Add(centre);
        std::vector<std::uint32_t> rim;
        for (int k = 0; k < 10; ++k) {
            const float a = kPi * 0.5f + 2.0f * kPi * static_cast<float>(k) / 10.0f;
            // Even points are the five tips and odd ones the notches between them.
            const float rr = (k % 2 == 0 ? 0.095f : 0.04f);
            Vertex v = centre;
            v.position = {rr * std::cos(a), y + static_cast<float>(face) * 0.002f, rr * std::sin(a)};
            v.color = Mix(shine, gold, 0.4f);
            rim.push_back(star.Add(v));
        }
        for (size_t k = 0; k < rim.size(); ++k) {
            const std::uint32_t a = rim[k], b = rim[(k + 1) % rim.size()];
            // The rim runs the same way on both faces while the normal flips, so the winding is
            // tested: the face at +half takes c, b, a and the other c, a, b.
            const glm::vec3 e =
                glm::cross(star.vertices[a].position - centre.position, star.vertices[b].position - centre.position);
            if (glm::dot(e, n) > 0.0f)
                star.Triangle(c, a, b);
            else
                star.Triangle(c, b, a);
        }
        // Smoothing the star in its own part leaves the disc's flat normals as they are.
        star.SmoothNormals();
        lit.Append(star);
    }
    // A quarter turn about X takes +Y to +Z, so the face at +half looks along +Z. It comes after
    // the last shape, because Transform moves just the vertices already present.
    coin.mesh.Transform(glm::rotate(glm::mat4(1.0f), kPi * 0.5f, glm::vec3(1, 0, 0)));
    set.nodes.push_back(std::move(coin));
    return set;
}

}  // namespace

std::vector<SetModel> BuildSets(const nlohmann::json& recipe) {
    // A recipe without a palette gets an empty object, so the builders use their fallback colours.
    // The recipe itself must be a JSON object, or value throws.
    const nlohmann::json palette = recipe.value("palette", nlohmann::json::object());
    // Both sets open towards +Z, where the cameras stand looking back at the dancer.
    return {DressingRoom(palette), ShowStage(palette), Coin(palette)};
}

}  // namespace assetgen
