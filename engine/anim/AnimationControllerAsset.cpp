#include "engine/anim/AnimationControllerAsset.h"

#include "engine/core/Log.h"
#include "engine/media/Model.h"
#include "engine/resources/Resources.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <optional>
#include <sstream>

namespace engine {

namespace {

using nlohmann::json;

// Reads one controller file; the first fault found is the one reported.
class ControllerParser {
public:
    explicit ControllerParser(std::string_view source) : m_source(source) {}

    std::shared_ptr<AnimationControllerAsset> Parse(std::string_view text) {
        const json root = json::parse(text.begin(), text.end(), nullptr, false);
        if (root.is_discarded()) return Fail("", "is not valid JSON");
        if (!root.is_object()) return Fail("", "must be a JSON object");

        auto asset = std::make_shared<AnimationControllerAsset>();
        asset->name = std::string(m_source);
        std::string defaultModel;
        if (!OptionalString(root, "model", "/model", defaultModel)) return nullptr;

        if (root.contains("triggers")) {
            const json& list = root["triggers"];
            if (!list.is_array()) return Fail("/triggers", "must be an array of names");
            for (size_t i = 0; i < list.size(); ++i) {
                if (!list[i].is_string() || list[i].get<std::string>().empty())
                    return Fail("/triggers/" + std::to_string(i), "must be a non-empty name");
                asset->triggers.push_back(list[i].get<std::string>());
            }
        }
        if (root.contains("parameters")) {
            const json& list = root["parameters"];
            if (!list.is_array()) return Fail("/parameters", "must be an array");
            for (size_t i = 0; i < list.size(); ++i) {
                const std::string at = "/parameters/" + std::to_string(i);
                if (!list[i].is_object() || !list[i].contains("name") || !list[i]["name"].is_string())
                    return Fail(at, "needs a \"name\"");
                const std::string type = list[i].value("type", std::string("trigger"));
                if (type != "trigger")
                    return Fail(at + "/type", "unknown parameter type \"" + type + "\" (only \"trigger\")");
                asset->triggers.push_back(list[i]["name"].get<std::string>());
            }
        }

        if (!root.contains("states") || !root["states"].is_array() || root["states"].empty())
            return Fail("/states", "must be a non-empty array of states");
        const json& states = root["states"];
        for (size_t i = 0; i < states.size(); ++i) {
            const std::string at = "/states/" + std::to_string(i);
            const json& s = states[i];
            if (!s.is_object()) return Fail(at, "must be an object");
            ControllerState state;
            if (!s.contains("name") || !s["name"].is_string() || s["name"].get<std::string>().empty())
                return Fail(at + "/name", "must be a non-empty string");
            state.name = s["name"].get<std::string>();
            if (asset->StateIndex(state.name) >= 0)
                return Fail(at + "/name", "repeats the state \"" + state.name + "\"");
            state.model = defaultModel;
            if (!OptionalString(s, "model", at + "/model", state.model) ||
                !OptionalString(s, "clip", at + "/clip", state.clipName) ||
                !OptionalString(s, "next", at + "/next", state.next))
                return nullptr;
            if (s.contains("speed")) {
                if (!s["speed"].is_number()) return Fail(at + "/speed", "must be a number");
                state.speed = s["speed"].get<float>();
            }
            if (s.contains("loop")) {
                if (!s["loop"].is_boolean()) return Fail(at + "/loop", "must be true or false");
                state.loop = s["loop"].get<bool>();
            }
            asset->states.push_back(std::move(state));
        }
        for (size_t i = 0; i < asset->states.size(); ++i) {
            const std::string& next = asset->states[i].next;
            if (!next.empty() && asset->StateIndex(next) < 0)
                return Fail("/states/" + std::to_string(i) + "/next", "names no state: \"" + next + "\"");
        }

        asset->defaultState = asset->states.front().name;
        if (!OptionalString(root, "defaultState", "/defaultState", asset->defaultState)) return nullptr;
        if (asset->StateIndex(asset->defaultState) < 0)
            return Fail("/defaultState", "names no state: \"" + asset->defaultState + "\"");

        if (root.contains("transitions")) {
            const json& list = root["transitions"];
            if (!list.is_array()) return Fail("/transitions", "must be an array");
            for (size_t i = 0; i < list.size(); ++i) {
                const std::string at = "/transitions/" + std::to_string(i);
                const json& t = list[i];
                if (!t.is_object()) return Fail(at, "must be an object");
                ControllerTransition transition;
                if (!OptionalString(t, "from", at + "/from", transition.from) ||
                    !OptionalString(t, "trigger", at + "/trigger", transition.trigger) ||
                    !OptionalString(t, "to", at + "/to", transition.to))
                    return nullptr;
                if (transition.from == "*" || transition.from == "Any State") transition.from.clear();
                if (!transition.from.empty() && asset->StateIndex(transition.from) < 0)
                    return Fail(at + "/from", "names no state: \"" + transition.from + "\"");
                if (asset->StateIndex(transition.to) < 0)
                    return Fail(at + "/to", "names no state: \"" + transition.to + "\"");
                if (!asset->HasTrigger(transition.trigger))
                    return Fail(at + "/trigger", "names no trigger parameter: \"" + transition.trigger + "\"");
                asset->transitions.push_back(std::move(transition));
            }
        }

        if (root.contains("humanoid")) {
            const json& map = root["humanoid"];
            if (!map.is_object()) return Fail("/humanoid", "must map bone roles to node names");
            for (const auto& [role, node] : map.items()) {
                if (role.starts_with("//")) continue;
                const auto bone = HumanBoneFromName(role);
                if (!bone) return Fail("/humanoid/" + role, "is not a humanoid bone role");
                if (!node.is_string()) return Fail("/humanoid/" + role, "must be a node name");
                asset->humanBones[*bone] = node.get<std::string>();
            }
        }

        // Clips last: the asset is well-formed, so a missing clip is content to fix, not a reason to refuse it.
        for (ControllerState& state : asset->states) {
            if (state.clipName.empty()) continue;
            const auto model = state.model.empty() ? nullptr : Resources::Load<Model>(state.model);
            state.clip = model ? model->FindClip(state.clipName) : nullptr;
            if (!state.clip)
                Log::Error("controller '{}': state \"{}\" finds no clip \"{}\" in model \"{}\"", m_source, state.name,
                           state.clipName, state.model);
        }
        return asset;
    }

private:
    std::nullptr_t Fail(const std::string& pointer, const std::string& message) {
        Log::Error("controller '{}': {}{}", m_source, pointer.empty() ? "the file " : pointer + " ", message);
        return nullptr;
    }
    bool OptionalString(const json& object, const char* key, const std::string& pointer, std::string& out) {
        if (!object.contains(key)) return true;
        if (!object[key].is_string()) {
            Fail(pointer, "must be a string");
            return false;
        }
        out = object[key].get<std::string>();
        return true;
    }

    std::string_view m_source;
};

}  // namespace

std::shared_ptr<AnimationControllerAsset> AnimationControllerAsset::LoadFromFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::Error("cannot read controller {}", file.string());
        return nullptr;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), file.string());
}

std::shared_ptr<AnimationControllerAsset> AnimationControllerAsset::Parse(std::string_view json,
                                                                          std::string_view source) {
    return ControllerParser(source).Parse(json);
}

int AnimationControllerAsset::StateIndex(std::string_view stateName) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == stateName) return static_cast<int>(i);
    return -1;
}

const ControllerState* AnimationControllerAsset::FindState(std::string_view stateName) const {
    const int i = StateIndex(stateName);
    return i < 0 ? nullptr : &states[static_cast<size_t>(i)];
}

bool AnimationControllerAsset::HasTrigger(std::string_view trigger) const {
    for (const auto& t : triggers)
        if (t == trigger) return true;
    return false;
}

}  // namespace engine
