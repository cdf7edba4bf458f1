/*
 * Turns the JSON text of an animation controller into an AnimationControllerAsset, or returns
 * nullptr at the first structural fault. LoadFromFile passes a file's bytes to Parse, which runs a
 * ControllerParser made for that one text. Its readers fill one asset in a fixed order, because
 * later sections name states, triggers and parameters that earlier ones declare. Clips are looked
 * up once the rest has passed, and a missing one is logged without refusing the asset. The lookup
 * methods at the end also serve the parser, on an asset still being filled.
 */
#include "engine/anim/AnimationControllerAsset.h"

#include "engine/core/Log.h"
#include "engine/media/Model.h"
#include "engine/resources/JsonFile.h"
#include "engine/resources/Resources.h"

#include <nlohmann/json.hpp>

#include <algorithm>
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
        const auto document = ParseJsonText(text, std::string(m_source));
        if (!document) return nullptr;
        const json& root = *document;
        if (!root.is_object()) return Fail("", "expected a JSON object");

        auto asset = std::make_shared<AnimationControllerAsset>();
        // An owned copy, since m_source is only a view and the asset outlives the parser.
        asset->name = std::string(m_source);
        std::string defaultModel;
        // The chain stops at the first reader that returns false. The order matters: the default
        // state and the transitions are checked with StateIndex, and transitions also with
        // HasTrigger and ParameterIndex, so states and parameters must already be filled in.
        if (!OptionalString(root, "model", "/model", defaultModel) || !ReadParameters(root, *asset) ||
            !ReadStates(root, defaultModel, *asset) || !ReadDefaultState(root, *asset) ||
            !ReadTransitions(root, *asset) || !ReadHumanoid(root, *asset))
            return nullptr;
        FindClips(*asset);
        return asset;
    }

private:
    // The triggers, then the typed parameters; no name may be declared twice across both.
    bool ReadParameters(const json& root, AnimationControllerAsset& asset) {
        if (root.contains("triggers")) {
            const json& list = root["triggers"];
            if (!list.is_array()) return Reject("/triggers", "must be an array of names");
            for (size_t i = 0; i < list.size(); ++i) {
                if (!list[i].is_string() || list[i].get<std::string>().empty())
                    return Reject("/triggers/" + std::to_string(i), "must be a non-empty name");
                asset.triggers.push_back(list[i].get<std::string>());
            }
        }
        if (root.contains("parameters")) {
            const json& list = root["parameters"];
            if (!list.is_array()) return Reject("/parameters", "must be an array");
            for (size_t i = 0; i < list.size(); ++i)
                if (!ReadParameter(list[i], "/parameters/" + std::to_string(i), asset)) return false;
        }
        // Runs after both lists, because a trigger may come from "triggers" or from "parameters",
        // and ReadParameter compares a name only with the typed parameters.
        for (size_t i = 0; i < asset.triggers.size(); ++i) {
            const std::string& trigger = asset.triggers[i];
            const auto before = asset.triggers.begin() + static_cast<std::ptrdiff_t>(i);
            // Searches just the triggers before index i, so a name never matches itself. With
            // jump, run, jump, index 2 finds jump at 0, which differs from `before`, and is
            // reported; index 0 searches an empty range and passes.
            const bool repeated = std::find(asset.triggers.begin(), before, trigger) != before;
            if (repeated || asset.ParameterIndex(trigger) >= 0)
                return Reject("/parameters", "declares \"" + trigger + "\" twice");
        }
        return true;
    }

    // Every state, then every state's "next" checked against the whole list.
    bool ReadStates(const json& root, const std::string& defaultModel, AnimationControllerAsset& asset) {
        if (!root.contains("states") || !root["states"].is_array() || root["states"].empty())
            return Reject("/states", "must be a non-empty array of states");
        const json& states = root["states"];
        for (size_t i = 0; i < states.size(); ++i)
            if (!ReadState(states[i], "/states/" + std::to_string(i), defaultModel, asset)) return false;
        // Needs a second pass, since a state may name one listed after it, or itself. Each entry
        // of the JSON array added exactly one state, so index i also fits the error pointer.
        for (size_t i = 0; i < asset.states.size(); ++i) {
            const std::string& next = asset.states[i].next;
            if (!next.empty() && asset.StateIndex(next) < 0)
                return Reject("/states/" + std::to_string(i) + "/next", "names no state: \"" + next + "\"");
        }
        return true;
    }

    // Appends one state, or reports a fault and leaves the list as it was. Absent keys keep the
    // defaults of ControllerState, apart from the model, which starts from the file-wide one.
    bool ReadState(const json& s, const std::string& at, const std::string& defaultModel,
                   AnimationControllerAsset& asset) {
        if (!s.is_object()) return Reject(at, "must be an object");
        ControllerState state;
        if (!s.contains("name") || !s["name"].is_string() || s["name"].get<std::string>().empty())
            return Reject(at + "/name", "must be a non-empty string");
        state.name = s["name"].get<std::string>();
        if (asset.StateIndex(state.name) >= 0) return Reject(at + "/name", "repeats the state \"" + state.name + "\"");
        // Set before the read because OptionalString leaves its output alone when the key is
        // absent. An explicit empty "model" therefore replaces the default.
        state.model = defaultModel;
        if (!OptionalString(s, "model", at + "/model", state.model) ||
            !OptionalString(s, "clip", at + "/clip", state.clipName) ||
            !OptionalString(s, "next", at + "/next", state.next))
            return false;
        if (s.contains("speed")) {
            if (!s["speed"].is_number()) return Reject(at + "/speed", "must be a number");
            // Unlike nextDuration, the speed has no lower limit here: 0 and negative numbers are
            // accepted.
            state.speed = s["speed"].get<float>();
        }
        if (!OptionalSeconds(s, "nextDuration", at + "/nextDuration", state.nextDuration)) return false;
        if (s.contains("loop")) {
            if (!s["loop"].is_boolean()) return Reject(at + "/loop", "must be true or false");
            state.loop = s["loop"].get<bool>();
        }
        asset.states.push_back(std::move(state));
        return true;
    }

    // The first state unless the file names another.
    bool ReadDefaultState(const json& root, AnimationControllerAsset& asset) {
        // front() needs a non-empty list, which ReadStates has enforced. An explicit empty
        // "defaultState" is refused below, as no state has an empty name.
        asset.defaultState = asset.states.front().name;
        if (!OptionalString(root, "defaultState", "/defaultState", asset.defaultState)) return false;
        if (asset.StateIndex(asset.defaultState) < 0)
            return Reject("/defaultState", "names no state: \"" + asset.defaultState + "\"");
        return true;
    }

    bool ReadTransitions(const json& root, AnimationControllerAsset& asset) {
        if (!root.contains("transitions")) return true;
        const json& list = root["transitions"];
        if (!list.is_array()) return Reject("/transitions", "must be an array");
        for (size_t i = 0; i < list.size(); ++i)
            if (!ReadTransition(list[i], "/transitions/" + std::to_string(i), asset)) return false;
        return true;
    }

    // Checks one transition against the states, triggers and parameters read before it, and
    // appends it only when every check has passed.
    bool ReadTransition(const json& t, const std::string& at, AnimationControllerAsset& asset) {
        if (!t.is_object()) return Reject(at, "must be an object");
        ControllerTransition transition;
        if (!OptionalString(t, "from", at + "/from", transition.from) ||
            !OptionalString(t, "trigger", at + "/trigger", transition.trigger) ||
            !OptionalString(t, "to", at + "/to", transition.to) ||
            !OptionalSeconds(t, "duration", at + "/duration", transition.duration) ||
            !OptionalSeconds(t, "offset", at + "/offset", transition.offset))
            return false;
        // Both spellings become the empty string, the same value as an absent "from", so the asset
        // stores one form for any state. This must precede the lookup, which would otherwise
        // search for a state called "*".
        if (transition.from == "*" || transition.from == "Any State") transition.from.clear();
        if (!transition.from.empty() && asset.StateIndex(transition.from) < 0)
            return Reject(at + "/from", "names no state: \"" + transition.from + "\"");
        // "to" is required in effect: when absent it stays empty, and no state has an empty name,
        // so the lookup gives -1.
        if (asset.StateIndex(transition.to) < 0) return Reject(at + "/to", "names no state: \"" + transition.to + "\"");
        if (!transition.trigger.empty() && !asset.HasTrigger(transition.trigger))
            return Reject(at + "/trigger", "names no trigger parameter: \"" + transition.trigger + "\"");
        // Presence is tested apart from the value, so an exitTime of 0 still sets the optional,
        // while an absent one leaves it unset. OptionalSeconds serves here for its check against
        // negative numbers; the value is normalised time, not seconds.
        if (t.contains("exitTime")) {
            float exitTime = 0.0f;
            if (!OptionalSeconds(t, "exitTime", at + "/exitTime", exitTime)) return false;
            transition.exitTime = exitTime;
        }
        if (t.contains("conditions")) {
            // An empty array is accepted but adds nothing, so it does not by itself satisfy the
            // check below for a trigger, a condition or an exitTime.
            const json& conditions = t["conditions"];
            if (!conditions.is_array()) return Reject(at + "/conditions", "must be an array");
            for (size_t c = 0; c < conditions.size(); ++c) {
                TransitionCondition condition;
                if (!ReadCondition(conditions[c], at + "/conditions/" + std::to_string(c), asset, condition))
                    return false;
                transition.conditions.push_back(condition);
            }
        }
        // Without any of these the transition would fire every frame.
        if (transition.trigger.empty() && transition.conditions.empty() && !transition.exitTime)
            return Reject(at, "needs a trigger, a condition or an exitTime");
        asset.transitions.push_back(std::move(transition));
        return true;
    }

    // Fills the map from role to node name. Roles left out get no entry, and an empty node name is
    // accepted as given.
    bool ReadHumanoid(const json& root, AnimationControllerAsset& asset) {
        if (!root.contains("humanoid")) return true;
        const json& map = root["humanoid"];
        if (!map.is_object()) return Reject("/humanoid", "must map bone roles to node names");
        for (const auto& [role, node] : map.items()) {
            // Passed over before the role and type checks, so a file can carry notes whose value
            // is of any type.
            if (role.starts_with("//")) continue;
            const auto bone = HumanBoneFromName(role);
            if (!bone) return Reject("/humanoid/" + role, "is not a humanoid bone role");
            if (!node.is_string()) return Reject("/humanoid/" + role, "must be a node name");
            asset.humanBones[*bone] = node.get<std::string>();
        }
        return true;
    }

    // Clips last: the asset is well-formed, so a missing clip is content to fix, not a reason to refuse it.
    void FindClips(AnimationControllerAsset& asset) {
        for (ControllerState& state : asset.states) {
            // A state without a clip name keeps a null clip and logs nothing; the error below is
            // for a clip that was asked for.
            if (state.clipName.empty()) continue;
            // An empty model path skips the load and ends in the same error as a missing model or
            // clip.
            const auto model = state.model.empty() ? nullptr : Resources::Load<Model>(state.model);
            state.clip = model ? model->FindClip(state.clipName) : nullptr;
            if (!state.clip)
                Log::FileFault(LogLevel::Error, m_source, "",
                               fmt::format("state \"{}\" finds no clip \"{}\" in model \"{}\"", state.name,
                                           state.clipName, state.model));
        }
    }

    // Files one entry under triggers or parameters by its type; without a "type" it is a trigger.
    // A trigger returns before "default" is looked at, so a default given there has no effect.
    bool ReadParameter(const json& p, const std::string& at, AnimationControllerAsset& asset) {
        if (!p.is_object() || !p.contains("name") || !p["name"].is_string() || p["name"].get<std::string>().empty())
            return Reject(at, "needs a \"name\"");
        const std::string name = p["name"].get<std::string>();
        std::string type = "trigger";
        if (!OptionalString(p, "type", at + "/type", type)) return false;
        if (type == "trigger") {
            asset.triggers.push_back(name);
            return true;
        }
        ControllerParameter parameter{name, ParameterType::Bool, 0.0f};
        if (type == "bool") {
            parameter.type = ParameterType::Bool;
            if (p.contains("default")) {
                if (!p["default"].is_boolean()) return Reject(at + "/default", "must be true or false");
                parameter.defaultValue = p["default"].get<bool>() ? 1.0f : 0.0f;
            }
        } else if (type == "int" || type == "float") {
            parameter.type = type == "int" ? ParameterType::Int : ParameterType::Float;
            if (p.contains("default")) {
                const json& value = p["default"];
                // is_number_integer goes by how the number is written: for an int, 2 passes but
                // 2.0 and 2.5 do not. A float takes all three.
                if (type == "int" ? !value.is_number_integer() : !value.is_number())
                    return Reject(at + "/default", type == "int" ? "must be a whole number" : "must be a number");
                parameter.defaultValue = value.get<float>();
            }
        } else {
            return Reject(at + "/type",
                          "unknown parameter type \"" + type + "\" (\"trigger\", \"bool\", \"int\" or \"float\")");
        }
        // Covers typed parameters only; a clash with a trigger is found at the end of
        // ReadParameters, when both lists are complete.
        if (asset.ParameterIndex(name) >= 0) return Reject(at + "/name", "declares \"" + name + "\" twice");
        asset.parameters.push_back(std::move(parameter));
        return true;
    }

    // {"parameter": "onPole", "is": true} for bools; "greater", "less", "equals" or "notEqual" a number otherwise.
    bool ReadCondition(const json& c, const std::string& at, const AnimationControllerAsset& asset,
                       TransitionCondition& out) {
        if (!c.is_object() || !c.contains("parameter") || !c["parameter"].is_string())
            return Reject(at, "needs a \"parameter\"");
        const std::string name = c["parameter"].get<std::string>();
        // The condition stores an index, not the name, so it stays right only while
        // asset.parameters keeps its order.
        out.parameter = asset.ParameterIndex(name);
        if (out.parameter < 0) {
            if (asset.HasTrigger(name)) return Reject(at + "/parameter", "is a trigger: name it in \"trigger\"");
            return Reject(at + "/parameter", "names no bool, int or float parameter: \"" + name + "\"");
        }
        const ControllerParameter& parameter = asset.parameters[static_cast<size_t>(out.parameter)];
        static constexpr std::pair<const char*, ConditionMode> kNumeric[] = {{"greater", ConditionMode::Greater},
                                                                             {"less", ConditionMode::Less},
                                                                             {"equals", ConditionMode::Equals},
                                                                             {"notEqual", ConditionMode::NotEqual}};
        // Counts the test keys present, because a second one would overwrite the mode set by the
        // first. {"greater": 1, "less": 5} ends at 2 and is refused, as is a condition without a
        // test, which ends at 0.
        int tests = 0;
        if (c.contains("is")) {
            ++tests;
            if (parameter.type != ParameterType::Bool) return Reject(at + "/is", "tests only bool parameters");
            if (!c["is"].is_boolean()) return Reject(at + "/is", "must be true or false");
            // The wanted value goes into the mode, so the threshold of a bool condition keeps its
            // initial 0.
            out.mode = c["is"].get<bool>() ? ConditionMode::If : ConditionMode::IfNot;
        }
        for (const auto& [key, mode] : kNumeric) {
            if (!c.contains(key)) continue;
            ++tests;
            const std::string keyAt = at + "/" + key;
            if (parameter.type == ParameterType::Bool) return Reject(keyAt, "does not apply to a bool: use \"is\"");
            if (!c[key].is_number()) return Reject(keyAt, "must be a number");
            out.mode = mode;
            // Any number is accepted, even for an int parameter, so "greater": 2.5 is a valid test
            // on an int.
            out.threshold = c[key].get<float>();
        }
        if (tests != 1)
            return Reject(at, "needs exactly one of \"is\", \"greater\", \"less\", \"equals\", \"notEqual\"");
        return true;
    }

    // Reads a number that may be 0 but not negative. An absent key returns true and leaves `out`
    // alone, so whatever the caller put there is the default.
    bool OptionalSeconds(const json& object, const char* key, const std::string& pointer, float& out) {
        if (!object.contains(key)) return true;
        if (!object[key].is_number() || object[key].get<float>() < 0.0f) {
            Fail(pointer, "must be a number of at least 0");
            return false;
        }
        out = object[key].get<float>();
        return true;
    }

    // Lets the bool readers report and return false in one statement, as Fail does for Parse.
    bool Reject(const std::string& pointer, const std::string& message) {
        Fail(pointer, message);
        return false;
    }
    // The nullptr_t result converts to the empty shared_ptr that Parse returns. `pointer` is a
    // path such as /states/2/name, or empty for the document as a whole.
    std::nullptr_t Fail(const std::string& pointer, const std::string& message) {
        Log::FileFault(LogLevel::Error, m_source, pointer, message);
        return nullptr;
    }
    // As in OptionalSeconds, contains must come first, since operator[] on a const json requires
    // the key to exist.
    bool OptionalString(const json& object, const char* key, const std::string& pointer, std::string& out) {
        if (!object.contains(key)) return true;
        if (!object[key].is_string()) {
            Fail(pointer, "must be a string");
            return false;
        }
        out = object[key].get<std::string>();
        return true;
    }

    // A view, not a copy: the text it refers to must outlive the parser.
    std::string_view m_source;
};

}  // namespace

std::shared_ptr<AnimationControllerAsset> AnimationControllerAsset::LoadFromFile(const std::filesystem::path& file) {
    // Binary mode hands the bytes to the parser without newline translation.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::FileFault(LogLevel::Error, Resources::DisplayName(file), "", "cannot be read");
        return nullptr;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), Resources::DisplayName(file));
}

std::shared_ptr<AnimationControllerAsset> AnimationControllerAsset::Parse(std::string_view json,
                                                                          std::string_view source) {
    // The parser is a temporary that ends with this statement, so `source` has to stay valid only
    // for the call.
    return ControllerParser(source).Parse(json);
}

// Linear, case-sensitive search for the first match, or -1. The parser relies on -1 both to accept
// a new state name and to refuse an unknown one.
int AnimationControllerAsset::StateIndex(std::string_view stateName) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == stateName) return static_cast<int>(i);
    return -1;
}

// The pointer refers into `states`, so it goes stale when that vector reallocates or the asset is
// destroyed.
const ControllerState* AnimationControllerAsset::FindState(std::string_view stateName) const {
    const int i = StateIndex(stateName);
    return i < 0 ? nullptr : &states[static_cast<size_t>(i)];
}

// Finds bools, ints and floats only; a trigger's name gives -1, which ReadCondition uses to
// suggest "trigger" instead.
int AnimationControllerAsset::ParameterIndex(std::string_view parameterName) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == parameterName) return static_cast<int>(i);
    return -1;
}

// Covers triggers from both "triggers" and "parameters", as the parser puts them in one list.
bool AnimationControllerAsset::HasTrigger(std::string_view trigger) const {
    for (const auto& t : triggers)
        if (t == trigger) return true;
    return false;
}

}  // namespace engine
