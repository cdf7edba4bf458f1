#pragma once
// A template: a scene-object hierarchy kept as a prototype, copied into the scene with
//     engine.Instantiate(*Resources::Load<Template>("ui/Money")->Root(), parent);
// It is read from a *.template.json, whose root may itself be an instance of a model or of another template
// (a prefab: the dancer's model with her controller added), or straight from a model (Load<Template>("models/coin")).
// Either way the composition is resolved once, when the template loads; copies only copy.
// The prototype never runs hooks; each copy's references point into that copy.
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Template {
public:
    static constexpr std::array<std::string_view, 3> kExtensions{".template.json", ".glb", ".gltf"};
    // Needs a current Engine (the prototype's components are engine objects). nullptr after one error line.
    // Templates that include each other are one error line for the whole loop; the inner instance stays empty.
    static std::shared_ptr<Template> LoadFromFile(const std::filesystem::path& file);
    // The same from a parsed document; `label` names it in messages.
    static std::shared_ptr<Template> FromJson(const nlohmann::json& document, const std::string& label);

    explicit Template(std::unique_ptr<SceneObject> root) : m_root(std::move(root)) {}

    [[nodiscard]] const SceneObject* Root() const { return m_root.get(); }

    // A copy in the current engine's scene; see Engine::Instantiate.
    SceneObject& Instantiate(Node* parent = nullptr, bool keepWorld = false) const {
        return Engine::Current().Instantiate(*m_root, parent, keepWorld);
    }

private:
    std::unique_ptr<SceneObject> m_root;
};

}  // namespace engine
