#include "engine/resources/SceneBuilder.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/resources/FieldCodec.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace engine {
namespace {

using nlohmann::json;

constexpr std::array<std::string_view, 1> kDocumentKeys{"objects"};
constexpr std::array<std::string_view, 11> kObjectKeys{"id",       "name",     "parent", "active", "layer",     "tag",
                                                       "position", "rotation", "scale",  "rect",   "components"};
constexpr std::array<std::string_view, 3> kComponentKeys{"type", "enabled", "fields"};
constexpr std::array<std::string_view, 5> kRectKeys{"anchorMin", "anchorMax", "pivot", "anchoredPosition", "sizeDelta"};

// Every key of `value` must be one of `allowed` (or a "//" comment).
template <size_t N>
bool CheckKeys(SceneReader& reader, const json& value, const std::array<std::string_view, N>& allowed,
               std::string_view what) {
    for (const auto& [key, member] : value.items()) {
        if (SceneReader::IsComment(key) || std::find(allowed.begin(), allowed.end(), key) != allowed.end()) continue;
        auto scope = reader.Enter(key);
        reader.Error("unknown key '{}' in {}", key, what);
        return false;
    }
    return true;
}

// Reads an optional member through its codec, leaving `out` alone when the member is absent.
template <typename T>
bool ReadMember(SceneReader& reader, const json& object, std::string_view key, T& out) {
    const auto it = object.find(key);
    if (it == object.end()) return true;
    auto scope = reader.Enter(key);
    return FieldCodec<T>::Read(*it, out, reader);
}

}  // namespace

struct SceneBuilder::Made {
    struct Part {
        Component* component;
        const ComponentType* type;
        bool enabled;
    };
    SceneObject* object;
    const json* source;
    size_t index;
    bool active = true;
    std::vector<Part> parts;
};

bool SceneBuilder::BuildScene(const json& document, std::vector<Ref<SceneObject>>* roots) {
    std::vector<Ref<SceneObject>> made;
    std::unique_ptr<SceneObject> unused;
    m_engine.BeginBatch();
    const bool ok = Build(document, false, made, unused);
    if (!ok) {
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            if (*it) m_engine.DestroyImmediate(it->get());
        made.clear();
    }
    m_engine.EndBatch();
    if (roots) *roots = std::move(made);
    return ok;
}

std::unique_ptr<SceneObject> SceneBuilder::BuildPrototype(const json& document) {
    std::vector<Ref<SceneObject>> roots;
    std::unique_ptr<SceneObject> root;
    if (!Build(document, true, roots, root)) return nullptr;
    return root;
}

bool SceneBuilder::Build(const json& document, bool prototype, std::vector<Ref<SceneObject>>& roots,
                         std::unique_ptr<SceneObject>& prototypeRoot) {
    if (!document.is_object()) {
        m_reader.Error("expected an object with an \"objects\" list");
        return false;
    }
    if (!CheckKeys(m_reader, document, kDocumentKeys, "the file")) return false;
    const auto objects = document.find("objects");
    if (objects == document.end() || !objects->is_array()) {
        m_reader.Error("expected an \"objects\" list");
        return false;
    }
    auto scope = m_reader.Enter("objects");
    if (prototype && objects->empty()) {
        m_reader.Error("a template needs a root object");
        return false;
    }

    std::vector<Made> made;
    made.reserve(objects->size());
    for (size_t i = 0; i < objects->size(); ++i)
        if (!ReadObject((*objects)[i], i, prototype, made, roots, prototypeRoot)) return false;
    for (Made& m : made)
        if (!AddComponents(m)) return false;
    for (Made& m : made)
        if (!ReadFields(m)) return false;

    for (Made& m : made)
        for (const auto& part : m.parts)
            if (!part.enabled) part.component->SetEnabled(false);
    for (Made& m : made)
        if (!m.active) m.object->SetActive(false);
    return true;
}

bool SceneBuilder::ReadObject(const json& source, size_t index, bool prototype, std::vector<Made>& made,
                              std::vector<Ref<SceneObject>>& roots, std::unique_ptr<SceneObject>& prototypeRoot) {
    auto scope = m_reader.Enter(index);
    if (!source.is_object()) {
        m_reader.Error("expected an object, got {}", source.dump());
        return false;
    }
    if (!CheckKeys(m_reader, source, kObjectKeys, "an object")) return false;

    std::string name;
    if (!source.contains("name")) {
        m_reader.Error("an object needs a \"name\"");
        return false;
    }
    if (!ReadMember(m_reader, source, "name", name)) return false;

    std::string id;
    if (!ReadMember(m_reader, source, "id", id)) return false;
    if (source.contains("id")) {
        auto idScope = m_reader.Enter("id");
        if (id.empty()) {
            m_reader.Error("an id cannot be empty");
            return false;
        }
        if (m_reader.FindObject(id)) {
            m_reader.Error("duplicate id '{}'", id);
            return false;
        }
    }

    Node* parent = nullptr;
    if (const auto it = source.find("parent"); it != source.end() && !it->is_null()) {
        auto parentScope = m_reader.Enter("parent");
        if (!it->is_string()) {
            m_reader.Error("expected the id of an earlier object, got {}", it->dump());
            return false;
        }
        const std::string& parentId = it->get_ref<const std::string&>();
        SceneObject* parentObject = m_reader.FindObject(parentId);
        if (!parentObject) {
            m_reader.Error("no object '{}' before this one", parentId);
            return false;
        }
        parent = &parentObject->GetNode();
    }

    if (prototype && (index == 0) != (parent == nullptr)) {
        if (index == 0)
            m_reader.Error("the first object of a template is its root and has no parent");
        else
            m_reader.Error("a template has one root; this object needs a parent");
        return false;
    }

    SceneObject* object = nullptr;
    if (prototype && index == 0) {
        prototypeRoot = SceneObject::NewPrototype(name);
        object = prototypeRoot.get();
    } else {
        object = &m_engine.CreateObject(name, parent);
        if (!parent) roots.emplace_back(object);
    }
    if (!id.empty()) m_reader.AddObject(id, *object);

    Made entry{object, &source, index};
    if (!ReadMember(m_reader, source, "active", entry.active)) return false;

    std::string tag = object->Tag();
    if (!ReadMember(m_reader, source, "tag", tag)) return false;
    object->SetTag(std::move(tag));

    int layer = 0;
    if (!ReadMember(m_reader, source, "layer", layer)) return false;
    if (layer < 0 || layer > 31) {
        auto layerScope = m_reader.Enter("layer");
        m_reader.Error("a layer is 0..31, got {}", layer);
        return false;
    }
    object->SetLayer(layer);

    if (!ReadPose(source, *object)) return false;
    made.push_back(std::move(entry));
    return true;
}

bool SceneBuilder::ReadPose(const json& source, SceneObject& object) {
    Node& node = object.GetNode();
    glm::vec3 position = node.LocalPosition();
    glm::vec3 euler{0.0f};
    glm::vec3 scale = node.LocalScale();
    if (!ReadMember(m_reader, source, "position", position)) return false;
    if (!ReadMember(m_reader, source, "rotation", euler)) return false;
    if (!ReadMember(m_reader, source, "scale", scale)) return false;
    node.SetLocalPosition(position);
    node.SetLocalEulerAngles(euler);
    node.SetLocalScale(scale);

    const auto rect = source.find("rect");
    if (rect == source.end()) return true;
    auto scope = m_reader.Enter("rect");
    if (!rect->is_object()) {
        m_reader.Error("expected an object, got {}", rect->dump());
        return false;
    }
    if (!CheckKeys(m_reader, *rect, kRectKeys, "a rect")) return false;
    RectData data;
    if (!ReadMember(m_reader, *rect, "anchorMin", data.anchorMin)) return false;
    if (!ReadMember(m_reader, *rect, "anchorMax", data.anchorMax)) return false;
    if (!ReadMember(m_reader, *rect, "pivot", data.pivot)) return false;
    if (!ReadMember(m_reader, *rect, "anchoredPosition", data.anchoredPosition)) return false;
    if (!ReadMember(m_reader, *rect, "sizeDelta", data.sizeDelta)) return false;
    node.Rect() = data;
    return true;
}

bool SceneBuilder::AddComponents(Made& made) {
    const auto components = made.source->find("components");
    if (components == made.source->end()) return true;
    auto objectScope = m_reader.Enter(made.index);
    auto listScope = m_reader.Enter("components");
    if (!components->is_array()) {
        m_reader.Error("expected a list of components, got {}", components->dump());
        return false;
    }
    for (size_t j = 0; j < components->size(); ++j) {
        const json& source = (*components)[j];
        auto scope = m_reader.Enter(j);
        if (!source.is_object()) {
            m_reader.Error("expected a component object, got {}", source.dump());
            return false;
        }
        if (!CheckKeys(m_reader, source, kComponentKeys, "a component")) return false;
        bool enabled = true;
        if (!ReadMember(m_reader, source, "enabled", enabled)) return false;
        const auto typeName = source.find("type");
        if (typeName == source.end()) {
            m_reader.Error("a component needs a \"type\"");
            return false;
        }
        auto typeScope = m_reader.Enter("type");
        if (!typeName->is_string()) {
            m_reader.Error("expected a component type name, got {}", typeName->dump());
            return false;
        }
        const ComponentType* type = ComponentRegistry::Find(typeName->get_ref<const std::string&>());
        if (!type) {
            m_reader.Error("unknown component type '{}'", typeName->get_ref<const std::string&>());
            return false;
        }
        if (!type->add) {
            m_reader.Error("component type '{}' cannot be added from a file", type->name);
            return false;
        }
        made.parts.push_back({&type->add(*made.object), type, enabled});
    }
    return true;
}

bool SceneBuilder::ReadFields(Made& made) {
    const auto components = made.source->find("components");
    if (components == made.source->end()) return true;
    auto objectScope = m_reader.Enter(made.index);
    auto listScope = m_reader.Enter("components");
    for (size_t j = 0; j < made.parts.size(); ++j) {
        const json& source = (*components)[j];
        const auto fields = source.find("fields");
        if (fields == source.end()) continue;
        auto componentScope = m_reader.Enter(j);
        auto fieldsScope = m_reader.Enter("fields");
        const ComponentType& type = *made.parts[j].type;
        if (!fields->is_object()) {
            m_reader.Error("expected an object of fields, got {}", fields->dump());
            return false;
        }
        for (const auto& [key, value] : fields->items()) {
            if (SceneReader::IsComment(key)) continue;
            const FieldInfo* field = type.Field(key);
            if (field && field->read) continue;
            auto scope = m_reader.Enter(key);
            if (field)
                m_reader.Error("field '{}' of {} cannot be set from a file", key, type.name);
            else
                m_reader.Error("{} has no field '{}'", type.name, key);
            return false;
        }
        // In registration order, so a property can rely on the fields registered before it.
        for (const FieldInfo& field : type.fields) {
            const auto value = fields->find(field.name);
            if (value == fields->end()) continue;
            auto scope = m_reader.Enter(field.name);
            const int errorsBefore = m_reader.ErrorCount();
            if (field.read(*made.parts[j].component, *value, m_reader)) continue;
            if (m_reader.ErrorCount() == errorsBefore) m_reader.Error("bad value {}", value->dump());
            return false;
        }
    }
    return true;
}

}  // namespace engine
