#pragma once
// Writes what assetgen builds as binary glTF 2.0 (.glb): the skeleton's nodes, skinned and static meshes,
// and clips sampled at a fixed rate. The same input always gives the same bytes.
#include "MeshData.h"
#include "Skeleton.h"

#include <filesystem>
#include <string>
#include <vector>

namespace assetgen {

struct Clip {
    std::string name;
    float fps = 30.0f;
    std::vector<Pose> frames;  // frames[i] at time i / fps
    [[nodiscard]] float Length() const { return frames.empty() ? 0.0f : static_cast<float>(frames.size() - 1) / fps; }
};

struct StaticNode {
    std::string name;
    MeshData mesh;
    glm::vec3 position{0.0f};
};

struct GltfContent {
    // With a skeleton: the bones are the first nodes, the root bone's scale is `rootScale`, and every skinned
    // mesh is bound to all the bones.
    bool skeleton = false;
    float rootScale = 1.0f;
    std::vector<MeshData> skinned;
    std::vector<StaticNode> statics;
    std::vector<Clip> clips;
};

// False with a message on stderr when the file cannot be written.
bool WriteGlb(const std::filesystem::path& file, const Skeleton& skeleton, const GltfContent& content);

}  // namespace assetgen
