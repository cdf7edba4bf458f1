/*
 * Turns a JSON recipe of keyed poses into clips sampled at a steady frame rate. Reading comes
 * first: each clip's keys become flat arrays of numbers, with named poses folded in, and waves are
 * read against the clip's length and loop flag. Sampling then eases every number on its own, adds
 * the waves, builds a pose from the result, keeps it off the floor and last of all bends the arms
 * to the pole. That order matters, since the arms are solved from where the shoulders finally end
 * up. A clip named by a number also yields a second, lower copy.
 */
#include "Clips.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <stdexcept>

namespace assetgen {

// Applied to a vector, the product turns about z first, then x, then y, all about fixed axes.
// Changing the order changes what every keyed angle means.
glm::quat EulerDegrees(const glm::vec3& d) {
    const glm::vec3 r = glm::radians(d);
    const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    return glm::normalize(qy * qx * qz);
}

namespace {

// The values a key sets, flattened so every one eases the same way.
constexpr int kEulerValues = kBoneCount * 3;
// These slots follow the bone angles, where axis c of bone b sits at b * 3 + c. Angles stay in
// degrees and ease as plain numbers, so an orbit keyed from 0 to 720 goes round twice rather than
// taking a shorter way. kValueCount sizes the arrays and has to stay last.
enum Extra {
    kOrbit = kEulerValues,
    kRadius,
    kTurn,
    kLiftX,
    kLiftY,
    kLiftZ,
    kGripLH,
    kGripLW,
    kGripRH,
    kGripRW,
    kValueCount
};

// A key is complete in itself: a value it leaves out is zero, not carried over from the key
// before. A bone that should hold its angle must be given again, directly or through a pose.
struct Key {
    float time = 0.0f;
    std::vector<float> v = std::vector<float>(kValueCount, 0.0f);
    // Left, then right. HoldGripHeights turns these flags into the grip weights that ease between
    // 0 and 1.
    bool hasGrip[2] = {false, false};
};

// The length check comes first so that a malformed vector fails with its place in the recipe.
glm::vec3 Vec3(const nlohmann::json& j, const std::string& where) {
    if (!j.is_array() || j.size() != 3) throw std::runtime_error(where + ": expected [x, y, z]");
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

// Keeps references only, so the skeleton and the poses must outlive the reader.
class KeyReader {
public:
    KeyReader(const Skeleton& skeleton, const nlohmann::json& poses) : m_skeleton(skeleton), m_poses(poses) {}

    // Layers a JSON object onto the key: the pose it names goes in first, recursively, then its
    // own fields overwrite or add to that. Fields it doesn't mention keep what the pose set.
    void Apply(Key& key, const nlohmann::json& j, const std::string& where, int depth = 0) {
        // The limit stops a circle of references from recursing forever. It also caps honest
        // nesting: eight poses deep is accepted, a ninth throws.
        if (depth > 8) throw std::runtime_error(where + ": poses refer to each other in a circle");
        if (j.contains("pose")) {
            const std::string name = j["pose"].get<std::string>();
            if (!m_poses.contains(name)) throw std::runtime_error(where + ": no pose '" + name + "'");
            Apply(key, m_poses[name], where + " (pose " + name + ")", depth + 1);
        }
        // Replacing runs before adding, so both may name the same bone. With a pose angle of 30,
        // "add" 10 gives 40; with "bones" 20 as well, it gives 30.
        for (const char* field : {"bones", "add"}) {
            if (!j.contains(field)) continue;
            const bool add = std::string(field) == "add";
            for (const auto& [bone, value] : j[field].items()) {
                const int b = m_skeleton.Find(bone);
                if (b < 0) throw std::runtime_error(where + ": no bone '" + bone + "'");
                const glm::vec3 e = Vec3(value, where + " " + bone);
                for (int c = 0; c < 3; ++c) {
                    float& slot = key.v[static_cast<size_t>(b * 3 + c)];
                    slot = add ? slot + e[c] : e[c];
                }
            }
        }
        if (j.contains("orbit")) key.v[kOrbit] = j["orbit"].get<float>();
        if (j.contains("radius")) key.v[kRadius] = j["radius"].get<float>();
        if (j.contains("turn")) key.v[kTurn] = j["turn"].get<float>();
        if (j.contains("lift")) {
            const auto& l = j["lift"];
            // A bare number is a purely vertical lift and leaves any sideways lift from the pose
            // in place; a vector replaces all three.
            if (l.is_number()) {
                key.v[kLiftY] = l.get<float>();
            } else {
                const glm::vec3 lift = Vec3(l, where + " lift");
                key.v[kLiftX] = lift.x;
                key.v[kLiftY] = lift.y;
                key.v[kLiftZ] = lift.z;
            }
        }
        if (j.contains("grip")) {
            for (const auto& [side, value] : j["grip"].items()) {
                const int s = side == "L" ? 0 : side == "R" ? 1 : -1;
                if (s < 0) throw std::runtime_error(where + ": grip sides are L and R");
                // Null lets go of a grip that came in with a pose; leaving the side out would keep
                // it.
                if (value.is_null()) {
                    key.hasGrip[s] = false;
                } else {
                    key.hasGrip[s] = true;
                    key.v[static_cast<size_t>(s == 0 ? kGripLH : kGripRH)] = value.get<float>();
                }
            }
        }
    }

private:
    const Skeleton& m_skeleton;
    const nlohmann::json& m_poses;
};

// Monotone cubic easing through the keys: holds stay still, nothing overshoots the keyed values.
float Ease(const std::vector<Key>& keys, size_t value, float t, bool loop, float length) {
    // Outside the keyed span the end value holds. Past these two returns there are at least two
    // keys with t strictly between the ends, so keys[i + 1] below always exists.
    if (keys.size() == 1 || t <= keys.front().time) return keys.front().v[value];
    if (t >= keys.back().time) return keys.back().v[value];
    size_t i = 0;
    while (i + 2 < keys.size() && t > keys[i + 1].time) ++i;
    const Key& a = keys[i];
    const Key& b = keys[i + 1];
    const float h = std::max(b.time - a.time, 1e-4f);
    auto slope = [&](size_t k) -> float {
        // A clip that doesn't loop starts and ends at rest. In a loop the last key stands for the
        // first one a length later, so the neighbour across the seam is one key further in: with
        // keys at 0, 1, 3 and 4 and length 4, key 0 looks back to the key at 3, moved to -1.
        const bool first = k == 0, last = k + 1 == keys.size();
        if ((first || last) && !loop) return 0.0f;
        const Key& prev = first ? keys[keys.size() - 2] : keys[k - 1];
        const Key& next = last ? keys[1] : keys[k + 1];
        const float tPrev = first ? prev.time - length : prev.time;
        const float tNext = last ? next.time + length : next.time;
        const float here = keys[k].v[value];
        const float d0 = (here - prev.v[value]) / std::max(keys[k].time - tPrev, 1e-4f);
        const float d1 = (next.v[value] - here) / std::max(tNext - keys[k].time, 1e-4f);
        // A peak, a dip or a flat stretch gets zero slope, which keeps the curve from passing the
        // key. It also keeps the sum below from being zero. Otherwise slopes of 1 and 3 give 1.5.
        if (d0 * d1 <= 0.0f) return 0.0f;
        // Harmonic mean: gentle and never past the neighbours.
        return 2.0f * d0 * d1 / (d0 + d1);
    };
    // Slopes are per second, but the cubic runs over u from 0 to 1, so they are scaled by the
    // segment's duration.
    const float m0 = slope(i) * h, m1 = slope(i + 1) * h;
    const float u = (t - a.time) / h;
    const float u2 = u * u, u3 = u2 * u;
    return (2 * u3 - 3 * u2 + 1) * a.v[value] + (u3 - 2 * u2 + u) * m0 + (-2 * u3 + 3 * u2) * b.v[value] +
           (u3 - u2) * m1;
}

// `value` indexes the same array as the keys. `from`, `to` and `fade` are in seconds, and `phase`
// is in whole cycles, so 0.25 starts the wave at its peak.
struct Wave {
    int value = 0;
    float amp = 0.0f, period = 1.0f, phase = 0.0f, from = 0.0f, to = 1e9f, fade = 0.25f;
};

// Relies on each arm's bones being numbered in one run from upper arm to hand.
bool IsArmBone(int b) {
    return (b >= kLUpperArm && b <= kLHand) || (b >= kRUpperArm && b <= kRHand);
}

struct ClipRecipe {
    std::string name;
    float length = 1.0f;
    bool loop = false;
    float liftScale = 1.0f;
    std::vector<Key> keys;
    std::vector<Wave> waves;
};

// The keys in time order, each built from its poses, bones and values.
std::vector<Key> ReadKeys(KeyReader& reader, const std::string& clipName, const nlohmann::json& keys) {
    if (!keys.is_array() || keys.empty()) throw std::runtime_error("clip " + clipName + ": no keys");
    std::vector<Key> result;
    for (size_t k = 0; k < keys.size(); ++k) {
        Key key;
        key.v[kRadius] = 0.0f;
        const std::string where = "clip " + clipName + " key " + std::to_string(k);
        reader.Apply(key, keys[k], where);
        // The time comes from the key itself, so a "t" inside a pose has no effect.
        key.time = keys[k].at("t").get<float>();
        if (!result.empty() && key.time <= result.back().time)
            throw std::runtime_error(where + ": key times must increase");
        result.push_back(key);
    }
    return result;
}

// A grip's height holds through keys that let go, so only its weight eases.
void HoldGripHeights(std::vector<Key>& keys) {
    for (int s = 0; s < 2; ++s) {
        // Easing the height towards zero while letting go would drag the hand down the pole.
        // Heights keyed none, 1.4, none, 1.8 become 1.4, 1.4, 1.4, 1.8, with weights 0, 1, 0, 1.
        const size_t h = s == 0 ? kGripLH : kGripRH, w = s == 0 ? kGripLW : kGripRW;
        float last = std::numeric_limits<float>::quiet_NaN();
        for (Key& key : keys) {
            key.v[w] = key.hasGrip[s] ? 1.0f : 0.0f;
            if (key.hasGrip[s])
                last = key.v[h];
            else if (!std::isnan(last))
                key.v[h] = last;
        }
        // The backward pass serves keys before the first grip, so the hand reaches straight for
        // its coming height. A height of exactly zero marks a slot still unfilled.
        last = std::numeric_limits<float>::quiet_NaN();
        for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
            if (it->hasGrip[s])
                last = it->v[h];
            else if (!it->hasGrip[s] && !std::isnan(last) && it->v[h] == 0.0f)
                it->v[h] = last;
        }
    }
}

// A wave laid over the keys: on one axis of a bone, or on a named value (lift, turn, orbit).
Wave ReadWave(const Skeleton& skeleton, const ClipRecipe& clip, const nlohmann::json& wj) {
    Wave w;
    if (wj.contains("bone")) {
        const int b = skeleton.Find(wj["bone"].get<std::string>());
        if (b < 0) throw std::runtime_error("clip " + clip.name + ": wave on unknown bone");
        const std::string axis = wj.value("axis", "x");
        w.value = b * 3 + (axis == "x" ? 0 : axis == "y" ? 1 : 2);
    } else {
        const std::string what = wj.at("value").get<std::string>();
        static const std::map<std::string, int> named = {
            {"liftX", kLiftX}, {"liftY", kLiftY}, {"liftZ", kLiftZ}, {"turn", kTurn}, {"orbit", kOrbit}};
        if (!named.count(what)) throw std::runtime_error("clip " + clip.name + ": wave on unknown value");
        w.value = named.at(what);
    }
    w.amp = wj.at("amp").get<float>();
    w.period = wj.value("period", 1.0f);
    w.phase = wj.value("phase", 0.0f);
    w.from = wj.value("from", 0.0f);
    w.to = wj.value("to", clip.length);
    // Loops get no fade, as it would still the wave at every seam. With the default window, a
    // length that is a whole number of periods makes the ends meet.
    w.fade = clip.loop ? 0.0f : wj.value("fade", 0.3f);
    return w;
}

// Name, length and loop must be set before the waves are read, because ReadWave takes its defaults
// and error text from them.
ClipRecipe ReadClip(const Skeleton& skeleton, const nlohmann::json& j, const nlohmann::json& poses) {
    ClipRecipe clip;
    clip.name = j.at("name").get<std::string>();
    clip.length = j.at("length").get<float>();
    clip.loop = j.value("loop", false);
    KeyReader reader(skeleton, poses);
    clip.keys = ReadKeys(reader, clip.name, j.at("keys"));
    HoldGripHeights(clip.keys);
    if (j.contains("waves"))
        for (const auto& wj : j["waves"]) clip.waves.push_back(ReadWave(skeleton, clip, wj));
    return clip;
}

// Every value of the clip at `t`: eased between the keys, with the waves on top.
std::vector<float> ValuesAt(const ClipRecipe& clip, float t) {
    std::vector<float> v(kValueCount);
    for (size_t i = 0; i < v.size(); ++i) v[i] = Ease(clip.keys, i, t, clip.loop, clip.length);
    for (const Wave& w : clip.waves) {
        if (t < w.from || t > w.to) continue;
        float gain = 1.0f;
        // Gain rises from each end of the window: with a fade of 0.3, the wave is at half strength
        // 0.15 seconds in.
        if (w.fade > 0.0f) gain = std::clamp(std::min(t - w.from, w.to - t) / w.fade, 0.0f, 1.0f);
        const float phase = 2.0f * glm::pi<float>() * ((t - w.from) / w.period + w.phase);
        v[static_cast<size_t>(w.value)] += w.amp * gain * std::sin(phase);
    }
    return v;
}

// The pose the values describe: a rotation per bone, the root turned and carried round the pole, the pelvis lifted.
Pose PoseOf(const std::vector<float>& v) {
    Pose pose;
    // Arm bones are keyed in the arm's own frame: the arm hanging straight down, x bends forward.
    for (int b = 0; b < kBoneCount; ++b) {
        const glm::vec3 e(v[static_cast<size_t>(b * 3)], v[static_cast<size_t>(b * 3 + 1)],
                          v[static_cast<size_t>(b * 3 + 2)]);
        glm::quat q = EulerDegrees(e);
        if (IsArmBone(b)) {
            // The test works because the left arm's bones are numbered before the right arm's.
            const float side = b <= kLHand ? -1.0f : 1.0f;
            const glm::quat frame = glm::angleAxis(glm::radians(side * kArmRestAngle), glm::vec3(0, 0, 1));
            // Conjugating moves the rotation's axes into the arm's frame without adding a turn, so
            // zero angles still leave the arm at rest.
            q = frame * q * glm::inverse(frame);
        }
        pose.rotation[static_cast<size_t>(b)] = q;
    }
    const glm::quat orbit = glm::angleAxis(glm::radians(v[kOrbit]), glm::vec3(0, 1, 0));
    // Orbit turns the body as well as moving it, so the same side keeps facing the pole; turn
    // spins it on the spot. An orbit of 90 with radius 0.3 puts the root at (0, 0, -0.3).
    pose.rotation[kRoot] =
        glm::normalize(glm::angleAxis(glm::radians(v[kOrbit] + v[kTurn]), glm::vec3(0, 1, 0)) * pose.rotation[kRoot]);
    pose.rootPosition = orbit * glm::vec3(v[kRadius], 0.0f, 0.0f);
    pose.pelvisOffset = glm::vec3(v[kLiftX], v[kLiftY], v[kLiftZ]);
    return pose;
}

// Nothing goes through the floor: lift the body when the lowest joint sinks below the toes' rest height.
void KeepAboveTheFloor(const Skeleton& skeleton, Pose& pose) {
    const std::vector<glm::mat4> world = Solve(skeleton, pose);
    float lowest = 1e9f;
    // Bone 0 is left out of the search. A lowest joint at -0.05 raises the offset by 0.07.
    for (int b = 1; b < kBoneCount; ++b) lowest = std::min(lowest, world[static_cast<size_t>(b)][3].y);
    if (lowest < 0.02f) pose.pelvisOffset.y += 0.02f - lowest;
}

// Hands onto the pole: the wrist a hand's length from the pole's axis, on the shoulder's side, as far as each
// grip's weight says.
void GripThePole(const Skeleton& skeleton, Pose& pose, const std::vector<float>& v) {
    for (int s = 0; s < 2; ++s) {
        const float weight = std::clamp(v[static_cast<size_t>(s == 0 ? kGripLW : kGripRW)], 0.0f, 1.0f);
        if (weight < 1e-3f) continue;
        const int upper = s == 0 ? kLUpperArm : kRUpperArm;
        // Solved again for each hand, so the second sees the pose the first one left.
        const std::vector<glm::mat4> world = Solve(skeleton, pose);
        const glm::vec3 shoulder(world[static_cast<size_t>(upper)][3]);
        glm::vec3 out(shoulder.x, 0.0f, shoulder.z);
        // A shoulder on the pole's axis gives no direction, and normalizing a near-zero vector
        // would spoil the goal.
        if (glm::length(out) < 1e-3f) out = glm::vec3(1, 0, 0);
        out = glm::normalize(out);
        const float height = v[static_cast<size_t>(s == 0 ? kGripLH : kGripRH)];
        // For a shoulder at x 0.3, z 0.4 and a height of 1.5, the direction is (0.6, 0, 0.8) and
        // the goal (0.045, 1.5, 0.06).
        const glm::vec3 goal = glm::vec3(0.0f, height, 0.0f) + out * 0.075f;
        const glm::mat3 chest(world[kSpine2]);
        // Out to the arm's own side and below the shoulder, in the chest's frame so that it turns
        // with the torso.
        const glm::vec3 hint = shoulder + chest * glm::vec3(s == 0 ? -0.4f : 0.4f, -0.35f, -0.1f);
        SolveTwoBone(skeleton, pose, upper, upper + 1, upper + 2, goal, hint, weight);
    }
}

Pose Sample(const Skeleton& skeleton, const ClipRecipe& clip, float t) {
    std::vector<float> v = ValuesAt(clip, t);
    // Saved before scaling, since the drop is measured from the full lift to the final one, floor
    // correction included. A lift of 1.0 scaled by 0.35 lowers the grips by 0.65; if the floor
    // pushes the body back up by 0.1, only by 0.55.
    const float fullLift = v[kLiftY];
    v[kLiftY] *= clip.liftScale;
    Pose pose = PoseOf(v);
    KeepAboveTheFloor(skeleton, pose);
    // A lowered copy of a move (the teacher's preview) grips the pole that much lower too.
    const float lowered = fullLift - pose.pelvisOffset.y;
    if (clip.liftScale != 1.0f && lowered > 0.0f) {
        v[kGripLH] -= lowered;
        v[kGripRH] -= lowered;
    }
    GripThePole(skeleton, pose, v);
    return pose;
}

Clip SampleClip(const Skeleton& skeleton, const ClipRecipe& recipe, const std::string& name, float fps) {
    Clip clip;
    clip.name = name;
    clip.fps = fps;
    // Both ends are sampled, hence the extra frame, and at least two keep the divisions by frames
    // - 1 valid.
    const int frames = std::max(2, static_cast<int>(std::lround(recipe.length * fps)) + 1);
    for (int f = 0; f < frames; ++f) {
        const float t = recipe.length * static_cast<float>(f) / static_cast<float>(frames - 1);
        clip.frames.push_back(Sample(skeleton, recipe, t));
    }
    // Rounding to whole frames shifts the rate slightly, so it is worked out again to keep the
    // duration exact: 1.01 seconds at 30 gives 31 frames at about 29.7.
    clip.fps = static_cast<float>(frames - 1) / recipe.length;
    return clip;
}

// The empty check is needed because all_of is true for an empty range.
bool IsMoveNumber(const std::string& name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::vector<Clip> BuildClips(const Skeleton& skeleton, const nlohmann::json& recipe) {
    const float fps = recipe.value("fps", 30.0f);
    const nlohmann::json poses = recipe.value("poses", nlohmann::json::object());
    const float teacherLift = recipe.value("teacherLift", 0.35f);
    std::vector<Clip> clips;
    for (const auto& j : recipe.at("clips")) {
        ClipRecipe clip = ReadClip(skeleton, j, poses);
        // The full-height version must be sampled before liftScale is changed below, as both use
        // the same recipe object.
        clips.push_back(SampleClip(skeleton, clip, clip.name, fps));
        if (IsMoveNumber(clip.name)) {
            // The preview of a move: the same figure, kept low enough to need no climb.
            clip.liftScale = teacherLift;
            clips.push_back(SampleClip(skeleton, clip, "Teacher" + clip.name, fps));
        }
    }
    return clips;
}

}  // namespace assetgen
