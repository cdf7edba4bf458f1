/*
 * Turns a pose of joint angles into JSON shape descriptions in pixels; nothing is drawn here.
 * ReadFigurePose lays the given values over those already in the pose, and SolveFigure walks
 * outward from the pelvis to find each joint in head heights. PlaceFigure calls SolveFigure, fits
 * the joints that matter for the focus into the frame, and sends the body and garment shapes
 * through one Placement. The pole uses the same origin and scale, so the layers line up.
 */
#include "tools/assetgen/sprites/Figure.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace assetgen {

namespace {

using nlohmann::json;

// Proportions in head heights, close to the 3D dancer's: about six and a half heads tall, long legs.
constexpr float kWaist = 0.9f, kNeck = 2.2f, kHeadRadius = 0.48f, kNeckLength = 0.32f;
// Offsets from the spine to one side; the full spans are twice these.
constexpr float kShoulderHalf = 0.6f, kHipHalf = 0.34f;
// The leg lengths also set the floor line in PlaceFigure, so changing them moves it.
constexpr float kUpperArm = 1.25f, kForearm = 1.1f, kThigh = 1.8f, kCalf = 1.7f, kFoot = 0.5f;
// Leg and foot garments add a fixed amount to these widths and follow a change here; the torso
// garments have their own offsets and must be adjusted by hand.
constexpr float kUpperArmWidth = 0.3f, kForearmWidth = 0.23f, kThighWidth = 0.5f, kCalfWidth = 0.34f;
constexpr float kFootWidth = 0.2f, kNeckWidth = 0.28f, kHandRadius = 0.15f;

// Sine goes to x and cosine to y because 0 points down and y grows downwards: 0 gives (0, 1), 90
// gives (1, 0), 180 gives (0, -1).
glm::vec2 Dir(float degrees) {
    const float r = degrees * std::numbers::pi_v<float> / 180.0f;
    return {std::sin(r), std::cos(r)};
}

// A missing key counts as success and leaves `out` alone, which is how defaults survive. False
// means the key is there but is not two numbers.
bool ReadPair(const json& j, const char* key, glm::vec2& out) {
    if (!j.contains(key)) return true;
    const json& v = j[key];
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) return false;
    out = {v[0].get<float>(), v[1].get<float>()};
    return true;
}

// Maps head-height coordinates to pixels.
struct Placement {
    // The pixel position of head-height (0, 0), which is the pelvis when lift is 0.
    glm::vec2 origin{0.0f};
    float scale = 1.0f;
    [[nodiscard]] json Point(glm::vec2 p) const {
        const glm::vec2 q = origin + p * scale;
        // Rounded to 1/64 px so that the recipe text, and so the bytes, never depend on printing noise.
        return json::array({std::round(q.x * 64.0f) / 64.0f, std::round(q.y * 64.0f) / 64.0f});
    }
    // Points and width come in head heights and are scaled here, so callers must not multiply by
    // scale themselves.
    [[nodiscard]] json Lines(std::initializer_list<glm::vec2> points, float width) const {
        json list = json::array();
        for (const glm::vec2& p : points) list.push_back(Point(p));
        return {{"lines", list}, {"width", width * scale}};
    }
    [[nodiscard]] json Polygon(std::initializer_list<glm::vec2> points, float grow) const {
        json list = json::array();
        for (const glm::vec2& p : points) list.push_back(Point(p));
        return {{"polygon", list}, {"grow", grow * scale}};
    }
    [[nodiscard]] json Circle(glm::vec2 c, float r) const { return {{"circle", Point(c)}, {"radius", r * scale}}; }
};

json Union(std::vector<json> parts) {
    return {{"union", std::move(parts)}};
}

}  // namespace

bool ReadFigurePose(const json& j, const std::string& pointer, FigurePose& out, std::string& error) {
    if (!j.is_object()) {
        error = pointer + ": a pose is an object";
        return false;
    }
    // Types are checked before any value is read, because json's value() and get() throw on a
    // wrong type instead of returning false.
    for (const char* key : {"body", "lift", "pole", "feet"})
        if (j.contains(key) && !j[key].is_number()) {
            error = pointer + "/" + key + ": expected a number";
            return false;
        }
    // From here on `out` is being changed: if a limb fails below, the numbers and earlier limbs
    // have already been stored.
    out.body = j.value("body", out.body);
    out.lift = j.value("lift", out.lift);
    out.feet = j.value("feet", out.feet);
    // No fallback value is given: without the key the optional stays as it was, and an unset one
    // means no pole.
    if (j.contains("pole")) out.pole = j["pole"].get<float>();
    for (const auto& [key, field] : {std::pair{"lArm", &out.lArm}, std::pair{"rArm", &out.rArm},
                                     std::pair{"lLeg", &out.lLeg}, std::pair{"rLeg", &out.rLeg}})
        if (!ReadPair(j, key, *field)) {
            error = pointer + "/" + key + ": expected [upper, lower] in degrees";
            return false;
        }
    return true;
}

FigureParts SolveFigure(const FigurePose& pose) {
    FigureParts f;
    // Adding 180 makes body 0 point up the screen: torsoDir is (0, -1) and torsoSide (1, 0),
    // screen right. When she hangs upside down both flip, so side 0 ends up on the right.
    f.torsoDir = Dir(180.0f + pose.body);
    f.torsoSide = {-f.torsoDir.y, f.torsoDir.x};
    // y grows downwards, so a positive lift needs the minus sign.
    f.pelvis = {0.0f, -pose.lift};
    f.waist = f.pelvis + f.torsoDir * kWaist;
    f.neck = f.pelvis + f.torsoDir * kNeck;
    f.head = f.neck + f.torsoDir * (kNeckLength + kHeadRadius);
    f.headRadius = kHeadRadius;
    const glm::vec2 arms[2] = {pose.lArm, pose.rArm};
    const glm::vec2 legs[2] = {pose.lLeg, pose.rLeg};
    for (int s = 0; s < 2; ++s) {
        const float side = s == 0 ? -1.0f : 1.0f;
        // Shoulders sit slightly below the neck along the spine. Upright with no lift, the neck is
        // at y = -2.2 and the left shoulder at (-0.6, -2.05).
        f.shoulder[s] = f.neck - f.torsoDir * 0.15f + f.torsoSide * (side * kShoulderHalf);
        // Limb angles do not include the body's tilt: tilting the torso moves the shoulders and
        // hips but leaves the limb directions alone.
        f.elbow[s] = f.shoulder[s] + Dir(arms[s].x) * kUpperArm;
        // The lower angle is added to the upper one: an arm of [150, 15] has its forearm at 165.
        f.hand[s] = f.elbow[s] + Dir(arms[s].x + arms[s].y) * kForearm;
        f.hip[s] = f.pelvis + f.torsoSide * (side * kHipHalf);
        f.knee[s] = f.hip[s] + Dir(legs[s].x) * kThigh;
        f.ankle[s] = f.knee[s] + Dir(legs[s].x + legs[s].y) * kCalf;
        // Dancers point their toes unless the pose turns the feet out.
        f.toe[s] = f.ankle[s] + Dir(legs[s].x + legs[s].y + side * pose.feet) * kFoot;
    }
    // The ponytail hangs from the back of the head, whichever way up she is.
    f.ponytailRoot = f.head + f.torsoDir * 0.3f + f.torsoSide * 0.28f;
    // A fixed offset on the screen rather than along the spine, so the tip falls downwards even
    // when the torso is inverted.
    f.ponytailTip = f.ponytailRoot + glm::vec2(0.3f, 1.15f);
    return f;
}

// Picks the points that must be visible, fits their bounding box into the frame, then builds the
// body, garments and pole with that placement. A focus other than "outfit" or "shoes" gets the
// whole figure.
FigureShapes PlaceFigure(const FigurePose& pose, const glm::vec4& frame, float maxScale, const std::string& focus,
                         float canvasHeight) {
    const FigureParts f = SolveFigure(pose);
    const glm::vec2 up = f.torsoDir, side = f.torsoSide;

    // What the frame must show: the whole figure, or the part an item covers.
    std::vector<glm::vec2> points;
    // In head heights. The points lie mostly on the centre lines of limbs, so the margin leaves
    // room for their thickness.
    float margin = 0.3f;
    if (focus == "outfit") {
        points = {f.shoulder[0], f.shoulder[1], f.hip[0] + (f.knee[0] - f.hip[0]) * 0.45f,
                  f.hip[1] + (f.knee[1] - f.hip[1]) * 0.45f};
        margin = 0.25f;
    } else if (focus == "shoes") {
        // From mid-calf to toe, plus the point 0.5 below the ankle where the heel shape ends;
        // change the two together.
        for (int s = 0; s < 2; ++s) {
            points.push_back(f.knee[s] + (f.ankle[s] - f.knee[s]) * 0.5f);
            points.push_back(f.toe[s]);
            points.push_back(f.ankle[s] + glm::vec2(0.0f, 0.5f));
        }
        margin = 0.35f;
    } else {
        // With a pole, a floor point at y = 1.8 + 1.7 + 0.25 = 3.75 joins these. It does not move
        // with lift, so a higher climb makes a taller box and a smaller figure.
        points = {f.head + up * f.headRadius, f.ponytailTip};
        for (int s = 0; s < 2; ++s)
            for (glm::vec2 p : {f.shoulder[s], f.elbow[s], f.hand[s], f.hip[s], f.knee[s], f.ankle[s], f.toe[s]})
                points.push_back(p);
        // On the pole, the floor stays in the picture so that a climb reads as height.
        if (pose.pole) points.push_back({0.0f, kThigh + kCalf + kFoot * 0.5f});
        margin = 0.4f;
    }
    glm::vec2 lo = points[0], hi = points[0];
    for (const glm::vec2& p : points) lo = glm::min(lo, p), hi = glm::max(hi, p);
    lo -= glm::vec2(margin);
    hi += glm::vec2(margin);
    // The margin on both sides keeps this above zero even if the points coincide, so the divisions
    // below are defined.
    const glm::vec2 size = hi - lo;
    Placement at;
    // The tightest limit wins: a box of 4 by 8 in a 128 by 128 frame with maxScale 40 gives
    // min(32, 16, 40) = 16.
    at.scale = std::min({frame.z / size.x, frame.w / size.y, maxScale});
    const glm::vec2 centre = (lo + hi) * 0.5f;
    // Puts the box's centre on the frame's centre. In that example, with the frame at 0, 0 and a
    // box centre of (0, -1), the origin is (64, 80).
    at.origin = glm::vec2(frame.x + frame.z * 0.5f, frame.y + frame.w * 0.5f) - centre * at.scale;

    FigureShapes out;
    out.scale = at.scale;
    std::vector<json> parts;
    // Torso points are built from up and side, so the outline and its garments turn with the body.
    const glm::vec2 chest = f.neck - up * 0.75f;
    const glm::vec2 crotch = f.pelvis - up * 0.3f;
    // The points run down the left side, through the crotch and up the right; keep that order or
    // the outline crosses itself.
    parts.push_back(at.Polygon(
        {f.shoulder[0] - up * 0.05f, chest - side * 0.5f, f.waist - side * 0.34f, f.pelvis - side * 0.48f, crotch,
         f.pelvis + side * 0.48f, f.waist + side * 0.34f, chest + side * 0.5f, f.shoulder[1] - up * 0.05f},
        0.08f));
    parts.push_back(at.Lines({f.neck - up * 0.1f, f.head}, kNeckWidth));
    parts.push_back(at.Circle(f.head, f.headRadius));
    // A thick stroke over the upper half and a thinner one over the full length make the ponytail
    // taper.
    parts.push_back(at.Lines({f.ponytailRoot, f.ponytailRoot + (f.ponytailTip - f.ponytailRoot) * 0.5f}, 0.34f));
    parts.push_back(at.Lines({f.ponytailRoot, f.ponytailTip}, 0.22f));
    for (int s = 0; s < 2; ++s) {
        parts.push_back(at.Lines({f.shoulder[s], f.elbow[s]}, kUpperArmWidth));
        parts.push_back(at.Lines({f.elbow[s], f.hand[s]}, kForearmWidth));
        parts.push_back(at.Circle(f.hand[s], kHandRadius));
        parts.push_back(at.Lines({f.hip[s], f.knee[s]}, kThighWidth));
        parts.push_back(at.Lines({f.knee[s], f.ankle[s]}, kCalfWidth));
        parts.push_back(at.Lines({f.ankle[s], f.toe[s]}, kFootWidth));
    }
    out.figure = Union(std::move(parts));

    // The regions an outfit and shoes cover, a hair outside the body.
    out.top = at.Polygon({f.shoulder[0] - up * 0.2f + side * 0.12f, chest - side * 0.52f, f.waist - side * 0.37f,
                          f.waist + side * 0.37f, chest + side * 0.52f, f.shoulder[1] - up * 0.2f - side * 0.12f},
                         0.1f);
    // Shares its waist corners with `top`, so the two garments meet without a gap.
    out.bottom = at.Polygon(
        {f.waist - side * 0.37f, f.pelvis - side * 0.52f, crotch, f.pelvis + side * 0.52f, f.waist + side * 0.37f},
        0.1f);
    out.crop =
        at.Polygon({f.shoulder[0] - up * 0.2f + side * 0.12f, chest - side * 0.52f, chest - up * 0.22f - side * 0.48f,
                    chest - up * 0.22f + side * 0.48f, chest + side * 0.52f, f.shoulder[1] - up * 0.2f - side * 0.12f},
                   0.1f);
    // Starts with a copy of `bottom`, to which the loop adds the legs; out.bottom itself is kept.
    std::vector<json> shorts{out.bottom}, feet, heels, boots, straps;
    for (int s = 0; s < 2; ++s) {
        const glm::vec2 along = f.toe[s] - f.ankle[s];
        // A unit vector across the foot, used for the straps. The floor on the length avoids
        // dividing by zero.
        const glm::vec2 across = glm::vec2(-along.y, along.x) / std::max(glm::length(along), 1e-3f);
        shorts.push_back(at.Lines({f.hip[s], f.hip[s] + (f.knee[s] - f.hip[s]) * 0.3f}, kThighWidth + 0.12f));
        feet.push_back(at.Lines({f.ankle[s] - along * 0.25f, f.toe[s]}, kFootWidth + 0.1f));
        // Heels go straight down the screen, whichever way the foot points.
        heels.push_back(at.Lines({f.ankle[s], f.ankle[s] + glm::vec2(0.0f, 0.5f)}, 0.09f));
        boots.push_back(at.Lines({f.knee[s] + (f.ankle[s] - f.knee[s]) * 0.35f, f.ankle[s]}, kCalfWidth + 0.1f));
        boots.push_back(at.Lines({f.ankle[s], f.toe[s]}, kFootWidth + 0.12f));
        // Two straps, at a tenth and just over half of the way from ankle to toe.
        for (float t : {0.1f, 0.55f}) {
            const glm::vec2 c = f.ankle[s] + along * t;
            straps.push_back(at.Lines({c - across * 0.17f, c + across * 0.17f}, 0.07f));
        }
    }
    out.shorts = Union(std::move(shorts));
    out.feet = Union(std::move(feet));
    out.heels = Union(std::move(heels));
    out.boots = Union(std::move(boots));
    out.straps = Union(std::move(straps));
    // A skirt flares from the waist to the middle of the thighs.
    const glm::vec2 hem = f.pelvis - up * 1.25f;
    // Includes `top`, so it is a whole dress. The hem follows the torso and not the legs: 2 head
    // heights wide before the growth, however far the legs spread.
    out.skirt = Union(
        {out.top,
         at.Polygon({f.waist - side * 0.37f, hem - side * 1.0f, hem + side * 1.0f, f.waist + side * 0.37f}, 0.08f)});
    out.belt = at.Lines({f.waist - side * 0.36f, f.waist + side * 0.36f}, 0.12f);

    // Without a pole, `pole` and `poleShine` stay null JSON.
    if (pose.pole) {
        // The pole runs the full height of the icon; its shine sits a little left of the axis.
        const float x = at.origin.x + *pose.pole * at.scale;
        // At least 4 pixels, so the pole stays visible on small icons: at a scale of 10 it would
        // otherwise be 2.4.
        const float w = std::max(0.24f * at.scale, 4.0f);
        // Starts 8 pixels above the canvas and ends 8 below it, which keeps the rounded ends out
        // of the picture.
        out.pole = {{"roundrect", json::array({std::round((x - w * 0.5f) * 64.0f) / 64.0f, -8.0f,
                                               std::round(w * 64.0f) / 64.0f, canvasHeight + 16.0f})}};
        // For a pole 8 pixels wide, spanning x - 4 to x + 4, the shine covers x - 2.4 to x - 0.4
        // before rounding.
        out.poleShine = {{"roundrect", json::array({std::round((x - w * 0.3f) * 64.0f) / 64.0f, -8.0f,
                                                    std::round(w * 0.25f * 64.0f) / 64.0f, canvasHeight + 16.0f})}};
    }
    return out;
}

}  // namespace assetgen
