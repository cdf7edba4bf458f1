/*
 * Resolves the bound-call entries of an event's JSON list, and turns hex colour strings into
 * channel values. ResolveBinding checks the entry's shape, finds the target object through the
 * SceneReader, picks the component whose registered type has the method, then settles where the
 * argument comes from. A failure it detects itself is reported through the reader with an excerpt
 * or the names involved. The Event codec in the header calls it once per list entry and drops the
 * entry on false.
 */
#include "engine/resources/FieldCodec.h"
#include "engine/resources/JsonFile.h"

#include <charconv>

namespace engine::detail {

// Reads two hex digits per channel, so "#FF8000" gives 1, 128/255 (about 0.502), 0 and the default
// alpha of 1. `out` is written only once every pair has parsed.
bool ParseHexColour(std::string_view text, glm::vec4& out) {
    if (!text.starts_with('#') || (text.size() != 7 && text.size() != 9)) return false;
    float channels[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // Seven characters give three rounds and leave alpha at 1; nine give four.
    for (size_t i = 0; 1 + 2 * i < text.size(); ++i) {
        const char* first = text.data() + 1 + 2 * i;
        unsigned value = 0;
        const auto [end, error] = std::from_chars(first, first + 2, value, 16);
        // from_chars succeeds on a partial match: for the pair "1G" it reads 1 and stops at the G.
        // Comparing `end` rejects that.
        if (error != std::errc() || end != first + 2) return false;
        channels[i] = static_cast<float>(value) / 255.0f;
    }
    out = glm::vec4(channels[0], channels[1], channels[2], channels[3]);
    return true;
}

}  // namespace engine::detail

namespace engine::detail {
namespace {

const char* ArgName(MethodArg arg) {
    switch (arg) {
        case MethodArg::Int:
            return "an int";
        case MethodArg::Float:
            return "a number";
        case MethodArg::Bool:
            return "true or false";
        case MethodArg::String:
            return "a string";
        case MethodArg::None:
            break;
    }
    return "nothing";
}

// The JSON type must match the parameter, except that Float also takes integers: 3 becomes 3.0f,
// while 3.0 is refused for Int. On false `out` is unchanged, and the caller writes the error line.
bool ReadConstant(const nlohmann::json& value, MethodArg arg, MethodValue& out) {
    switch (arg) {
        case MethodArg::Int:
            if (!value.is_number_integer() || !std::in_range<int>(value.get<std::int64_t>())) return false;
            out = value.get<int>();
            return true;
        case MethodArg::Float:
            if (!value.is_number()) return false;
            out = value.get<float>();
            return true;
        case MethodArg::Bool:
            if (!value.is_boolean()) return false;
            out = value.get<bool>();
            return true;
        case MethodArg::String:
            if (!value.is_string()) return false;
            out = value.get<std::string>();
            return true;
        case MethodArg::None:
            break;
    }
    return false;
}

// The first component of `object` whose type registered `method` (or the one of type `typeName`).
Component* FindMethodOwner(SceneObject& object, std::string_view typeName, std::string_view method,
                           const MethodInfo*& found) {
    for (const auto& component : object.Components()) {
        // A component whose type is not registered has no methods to offer and is passed over.
        const ComponentType* type = ComponentRegistry::Find(component->Ops().type);
        if (!type || (!typeName.empty() && type->name != typeName)) continue;
        if (const MethodInfo* info = type->Method(method)) {
            found = info;
            return component.get();
        }
        // With a type name given, the search ends at the first component of that type, even if a
        // later one follows. Without one, it moves on to the next component.
        if (!typeName.empty()) return nullptr;
    }
    return nullptr;
}

}  // namespace

// On false, `out` may already hold the target and call, because the argument is checked last;
// callers must discard it.
bool ResolveBinding(const nlohmann::json& entry, MethodArg eventArg, SceneReader& reader, ResolvedBinding& out) {
    if (!entry.is_object() || !entry.contains("method") || !entry["method"].is_string() || !entry.contains("target")) {
        reader.Error("expected {{\"target\": {{\"ref\": \"id\"}}, \"method\": \"Name\"}}, got {}", JsonExcerpt(entry));
        return false;
    }
    // A misspelt key fails the entry instead of being silently ignored; comment keys are let
    // through.
    for (const auto& item : entry.items()) {
        if (item.key() == "target" || item.key() == "method" || item.key() == "arg" ||
            SceneReader::IsComment(item.key()))
            continue;
        auto scope = reader.Enter(item.key());
        reader.Error("unknown key '{}' in a binding", item.key());
        return false;
    }
    const std::string& method = entry["method"].get_ref<const std::string&>();
    // "target": "id" is short for {"ref": "id"}.
    nlohmann::json target = entry["target"];
    if (target.is_string()) target = nlohmann::json{{"ref", target}};
    const MethodInfo* info = nullptr;
    Component* component = nullptr;
    {
        auto targetScope = reader.Enter("target");
        if (!target.is_object() || !target.contains("ref") || !target["ref"].is_string()) {
            reader.Error("expected {{\"ref\": \"id\"}} as the target of '{}', got {}", method, JsonExcerpt(target));
            return false;
        }
        const std::string id = target["ref"].get<std::string>();
        // Looked up ahead of ReadObjectRef so that the error can name the method as well as the
        // id.
        if (!reader.FindObject(id)) {
            reader.Error("no object '{}' in this file to call '{}' on", id, method);
            return false;
        }
        std::string typeName;
        if (target.contains("component")) {
            if (!target["component"].is_string()) {
                reader.Error("expected a component type name, got {}", JsonExcerpt(target["component"]));
                return false;
            }
            typeName = target["component"].get<std::string>();
            // Only the object part goes on to ReadObjectRef. `target` is a copy, so the entry
            // itself keeps its "component" key.
            target.erase("component");
        }
        SceneObject* object = nullptr;
        if (!reader.ReadObjectRef(target, object)) return false;
        if (!object) return false;  // inside an instance whose art is missing: already warned
        component = FindMethodOwner(*object, typeName, method, info);
        if (!component) {
            if (typeName.empty())
                reader.Error("object '{}' has no component with a method '{}'", id, method);
            else
                reader.Error("object '{}' has no {} with a method '{}'", id, typeName, method);
            return false;
        }
    }
    // `info` is set here, since FindMethodOwner fills it whenever it returns a component.
    out.target = component;
    out.call = info->call;
    if (info->arg == MethodArg::None) {
        if (entry.contains("arg")) {
            auto scope = reader.Enter("arg");
            reader.Error("method '{}' takes no argument", method);
            return false;
        }
        return true;
    }
    if (!entry.contains("arg")) {
        // A constant in the file wins over the event's own value, which is used only when "arg" is
        // absent and the kinds are equal. `info->arg` cannot be None here, so an event without a
        // usable argument never matches.
        if (eventArg == info->arg) {
            out.passEventArg = true;
            return true;
        }
        reader.Error("method '{}' needs an \"arg\": {}", method, ArgName(info->arg));
        return false;
    }
    auto argScope = reader.Enter("arg");
    if (!ReadConstant(entry["arg"], info->arg, out.constant)) {
        reader.Error("method '{}' takes {}, got {}", method, ArgName(info->arg), JsonExcerpt(entry["arg"]));
        return false;
    }
    return true;
}

}  // namespace engine::detail
