/*
 * Derives bounds, normals and a default submesh from the vertex and index lists. None of these
 * bumps the revision, so code that changes an uploaded mesh still calls MarkChanged.
 */
#include "engine/media/Mesh.h"

namespace engine {

void Mesh::RecalculateBounds() {
    if (positions.empty()) {
        bounds = Bounds{};
        return;
    }
    glm::vec3 min = positions.front(), max = positions.front();
    for (const glm::vec3& p : positions) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    bounds.SetMinMax(min, max);
}

void Mesh::RecalculateNormals() {
    normals.assign(positions.size(), glm::vec3(0.0f));
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const std::uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        // A triangle that names a vertex past the end adds nothing.
        if (a >= positions.size() || b >= positions.size() || c >= positions.size()) continue;
        // Area-weighted: the cross product's length is twice the triangle's area.
        const glm::vec3 n = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (glm::vec3& n : normals) {
        const float len = glm::length(n);
        // A vertex without a usable triangle has a zero sum, which cannot be normalised, so it
        // points up.
        n = len > 0.0f ? n / len : glm::vec3(0.0f, 1.0f, 0.0f);
    }
}

void Mesh::EnsureSubMesh() {
    if (submeshes.empty() && !indices.empty())
        submeshes.push_back(SubMesh{0, static_cast<std::uint32_t>(indices.size())});
}

}  // namespace engine
