#pragma once
// Components that draw a mesh at their node: the common part and the plain (static) mesh renderer.
// A renderer draws while it is enabled and its object is active; its object's layer decides which cameras see it;
// its sorting layer and order decide which transparent draws go over which (Drawable).
#include "engine/media/Drawable.h"
#include "engine/media/Material.h"
#include "engine/media/MediaFields.h"  // so files can name meshes and materials
#include "engine/media/Mesh.h"

#include <memory>
#include <vector>

namespace engine {

class RendererBase : public Drawable {
public:
    // One per submesh; submeshes past the end use the last one.
    std::vector<std::shared_ptr<const Material>> sharedMaterials;

    [[nodiscard]] std::shared_ptr<const Material> SharedMaterial() const {
        return sharedMaterials.empty() ? nullptr : sharedMaterials.front();
    }
    [[nodiscard]] std::shared_ptr<const Material> MaterialFor(size_t submesh) const {
        if (sharedMaterials.empty()) return nullptr;
        return sharedMaterials[submesh < sharedMaterials.size() ? submesh : sharedMaterials.size() - 1];
    }
    // The mesh this renderer draws, or nullptr.
    [[nodiscard]] virtual std::shared_ptr<const Mesh> DrawnMesh() const = 0;
    // The bone matrices the mesh is drawn with (SkinnedMeshRenderer), or nullptr for a rigid mesh.
    [[nodiscard]] virtual const std::vector<glm::mat4>* DrawnSkin() const { return nullptr; }

    // Joins and leaves the media system's list of renderers.
    void OnEnable() override;
    void OnDisable() override;
};

class MeshRenderer : public RendererBase {
public:
    std::shared_ptr<const Mesh> sharedMesh;

    [[nodiscard]] std::shared_ptr<const Mesh> DrawnMesh() const override { return sharedMesh; }
};

}  // namespace engine
