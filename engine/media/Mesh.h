#pragma once
// Vertex and index data of a mesh; shared between renderers, never changed once an asset holds it.
//
// Every per-vertex list is either empty or VertexCount() long. Indices are triangles; each submesh is a range
// of them drawn with the renderer's material of the same index. Skinned meshes have joints (indices into the
// renderer's bone list) and weights, four per vertex, and one inverse bind matrix per bone. Texture coordinates
// have v going up (v = 0 is the bottom row of the texture, like the rows of Texture); vertex colours, when
// present, multiply the material's colour.
#include "engine/media/Geometry.h"
#include "engine/media/GpuResource.h"

#include <glm/glm.hpp>
#include <glm/gtc/type_precision.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct SubMesh {
    std::uint32_t indexStart = 0;
    std::uint32_t indexCount = 0;
};

class Mesh : public GpuResource {
public:
    Mesh() = default;
    Mesh(const Mesh&) = default;
    Mesh& operator=(const Mesh&) = default;

    std::string name;
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    std::vector<glm::vec4> colors;
    std::vector<glm::u16vec4> joints;
    std::vector<glm::vec4> weights;
    std::vector<std::uint32_t> indices;
    std::vector<SubMesh> submeshes;
    std::vector<glm::mat4> inverseBindMatrices;
    Bounds bounds;

    [[nodiscard]] size_t VertexCount() const { return positions.size(); }
    [[nodiscard]] bool IsSkinned() const { return !joints.empty() && !weights.empty(); }
    // Bounds from the positions.
    void RecalculateBounds();
    // Smooth normals from the triangles.
    void RecalculateNormals();
    // One submesh over all indices when none is given.
    void EnsureSubMesh();
    // The data changed: the renderer uploads it again.
    void MarkChanged() { BumpRevision(); }
};

}  // namespace engine
