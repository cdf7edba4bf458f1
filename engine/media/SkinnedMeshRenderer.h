#pragma once
// A mesh deformed by a skeleton. Each vertex is moved by up to four bones:
//     renderer-local position = sum over i of weight[i] * SkinMatrices()[joint[i]] * bind position
// with SkinMatrices()[b] = inverse(renderer node world) * bones[b] world * mesh.inverseBindMatrices[b],
// marked stale every frame in the animation phase (after the animation controllers) and recomputed when
// someone asks for them (the renderer, SkinnedPosition), so a game without a renderer never pays for them.
// UpdateSkinMatrices() recomputes them at once.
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
    [[nodiscard]] const std::vector<glm::mat4>* DrawnSkin() const override { return &SkinMatrices(); }

    // One matrix per bone (at most kMaxBones), identity for bones that are gone.
    // Recomputed here first when the bones may have moved, or the list changed, since the last time.
    [[nodiscard]] const std::vector<glm::mat4>& SkinMatrices() const;
    void UpdateSkinMatrices();
    // The bones may have moved: the next SkinMatrices() recomputes.
    void MarkSkinDirty() { m_skinDirty = true; }
    // Bumped every time the skin matrices are recomputed.
    [[nodiscard]] unsigned SkinRevision() const { return m_skinRevision; }
    // One vertex after skinning, in the renderer node's space, with the current skin matrices.
    [[nodiscard]] glm::vec3 SkinnedPosition(size_t vertex) const;
    // The same in world space.
    [[nodiscard]] glm::vec3 SkinnedWorldPosition(size_t vertex) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    void ComputeSkinMatrices() const;

    mutable std::vector<glm::mat4> m_skinMatrices;
    mutable unsigned m_skinRevision = 0;
    mutable bool m_skinDirty = true;
};

}  // namespace engine
