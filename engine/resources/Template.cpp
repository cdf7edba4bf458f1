#include "engine/resources/Template.h"

#include "engine/resources/JsonFile.h"
#include "engine/resources/Resources.h"
#include "engine/resources/SceneBuilder.h"
#include "engine/resources/SceneReader.h"

#include <set>

namespace engine {
namespace {

// Templates being read right now: a template whose fields load itself would never finish.
std::set<std::filesystem::path>& Loading() {
    static std::set<std::filesystem::path> loading;
    return loading;
}

}  // namespace

std::shared_ptr<Template> Template::LoadFromFile(const std::filesystem::path& file) {
    const std::string label = Resources::DisplayName(file);
    if (!Engine::HasCurrent()) {
        Log::Error("{}: a template can only be loaded while an Engine exists", label);
        return nullptr;
    }
    const auto key = std::filesystem::weakly_canonical(file);
    if (Loading().contains(key)) {
        Log::Error("{}: the template refers to itself", label);
        return nullptr;
    }
    const auto document = ReadJsonFile(file, label);
    if (!document) return nullptr;
    Loading().insert(key);
    auto loaded = FromJson(*document, label);
    Loading().erase(key);
    return loaded;
}

std::shared_ptr<Template> Template::FromJson(const nlohmann::json& document, const std::string& label) {
    if (!Engine::HasCurrent()) {
        Log::Error("{}: a template can only be made while an Engine exists", label);
        return nullptr;
    }
    SceneReader reader(label);
    SceneBuilder builder(Engine::Current(), reader);
    auto root = builder.BuildPrototype(document);
    if (!root) return nullptr;
    return std::make_shared<Template>(std::move(root));
}

}  // namespace engine
