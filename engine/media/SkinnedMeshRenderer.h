#pragma once
// A mesh deformed by a skeleton. Each vertex is moved by up to four bones:
//     renderer-local position = sum over i of weight[i] * SkinMatrices()[joint[i]] * bind position
// with SkinMatrices()[b] = inverse(renderer node world) * bones[b] world * mesh.inverseBindMatrices[b],
// refreshed every frame in the animation phase (after the animation controllers) and by UpdateSkinMatrices().
// The renderer then draws with the renderer node's world matrix. At most kMaxBones bones are used.
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/media/MeshRenderer.h"

#include <glm/glm.hpp>

#include <vector>

namespace engine {

class SkinnedMeshRenderer : public RendererBase {
public:
    static constexpr size_t kMaxBones = 64;

    std::shared_ptr<const Mesh> sharedMesh;
    // Bone b drives the vertices whose joint index is b; a missing (destroyed) bone keeps the bind pose.
    std::vector<Ref<Node>> bones;
    Ref<Node> rootBone;
    // Keep the skin up to date while no camera sees it.
    bool updateWhenOffscreen = false;

    [[nodiscard]] std::shared_ptr<const Mesh> DrawnMesh() const override { return sharedMesh; }

    // One matrix per bone (at most kMaxBones), identity for bones that are gone.
    [[nodiscard]] const std::vector<glm::mat4>& SkinMatrices() const { return m_skinMatrices; }
    void UpdateSkinMatrices();
    // Bumped by every UpdateSkinMatrices().
    [[nodiscard]] unsigned SkinRevision() const { return m_skinRevision; }
    // One vertex after skinning, in the renderer node's space, with the current skin matrices.
    [[nodiscard]] glm::vec3 SkinnedPosition(size_t vertex) const;
    // The same in world space.
    [[nodiscard]] glm::vec3 SkinnedWorldPosition(size_t vertex) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<glm::mat4> m_skinMatrices;
    unsigned m_skinRevision = 0;
};

}  // namespace engine
