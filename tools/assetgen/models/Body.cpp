/*
 * Builds the skinned body mesh of a character from a skeleton's rest pose and a look. Tables of
 * widths and radii are interpolated and turned into rings of points, which are joined into tubes
 * for the torso, limbs, hands and feet; the head is a deformed ellipsoid that the face and hair
 * are laid on. Each vertex also gets a colour and bone weights. BuildBody adds the geometry to one
 * lit part, then adjusts the normals and colours of that whole part, and puts the floor shadow in
 * a separate one. The torso, limb and foot functions take an inflate distance, so that shells can
 * follow the same surface.
 */
#include "Body.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace assetgen {

namespace {

// Piecewise-linear lookup in a table of (x, value...) rows sorted by x.
template <size_t N>
std::array<float, N> Lookup(const std::vector<std::array<float, N + 1>>& table, float x) {
    // The table must have at least one row, and no two rows may share an x, or the division below
    // would be by zero. Outside the table the nearest end row is held, not extrapolated.
    std::array<float, N> out{};
    if (x <= table.front()[0]) {
        for (size_t i = 0; i < N; ++i) out[i] = table.front()[i + 1];
        return out;
    }
    for (size_t r = 0; r + 1 < table.size(); ++r) {
        const auto& a = table[r];
        const auto& b = table[r + 1];
        // Earlier rows have been ruled out, so the first row at or beyond x closes the right
        // segment. With LegTable and x = 0.13, between 0.08 and 0.18, t is 0.5 and the radius
        // (0.083 + 0.071) / 2 = 0.077.
        if (x <= b[0]) {
            const float t = (x - a[0]) / (b[0] - a[0]);
            for (size_t i = 0; i < N; ++i) out[i] = a[i + 1] + (b[i + 1] - a[i + 1]) * t;
            return out;
        }
    }
    for (size_t i = 0; i < N; ++i) out[i] = table.back()[i + 1];
    return out;
}

// Skin along a chain of bones whose joints sit at `joints` (bone i runs from joints[i] to joints[i + 1]): full
// weight inside a bone, blended half and half at a joint over `band` on either side.
Skin ChainSkin(float x, const std::vector<float>& joints, const std::vector<int>& bones, float band) {
    // Finds the last bone that starts at or before x; anything below the first joint stays on bone
    // 0.
    size_t k = 0;
    while (k + 1 < joints.size() && x >= joints[k + 1]) ++k;
    // Allows a list of joints that goes on past the last bone: such an x still belongs to that
    // bone.
    k = std::min(k, bones.size() - 1);
    if (k + 1 < bones.size() && k + 1 < joints.size()) {
        // The neighbour's share grows from nothing at the edge of the band to one half at the
        // joint. The branch for the bone's start mirrors this, so the weights meet at the joint
        // without a jump. The end is tested first and wins where a short bone has both joints
        // within reach.
        const float toNext = joints[k + 1] - x;
        if (toNext < band) return Skin::Two(bones[k], bones[k + 1], 0.5f * Smooth(1.0f - toNext / band));
    }
    if (k > 0) {
        const float fromStart = x - joints[k];
        if (fromStart < band) return Skin::Two(bones[k], bones[k - 1], 0.5f * Smooth(1.0f - fromStart / band));
    }
    return Skin::One(bones[k]);
}

// The rows of the torso: height, half width, front depth, back depth, bust.
const std::vector<std::array<float, 5>>& TorsoTable() {
    // Rows must stay sorted by height for Lookup. AddTorso also makes one ring from each row, so
    // adding a row adds a ring to the mesh.
    static const std::vector<std::array<float, 5>> table = {
        {0.790f, 0.070f, 0.060f, 0.065f, 0.0f},   {0.840f, 0.148f, 0.092f, 0.108f, 0.0f},
        {0.900f, 0.162f, 0.098f, 0.120f, 0.0f},   {0.960f, 0.146f, 0.094f, 0.106f, 0.0f},
        {1.020f, 0.121f, 0.084f, 0.088f, 0.0f},   {1.080f, 0.126f, 0.088f, 0.088f, 0.0f},
        {1.140f, 0.137f, 0.092f, 0.090f, 0.028f}, {1.195f, 0.145f, 0.090f, 0.092f, 0.042f},
        {1.245f, 0.152f, 0.084f, 0.090f, 0.012f}, {1.285f, 0.146f, 0.074f, 0.080f, 0.0f},
        {1.318f, 0.100f, 0.060f, 0.066f, 0.0f},   {1.345f, 0.054f, 0.050f, 0.050f, 0.0f},
        {1.420f, 0.046f, 0.047f, 0.045f, 0.0f},
    };
    return table;
}

// How much each width factor applies at a height of the torso.
float HipsWeight(float y) {
    // Full at 0.90 and gone at 0.78 and 1.02. Together with the waist, which reaches from 0.95 to
    // 1.11, it overlaps in between: at 0.96 the hips count 0.5 and the waist 0.125.
    return std::clamp(1.0f - std::abs(y - 0.90f) / 0.12f, 0.0f, 1.0f);
}
float WaistWeight(float y) {
    return std::clamp(1.0f - std::abs(y - 1.03f) / 0.08f, 0.0f, 1.0f);
}
float ShoulderWeight(float y) {
    return std::clamp(1.0f - std::abs(y - 1.27f) / 0.06f, 0.0f, 1.0f);
}

// Leg and arm radius tables: s along the limb, radius.
const std::vector<std::array<float, 2>>& LegTable() {
    // The rows run past both ends of the limb, from above the hip joint to just beyond the ankle
    // at 0.775, so the tube overlaps its neighbours. Like the torso's rows, each becomes a ring in
    // AddLimbs.
    static const std::vector<std::array<float, 2>> table = {
        {-0.06f, 0.090f}, {0.0f, 0.089f},   {0.08f, 0.083f}, {0.18f, 0.071f}, {0.28f, 0.059f},
        {0.36f, 0.050f},  {0.395f, 0.047f}, {0.45f, 0.050f}, {0.52f, 0.052f}, {0.62f, 0.042f},
        {0.70f, 0.032f},  {0.76f, 0.028f},  {0.80f, 0.029f},
    };
    return table;
}
const std::vector<std::array<float, 2>>& ArmTable() {
    static const std::vector<std::array<float, 2>> table = {
        {-0.05f, 0.046f}, {0.0f, 0.049f},  {0.06f, 0.046f}, {0.14f, 0.040f}, {0.22f, 0.035f},
        {0.26f, 0.032f},  {0.31f, 0.033f}, {0.38f, 0.029f}, {0.46f, 0.023f}, {0.495f, 0.021f},
    };
    return table;
}

bool IsLeg(Limb limb) {
    return limb == Limb::LeftLeg || limb == Limb::RightLeg;
}
int SideOf(Limb limb) {
    return limb == Limb::LeftLeg || limb == Limb::LeftArm ? -1 : 1;
}

// The bones of a limb are reached by adding to this one, so a thigh must be followed by its shin
// and foot in the bone numbering, and an upper arm by its forearm and hand, with the clavicle just
// before it.
int LimbTop(Limb limb) {
    switch (limb) {
        case Limb::LeftLeg:
            return kLThigh;
        case Limb::RightLeg:
            return kRThigh;
        case Limb::LeftArm:
            return kLUpperArm;
        default:
            return kRUpperArm;
    }
}

}  // namespace

TorsoSection TorsoAt(const Shape& shape, float y) {
    const auto row = Lookup<4>(TorsoTable(), y);
    TorsoSection s{row[0], row[1], row[2], row[3]};
    // The three factors are added as differences from 1, so a shape of all ones leaves the table
    // as it is. With hips at 1.2 and the others at 1, a height of 0.96 gives a width of 1.1 times
    // the table's, and the back becomes 1.06 times as deep.
    const float widthFactor = 1.0f + (shape.hips - 1.0f) * HipsWeight(y) + (shape.waist - 1.0f) * WaistWeight(y) +
                              (shape.shoulders - 1.0f) * ShoulderWeight(y);
    s.rx *= widthFactor;
    s.back *= 1.0f + (shape.hips - 1.0f) * HipsWeight(y) * 0.6f;
    s.bust *= shape.bust;
    return s;
}

// The angle starts at +X, passes the back at a quarter turn, -X at a half and the front at three
// quarters. Front and back have different depths, but both give z = 0 at the sides, so the halves
// join there.
glm::vec3 TorsoPoint(const Shape& shape, float y, float a, float inflate) {
    const TorsoSection s = TorsoAt(shape, y);
    const float c = std::cos(a), sn = std::sin(a);
    // sin > 0 is the back (-Z), sin < 0 the front (+Z).
    const float depth = sn > 0.0f ? s.back : s.front;
    glm::vec3 p(c * s.rx, y, -sn * depth);
    // Two soft lobes either side of the front middle.
    const float fromFront = std::remainder(a - 1.5f * kPi, 2.0f * kPi);
    // The peaks lie 0.5 radians either side of the front middle, where the sum is about 1. In the
    // middle itself each lobe gives exp(-2.5), so the sum falls to about 0.16 and leaves a hollow
    // between them.
    const float lobes =
        std::exp(-std::pow(fromFront - 0.5f, 2.0f) / 0.10f) + std::exp(-std::pow(fromFront + 0.5f, 2.0f) / 0.10f);
    p.z += s.bust * lobes;
    // Shells over the chest keep clear of it between their rows, which need not meet the body's.
    if (inflate > 0.0f) p.z += 0.45f * s.bust * lobes;
    // This is the normal of the plain ellipse, without the lobes or the slope between rows. It has
    // no vertical part, so an inflated point keeps its height y. The lower limits keep a very thin
    // section from dividing by zero.
    glm::vec2 n(c / std::max(s.rx, 1e-3f), -sn / std::max(depth, 1e-3f));
    n = glm::normalize(n);
    p.x += n.x * inflate;
    p.z += n.y * inflate;
    return p;
}

// The joint heights are written out here and not read from a Skeleton, so they have to be kept in
// step with its rest pose. The head is the last bone and has no end joint.
Skin TorsoSkin(float y) {
    return ChainSkin(y, {0.0f, 0.96f, 1.07f, 1.18f, 1.31f, 1.385f}, {kPelvis, kSpine, kSpine1, kSpine2, kNeck, kHead},
                     0.04f);
}

// These lengths are also the last joints in LimbSkin's chains; change them together.
float LimbLength(Limb limb) {
    return IsLeg(limb) ? 0.775f : 0.495f;
}

// The distance s is measured along the bones from the limb's top joint. An arm is a single
// straight line, while a leg turns at the knee. Beyond the ankle the fraction exceeds 1, so the
// shin's line simply continues.
glm::vec3 LimbAxisPoint(const Skeleton& skeleton, Limb limb, float s) {
    const int top = LimbTop(limb);
    const glm::vec3 a = skeleton.Rest(top);
    if (!IsLeg(limb)) return a + Skeleton::ArmDirection(SideOf(limb)) * s;
    const glm::vec3 knee = skeleton.Rest(top + 1), ankle = skeleton.Rest(top + 2);
    // Above the hip the axis goes straight up, whatever the slant of the thigh, since -s is
    // positive here.
    if (s < 0.0f) return a + glm::vec3(0, -s, 0);
    const float l1 = glm::length(knee - a);
    if (s <= l1) return a + (knee - a) * (s / l1);
    const float l2 = glm::length(ankle - knee);
    return knee + (ankle - knee) * ((s - l1) / l2);
}

// Takes the direction between two points 0.02 apart. Around the knee these lie on different bones,
// so a ring there is tilted part way between thigh and shin instead of snapping from one to the
// other.
glm::vec3 LimbAxis(const Skeleton& skeleton, Limb limb, float s) {
    const glm::vec3 a = LimbAxisPoint(skeleton, limb, s - 0.01f), b = LimbAxisPoint(skeleton, limb, s + 0.01f);
    return glm::normalize(b - a);
}

float LimbRadius(const Shape& shape, Limb limb, float s) {
    if (IsLeg(limb)) {
        const float r = Lookup<1>(LegTable(), s)[0] * shape.limbs;
        // The top of the thigh widens with the hips.
        return r * (1.0f + (shape.hips - 1.0f) * 0.6f * std::clamp(1.0f - s / 0.25f, 0.0f, 1.0f));
    }
    return Lookup<1>(ArmTable(), s)[0] * shape.limbs;
}

Skin LimbSkin(Limb limb, float s) {
    const int top = LimbTop(limb);
    if (IsLeg(limb)) {
        if (s < 0.08f) {
            // Over the hip the thigh shares its ring with the pelvis.
            const float pelvis = 0.35f + 0.35f * std::clamp(-s / 0.06f, 0.0f, 1.0f);
            // The pelvis has 0.70 at s = -0.06, 0.35 at the joint, 0.175 at 0.04 and nothing at
            // 0.08. ChainSkin starts there with the thigh alone, so the weights do not jump
            // between the branches.
            return Skin::Two(top, kPelvis, s < 0.0f ? pelvis : pelvis * (1.0f - s / 0.08f));
        }
        // The ankle gets a narrower blend than the knee, so the band depends on which of the two
        // joints is near.
        return ChainSkin(s, {0.0f, 0.395f, 0.775f}, {top, top + 1, top + 2}, s > 0.6f ? 0.03f : 0.05f);
    }
    const int clavicle = top - 1;
    if (s < 0.05f) {
        // The shoulder works as the hip does: the clavicle's share is 0.55 at s = -0.05, 0.25 at
        // the joint and 0 at 0.05.
        const float share = 0.25f + 0.3f * std::clamp(-s / 0.05f, 0.0f, 1.0f);
        return Skin::Two(top, clavicle, s < 0.0f ? share : share * (1.0f - s / 0.05f));
    }
    return ChainSkin(s, {0.0f, 0.26f, 0.495f}, {top, top + 1, top + 2}, s > 0.4f ? 0.025f : 0.04f);
}

std::vector<glm::vec3> LimbRing(const Skeleton& skeleton, const Shape& shape, Limb limb, float s, float inflate,
                                int count) {
    const glm::vec3 axis = LimbAxis(skeleton, limb, s);
    const glm::vec3 front(0, 0, 1);
    // Builds two directions at right angles to the axis. For an axis pointing straight down they
    // come out as +X and +Z; for a slanted limb the front leans with it. An axis along Z would
    // make the cross product zero, so limbs must not point straight forward or back.
    const glm::vec3 side = glm::normalize(glm::cross(front, axis));
    const glm::vec3 realFront = glm::cross(axis, side);
    const float r = LimbRadius(shape, limb, s) + inflate;
    // Arms are slightly flattened from front to back; legs are round.
    const float depth = IsLeg(limb) ? 1.0f : 0.92f;
    return EllipseRing(LimbAxisPoint(skeleton, limb, s), side, realFront, r, r * depth, count);
}

// Here t runs from the heel at 0 to the toes at 1, and the rings stand upright across the foot.
// Only x and z are taken from the ankle: the centre's height counts from the floor, so the foot
// stays on the ground wherever the ankle is. An inflated ring may reach a little below it, to
// -0.003 for an inflate of 0.01.
std::vector<glm::vec3> FootRing(const Skeleton& skeleton, int side, float t, float inflate, int count) {
    const glm::vec3 ankle = skeleton.Rest(side < 0 ? kLFoot : kRFoot);
    static const std::vector<std::array<float, 5>> table = {
        // t, z from the ankle, centre height, half width, half height
        {0.0f, -0.055f, 0.036f, 0.026f, 0.030f}, {0.2f, -0.02f, 0.040f, 0.034f, 0.040f},
        {0.45f, 0.04f, 0.032f, 0.039f, 0.031f},  {0.65f, 0.09f, 0.024f, 0.040f, 0.023f},
        {0.85f, 0.135f, 0.018f, 0.035f, 0.017f}, {1.0f, 0.165f, 0.015f, 0.020f, 0.011f},
    };
    const auto row = Lookup<4>(table, t);
    const glm::vec3 centre(ankle.x, row[1], ankle.z + row[0]);
    std::vector<glm::vec3> ring = EllipseRing(centre, {1, 0, 0}, {0, 1, 0}, row[2] + inflate, row[3] + inflate, count);
    // A flat sole.
    for (glm::vec3& p : ring) p.y = std::max(p.y, 0.002f - inflate * 0.5f);
    return ring;
}

Skin FootSkin(int side, float t) {
    const int foot = side < 0 ? kLFoot : kRFoot;
    // The foot bone holds up to t = 0.55, and the bone numbered after it takes over completely by
    // 0.75. The argument runs from -2.75 to 2.25 over the foot, so this relies on Smooth clamping
    // it.
    return Skin::Two(foot, foot + 1, Smooth((t - 0.55f) / 0.2f));
}

namespace {

// Head surface: longitude a (same convention as the torso), latitude b in [-pi/2, pi/2].
struct HeadFrame {
    glm::vec3 centre;
    // Half sizes along X, Y and Z, before HeadPoint reshapes the jaw and the back.
    glm::vec3 radii;
};

HeadFrame HeadOf(const Skeleton& skeleton, const Shape& shape) {
    const glm::vec3 head = skeleton.Rest(kHead);
    // The offset and the radii grow together, so a larger head grows from its joint: the lowest
    // point is always 0.009 times the head size below it and keeps overlapping the neck.
    return {head + glm::vec3(0, 0.112f, 0.012f) * shape.head, glm::vec3(0.106f, 0.121f, 0.110f) * shape.head};
}

// Starts from a unit sphere, reshapes it, then scales it by the radii. At b = -pi/4, low is about
// 0.59, so the jaw is some 14% narrower there. The inflate distance follows the plain ellipsoid's
// normal, and a negative one sinks the point below the surface.
glm::vec3 HeadPoint(const HeadFrame& h, float a, float b, float inflate) {
    const float cb = std::cos(b), sb = std::sin(b);
    float x = cb * std::cos(a), y = sb, z = -cb * std::sin(a);
    if (sb < 0.0f) {
        // A narrower jaw and a small chin.
        const float low = std::pow(-sb, 1.5f);
        x *= 1.0f - 0.24f * low;
        if (z > 0.0f) z *= 1.0f + 0.06f * low;
    }
    if (z < 0.0f) z *= 1.04f;
    glm::vec3 p = h.centre + glm::vec3(x, y, z) * h.radii;
    const glm::vec3 n = glm::normalize((p - h.centre) / (h.radii * h.radii));
    return p + n * inflate;
}

glm::vec3 HeadNormal(const HeadFrame& h, float a, float b) {
    const glm::vec3 p = HeadPoint(h, a, b, 0.0f);
    return glm::normalize((p - h.centre) / (h.radii * h.radii));
}

// A closed surface from longitude/latitude: rings between the poles, fans at the poles.
void LatLong(Part& part, int sides, int rings, const std::function<glm::vec3(float, float)>& point,
             const std::function<glm::vec4(float, float)>& color, const Skin& skin) {
    std::vector<Ring> rs;
    // The poles are left out because a ring there would shrink to a single point; ten rings asked
    // for give nine, and the two fans close the ends.
    for (int i = 1; i < rings; ++i) {
        const float b = kPi * (static_cast<float>(i) / static_cast<float>(rings) - 0.5f);
        Ring r;
        r.skin = skin;
        for (int k = 0; k < sides; ++k) {
            const float a = 2.0f * kPi * static_cast<float>(k) / static_cast<float>(sides);
            r.points.push_back(point(a, b));
            r.colors.push_back(color(a, b));
        }
        rs.push_back(r);
    }
    // A part of its own lets the fans count vertices from 0 and keeps SmoothNormals away from what
    // has already been built.
    Part local;
    Tube(local, rs, false, false);
    const auto n = static_cast<std::uint32_t>(sides);
    // First vertex of the northernmost ring. This and the fans rely on Tube adding its vertices
    // ring by ring, with exactly n for each.
    const auto last = static_cast<std::uint32_t>((rs.size() - 1) * n);
    Vertex south, north;
    south.position = point(0.0f, -kPi / 2);
    north.position = point(0.0f, kPi / 2);
    south.color = color(0.0f, -kPi / 2);
    north.color = color(0.0f, kPi / 2);
    south.skin = north.skin = skin;
    const std::uint32_t s = local.Add(south), no = local.Add(north);
    for (std::uint32_t k = 0; k < n; ++k) {
        // The two fans go round in opposite directions, so that both face outward.
        local.Triangle(s, (k + 1) % n, k);
        local.Triangle(no, last + k, last + (k + 1) % n);
    }
    local.SmoothNormals();
    part.Append(local);
}

// A flat patch on the head: an ellipse in the surface's tangent plane at (a, b).
void FacePatch(Part& part, const HeadFrame& h, float a, float b, float halfWidth, float halfHeight, float lift,
               const glm::vec4& color, float tilt = 0.0f) {
    // The lift keeps a patch clear of the skin and also stacks patches: the parts of an eye use
    // 0.0015, 0.0025 and 0.0035, so the later ones lie in front.
    const glm::vec3 centre = HeadPoint(h, a, b, lift);
    const glm::vec3 n = HeadNormal(h, a, b);
    // The tangent along the longitude, from two points close together. The second direction is
    // turned upward if need be, so halfHeight always runs up the face.
    glm::vec3 u = glm::normalize(HeadPoint(h, a + 0.01f, b, lift) - HeadPoint(h, a - 0.01f, b, lift));
    glm::vec3 v = glm::normalize(glm::cross(n, u));
    if (v.y < 0.0f) v = -v;
    const float ct = std::cos(tilt), st = std::sin(tilt);
    const glm::vec3 uu = u * ct + v * st, vv = v * ct - u * st;
    Vertex c;
    c.position = centre;
    c.normal = n;
    c.color = color;
    c.skin = Skin::One(kHead);
    const std::uint32_t ci = part.Add(c);
    const int sides = 8;
    std::vector<std::uint32_t> rim;
    for (int k = 0; k < sides; ++k) {
        const float t = 2.0f * kPi * static_cast<float>(k) / static_cast<float>(sides);
        // Rim vertices keep the centre's normal, colour and bone, so the patch is shaded evenly.
        // They are all set back by the same amount, worked out from the width: a half width of
        // 0.021 gives about 0.0011.
        Vertex r = c;
        const float off = std::sin(t) * halfHeight;
        // Follow the curve of the head so the patch does not sink in at its rim.
        r.position = centre + uu * (std::cos(t) * halfWidth) + vv * off - n * (0.25f * (halfWidth * halfWidth) / 0.1f);
        rim.push_back(part.Add(r));
    }
    for (size_t k = 0; k < rim.size(); ++k) {
        const std::uint32_t p = rim[k], q = rim[(k + 1) % rim.size()];
        const glm::vec3 e = glm::cross(part.vertices[p].position - centre, part.vertices[q].position - centre);
        // Turning the second tangent upward can mirror the order of the rim, so the winding is
        // chosen per triangle to agree with the outward normal.
        if (glm::dot(e, n) > 0.0f)
            part.Triangle(ci, p, q);
        else
            part.Triangle(ci, q, p);
    }
}

// A thin curved strip on the head (brows, lash lines) from longitude a0 to a1 along latitude b(a).
void FaceStrip(Part& part, const HeadFrame& h, float a0, float a1, const std::function<float(float)>& b,
               float thickness, float lift, const glm::vec4& color) {
    const int steps = 5;
    std::vector<std::vector<Vertex>> grid(2);
    for (int i = 0; i <= steps; ++i) {
        const float a = a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(steps);
        // The strip is about 70% of its thickness at both ends and nearly full in the middle.
        const float taper = 0.45f + 0.55f * std::sin(kPi * (0.15f + 0.7f * static_cast<float>(i) / steps));
        for (int r = 0; r < 2; ++r) {
            Vertex v;
            // Dividing by 0.12, roughly the head's radius, turns a thickness in length into an
            // angle of latitude: 0.0045 becomes 0.0375 radians, half of it on either side of the
            // line.
            const float bb = b(a) + (r == 0 ? 0.5f : -0.5f) * thickness * taper / 0.12f;
            v.position = HeadPoint(h, a, bb, lift);
            v.color = color;
            v.skin = Skin::One(kHead);
            grid[static_cast<size_t>(r)].push_back(v);
        }
    }
    Part local;
    Sheet(local, grid, false);
    // Face outward whichever way the strip was laid.
    const glm::vec3 n0 = HeadNormal(h, a0, b(a0));
    if (glm::dot(local.vertices[0].normal, n0) < 0.0f) {
        // Swapping two indices reverses a triangle. The normals have to be turned along with it,
        // or the strip would face one way and be lit from the other.
        for (size_t t = 0; t + 2 < local.indices.size(); t += 3) std::swap(local.indices[t + 1], local.indices[t + 2]);
        for (Vertex& v : local.vertices) v.normal = -v.normal;
    }
    part.Append(local);
}

// Tube along a smooth curve through `points` with `radii`, for hair.
void CurveTube(Part& part, const std::vector<glm::vec3>& points, const std::vector<float>& radii, int sides,
               const std::function<glm::vec4(float)>& color, const Skin& skin) {
    // Two steps for each stretch between points, so five points give nine rings. At least two
    // points are needed, and a radius for each of them.
    const int steps = static_cast<int>(points.size() - 1) * 2;
    auto at = [&](float t) {
        // Catmull-Rom through the points.
        const float f = t * static_cast<float>(points.size() - 1);
        // At t = 1 the index would pass the last stretch; the clamp keeps it there, with u
        // reaching 1, so the curve ends on its last point.
        const int i = std::clamp(static_cast<int>(f), 0, static_cast<int>(points.size()) - 2);
        const float u = f - static_cast<float>(i);
        // The first and last points stand in for the neighbours they lack.
        const glm::vec3 p0 = points[static_cast<size_t>(std::max(i - 1, 0))], p1 = points[static_cast<size_t>(i)],
                        p2 = points[static_cast<size_t>(i + 1)],
                        p3 = points[static_cast<size_t>(std::min<int>(i + 2, static_cast<int>(points.size()) - 1))];
        const float r =
            radii[static_cast<size_t>(i)] + (radii[static_cast<size_t>(i + 1)] - radii[static_cast<size_t>(i)]) * u;
        const glm::vec3 p = 0.5f * ((2.0f * p1) + (-p0 + p2) * u + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * u * u +
                                    (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * u * u * u);
        return std::make_pair(p, r);
    };
    std::vector<Ring> rings;
    for (int s = 0; s <= steps; ++s) {
        const float t = static_cast<float>(s) / static_cast<float>(steps);
        const auto [p, r] = at(t);
        // The direction comes from two nearby places on the curve; at its ends one of them is
        // clamped to the end itself, which leaves a one-sided difference.
        const auto [pa, ra] = at(std::max(t - 0.02f, 0.0f));
        const auto [pb, rb] = at(std::min(t + 0.02f, 1.0f));
        (void)ra;
        (void)rb;
        const glm::vec3 axis = glm::normalize(pb - pa);
        // The reference is normally X, but a tube running nearly along X would make the cross
        // product vanish, so Z is used there.
        glm::vec3 ref = std::abs(axis.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 0, 1);
        const glm::vec3 side = glm::normalize(glm::cross(ref, axis));
        const glm::vec3 front = glm::cross(axis, side);
        Ring ring;
        ring.points = EllipseRing(p, side, front, r, r * 0.9f, sides);
        ring.color = color(t);
        ring.skin = skin;
        rings.push_back(ring);
    }
    Tube(part, rings, true, true);
}

// Torso: the rows of the table, a little darker towards the crotch and under the chin.
void AddTorso(Part& body, const Shape& shape, const glm::vec4& skin, const glm::vec4& skinShade) {
    std::vector<Ring> rings;
    const int around = 12;
    for (const auto& row : TorsoTable()) {
        const float y = row[0];
        Ring r;
        for (int k = 0; k < around; ++k)
            r.points.push_back(TorsoPoint(shape, y, 2.0f * kPi * static_cast<float>(k) / around, 0.0f));
        // With the present rows this shades three rings: the lowest at 0.790 and the two of the
        // neck at 1.345 and 1.420.
        r.color = Mix(skin, skinShade, y < 0.82f || y > 1.33f ? 0.6f : 0.0f);
        r.skin = TorsoSkin(y);
        rings.push_back(r);
    }
    Tube(body, rings, true, true);
}

void AddLimbs(Part& body, const Skeleton& skeleton, const Shape& shape, const glm::vec4& skin) {
    for (Limb limb : {Limb::LeftLeg, Limb::RightLeg, Limb::LeftArm, Limb::RightArm}) {
        const bool leg = IsLeg(limb);
        // The rings are placed on the table's own rows, so no radius is lost between them; the
        // limb stays a separate tube that overlaps the torso and is not welded to it.
        const std::vector<std::array<float, 2>>& table = leg ? LegTable() : ArmTable();
        std::vector<Ring> rings;
        for (const auto& row : table) {
            Ring r;
            r.points = LimbRing(skeleton, shape, limb, row[0], 0.0f, leg ? 9 : 8);
            r.color = skin;
            r.skin = LimbSkin(limb, row[0]);
            rings.push_back(r);
        }
        Tube(body, rings, true, true);
    }
}

// Mitten hands with a thumb, the palm facing the body.
void AddHands(Part& body, const Skeleton& skeleton, const Shape& shape, const glm::vec4& skin) {
    for (int side : {-1, 1}) {
        const glm::vec3 d = Skeleton::ArmDirection(side);
        const glm::vec3 wrist = skeleton.Rest(side < 0 ? kLHand : kRHand);
        const int hand = side < 0 ? kLHand : kRHand;
        const glm::vec3 front(0, 0, 1);
        const glm::vec3 palmSide = glm::normalize(glm::cross(front, d));
        // Distance from the wrist, half thickness and half breadth. The breadth lies front to
        // back, so the flat hand hangs edge forward. The first row starts inside the arm's tube
        // and shares its weight with the bone before the hand, so the wrist can bend without
        // opening.
        static const std::vector<std::array<float, 3>> rows = {{-0.01f, 0.016f, 0.024f},
                                                               {0.02f, 0.019f, 0.033f},
                                                               {0.055f, 0.018f, 0.034f},
                                                               {0.085f, 0.014f, 0.029f},
                                                               {0.105f, 0.008f, 0.018f}};
        std::vector<Ring> rings;
        for (const auto& row : rows) {
            Ring r;
            r.points = EllipseRing(wrist + d * row[0], palmSide, glm::cross(d, palmSide), row[1] * shape.limbs,
                                   row[2] * shape.limbs, 8);
            r.color = skin;
            r.skin = row[0] < 0.0f ? Skin::Two(hand, hand - 1, 0.3f) : Skin::One(hand);
            rings.push_back(r);
        }
        Tube(body, rings, true, true);
        // The thumb starts just past the wrist at the hand's front edge, and points down the hand
        // and forward.
        const glm::vec3 base = wrist + d * 0.02f + front * 0.022f;
        const glm::vec3 dir = glm::normalize(d * 0.7f + front * 0.6f - palmSide * 0.2f);
        CurveTube(
            body, {base, base + dir * 0.025f, base + dir * 0.045f}, {0.011f, 0.009f, 0.006f}, 6,
            [&](float) { return skin; }, Skin::One(hand));
    }
}

void AddFeet(Part& body, const Skeleton& skeleton, const glm::vec4& skin) {
    for (int side : {-1, 1}) {
        std::vector<Ring> rings;
        // These are the rows of FootRing's table, so each ring takes a measured section and not an
        // interpolated one; a row added there needs its t here as well.
        for (float t : {0.0f, 0.2f, 0.45f, 0.65f, 0.85f, 1.0f}) {
            Ring r;
            r.points = FootRing(skeleton, side, t, 0.0f, 8);
            r.color = skin;
            r.skin = FootSkin(side, t);
            rings.push_back(r);
        }
        Tube(body, rings, true, true);
    }
}

// Eyes, brows, cheeks, lips and nose on the head's surface.
void AddHeadAndFace(Part& body, const HeadFrame& head, const Look& look, const glm::vec4& skinShade) {
    const glm::vec4 skin = look.skin;
    LatLong(
        body, 14, 10, [&](float a, float b) { return HeadPoint(head, a, b, 0.0f); }, [&](float, float) { return skin; },
        Skin::One(kHead));
    const float front = 1.5f * kPi;
    const glm::vec4 white(1.0f, 0.98f, 0.97f, 1.0f);
    const glm::vec4 lash = Mix(look.eyes, glm::vec4(0, 0, 0, 1), 0.6f);
    for (int side : {-1, 1}) {
        // Her left eye is at -X: a larger longitude from the front means +X here.
        const float a = front + static_cast<float>(side) * 0.36f;
        // From here the eye is built outward in layers: the eye colour, a darker middle, then two
        // white glints, a larger one above and outside and a tiny one below and inside, mirrored
        // between the eyes.
        FacePatch(body, head, a, -0.07f, 0.021f, 0.027f, 0.0015f, look.eyes);
        FacePatch(body, head, a, -0.085f, 0.011f, 0.014f, 0.0025f, Mix(look.eyes, glm::vec4(0, 0, 0, 1), 0.55f));
        FacePatch(body, head, a + static_cast<float>(side) * 0.05f, -0.035f, 0.0065f, 0.0065f, 0.0035f, white);
        FacePatch(body, head, a - static_cast<float>(side) * 0.06f, -0.11f, 0.003f, 0.003f, 0.0035f, white);
        // The lash line arches from latitude 0.14 above the middle of the eye down to about 0.108
        // at its ends.
        FaceStrip(
            body, head, a - 0.2f, a + 0.2f, [&](float x) { return -0.07f + 0.21f - 8.0f * (x - a) * (x - a) * 0.1f; },
            0.0045f, 0.002f, lash);
        // The brow's range is shifted outward by 0.03 while its arch still peaks over the eye, so
        // the outer end falls to about 0.174 and the inner one only to 0.192.
        FaceStrip(
            body, head, a - 0.17f + static_cast<float>(side) * 0.03f, a + 0.17f + static_cast<float>(side) * 0.03f,
            [&](float x) { return 0.19f + 0.02f - 0.9f * (x - a) * (x - a); }, 0.005f, 0.0022f, look.brows);
        FacePatch(body, head, front + static_cast<float>(side) * 0.62f, -0.24f, 0.018f, 0.012f, 0.0012f,
                  Mix(skin, glm::vec4(1.0f, 0.45f, 0.6f, 1.0f), 0.35f));
    }
    FacePatch(body, head, front, -0.43f, 0.021f, 0.0065f, 0.0018f, look.lips);
    FacePatch(body, head, front, -0.485f, 0.017f, 0.0075f, 0.0018f, Mix(look.lips, white, 0.12f));
    {
        // Built apart so that the head bone can be set on the nose's vertices alone. Its centre
        // lies 0.006 under the skin, so about half of its 0.012 depth shows.
        Part nose;
        Sphere(nose, HeadPoint(head, front, -0.24f, -0.006f), glm::vec3(0.011f, 0.012f, 0.012f), 6, 4,
               Mix(skin, skinShade, 0.5f));
        for (Vertex& v : nose.vertices) v.skin = Skin::One(kHead);
        body.Append(nose);
    }
}

// The hair's cap: its lower edge sits high at the forehead and low at the nape, with a glossy band.
void AddHairCap(Part& body, const HeadFrame& head, const Look& look) {
    const std::string& style = look.hairStyle;
    const bool bob = style == "bob";
    const float nape = bob ? -0.75f : (style == "bun" ? -0.35f : -0.55f);
    const float sides = bob ? -0.45f : 0.02f;
    auto lower = [&](float a) {
        const float f = std::max(0.0f, -std::sin(a)), bk = std::max(0.0f, std::sin(a));
        // A fringe swept to one side.
        const float fringe = 0.30f + 0.12f * std::sin(2.0f * a + 0.8f) - (bob ? 0.08f : 0.0f);
        // The sine is positive at the back and negative at the front, so at most one of the two
        // terms counts. The edge is at the sides' value over the ears, the nape's value straight
        // behind and the fringe's in front, about 0.21 there, or 0.13 for a bob.
        return sides + (fringe - sides) * std::pow(f, 1.2f) + (nape - sides) * std::pow(bk, 1.2f);
    };
    const int columns = 16, rows = 5;
    std::vector<std::vector<Vertex>> grid;
    for (int r = 0; r <= rows; ++r) {
        std::vector<Vertex> row;
        for (int k = 0; k < columns; ++k) {
            const float a = 2.0f * kPi * static_cast<float>(k) / columns;
            const float t = static_cast<float>(r) / rows;  // 0 at the crown, 1 at the edge
            const float b = 1.42f + (lower(a) - 1.42f) * t;
            // A bob swells outward below the head's widest line: at latitude -0.75 it adds about
            // 0.02 to the usual 0.011. The last row is then pulled in to 60%, so the edge lies
            // closer to the head.
            float inflate = 0.011f + (bob ? 0.03f * std::max(0.0f, -std::sin(b)) : 0.0f);
            if (r == rows) inflate *= 0.6f;
            Vertex v;
            v.position = HeadPoint(head, a, b, inflate);
            // The shine is a band around latitude 0.75, strongest in front and weakest behind,
            // where only 0.2 of it is left. It can exceed 1 at the front, so it is capped before
            // it is used as a share of white.
            const float gloss = std::exp(-std::pow((b - 0.75f) / 0.16f, 2.0f)) * std::max(0.2f, -std::sin(a) + 0.6f);
            v.color = Mix(Mix(look.hair, glm::vec4(1.0f), 0.28f * std::min(gloss, 1.0f)), glm::vec4(0, 0, 0, 1),
                          0.18f * t * t);
            v.skin = Skin::One(kHead);
            row.push_back(v);
        }
        grid.push_back(row);
    }
    // A part of its own, so that the crown's fan can name the first row as vertices 0 to 15. This
    // relies on Sheet adding that row first.
    Part cap;
    Sheet(cap, grid, true);
    // Close the crown.
    Vertex crown;
    crown.position = HeadPoint(head, 0.0f, kPi / 2, 0.011f);
    crown.color = look.hair;
    crown.skin = Skin::One(kHead);
    crown.normal = {0, 1, 0};
    const std::uint32_t c = cap.Add(crown);
    for (int k = 0; k < columns; ++k)
        cap.Triangle(c, static_cast<std::uint32_t>((k + 1) % columns), static_cast<std::uint32_t>(k));
    // The underside of the cap's rim, so the edge reads as a thickness of hair.
    body.Append(cap);
}

// Hair that hangs from the head lightens a little towards its ends.
glm::vec4 HairAlong(const Look& look, float t) {
    // At the root the colour is unchanged; at t = 1 it is 15% of the way to white.
    return Mix(look.hair, Mix(look.hair, glm::vec4(1.0f), 0.15f), t);
}

// Hanging hair moves mostly with the head and a little with the hair's own root bone.
Skin HangingHairSkin() {
    return Skin::Two(kHead, kHairRoot, 0.85f);
}

// A ponytail from the back of the crown, held by a band in the accent colour.
void AddPonytail(Part& body, const glm::vec3& hc, const Shape& shape, const Look& look) {
    const float s = shape.head;
    // The path starts inside the back of the crown, rises a little, then falls behind the neck,
    // and the radius swells before it tapers to the tip.
    CurveTube(
        body,
        {hc + glm::vec3(0, 0.075f, -0.10f) * s, hc + glm::vec3(0, 0.085f, -0.165f) * s,
         hc + glm::vec3(0, 0.0f, -0.20f) * s, hc + glm::vec3(0, -0.13f, -0.19f) * s,
         hc + glm::vec3(0, -0.27f, -0.15f) * s},
        {0.03f, 0.042f, 0.04f, 0.03f, 0.01f}, 8, [&](float t) { return HairAlong(look, t); }, HangingHairSkin());
    CurveTube(
        body, {hc + glm::vec3(0, 0.082f, -0.118f) * s, hc + glm::vec3(0, 0.07f, -0.145f) * s}, {0.034f, 0.034f}, 8,
        [&](float) { return look.hairAccent; }, Skin::One(kHairRoot));
}

// A bun on the back of the crown, wrapped at its base in the accent colour.
void AddBun(Part& body, const glm::vec3& hc, const Shape& shape, const Look& look) {
    const Skin hairSkin = HangingHairSkin();
    Part bun;
    Sphere(bun, hc + glm::vec3(0, 0.10f, -0.085f) * shape.head, glm::vec3(0.058f) * shape.head, 10, 7,
           Mix(look.hair, glm::vec4(1.0f), 0.08f));
    // The loop runs over the separate part, so the body's own vertices keep their bones.
    for (Vertex& v : bun.vertices) v.skin = hairSkin;
    body.Append(bun);
    CurveTube(
        body, {hc + glm::vec3(0, 0.06f, -0.06f) * shape.head, hc + glm::vec3(0, 0.08f, -0.075f) * shape.head},
        {0.045f, 0.045f}, 10, [&](float) { return look.hairAccent; }, hairSkin);
}

// Two tails, one over each ear, each with its band.
void AddTwintails(Part& body, const glm::vec3& hc, const Shape& shape, const Look& look) {
    const Skin hairSkin = HangingHairSkin();
    for (int side : {-1, 1}) {
        // Carries both the sign of the side and the head size, so one set of numbers gives two
        // mirrored tails.
        const float x = static_cast<float>(side) * shape.head;
        CurveTube(
            body,
            {hc + glm::vec3(0.085f * x, 0.06f, -0.05f), hc + glm::vec3(0.135f * x, 0.03f, -0.07f),
             hc + glm::vec3(0.15f * x, -0.08f, -0.08f), hc + glm::vec3(0.13f * x, -0.22f, -0.07f)},
            {0.026f, 0.034f, 0.03f, 0.01f}, 8, [&](float t) { return HairAlong(look, t); }, hairSkin);
        CurveTube(
            body, {hc + glm::vec3(0.09f * x, 0.058f, -0.052f), hc + glm::vec3(0.115f * x, 0.045f, -0.062f)},
            {0.028f, 0.028f}, 8, [&](float) { return look.hairAccent; }, hairSkin);
    }
}

// A hair band over the crown, for the bob.
void AddHairBand(Part& body, const HeadFrame& head, const Look& look) {
    std::vector<std::vector<Vertex>> band(2);
    for (int k = 0; k <= 12; ++k) {
        // The angle goes from just below one ear, over the crown, to just below the other. At k =
        // 0 it is longitude 0 and latitude -0.1, at k = 6 the top of the head, and at k = 12
        // longitude pi and latitude -0.1 again.
        const float b = -0.1f + (kPi + 0.2f) * static_cast<float>(k) / 12.0f;
        for (int r = 0; r < 2; ++r) {
            Vertex v;
            // Used only for the shift in z: the two rows end up at 0.0025 and -0.01 from the arc,
            // which makes the band 0.0125 wide.
            const float lon = r == 0 ? 0.35f : 0.6f;
            // Over the top from one ear to the other, just behind the fringe.
            const float a = b < kPi / 2 ? 0.0f : kPi;
            const float lat = b < kPi / 2 ? b : kPi - b;
            const glm::vec3 p = HeadPoint(head, a, lat, 0.02f);
            v.position = p + glm::vec3(0, 0, 0.02f - lon * 0.05f);
            v.color = look.hairAccent;
            v.skin = Skin::One(kHead);
            band[static_cast<size_t>(r)].push_back(v);
        }
    }
    Part strip;
    Sheet(strip, band, false);
    body.Append(strip);
}

// Hair: the cap, then what her style adds to it.
void AddHair(Part& body, const HeadFrame& head, const Shape& shape, const Look& look) {
    AddHairCap(body, head, look);
    // A style not named below gets the cap alone, with the ordinary nape and sides.
    const std::string& style = look.hairStyle;
    if (style == "ponytail")
        AddPonytail(body, head.centre, shape, look);
    else if (style == "bun")
        AddBun(body, head.centre, shape, look);
    else if (style == "twintails")
        AddTwintails(body, head.centre, shape, look);
    else if (style == "bob")
        AddHairBand(body, head, look);
}

// The face is lit like a toy's: its normals lean towards the front and up, where the key lights are, so the
// jaw and cheeks read as clearly as the forehead.
void LightTheFaceFromTheFront(Part& body, const HeadFrame& head) {
    // Takes vertices that belong to the head bone alone, face forward and lie below the brow, so
    // the blended neck is left out. The push grows with the forward part of the normal, and the
    // sides of the face hardly change: a normal straight ahead turns to about (0, 0.22, 0.98).
    for (Vertex& v : body.vertices)
        if (v.skin.joints[0] == kHead && v.skin.weights[0] > 0.99f && v.normal.z > 0.0f &&
            v.position.y < head.centre.y + 0.06f)
            v.normal = glm::normalize(v.normal + glm::vec3(0.0f, 0.45f, 0.9f) * (0.9f * v.normal.z));
}

// Surfaces that face down get a little warm light of their own, as if from the floor: without it the
// underside of the chin and the arms goes muddy under a single key light.
void WarmTheUndersides(Part& body) {
    // The share grows with how far the surface faces down, up to 22% for one facing straight down.
    for (Vertex& v : body.vertices)
        if (v.normal.y < 0.0f) v.color = Mix(v.color, glm::vec4(1.0f, 0.93f, 0.9f, 1.0f), 0.22f * -v.normal.y);
}

// A soft shadow on the floor under her, following the root.
void AddFloorShadow(MeshData& mesh) {
    // The loop below binds the whole of this part to the root, so nothing else may be in it when
    // this runs. The disc lies 0.004 above the floor to keep the two from flickering, and fades
    // from half opaque to clear at its rim.
    Part& shadow = mesh.PartFor(Surface::Glass);
    Disc(shadow, glm::vec3(0, 0.004f, 0), glm::vec3(0, 1, 0), 0.34f, 20, glm::vec4(0.02f, 0.0f, 0.05f, 0.5f),
         glm::vec4(0.02f, 0.0f, 0.05f, 0.0f));
    for (Vertex& v : shadow.vertices) v.skin = Skin::One(kRoot);
}

}  // namespace

// Geometry has to be complete before the two passes over the body, since they visit the vertices
// that exist when they run.
MeshData BuildBody(const Skeleton& skeleton, const Look& look) {
    MeshData mesh;
    mesh.name = look.name + "_body";
    Part& body = mesh.PartFor(Surface::Lit);
    const Shape& shape = look.shape;
    const glm::vec4 skinShade = Mix(look.skin, glm::vec4(0.55f, 0.25f, 0.3f, 1.0f), 0.18f);
    const HeadFrame head = HeadOf(skeleton, shape);

    AddTorso(body, shape, look.skin, skinShade);
    AddLimbs(body, skeleton, shape, look.skin);
    AddHands(body, skeleton, shape, look.skin);
    AddFeet(body, skeleton, look.skin);
    AddHeadAndFace(body, head, look, skinShade);
    AddHair(body, head, shape, look);
    // Must come before the warming, which reads the normals this changes: one of (0, -0.3, 0.95)
    // ends up facing slightly upward and then takes no warm tint.
    LightTheFaceFromTheFront(body, head);
    WarmTheUndersides(body);
    // The shadow has its own surface, so the passes over the lit part never touch its colour or
    // normals.
    AddFloorShadow(mesh);
    return mesh;
}

}  // namespace assetgen
