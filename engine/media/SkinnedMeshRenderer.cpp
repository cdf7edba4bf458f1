/*
 * Computes a skeleton's skin matrices on demand, caches them, and poses single vertices on the CPU
 * with the same matrices. MarkSkinDirty or a changed bone count makes the next SkinMatrices()
 * recompute, and ComputeSkinMatrices bumps the revision each time. While enabled, the component is
 * registered in the MediaSystem's skinned list.
 */
#include "engine/media/SkinnedMeshRenderer.h"

#include "engine/core/Engine.h"
#include "engine/media/MediaSystem.h"

#include <algorithm>

namespace engine {

const std::vector<glm::mat4>& SkinnedMeshRenderer::SkinMatrices() const {
    // Stale as well when the bone list was given or changed since the last computation.
    if (m_skinDirty || m_skinMatrices.size() != std::min(bones.size(), kMaxBones)) ComputeSkinMatrices();
    return m_skinMatrices;
}

void SkinnedMeshRenderer::UpdateSkinMatrices() {
    ComputeSkinMatrices();
}

void SkinnedMeshRenderer::ComputeSkinMatrices() const {
    const size_t count = std::min(bones.size(), kMaxBones);
    m_skinMatrices.assign(count, glm::mat4(1.0f));
    const glm::mat4 worldToRenderer = GetNode().WorldToLocal();
    for (size_t b = 0; b < count; ++b) {
        const Node* bone = bones[b].get();
        if (!bone) continue;
        const glm::mat4 inverseBind = sharedMesh && b < sharedMesh->inverseBindMatrices.size()
                                          ? sharedMesh->inverseBindMatrices[b]
                                          : glm::mat4(1.0f);
        // Read right to left: the bind-pose vertex goes into the bone's space, out to the world by
        // the bone's present pose, then into the renderer node's space.
        m_skinMatrices[b] = worldToRenderer * bone->LocalToWorld() * inverseBind;
    }
    ++m_skinRevision;
    m_skinDirty = false;
}

glm::vec3 SkinnedMeshRenderer::SkinnedPosition(size_t vertex) const {
    if (!sharedMesh || vertex >= sharedMesh->positions.size()) return glm::vec3(0.0f);
    const glm::vec4 bind(sharedMesh->positions[vertex], 1.0f);
    if (vertex >= sharedMesh->joints.size() || vertex >= sharedMesh->weights.size()) return glm::vec3(bind);
    const std::vector<glm::mat4>& matrices = SkinMatrices();
    const glm::u16vec4 joint = sharedMesh->joints[vertex];
    const glm::vec4 weight = sharedMesh->weights[vertex];
    glm::vec4 sum(0.0f);
    float total = 0.0f;
    for (int i = 0; i < 4; ++i) {
        if (weight[i] <= 0.0f) continue;
        const glm::mat4 m = joint[i] < matrices.size() ? matrices[joint[i]] : glm::mat4(1.0f);
        sum += weight[i] * (m * bind);
        total += weight[i];
    }
    // Dividing by the sum keeps the vertex from shrinking when weights fall short of 1: weights
    // 0.5 and 0.25 sum to 0.75 and act as 2/3 and 1/3. With no positive weight the bind position
    // stands.
    return total > 0.0f ? glm::vec3(sum) / total : glm::vec3(bind);
}

glm::vec3 SkinnedMeshRenderer::SkinnedWorldPosition(size_t vertex) const {
    return GetNode().TransformPoint(SkinnedPosition(vertex));
}

void SkinnedMeshRenderer::OnEnable() {
    RendererBase::OnEnable();
    MediaSystem::Add(Engine::Current().GetSubsystem<MediaSystem>().skinned, this);
    // Bones may have moved while this was disabled, so matrices cached before then can be out of
    // date.
    MarkSkinDirty();
}

void SkinnedMeshRenderer::OnDisable() {
    RendererBase::OnDisable();
    // Looked up with a null check, so disabling still works when the engine has no MediaSystem.
    if (auto* media = Engine::Current().FindSubsystem<MediaSystem>()) MediaSystem::Remove(media->skinned, this);
}

}  // namespace engine
