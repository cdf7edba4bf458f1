#pragma once
// A glTF 2.0 model (.glb or .gltf) as a prototype hierarchy plus its clips.
//
// The root object is named after the file; the glTF scene's root nodes are its children, every node a scene
// object with its name and TRS. Skinned meshes get a SkinnedMeshRenderer (bones = the skin's joint nodes,
// root bone = the skin's skeleton node or its first joint), other meshes a MeshRenderer; meshes, materials
// and textures are shared assets of the model. Instantiate(model->Root()) puts a copy in the scene.
#include "engine/core/SceneObject.h"
#include "engine/media/AnimationClip.h"
#include "engine/media/Material.h"
#include "engine/media/Mesh.h"
#include "engine/media/Texture.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Model {
public:
    static constexpr std::array<std::string_view, 2> kExtensions{".glb", ".gltf"};
    // nullptr and one error line naming the file when it cannot be read as glTF.
    static std::shared_ptr<Model> LoadFromFile(const std::filesystem::path& file);
    // The same from bytes in memory (.glb when they start with "glTF", else JSON); external files are looked
    // up in baseDir.
    static std::shared_ptr<Model> LoadFromMemory(std::span<const std::uint8_t> bytes, std::string name,
                                                 const std::filesystem::path& baseDir = {});

    Model(const Model&) = delete;

    Model& operator=(const Model&) = delete;

    [[nodiscard]] const std::string& Name() const { return m_name; }
    [[nodiscard]] SceneObject& Root() const { return *m_root; }

    [[nodiscard]] const std::vector<std::shared_ptr<const AnimationClip>>& Clips() const { return m_clips; }
    // The clip of that name, or nullptr.
    [[nodiscard]] std::shared_ptr<const AnimationClip> FindClip(std::string_view name) const;

    [[nodiscard]] const std::vector<std::shared_ptr<const Mesh>>& Meshes() const { return m_meshes; }
    [[nodiscard]] const std::vector<std::shared_ptr<const Material>>& Materials() const { return m_materials; }
    [[nodiscard]] const std::vector<std::shared_ptr<const Texture>>& Textures() const { return m_textures; }

private:
    // `label` names the model in messages: its file under the assets root, or its name.
    static std::shared_ptr<Model> Load(std::span<const std::uint8_t> bytes, std::string name,
                                       const std::filesystem::path& baseDir, const std::string& label);

    friend class GltfImporter;
    Model() = default;

    std::string m_name;
    std::unique_ptr<SceneObject> m_root;
    std::vector<std::shared_ptr<const AnimationClip>> m_clips;
    std::vector<std::shared_ptr<const Mesh>> m_meshes;
    std::vector<std::shared_ptr<const Material>> m_materials;
    std::vector<std::shared_ptr<const Texture>> m_textures;
};

}  // namespace engine
