/*
 * Makes prototypes from files: a *.template.json is parsed and built, while another kind of file
 * goes to the loader registered for it and the root it gives is copied. Building one template can
 * load others from inside FromJson, so the files in progress sit on a stack shared by the nested
 * calls, and a file already on it is refused.
 */
#include "engine/resources/Template.h"

#include "engine/resources/InstanceSource.h"
#include "engine/resources/JsonFile.h"
#include "engine/resources/Resources.h"
#include "engine/resources/SceneBuilder.h"
#include "engine/resources/SceneReader.h"

#include <algorithm>
#include <vector>

namespace engine {
namespace {

// Templates being read right now, outermost first: one that is asked for again includes itself.
struct Loading {
    std::filesystem::path key;
    std::string label;
};
std::vector<Loading>& LoadingStack() {
    static std::vector<Loading> stack;
    return stack;
}

// A prototype copied from another kind of asset (a model) found by its file.
std::shared_ptr<Template> FromOtherAsset(const std::filesystem::path& file, const std::string& label) {
    const InstanceSources::Loader* loader = InstanceSources::LoaderFor(file);
    if (!loader) {
        Log::Error("{}: not a template or a model", label);
        return nullptr;
    }
    // The asset's own path (no extension) so that it comes from, and stays in, the resource cache.
    std::string path = label;
    // Only a dot in the last segment starts an extension: "models/coin.glb" becomes "models/coin",
    // but in "v1.2/coin" the dot belongs to a folder and stays.
    if (const size_t dot = path.rfind('.'); dot != std::string::npos && path.find('/', dot) == std::string::npos)
        path.erase(dot);
    const auto source = (*loader)(path);
    if (!source || !source->root) return nullptr;
    return std::make_shared<Template>(Engine::Current().InstantiatePrototype(*source->root));
}

}  // namespace

std::shared_ptr<Template> Template::LoadFromFile(const std::filesystem::path& file) {
    const std::string label = Resources::DisplayName(file);
    if (!Engine::HasCurrent()) {
        Log::Error("{}: a template can only be loaded while an Engine exists", label);
        return nullptr;
    }
    if (!file.filename().string().ends_with(".template.json")) return FromOtherAsset(file, label);

    // Canonical form lets two spellings of one path compare equal. The weak variant accepts a file
    // that does not exist, which leaves that error to ReadJsonFile.
    const auto key = std::filesystem::weakly_canonical(file);
    auto& stack = LoadingStack();
    const auto again = std::find_if(stack.begin(), stack.end(), [&](const Loading& l) { return l.key == key; });
    if (again != stack.end()) {
        // The top entry is the template being built now, so it asked for itself. Otherwise the
        // loop is printed from its first member: with A, B, C on the stack and B asked for, "B ->
        // C -> B".
        if (again + 1 == stack.end()) {
            Log::Error("{}: the template refers to itself", label);
        } else {
            std::string loop;
            for (auto it = again; it != stack.end(); ++it) loop += it->label + " -> ";
            Log::Error("{}: templates include each other: {}{}", again->label, loop, label);
        }
        return nullptr;
    }
    const auto document = ReadJsonFile(file, label);
    if (!document) return nullptr;
    // The entry must be there while FromJson runs, since nested loads come back through this
    // function, and must go afterwards, or the next load of this file would look like a loop.
    stack.push_back(Loading{key, label});
    auto loaded = FromJson(*document, label);
    stack.pop_back();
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
