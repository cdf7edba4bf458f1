/*
 * Turns the JSON values of mesh and material fields into shared assets. A mesh value leads to a
 * model and then, through FindMesh, to one of its meshes; a material value leads either to a
 * model's material or to a material file. ReadModelPart handles the object form for both.
 * Malformed values fail the read, while an asset that cannot be found goes through Missing, where
 * the reader's strictness decides. A true result therefore does not promise that the output was
 * assigned.
 */
#include "engine/media/MediaFields.h"

#include "engine/media/MeshRenderer.h"
#include "engine/media/Model.h"
#include "engine/resources/JsonFile.h"
#include "engine/resources/Resources.h"

namespace engine {
namespace {

using nlohmann::json;

// A missing piece is a warning unless the reader is strict; false only when the read must fail.
bool Missing(SceneReader& reader, const std::string& message) {
    // A lenient reader gets true, so the callers carry on and leave their output untouched.
    reader.Report(reader.strictAssets ? LogLevel::Error : LogLevel::Warning, message);
    return !reader.strictAssets;
}

// {"model": "path", <part>: "name"}: checks the shape and loads the model (nullptr with a warning when missing).
bool ReadModelPart(const json& value, std::string_view part, SceneReader& reader, std::shared_ptr<const Model>& model,
                   std::string& partName) {
    // The value must be an object, which both callers check first. Keys are checked before
    // anything is loaded, so a misspelt one fails without touching a model.
    for (const auto& [key, member] : value.items()) {
        if (key == "model" || key == part || SceneReader::IsComment(key)) continue;
        auto scope = reader.Enter(key);
        reader.Error("unknown key '{}'; expected \"model\" and \"{}\"", key, part);
        return false;
    }
    std::string path;
    {
        auto scope = reader.Enter("model");
        if (!value.contains("model")) {
            reader.Error("expected {{\"model\": \"path\", \"{}\": \"name\"}}, got {}", part, JsonExcerpt(value));
            return false;
        }
        if (!reader.ReadAssetPath(value["model"], path)) return false;
    }
    if (const auto it = value.find(part); it != value.end()) {
        auto scope = reader.Enter(part);
        if (!it->is_string()) {
            reader.Error("expected a name, got {}", JsonExcerpt(*it));
            return false;
        }
        partName = it->get<std::string>();
    }
    // True can come with a null model, for an empty path or a model that a lenient reader could
    // not find, so callers must test it before use.
    model = path.empty() ? nullptr : Resources::Load<Model>(path);
    if (!model && !path.empty()) return Missing(reader, fmt::format("no model '{}'", path));
    return true;
}

std::shared_ptr<const Mesh> FindMesh(const Model& model, const std::string& name) {
    // No name means the model's first mesh, as when a field holds just a path.
    if (name.empty()) return model.Meshes().empty() ? nullptr : model.Meshes().front();
    // Mesh names win over node names: the node search runs only when no mesh matches.
    for (const auto& mesh : model.Meshes())
        if (mesh->name == name) return mesh;
    // Artists know the node that draws it at least as well as the mesh's own name.
    const Node* node = model.Root().GetNode().FindDeep(name);
    if (!node) return nullptr;
    // Asking for the base class finds static and skinned renderers alike.
    if (const auto* renderer = node->Owner().GetComponent<RendererBase>()) return renderer->DrawnMesh();
    return nullptr;
}

}  // namespace

std::shared_ptr<MaterialFile> MaterialFile::LoadFromFile(const std::filesystem::path& file) {
    const std::string label = Resources::DisplayName(file);
    const auto document = ReadJsonFile(file, label);
    if (!document) return nullptr;
    auto material = std::make_shared<Material>();
    std::string name = file.filename().string();
    // Cuts at the first dot, not the last, so "gold.material.json" gives "gold".
    material->name = name.substr(0, name.find('.'));
    SceneReader reader(label);
    (void)ReadRecordMembers(*document, *material, reader, true);
    auto asset = std::make_shared<MaterialFile>();
    asset->material = std::move(material);
    return asset;
}

bool FieldCodec<std::shared_ptr<const Mesh>>::Read(const json& value, std::shared_ptr<const Mesh>& out,
                                                   SceneReader& reader) {
    // Null clears the field, and so does an empty path below.
    if (value.is_null()) {
        out = nullptr;
        return true;
    }
    std::shared_ptr<const Model> model;
    std::string meshName;
    if (value.is_string()) {
        std::string path;
        if (!reader.ReadAssetPath(value, path)) return false;
        if (path.empty()) {
            out = nullptr;
            return true;
        }
        // meshName stays empty for a plain path, so FindMesh picks the first mesh.
        model = Resources::Load<Model>(path);
        if (!model) return Missing(reader, fmt::format("no model '{}'", path));
    } else if (value.is_object()) {
        if (!ReadModelPart(value, "mesh", reader, model, meshName)) return false;
        // The missing model has already been reported, or its path was empty; the field keeps its
        // value.
        if (!model) return true;
    } else {
        reader.Error("expected a model path or {{\"model\": \"path\", \"mesh\": \"name\"}}, got {}",
                     JsonExcerpt(value));
        return false;
    }
    auto mesh = FindMesh(*model, meshName);
    if (!mesh) return Missing(reader, fmt::format("model '{}' has no mesh '{}'", model->Name(), meshName));
    out = std::move(mesh);
    return true;
}

bool FieldCodec<std::shared_ptr<const Material>>::Read(const json& value, std::shared_ptr<const Material>& out,
                                                       SceneReader& reader) {
    // An object with a "model" key names a model's material; every other value goes to the
    // MaterialFile codec.
    if (value.is_object() && value.contains("model")) {
        std::shared_ptr<const Model> model;
        std::string name;
        if (!ReadModelPart(value, "material", reader, model, name)) return false;
        if (!model) return true;
        for (const auto& material : model->Materials()) {
            // Without a name the first material matches; with duplicate names the earliest wins.
            if (name.empty() || material->name == name) {
                out = material;
                return true;
            }
        }
        return Missing(reader, fmt::format("model '{}' has no material '{}'", model->Name(), name));
    }
    std::shared_ptr<const MaterialFile> file;
    if (!FieldCodec<std::shared_ptr<const MaterialFile>>::Read(value, file, reader)) return false;
    // The material shares ownership on its own, so the field does not hold on to the MaterialFile.
    out = file ? file->material : nullptr;
    return true;
}

}  // namespace engine
