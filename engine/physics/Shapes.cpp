/*
 * Finds where a ray first enters a shape and whether two shapes touch. RaycastShape picks a
 * routine by the alternative the variant holds, then drops a hit past the caller's limit.
 * ShapesOverlap tries to read each shape as a segment with a radius, so sphere and capsule pairs
 * share one distance test, a box against either uses a search, and two boxes use separating axes.
 * The sphere and capsule formulas take the squared length of the direction as 1, so a direction
 * that is not unit length gives wrong distances. Nothing is kept between calls.
 */
#include "engine/physics/Shapes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

// Compared with squared lengths as well as plain values: a segment whose squared length is at most
// this, so about 0.001 long, is treated as a point.
constexpr float kEpsilon = 1e-6f;

// Entry distance of the ray into a sphere, when the origin is outside it.
std::optional<float> EnterSphere(const glm::vec3& center, float radius, const Ray& ray) {
    const glm::vec3 oc = ray.origin - center;
    const float c = glm::dot(oc, oc) - radius * radius;
    if (c <= 0.0f) return std::nullopt;  // starts inside
    // Solves t*t + 2*b*t + c = 0 and takes the smaller root. From 5 units away, straight at a
    // radius of 1: c = 24, b = -5, h = 1, so t = 4. A positive b means the sphere lies behind the
    // origin.
    const float b = glm::dot(oc, ray.direction);
    const float h = b * b - c;
    if (b > 0.0f || h < 0.0f) return std::nullopt;
    return -b - std::sqrt(h);
}

std::optional<ShapeHit> HitSphere(const SphereShape& s, const Ray& ray) {
    const auto t = EnterSphere(s.center, s.radius, ray);
    if (!t) return std::nullopt;
    const glm::vec3 p = ray.GetPoint(*t);
    return ShapeHit{*t, p, glm::normalize(p - s.center)};
}

std::optional<ShapeHit> HitCapsule(const CapsuleShape& c, const Ray& ray) {
    const glm::vec3 ba = c.b - c.a;
    const float baba = glm::dot(ba, ba);
    // Needed besides the check in EnterSphere: an origin in the middle of the cylinder is outside
    // both end spheres and would otherwise report a hit on one of them from within.
    if (glm::length(ray.origin - ClosestPointOnSegment(c.a, c.b, ray.origin)) <= c.radius) return std::nullopt;

    // The capsule is the union of its two end spheres and the side of its cylinder: the first entry into any.
    float best = std::numeric_limits<float>::infinity();
    for (const glm::vec3& end : {c.a, c.b})
        if (auto t = EnterSphere(end, c.radius, ray)) best = std::min(best, *t);
    // A capsule with both ends together is just a sphere, which the loop above has handled.
    if (baba > kEpsilon) {
        const glm::vec3 oa = ray.origin - c.a;
        const float bard = glm::dot(ba, ray.direction);
        const float baoa = glm::dot(ba, oa);
        // Quadratic for the endless cylinder around the axis, multiplied through by baba to avoid
        // dividing. For a = (0,0,0), b = (0,2,0), radius 0.5 and a ray from (-3,1,0) along +x: A =
        // 4, B = -12, C = 35, h = 4, so t = 2.5 and the hit is at x = -0.5.
        const float A = baba - bard * bard;
        const float B = baba * glm::dot(ray.direction, oa) - baoa * bard;
        const float C = baba * glm::dot(oa, oa) - baoa * baoa - c.radius * c.radius * baba;
        const float h = B * B - A * C;
        // A near zero means the ray runs along the axis; it can then enter only through an end
        // sphere, and dividing by A would blow up.
        if (A > kEpsilon && h >= 0.0f) {
            const float t = (-B - std::sqrt(h)) / A;
            // Position along the axis, scaled by baba: 0 is at a and baba at b. A root outside
            // that range lies on the endless cylinder but not on the capsule's side.
            const float y = baoa + t * bard;
            if (t >= 0.0f && y > 0.0f && y < baba) best = std::min(best, t);
        }
    }
    if (!std::isfinite(best)) return std::nullopt;
    const glm::vec3 p = ray.GetPoint(best);
    glm::vec3 n = p - ClosestPointOnSegment(c.a, c.b, p);
    // With a radius near zero the hit lies on the segment itself and has no outward direction;
    // normalizing that zero vector would give NaN.
    n = glm::length(n) > kEpsilon ? glm::normalize(n) : -ray.direction;
    return ShapeHit{best, p, n};
}

std::optional<ShapeHit> HitBox(const BoxShape& box, const Ray& ray) {
    // The axes are orthonormal, so the transpose is the inverse. The rotation keeps lengths, so a
    // t found in local space is also the world distance.
    const glm::mat3 toLocal = glm::transpose(box.axes);
    const glm::vec3 o = toLocal * (ray.origin - box.center);
    const glm::vec3 d = toLocal * ray.direction;
    const glm::vec3& e = box.halfExtents;
    if (glm::all(glm::lessThanEqual(glm::abs(o), e))) return std::nullopt;  // starts inside

    // The ray is inside the box while it is inside all three slabs, so the latest entry and the
    // earliest exit bound the hit. With half extents of 1, a ray from local (-3,0,0) along +x gets
    // t0 = 2 and t1 = 4, and enters at 2 with normal -x.
    float tEnter = -std::numeric_limits<float>::infinity();
    float tExit = std::numeric_limits<float>::infinity();
    int enterAxis = -1;
    float enterSign = 0.0f;
    for (int i = 0; i < 3; ++i) {
        // Parallel to this slab: the ray is between its planes for its whole length or never, and
        // dividing by d[i] would be meaningless.
        if (std::abs(d[i]) < kEpsilon) {
            if (std::abs(o[i]) > e[i]) return std::nullopt;
            continue;
        }
        float t0 = (-e[i] - o[i]) / d[i];
        float t1 = (e[i] - o[i]) / d[i];
        // Entering through the face the ray comes at: -e for a positive direction, +e for a negative one.
        const float sign = d[i] > 0.0f ? -1.0f : 1.0f;
        if (t0 > t1) std::swap(t0, t1);
        // The strict comparison lets the lower axis keep the normal when a ray enters exactly on
        // an edge or corner.
        if (t0 > tEnter) {
            tEnter = t0;
            enterAxis = i;
            enterSign = sign;
        }
        tExit = std::min(tExit, t1);
        if (tEnter > tExit) return std::nullopt;
    }
    // The origin is known to be outside, so a negative entry means the box lies behind the ray.
    if (enterAxis < 0 || tEnter < 0.0f) return std::nullopt;
    glm::vec3 localNormal(0.0f);
    localNormal[enterAxis] = enterSign;
    return ShapeHit{tEnter, ray.GetPoint(tEnter), glm::normalize(box.axes * localNormal)};
}

// Distance from a point to a box (0 inside).
float PointBoxDistance(const glm::vec3& p, const BoxShape& box) {
    const glm::vec3 local = glm::transpose(box.axes) * (p - box.center);
    // Components within the extents become 0 and add nothing. For local (3, 0.5, 0) and half
    // extents of 1 the result is (2, 0, 0), a distance of 2.
    const glm::vec3 outside = glm::max(glm::abs(local) - box.halfExtents, glm::vec3(0.0f));
    return glm::length(outside);
}

// The distance from a point to a box is convex along a segment, so a golden-section search finds its minimum.
float SegmentBoxDistance(const glm::vec3& a, const glm::vec3& b, const BoxShape& box) {
    auto at = [&](float t) { return PointBoxDistance(a + (b - a) * t, box); };
    float lo = 0.0f, hi = 1.0f;
    constexpr float kRatio = 0.6180339887f;
    float x1 = hi - kRatio * (hi - lo), x2 = lo + kRatio * (hi - lo);
    float f1 = at(x1), f2 = at(x2);
    // Each pass keeps about 0.618 of the range, so the width limit is reached after roughly 29
    // passes; the count is only a cap.
    for (int i = 0; i < 60 && hi - lo > 1e-6f; ++i) {
        if (f1 < f2) {
            // The minimum cannot lie beyond x2. The ratio places the old x1 exactly where the new
            // x2 belongs, so one new distance per pass is enough.
            hi = x2;
            x2 = x1;
            f2 = f1;
            x1 = hi - kRatio * (hi - lo);
            f1 = at(x1);
        } else {
            lo = x1;
            x1 = x2;
            f1 = f2;
            x2 = lo + kRatio * (hi - lo);
            f2 = at(x2);
        }
    }
    // The inner samples never reach the ends of the segment, where the minimum often is.
    return std::min({f1, f2, at(0.0f), at(1.0f)});
}

// Closest distance between segments p1-q1 and p2-q2.
float SegmentSegmentDistance(const glm::vec3& p1, const glm::vec3& q1, const glm::vec3& p2, const glm::vec3& q2) {
    const glm::vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
    float s = 0.0f, t = 0.0f;
    if (a <= kEpsilon && e <= kEpsilon) return glm::length(r);
    if (a <= kEpsilon) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = glm::dot(d1, r);
        if (e <= kEpsilon) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = glm::dot(d1, d2);
            const float denom = a * e - b * b;
            // Closest point on the first segment to the second's endless line. Parallel segments
            // have no single answer, so s starts at 0 and t follows from it.
            s = denom > kEpsilon ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            // When t falls off the second segment, it is pinned to that end and s must be solved
            // again for it; keeping the old s would overstate the distance.
            if (t < 0.0f) {
                t = 0.0f;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    return glm::length((p1 + d1 * s) - (p2 + d2 * t));
}

// Separating-axis test of two oriented boxes.
bool BoxesOverlap(const BoxShape& A, const BoxShape& B) {
    const glm::vec3 d = B.center - A.center;
    auto separated = [&](glm::vec3 axis) {
        if (glm::dot(axis, axis) < kEpsilon) return false;  // parallel edges: covered by the face axes
        axis = glm::normalize(axis);
        float ra = 0.0f, rb = 0.0f;
        for (int i = 0; i < 3; ++i) {
            // Half the width of each box's shadow on the axis. The boxes are apart on it when
            // their centres lie farther apart than both halves together; equality counts as
            // touching.
            ra += A.halfExtents[i] * std::abs(glm::dot(A.axes[i], axis));
            rb += B.halfExtents[i] * std::abs(glm::dot(B.axes[i], axis));
        }
        return std::abs(glm::dot(d, axis)) > ra + rb;
    };
    for (int i = 0; i < 3; ++i)
        if (separated(A.axes[i]) || separated(B.axes[i])) return false;
    // Two boxes can pass edge to edge with no face axis between them, so the nine edge cross
    // products are needed to avoid a false overlap.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (separated(glm::cross(A.axes[i], B.axes[j]))) return false;
    return true;
}

// Spheres and capsules as a segment grown by a radius.
struct Swept {
    glm::vec3 a, b;
    float radius;
};
// None means a box. ShapesOverlap relies on this for its std::get calls, which would throw if the
// variant gained another kind that is not handled here.
std::optional<Swept> AsSwept(const Shape& shape) {
    if (const auto* s = std::get_if<SphereShape>(&shape)) return Swept{s->center, s->center, s->radius};
    if (const auto* c = std::get_if<CapsuleShape>(&shape)) return Swept{c->a, c->b, c->radius};
    return std::nullopt;
}

}  // namespace

glm::vec3 ClosestPointOnSegment(const glm::vec3& a, const glm::vec3& b, const glm::vec3& p) {
    const glm::vec3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    // Returning a avoids a division by zero and lets capsules with equal ends work as spheres.
    if (len2 <= kEpsilon) return a;
    return a + ab * std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
}

std::optional<ShapeHit> RaycastShape(const Shape& shape, const Ray& ray, float maxDistance) {
    std::optional<ShapeHit> hit;
    if (const auto* s = std::get_if<SphereShape>(&shape))
        hit = HitSphere(*s, ray);
    else if (const auto* c = std::get_if<CapsuleShape>(&shape))
        hit = HitCapsule(*c, ray);
    else
        hit = HitBox(std::get<BoxShape>(shape), ray);
    // A hit exactly at maxDistance still counts.
    if (hit && hit->distance > maxDistance) return std::nullopt;
    return hit;
}

bool ShapesOverlap(const Shape& a, const Shape& b) {
    const auto sa = AsSwept(a);
    const auto sb = AsSwept(b);
    if (sa && sb) return SegmentSegmentDistance(sa->a, sa->b, sb->a, sb->b) <= sa->radius + sb->radius;
    if (sa) return SegmentBoxDistance(sa->a, sa->b, std::get<BoxShape>(b)) <= sa->radius;
    if (sb) return SegmentBoxDistance(sb->a, sb->b, std::get<BoxShape>(a)) <= sb->radius;
    return BoxesOverlap(std::get<BoxShape>(a), std::get<BoxShape>(b));
}

}  // namespace engine
