#pragma once
// The lofted body of a figure on the common skeleton: torso, limbs, mitten hands, feet, head with a face, hair,
// and a soft shadow on the floor. The surface functions are shared with the garments, which are shells over
// the same surface.
#include "MeshData.h"
#include "Skeleton.h"

#include <string>

namespace assetgen {

// Widths of a body relative to the reference figure.
struct Shape {
    float hips = 1.0f;
    float waist = 1.0f;
    float bust = 1.0f;
    float shoulders = 1.0f;
    float limbs = 1.0f;
    float head = 1.0f;
};

struct Look {
    std::string name;
    float height = 1.0f;  // the root bone's scale
    Shape shape;
    glm::vec4 skin{1.0f};
    glm::vec4 hair{0.2f, 0.1f, 0.1f, 1.0f};
    glm::vec4 hairAccent{1.0f, 0.3f, 0.6f, 1.0f};
    std::string hairStyle = "ponytail";  // ponytail, bob, bun, twintails
    glm::vec4 eyes{0.15f, 0.1f, 0.2f, 1.0f};
    glm::vec4 lips{0.85f, 0.25f, 0.4f, 1.0f};
    glm::vec4 brows{0.2f, 0.12f, 0.1f, 1.0f};
};

// One horizontal section of the torso at a height.
struct TorsoSection {
    float rx = 0.1f;     // half width
    float front = 0.1f;  // depth to the front
    float back = 0.1f;   // depth to the back
    float bust = 0.0f;   // forward bulge of the chest
};

// Height of the torso's lowest ring and of the neck's top, in the root's space.
inline constexpr float kTorsoBottom = 0.79f;
inline constexpr float kTorsoTop = 1.42f;

TorsoSection TorsoAt(const Shape& shape, float y);
// A point of the torso surface at height y, angle `a` (0 = her right side (+X), pi/2 = back, 3pi/2 = front),
// pushed out by `inflate` metres.
glm::vec3 TorsoPoint(const Shape& shape, float y, float a, float inflate);
// Skin of a torso point at height y.
Skin TorsoSkin(float y);

// Limbs: a leg or an arm as a polyline from its top joint. s is metres along the limb from that joint.
enum class Limb { LeftLeg, RightLeg, LeftArm, RightArm };
float LimbLength(Limb limb);
glm::vec3 LimbAxisPoint(const Skeleton& skeleton, Limb limb, float s);
glm::vec3 LimbAxis(const Skeleton& skeleton, Limb limb, float s);
float LimbRadius(const Shape& shape, Limb limb, float s);
Skin LimbSkin(Limb limb, float s);
// A ring around the limb at s, pushed out by inflate, `count` points, right-handed about the limb's axis.
std::vector<glm::vec3> LimbRing(const Skeleton& skeleton, const Shape& shape, Limb limb, float s, float inflate,
                                int count);

// Foot rings: along the foot from heel (t = 0) to toe tip (t = 1).
std::vector<glm::vec3> FootRing(const Skeleton& skeleton, int side, float t, float inflate, int count);
Skin FootSkin(int side, float t);

// The whole figure's body mesh (skinned; joint indices are BoneId).
MeshData BuildBody(const Skeleton& skeleton, const Look& look);

}  // namespace assetgen
