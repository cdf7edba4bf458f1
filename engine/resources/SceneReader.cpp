/*
 * Keeps the place in a JSON document as a stack of pointer segments, and turns reference and asset
 * values into object pointers, component pointers and path strings. Object references need the
 * target registered by id beforehand, so all objects must be added before the values that name
 * them are read. Both reference readers go through one resolver, which checks the value's shape,
 * looks up the id and then follows the optional path of names. Faults go through a single
 * reporting function that adds the current pointer to the message and keeps the first error line
 * for the caller.
 */
#include "engine/resources/SceneReader.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/SceneObject.h"
#include "engine/resources/JsonFile.h"
#include "engine/resources/Resources.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace engine {
namespace {

// RFC 6901: '~' and '/' inside a key are escaped.
std::string EscapePointerKey(std::string_view key) {
    // One pass over the source key, so the '~' written for a '/' is not escaped again: "a/b~c"
    // becomes "a~1b~0c".
    std::string escaped;
    for (char c : key) {
        if (c == '~')
            escaped += "~0";
        else if (c == '/')
            escaped += "~1";
        else
            escaped += c;
    }
    return escaped;
}

}  // namespace

SceneReader::SceneReader(std::string file) : m_file(std::move(file)) {}

SceneReader::Scope SceneReader::Enter(std::string_view key) {
    // Each push is undone by the one pop in the returned scope's destructor. Scopes have to end in
    // reverse order of entry, as the pop removes whatever segment is last.
    m_path.push_back(EscapePointerKey(key));
    return Scope(*this);
}

SceneReader::Scope SceneReader::Enter(size_t index) {
    m_path.push_back(std::to_string(index));
    return Scope(*this);
}

SceneReader::Scope SceneReader::EnterPointer(std::string_view pointer) {
    // The whole pointer is stored as one segment, so that the scope's single pop removes it. Its
    // text must already be escaped. The leading '/' is dropped because Pointer() puts one before
    // each segment: "/common/godMode" is kept as "common/godMode".
    m_path.emplace_back(pointer.starts_with('/') ? pointer.substr(1) : pointer);
    return Scope(*this);
}

std::string SceneReader::Pointer() const {
    std::string pointer;
    for (const auto& segment : m_path) {
        pointer += '/';
        pointer += segment;
    }
    return pointer;
}

void SceneReader::Report(LogLevel level, std::string_view message) {
    std::string line = Log::FileFault(level, m_file, Pointer(), message);
    // The level is tested first, so warnings do not raise the count, and only the error that finds
    // it at zero is kept.
    if (level == LogLevel::Error && m_errorCount++ == 0) m_firstError = std::move(line);
}

bool SceneReader::AddObject(const std::string& id, SceneObject& object) {
    // On a duplicate id emplace changes nothing, so the first object keeps it.
    return m_objects.emplace(id, &object).second;
}

SceneObject* SceneReader::FindObject(std::string_view id) const {
    auto it = m_objects.find(std::string(id));
    return it == m_objects.end() ? nullptr : it->second;
}

namespace {

// The members of a reference value other than "ref" and the ones allowed.
bool CheckReferenceShape(SceneReader& reader, const nlohmann::json& value, bool allowComponent) {
    // Must come first: the lookups of "ref" below are on a const value, where the key has to
    // exist.
    if (!value.is_object() || !value.contains("ref")) {
        if (allowComponent)
            reader.Error("expected {{\"ref\": \"id\"}} or {{\"ref\": \"id\", \"component\": \"Type\"}}, got {}",
                         JsonExcerpt(value));
        else
            reader.Error("expected {{\"ref\": \"id\"}}, got {}", JsonExcerpt(value));
        return false;
    }
    for (const auto& [key, member] : value.items()) {
        if (key == "ref" || key == "path" || (allowComponent && key == "component") || SceneReader::IsComment(key))
            continue;
        auto scope = reader.Enter(key);
        reader.Error("unknown key '{}' in a reference", key);
        return false;
    }
    if (!value["ref"].is_string()) {
        auto scope = reader.Enter("ref");
        reader.Error("expected an object id, got {}", JsonExcerpt(value["ref"]));
        return false;
    }
    if (value.contains("path") && !value["path"].is_string()) {
        auto scope = reader.Enter("path");
        reader.Error("expected a path of names \"A/B\", got {}", JsonExcerpt(value["path"]));
        return false;
    }
    return true;
}

}  // namespace

bool SceneReader::IsPlaceholder(const SceneObject* object) const {
    // Walks up from the object itself, so anything below a placeholder counts as one too. Null
    // gives false.
    for (const SceneObject* p = object; p; p = p->Parent())
        if (std::find(m_placeholders.begin(), m_placeholders.end(), p) != m_placeholders.end()) return true;
    return false;
}

SceneObject* SceneReader::ResolveReference(const nlohmann::json& value, bool allowComponent, bool& found) {
    found = false;
    if (!CheckReferenceShape(*this, value, allowComponent)) return nullptr;
    const std::string& id = value["ref"].get_ref<const std::string&>();
    SceneObject* object = FindObject(id);
    if (!object) {
        Error("no object '{}' in this file", id);
        return nullptr;
    }
    // From here a null result means "none", not a fault, which is what the placeholder branch
    // relies on. The last branch has to set it back to false.
    found = true;
    const auto path = value.find("path");
    if (path == value.end() || path->get_ref<const std::string&>().empty()) return object;
    const std::string& names = path->get_ref<const std::string&>();
    if (Node* node = object->GetNode().Find(names)) return &node->Owner();
    if (IsPlaceholder(object)) {
        Warning("'{}' is empty (its asset is missing), so it has no '{}'", id, names);
        return nullptr;
    }
    found = false;
    Error("object '{}' has no '{}' below it", id, names);
    return nullptr;
}

bool SceneReader::ReadObjectRef(const nlohmann::json& value, SceneObject*& out) {
    if (value.is_null()) {
        out = nullptr;
        return true;
    }
    bool found = false;
    SceneObject* object = ResolveReference(value, false, found);
    // On failure `out` keeps its old value; a path into a placeholder succeeds and sets it to
    // null.
    if (!found) return false;
    out = object;
    return true;
}

bool SceneReader::ReadComponentRef(const nlohmann::json& value, const std::function<bool(Component&)>& accepts,
                                   std::string_view wanted, Component*& out) {
    if (value.is_null()) {
        out = nullptr;
        return true;
    }
    bool found = false;
    SceneObject* object = ResolveReference(value, true, found);
    if (!found) return false;
    if (!object) {
        out = nullptr;
        return true;
    }
    // Messages name the object as the file does.
    std::string id = value["ref"].get<std::string>();
    // Ref "door" with path "Frame/Handle" is reported as "door/Frame/Handle".
    if (value.contains("path") && !value["path"].get_ref<const std::string&>().empty())
        id += "/" + value["path"].get<std::string>();
    if (!value.contains("component")) {
        for (const auto& component : object->Components()) {
            if (accepts(*component)) {
                out = component.get();
                return true;
            }
        }
        Error("object '{}' has no {} component", id, wanted);
        return false;
    }
    const auto& typeName = value["component"];
    if (!typeName.is_string()) {
        auto scope = Enter("component");
        Error("expected a component type name, got {}", JsonExcerpt(typeName));
        return false;
    }
    const std::string& name = typeName.get_ref<const std::string&>();
    const ComponentType* type = ComponentRegistry::Find(name);
    if (!type) {
        auto scope = Enter("component");
        Error("unknown component type '{}'", name);
        return false;
    }
    // The first component of the named type decides. If `accepts` turns it down the read fails,
    // without trying later ones of the same type.
    for (const auto& component : object->Components()) {
        if (component->Ops().type != type->type) continue;
        if (!accepts(*component)) {
            Error("component '{}' of object '{}' is not a {}", name, id, wanted);
            return false;
        }
        out = component.get();
        return true;
    }
    Error("object '{}' has no component '{}'", id, name);
    return false;
}

bool SceneReader::ReadAssetPath(const nlohmann::json& value, std::string& out) {
    // Points at the value itself or at its "asset" member, so both forms share the checks below.
    const nlohmann::json* path = &value;
    if (value.is_object()) {
        for (const auto& [key, member] : value.items()) {
            if (key == "asset" || IsComment(key)) continue;
            auto scope = Enter(key);
            Error("unknown key '{}' in an asset reference", key);
            return false;
        }
        if (!value.contains("asset")) {
            Error("expected an asset path or {{\"asset\": \"path\"}}, got {}", JsonExcerpt(value));
            return false;
        }
        path = &value["asset"];
    }
    if (path->is_null()) {
        out.clear();
        return true;
    }
    if (!path->is_string()) {
        Error("expected an asset path, got {}", JsonExcerpt(*path));
        return false;
    }
    const std::string& text = path->get_ref<const std::string&>();
    if (text.empty()) {
        out.clear();
        return true;
    }
    // Resolve serves only as a test here; `out` receives the text as written in the file, not the
    // resolved path.
    if (!Resources::Resolve(text)) {
        Error("'{}' is not a path under the assets folder", text);
        return false;
    }
    out = text;
    return true;
}

}  // namespace engine
