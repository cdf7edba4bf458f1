#pragma once
// How scene and template files name meshes and materials (the renderers' fields):
//     "sharedMesh": "models/coin"                                  the model's first mesh
//     "sharedMesh": {"model": "models/Scene02", "mesh": "Pole"}     a mesh of a model, by its name (or by the
//                                                                   name of the node that draws it)
//     "sharedMaterials": ["materials/gold"]                        a material file (gold.material.json)
//     "sharedMaterials": [{"model": "models/coin", "material": "Gold"}]   a material of a model, by its name
// A missing model, mesh or material leaves the field empty with a warning (an error for a strict reader).
#include "engine/media/Material.h"
#include "engine/media/Mesh.h"
#include "engine/resources/FieldCodec.h"

#include <array>
#include <filesystem>
#include <memory>
#include <string_view>

namespace engine {

// A *.material.json: {"baseColor": "#RRGGBBAA", "texture": "path", "unlit": false, "transparent": false,
// "alphaCutoff": 0, "doubleSided": false}; members left out keep Material's defaults.
struct MaterialFile {
    static constexpr std::array<std::string_view, 1> kExtensions{".material.json"};
    static std::shared_ptr<MaterialFile> LoadFromFile(const std::filesystem::path& file);
    std::shared_ptr<const Material> material;
};

template <>
struct RecordFields<Material> {
    static constexpr auto fields = std::tuple{RecordField{"baseColor", &Material::baseColor},
                                              RecordField{"texture", &Material::baseColorTexture},
                                              RecordField{"unlit", &Material::unlit},
                                              RecordField{"transparent", &Material::transparent},
                                              RecordField{"alphaCutoff", &Material::alphaCutoff},
                                              RecordField{"doubleSided", &Material::doubleSided}};
};

template <>
struct FieldCodec<std::shared_ptr<const Mesh>> {
    static bool Read(const nlohmann::json& value, std::shared_ptr<const Mesh>& out, SceneReader& reader);
};

template <>
struct FieldCodec<std::shared_ptr<const Material>> {
    static bool Read(const nlohmann::json& value, std::shared_ptr<const Material>& out, SceneReader& reader);
};

}  // namespace engine
