/*
 * Keeps one process-wide list of layer names, filled on demand. Readers go through Loaded, which
 * reads the asset again when the assets root has changed, unless Set has fixed the list. Reload
 * lifts that and leaves the reading to the next query. The generation number rises with each of
 * these steps, so cached indices can be checked against it.
 */
#include "engine/media/SortingLayers.h"

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "engine/resources/TextAsset.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <optional>

namespace engine {
namespace {

struct State {
    std::vector<std::string> names;
    bool loaded = false;
    bool fixed = false;  // set by Set(): kept whatever the assets root
    std::filesystem::path root;
    unsigned generation = 0;
};

State& Current() {
    static State state;
    return state;
}

// The list with "Default" in it (first when missing) and each name once.
std::vector<std::string> Normalised(const std::vector<std::string>& names) {
    // For example, B, an empty name, B and A come out as Default, B, A. The order matters, since a
    // name's position is its drawing order.
    std::vector<std::string> out;
    for (const std::string& name : names)
        if (!name.empty() && std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
    if (std::find(out.begin(), out.end(), SortingLayers::kDefault) == out.end())
        out.insert(out.begin(), std::string(SortingLayers::kDefault));
    return out;
}

std::vector<std::string> ReadAsset() {
    const auto asset = Resources::Load<TextAsset>(SortingLayers::kAssetPath);
    if (!asset) return {};
    // With exceptions off, bad JSON gives a discarded value, which is tested before anything else
    // is asked of it.
    const nlohmann::json root = nlohmann::json::parse(asset->text, nullptr, false);
    std::vector<std::string> names;
    const char* fault = nullptr;
    if (root.is_discarded())
        fault = "is not valid JSON";
    else if (!root.is_object() || !root.contains("layers") || !root["layers"].is_array())
        fault = "needs {\"layers\": [names, back to front]}";
    else
        for (const auto& name : root["layers"]) {
            if (!name.is_string() || name.get<std::string>().empty()) {
                fault = "/layers holds something that is not a layer name";
                break;
            }
            names.push_back(name.get<std::string>());
        }
    if (fault) {
        Log::Error("{}.json: {}; the only sorting layer is \"{}\"", SortingLayers::kAssetPath, fault,
                   SortingLayers::kDefault);
        // One bad entry rejects the whole file, including names already collected; Normalised then
        // turns the empty list into just Default.
        return {};
    }
    return names;
}

const State& Loaded() {
    State& state = Current();
    // A list given by Set wins even when the assets root changes.
    if (state.fixed) return state;
    if (state.loaded && state.root == Resources::Root()) return state;
    state.root = Resources::Root();
    state.loaded = true;
    state.names = Normalised(ReadAsset());
    ++state.generation;
    return state;
}

}  // namespace

const std::vector<std::string>& SortingLayers::Names() {
    // The reference is to the shared list, whose contents are replaced by Set or a later load, so
    // copy names that must outlast that.
    return Loaded().names;
}

int SortingLayers::IndexOf(std::string_view name) {
    const auto& names = Names();
    const auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}

int SortingLayers::DefaultIndex() {
    return IndexOf(kDefault);
}

void SortingLayers::Set(std::vector<std::string> names) {
    State& state = Current();
    state.names = Normalised(names);
    state.fixed = true;
    state.loaded = true;
    ++state.generation;
}

void SortingLayers::Reload() {
    State& state = Current();
    state.fixed = false;
    state.loaded = false;
    ++state.generation;
}

unsigned SortingLayers::Generation() {
    // Asking for the number loads the list first, so a changed assets root shows up here too.
    return Loaded().generation;
}

}  // namespace engine
