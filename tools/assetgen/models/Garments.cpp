/*
 * Turns garment recipes into a single lit, skinned and vertex-coloured mesh. An outfit reads one
 * base Fabric and then walks its pieces. Torso and skirt pieces build a grid from height and angle
 * round the body, while sleeves and legs build rings along each limb. Rows decides where those
 * rows fall and which are trim, Fabric::At colours each point, and Sheet or Tube adds the result
 * to the shared Part. Shoes follow the same path with rings round the foot, plus a heel, shaft or
 * strap where the style asks for one. Missing required keys and unknown piece kinds end in an
 * exception.
 */
#include "Garments.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace assetgen {

namespace {

// Colours of a garment: its base, its accent and how the surface is patterned.
struct Fabric {
    glm::vec4 color{1.0f};
    glm::vec4 accent{1.0f};
    std::string pattern = "solid";  // solid, sequins, stripes, dots
    float stripeFrom = 0.0f, stripeTo = 0.0f;

    // The colour of one vertex: row and column in the piece, its height, whether it is on an edge.
    [[nodiscard]] glm::vec4 At(int piece, int row, int column, float y, bool edge) const {
        // Edges are tested first, so a trim row keeps the accent colour whatever the pattern.
        if (edge) return accent;
        if (pattern == "sequins") {
            // The hash is keyed by grid position, so changing a piece's row or column count
            // rearranges its sequins.
            const float h = Hash01(piece, row, column);
            if (h > 0.8f) return Mix(color, glm::vec4(1.0f), 0.55f);
            if (h < 0.2f) return Mix(color, glm::vec4(0, 0, 0, 1), 0.25f);
            return color;
        }
        // The stripe is a range of heights in the rest pose, both ends included. Colour is set per
        // vertex, so a stripe thinner than the row spacing can fall between two rows and vanish.
        if (pattern == "stripes" && y >= stripeFrom && y <= stripeTo) return accent;
        // Every third diagonal is a candidate, for example columns 1, 4 and 7 of row 2, and the
        // hash then drops some. The 24 torso and 18 skirt columns divide by 3, so the diagonals
        // meet where the piece closes.
        if (pattern == "dots" && (row + column) % 3 == 0 && Hash01(piece, row, column) > 0.35f)
            return Mix(color, accent, 0.85f);
        return color;
    }
};

// Requires `color`. The accent falls back to that colour, which makes trims blend in, and `stripe`
// is a pair with the lower height first.
Fabric ReadFabric(const nlohmann::json& j) {
    Fabric f;
    f.color = Hex(j.at("color").get<std::string>());
    f.accent = Hex(j.value("accent", j.at("color").get<std::string>()));
    f.pattern = j.value("pattern", "solid");
    if (j.contains("stripe")) {
        f.stripeFrom = j["stripe"][0].get<float>();
        f.stripeTo = j["stripe"][1].get<float>();
    }
    return f;
}

// Angles put the front at 1.5 pi, the back at 0.5 pi and the sides at 0 and pi. This is 1 straight
// ahead, about 0.71 at 45 degrees off, and 0 over the whole back half.
float Frontness(float a) {
    return std::max(0.0f, -std::sin(a));
}
float Backness(float a) {
    return std::max(0.0f, std::sin(a));
}
float Sideness(float a) {
    return std::abs(std::cos(a));
}

// Row positions 0..1 across a piece: evenly spread, plus a trim band inside each trimmed edge that ends in a
// hard line (two rows a millimetre apart), so the trim reads as a band of its own colour, not a blur.
struct RowPlan {
    std::vector<float> t;
    std::vector<bool> trim;
};
// Positions and `band` are fractions of the piece, not lengths. With 4 rows, a band of 0.1 and
// both trims, the result is 0, 0.1, 0.102, 0.25, 0.5, 0.75, 0.898, 0.9, 1. The band must stay
// below about 0.49 when both ends are trimmed, or the two bands cross and the rows run out of
// order.
RowPlan Rows(int rows, float band, bool trimStart, bool trimEnd) {
    RowPlan plan;
    const float step = 0.002f;
    auto add = [&](float t, bool trim) {
        plan.t.push_back(t);
        plan.trim.push_back(trim);
    };
    if (trimStart) {
        add(0.0f, true);
        add(band, true);
        add(band + step, false);
    }
    for (int r = 0; r <= rows; ++r) {
        const float t = static_cast<float>(r) / static_cast<float>(rows);
        // Even rows that land inside a band give way to the trim rows; otherwise 0 and 1 would
        // appear twice and the order would break.
        if ((trimStart && t <= band + step) || (trimEnd && t >= 1.0f - band - step)) continue;
        add(t, false);
    }
    if (trimEnd) {
        add(1.0f - band - step, false);
        add(1.0f - band, true);
        add(1.0f, true);
    }
    return plan;
}

// A strap's width round the body: full over 0.12 rad either side of `at`, gone 0.3 rad out.
float Band(float a, float at) {
    // The remainder measures the short way round, so a strap near angle 0 is not cut off at the
    // seam.
    const float d = std::abs(std::remainder(a - at, 2.0f * kPi));
    return 1.0f - Smooth((d - 0.12f) / 0.18f);
}

// A narrow bump at angle `at`.
float Bump(float a, float at, float width) {
    const float d = std::remainder(a - at, 2.0f * kPi);
    return std::exp(-(d * d) / (width * width));
}

// A shell over the torso between a lower and an upper edge that may dip and rise around the body.
void TorsoPiece(Part& part, const Shape& fit, const nlohmann::json& p, const Fabric& fabric, int piece) {
    const float from = p.at("from").get<float>(), to = p.at("to").get<float>();
    const float legCut = p.value("legCut", 0.0f);
    const float neck = p.value("neck", 0.0f), back = p.value("back", 0.0f);
    const bool straps = p.value("straps", false);
    const bool halter = p.value("halter", false);
    const float inflate = p.value("inflate", 0.008f);
    // One row per 0.065 of height, at least 3: a piece from 0.9 to 1.3 gets 6.
    const int columns = 24, rows = std::max(3, static_cast<int>((to - from) / 0.065f));
    auto top = [&](float a) {
        // Squaring narrows the dip: 45 degrees from the front, the neckline drops by half of
        // `neck`.
        float y = to - neck * std::pow(Frontness(a), 2.0f) - back * std::pow(Backness(a), 2.0f);
        if (straps) {
            // Two straps in front and two behind, 0.55 rad off centre. Columns are 0.262 rad
            // apart, so the one 0.524 rad off centre lies within a strap's full width; another
            // column count could miss it. Taking the largest value keeps neighbouring straps from
            // adding up.
            const float strap = std::max({Band(a, 1.5f * kPi - 0.55f), Band(a, 1.5f * kPi + 0.55f),
                                          Band(a, 0.5f * kPi - 0.55f), Band(a, 0.5f * kPi + 0.55f)});
            // Blends the edge towards height 1.30: an edge at 1.20 becomes 1.25 where the strap
            // value is 0.5.
            y = y + (1.30f - y) * strap;
        }
        // Runs after the straps and lifts the front centre 80% of the way to 1.34, so an edge at
        // 1.20 reaches 1.312.
        if (halter) y = y + (1.34f - y) * Bump(a, 1.5f * kPi, 0.5f) * 0.8f;
        return y;
    };
    auto bottom = [&](float a) { return from + legCut * std::pow(Sideness(a), 1.5f); };
    const bool trim = p.value("trim", true);
    // Turns a trim 0.018 high into a fraction, 0.045 for a piece 0.4 tall. The floor of 0.05 caps
    // it at 0.36, which keeps the upper and lower bands apart.
    const RowPlan plan = Rows(rows, 0.018f / std::max(to - from, 0.05f), trim, trim);
    std::vector<std::vector<Vertex>> grid;
    for (size_t r = 0; r < plan.t.size(); ++r) {
        std::vector<Vertex> row;
        const float t = plan.t[r];
        for (int k = 0; k < columns; ++k) {
            const float a = 2.0f * kPi * static_cast<float>(k) / columns;
            // Row 0 is the top edge. Each column spreads the same rows between its own two edges,
            // so the grid stays rectangular however the edges curve.
            const float y = top(a) + (bottom(a) - top(a)) * t;
            Vertex v;
            v.position = TorsoPoint(fit, y, a, inflate);
            v.skin = TorsoSkin(y);
            v.color = fabric.At(piece, static_cast<int>(r), k, y, plan.trim[r]);
            row.push_back(v);
        }
        grid.push_back(row);
    }
    Sheet(part, grid, true);
}

// A skirt hanging from the waist, flaring out, its hem moving with the thighs.
void SkirtPiece(Part& part, const Shape& fit, const nlohmann::json& p, const Fabric& fabric, int piece) {
    const float from = p.at("from").get<float>(), length = p.at("length").get<float>();
    const float flare = p.value("flare", 0.08f);
    const int columns = 18, rows = 5;
    const bool trim = p.value("trim", true);
    const RowPlan plan = Rows(rows, 0.022f / std::max(length, 0.05f), false, trim);
    std::vector<std::vector<Vertex>> grid;
    for (size_t r = 0; r < plan.t.size(); ++r) {
        const float t = plan.t[r];
        const float y = from - length * t;
        std::vector<Vertex> row;
        for (int k = 0; k < columns; ++k) {
            const float a = 2.0f * kPi * static_cast<float>(k) / columns;
            // Soft folds towards the hem.
            const float folds = 0.012f * t * std::sin(a * 7.0f);
            // The body outline is sampled no lower than 0.86, so a long skirt hangs from the hips;
            // the next line puts back the true height, without which the lower rows would pile up
            // there. With the default flare the offset grows from 0.012 at the waist to 0.092 at
            // the hem, give or take the folds.
            glm::vec3 pos = TorsoPoint(fit, std::clamp(y, 0.86f, 1.2f), a, 0.012f + flare * std::pow(t, 1.3f) + folds);
            pos.y = y;
            Vertex v;
            v.position = pos;
            // 1 on the right side, 0 on the left and 0.5 at front and back, where the cloth
            // follows both thighs equally.
            const float rightShare = 0.5f + 0.5f * std::cos(a);
            const Skin thighs = Skin::Mix(Skin::One(kLThigh), Skin::One(kRThigh), rightShare);
            // The thighs' share grows from nothing at the waist to 0.75 at the hem, so the torso
            // still steadies the hem.
            v.skin =
                Skin::Mix(TorsoSkin(std::max(y, 0.9f)), thighs, 0.75f * Smooth((from - y) / std::max(length, 0.05f)));
            v.color = fabric.At(piece, static_cast<int>(r), k, y, plan.trim[r]);
            row.push_back(v);
        }
        grid.push_back(row);
    }
    Sheet(part, grid, true);
}

// Sleeves or legs: open tubes over a stretch of each limb.
void LimbPiece(Part& part, const Skeleton& skeleton, const Shape& fit, const nlohmann::json& p, const Fabric& fabric,
               int piece, bool legs) {
    // These are distances along the limb, not heights as in the other pieces.
    const float from = p.at("from").get<float>(), to = p.at("to").get<float>();
    const float inflate = p.value("inflate", 0.007f);
    const float flare = p.value("flare", 0.0f);
    const int steps = std::max(2, static_cast<int>((to - from) / 0.1f));
    for (Limb limb :
         legs ? std::vector<Limb>{Limb::LeftLeg, Limb::RightLeg} : std::vector<Limb>{Limb::LeftArm, Limb::RightArm}) {
        std::vector<Ring> rings;
        const bool trim = p.value("trim", true);
        const RowPlan plan = Rows(steps, 0.014f / std::max(to - from, 0.05f), trim, trim);
        for (size_t i = 0; i < plan.t.size(); ++i) {
            const float t = plan.t[i];
            const float s = from + (to - from) * t;
            Ring r;
            // The flare grows with the square of t, so a leg or sleeve widens mostly near its `to`
            // end.
            r.points = LimbRing(skeleton, fit, limb, s, inflate + flare * t * t, legs ? 10 : 8);
            r.skin = LimbSkin(limb, s);
            // Stripes go by each point's height here, not by its distance along the limb. Both
            // limbs pass the same piece, row and column numbers, so their speckles match.
            for (size_t k = 0; k < r.points.size(); ++k)
                r.colors.push_back(
                    fabric.At(piece, static_cast<int>(i), static_cast<int>(k), r.points[k].y, plan.trim[i]));
            rings.push_back(r);
        }
        Tube(part, rings, false, false);
    }
}

}  // namespace

MeshData BuildOutfit(const Skeleton& skeleton, const Shape& fit, const std::string& name,
                     const nlohmann::json& recipe) {
    MeshData mesh;
    mesh.name = name;
    Part& part = mesh.PartFor(Surface::Lit);
    const Fabric base = ReadFabric(recipe);
    int index = 0;
    for (const auto& p : recipe.at("pieces")) {
        // A fresh copy per piece keeps overrides from leaking into the next one. The accent and
        // stripe still come from the outfit, so a recoloured piece keeps the outfit's trim.
        Fabric fabric = base;
        if (p.contains("color")) fabric.color = Hex(p["color"].get<std::string>());
        if (p.contains("pattern")) fabric.pattern = p["pattern"].get<std::string>();
        const std::string kind = p.at("kind").get<std::string>();
        if (kind == "torso")
            TorsoPiece(part, fit, p, fabric, index);
        else if (kind == "skirt")
            SkirtPiece(part, fit, p, fabric, index);
        else if (kind == "legs" || kind == "arms")
            LimbPiece(part, skeleton, fit, p, fabric, index, kind == "legs");
        else
            throw std::runtime_error(name + ": unknown piece kind '" + kind + "'");
        ++index;
    }
    return mesh;
}

namespace {

// The shoe over one foot: the whole foot for most styles, a sole with two straps for sandals; sneakers have a
// thick white sole and a stripe down the side.
void ShoeOverFoot(Part& part, const Skeleton& skeleton, int side, const std::string& style, const Fabric& fabric,
                  const glm::vec4& sole) {
    const bool sandals = style == "sandals";
    const float inflate = style == "sneakers" ? 0.010f : 0.006f;
    std::vector<Ring> rings;
    // The strap and stripe tests below depend on these stations: 0.3 and 0.75 become sandal
    // straps, 0.3 and 0.5 carry the sneaker stripe. Moving them can lose either.
    const std::vector<float> ts = {0.0f, 0.15f, 0.3f, 0.5f, 0.75f, 0.88f, 1.0f};
    for (size_t i = 0; i < ts.size(); ++i) {
        Ring r;
        r.points = FootRing(skeleton, side, ts[i], inflate, 8);
        r.skin = FootSkin(side, ts[i]);
        for (size_t k = 0; k < r.points.size(); ++k) {
            glm::vec3& p = r.points[k];
            const float y = p.y;
            glm::vec4 c = fabric.At(0, static_cast<int>(i), static_cast<int>(k), y, false);
            const float soleTop = style == "sneakers" ? 0.022f : 0.01f;
            // Sneakers use this fixed white; the recipe's `sole` colour applies to the other
            // styles.
            if (y < soleTop) c = style == "sneakers" ? glm::vec4(0.96f, 0.96f, 0.98f, 1.0f) : sole;
            if (sandals && y > 0.014f) {
                // Sandals: the upper sinks onto the foot, leaving straps of colour.
                const bool strap = std::abs(ts[i] - 0.3f) < 0.07f || std::abs(ts[i] - 0.75f) < 0.07f;
                if (!strap) {
                    p.y = std::min(p.y, 0.012f);
                    c = sole;
                } else {
                    c = fabric.accent;
                }
            }
            if (style == "sneakers" && k == 2 && ts[i] > 0.25f && ts[i] < 0.7f) c = fabric.accent;
            r.colors.push_back(c);
        }
        rings.push_back(r);
    }
    Tube(part, rings, true, true);
}

// A heel under the back of the foot, for heels and boots.
void Heel(Part& part, const Skeleton& skeleton, int side, const Fabric& fabric) {
    const glm::vec3 ankle = skeleton.Rest(side < 0 ? kLFoot : kRFoot);
    // Built apart so that the skin loop touches just the heel's vertices, not the shoe already in
    // `part`.
    Part heel;
    Cylinder(heel, glm::vec3(ankle.x, -0.004f, ankle.z - 0.045f), 0.014f, 0.02f, 8, fabric.accent, true, true, 0.02f);
    for (Vertex& v : heel.vertices) v.skin = Skin::One(side < 0 ? kLFoot : kRFoot);
    part.Append(heel);
}

// Up the leg from the ankle: a boot shaft `shaft` long (accent at its top ring), or else an ankle strap.
void UpTheLeg(Part& part, const Skeleton& skeleton, const Shape& fit, Limb leg, float shaft, const Fabric& fabric) {
    // Distance along the leg grows towards the foot. A strap covers the stretch from 0.03 to 0.005
    // short of the limb's length, and a shaft should be shorter than the leg, or `from` turns
    // negative.
    const float top = LimbLength(leg) + 0.02f;
    const float from = shaft > 0.0f ? top - shaft : top - 0.05f;
    const float to = shaft > 0.0f ? top : top - 0.025f;
    std::vector<Ring> up;
    const int steps = std::max(1, static_cast<int>((to - from) / 0.1f));
    for (int i = 0; i <= steps; ++i) {
        const float s = from + (to - from) * static_cast<float>(i) / steps;
        Ring r;
        r.points = LimbRing(skeleton, fit, leg, s, 0.008f, 9);
        r.skin = LimbSkin(leg, s);
        r.color = (shaft > 0.0f && i == 0) ? fabric.accent : (shaft > 0.0f ? fabric.color : fabric.accent);
        up.push_back(r);
    }
    Tube(part, up, false, false);
}

}  // namespace

MeshData BuildShoes(const Skeleton& skeleton, const Shape& fit, const std::string& name, const nlohmann::json& recipe) {
    MeshData mesh;
    mesh.name = name;
    Part& part = mesh.PartFor(Surface::Lit);
    const Fabric fabric = ReadFabric(recipe);
    const std::string style = recipe.at("style").get<std::string>();
    const glm::vec4 sole = Hex(recipe.value("sole", "#2A1A2E"));
    const float shaft = recipe.value("shaft", 0.0f);
    for (int side : {-1, 1}) {
        ShoeOverFoot(part, skeleton, side, style, fabric, sole);
        if (style == "heels" || style == "boots") Heel(part, skeleton, side, fabric);
        // A positive shaft replaces the strap, whatever the style, while boots without one get a
        // heel and nothing above it. A style no test names gives a plain closed shoe rather than
        // an error.
        if (shaft > 0.0f || style == "heels" || style == "sandals")
            UpTheLeg(part, skeleton, fit, side < 0 ? Limb::LeftLeg : Limb::RightLeg, shaft, fabric);
    }
    return mesh;
}

}  // namespace assetgen
