#pragma once
// What a scene or template file can place as a nested instance ("instance": "path"): a template, or a kind
// of asset another module registers with the prototype hierarchy it holds (engine/media registers glTF models).
//
//     InstanceSources::Register("model", {".glb", ".gltf"}, [](std::string_view path) -> std::optional<InstanceSource>
//     {
//         auto model = Resources::Load<Model>(path);
//         if (!model) return std::nullopt;
//         return InstanceSource{model, &model->Root()};
//     });
#include "engine/core/SceneObject.h"

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct InstanceSource {
    std::shared_ptr<const void> asset;  // keeps the prototype alive while it is copied
    const SceneObject* root = nullptr;
};

class InstanceSources {
public:
    // Called with a path whose file exists with one of the extensions; nullopt after the loader's own error line.
    using Loader = std::function<std::optional<InstanceSource>(std::string_view path)>;

    // Registering a kind again is harmless: the first loader stays. Templates are always known, and tried first.
    static void Register(std::string kind, std::vector<std::string> extensions, Loader loader);

    // The prototype at `path`. nullopt when no kind has a file there (`exists` false) or the file could not be
    // loaded (`exists` true; the loader has said why).
    static std::optional<InstanceSource> Find(std::string_view path, bool& exists);
    // The loader of the kind whose extensions end `file`'s name, or nullptr.
    [[nodiscard]] static const Loader* LoaderFor(const std::filesystem::path& file);
};

}  // namespace engine
