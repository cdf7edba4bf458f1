#pragma once
// The 3D dancer posed for an icon: a skinned glTF figure (and garments skinned to the same bone names) set in a
// frame of one of the dancers' clips, seen from the front as the camera at the stations sees her, and drawn
// into a mask. Reads only what it needs: nodes, one skin per mesh, triangles, clips' rotations, translations
// and scales.
#include "tools/assetgen/sprites/Field.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace assetgen {

struct SkinnedPart {
    std::vector<glm::vec3> positions;
    std::vector<glm::uvec4> joints;  // indices into `jointNames`
    std::vector<glm::vec4> weights;
    std::vector<glm::vec4> colours;  // per vertex (COLOR_0), empty when the mesh has none
    std::vector<uint32_t> triangles;
    glm::vec4 colour{1.0f};  // the material's base colour
    int material = 0;
};

// A glTF file's node tree and skinned meshes.
struct Rig {
    struct Node {
        std::string name;
        int parent = -1;
        glm::vec3 translation{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 scale{1.0f};
    };
    std::vector<Node> nodes;
    std::vector<std::string> jointNames;
    std::vector<glm::mat4> inverseBind;  // per joint
    std::vector<SkinnedPart> parts;

    [[nodiscard]] int Find(const std::string& name) const;
};

struct Clip {
    struct Channel {
        std::string node;
        enum class Path { Translation, Rotation, Scale } path = Path::Rotation;
        bool step = false;
        std::vector<float> times;
        std::vector<glm::vec4> values;
    };
    std::string name;
    float duration = 0.0f;
    std::vector<Channel> channels;
};

// nullopt and the reason in `error` when the file cannot be read.
std::optional<Rig> LoadRig(const std::filesystem::path& file, std::string& error);
// Every animation of a file, by name.
std::optional<std::map<std::string, Clip>> LoadClips(const std::filesystem::path& file, std::string& error);

// World matrices of the rig's nodes with `clip` (if any) sampled at `time`; nodes the clip does not move keep
// their rest pose. Channels are matched to nodes by name, so one clip file serves every figure.
[[nodiscard]] std::vector<glm::mat4> PoseRig(const Rig& rig, const Clip* clip, float time);

// The parts' triangles in world space, skinned by `world` (the pose of `skeleton`, matched by joint name).
[[nodiscard]] std::vector<glm::vec3> SkinTriangles(const Rig& mesh, const Rig& skeleton,
                                                   const std::vector<glm::mat4>& world, int onlyMaterial = -1);

// The colour of each triangle SkinTriangles gives, in the same order: the mean of its vertices' colours, or the
// material's colour.
[[nodiscard]] std::vector<glm::vec4> TriangleColours(const Rig& mesh, int onlyMaterial = -1);

// Triangles turned by `degrees` about the vertical axis (a three-quarter view of what faces the camera).
[[nodiscard]] std::vector<glm::vec3> TurnedAboutY(std::vector<glm::vec3> triangles, float degrees);

// The frame of a clip where the figure's skin is furthest from how the clip starts (the move at its most telling),
// looked for between 15% and 85% of its length.
[[nodiscard]] float TellingMoment(const Rig& rig, const Clip& clip);

// A front view (x right, y up) of world-space triangles, drawn into a distance field of a sprite's size.
// `toPixels` maps world x, y to sprite pixels.
struct FrontView {
    glm::vec2 origin{0.0f};  // sprite pixel of world (0, 0)
    float scale = 1.0f;      // pixels a metre
    [[nodiscard]] glm::vec2 ToPixels(const glm::vec3& p) const { return origin + glm::vec2(p.x, -p.y) * scale; }
};
[[nodiscard]] std::shared_ptr<DistanceField> DrawTriangles(const std::vector<glm::vec3>& triangles,
                                                           const FrontView& view, int width, int height);

}  // namespace assetgen
