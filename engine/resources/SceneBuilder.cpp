/*
 * Turns a parsed scene or template document into live objects, in passes over the whole object
 * list. The first pass makes the objects, places instances, sets names, tags, layers and poses and
 * finds the override targets; the second adds components; the third reads their fields; enabled
 * and active flags come last. One Made record per object carries the pointers, targets and
 * held-back flags from pass to pass. These records point into the JSON document, so it must stay
 * unchanged until the build ends. Scopes entered on the shared reader give each error its place in
 * the file.
 */
#include "engine/resources/SceneBuilder.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/resources/FieldCodec.h"
#include "engine/resources/InstanceSource.h"
#include "engine/resources/JsonFile.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace engine {
namespace {

using nlohmann::json;

// The key lists decide what is refused, not what is read: a key added here without code that reads
// it would be accepted and ignored. The array size must match the names, because spare slots are
// empty views and would let an empty key through.
constexpr std::array<std::string_view, 1> kDocumentKeys{"objects"};
constexpr std::array<std::string_view, 13> kObjectKeys{"id",         "name",     "parent",   "active", "layer",
                                                       "tag",        "position", "rotation", "scale",  "rect",
                                                       "components", "instance", "overrides"};
constexpr std::array<std::string_view, 3> kComponentKeys{"type", "enabled", "fields"};
constexpr std::array<std::string_view, 5> kRectKeys{"anchorMin", "anchorMax", "pivot", "anchoredPosition", "sizeDelta"};
// There is no "parent", "id", "components" or "instance" here, so an override cannot move an
// object, give it an id or nest another instance. Extra components go under "add".
constexpr std::array<std::string_view, 13> kOverrideKeys{"path",     "name",     "active", "layer", "tag",
                                                         "position", "rotation", "scale",  "rect",  "component",
                                                         "enabled",  "fields",   "add"};

// Every key of `value` must be one of `allowed` (or a "//" comment).
template <size_t N>
bool CheckKeys(SceneReader& reader, const json& value, const std::array<std::string_view, N>& allowed,
               std::string_view what) {
    // Stops at the first unknown key. The key is entered before the report, so the message points
    // at the member itself and not at the object around it.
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
    // True means "absent or read well", so callers load `out` with the value to keep before
    // calling. A member that is present but null still goes to the codec.
    const auto it = object.find(key);
    if (it == object.end()) return true;
    auto scope = reader.Enter(key);
    return FieldCodec<T>::Read(*it, out, reader);
}

}  // namespace

// A component the file adds or changes, with the JSON pointer (below "/objects") of its entry for messages.
struct SceneBuilder::Part {
    Component* component;
    const ComponentType* type;
    // Empty means leave the flag alone. It is applied only after the fields of the whole file have
    // been read.
    std::optional<bool> enabled;
    // Points into the document; null when the entry has no "fields".
    const json* fields;
    // Fields are read in a later pass, when the scopes of this entry have closed, so the place is
    // kept as text. Component 0 of object 2 gives "2/components/0"; the first component added by
    // its override 1 gives "2/overrides/1/add/0".
    std::string pointer;
};

struct SceneBuilder::Made {
    SceneObject* object;
    const json* source;
    size_t index;
    bool placeholder = false;
    std::optional<bool> active;
    std::vector<Part> parts;
    // The objects the instance's overrides name, in override order (null where the path named nothing).
    std::vector<SceneObject*> targets;
    // Held back like `active` and applied after it, in file order, so the last override naming an
    // object wins.
    std::vector<std::pair<SceneObject*, bool>> activeOverrides;
};

// Builds into the engine, all or nothing: on failure the objects made so far are destroyed and
// `roots` receives an empty list. True does not mean that no error was reported, since an override
// whose target or component is not found is reported and skipped.
bool SceneBuilder::BuildScene(const json& document, std::vector<Ref<SceneObject>>* roots) {
    std::vector<Ref<SceneObject>> made;
    std::unique_ptr<SceneObject> unused;
    m_engine.BeginBatch();
    const bool ok = Build(document, false, made, unused);
    if (!ok) {
        // Only objects without a parent are in the list; the others are left to go with their
        // root. ReadObject lists a root as soon as it exists, so one whose later members failed to
        // read is here too.
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            if (*it) m_engine.DestroyImmediate(it->get());
        made.clear();
    }
    // Reached on success and failure alike, so the batch is closed either way, and after a failure
    // the objects are gone before it closes.
    m_engine.EndBatch();
    if (roots) *roots = std::move(made);
    return ok;
}

// The caller owns the returned root. `roots` stays empty here, because a template's only
// parentless object goes into `root`; on failure that pointer releases what was built.
std::unique_ptr<SceneObject> SceneBuilder::BuildPrototype(const json& document) {
    std::vector<Ref<SceneObject>> roots;
    std::unique_ptr<SceneObject> root;
    if (!Build(document, true, roots, root)) return nullptr;
    return root;
}

// Stops at the first failing step and undoes nothing itself; cleaning up is left to the two
// callers above.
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
    // An empty list is a valid scene, but a template must have an object to return.
    if (prototype && objects->empty()) {
        m_reader.Error("a template needs a root object");
        return false;
    }

    std::vector<Made> made;
    made.reserve(objects->size());
    // File order matters: a parent's id must be registered before a child names it.
    for (size_t i = 0; i < objects->size(); ++i)
        if (!ReadObject((*objects)[i], i, prototype, made, roots, prototypeRoot)) return false;
    // Components are added for the whole file before any field is read, so a field of the first
    // object is read when the components of the last one already exist.
    for (Made& m : made)
        if (!AddComponents(m)) return false;
    for (Made& m : made)
        if (!ReadFields(m)) return false;

    // Flags wait until the fields are set, so whatever SetEnabled or SetActive sets off finds
    // components with their values from the file.
    for (Made& m : made)
        for (const auto& part : m.parts)
            if (part.enabled) part.component->SetEnabled(*part.enabled);
    for (Made& m : made) {
        if (m.active) m.object->SetActive(*m.active);
        // An override with an empty path means the instance itself, so its "active" beats the one
        // on the instance's own entry: true there and false in the override leaves the object
        // inactive.
        for (auto [object, active] : m.activeOverrides) object->SetActive(active);
    }
    return true;
}

// Leaves `parent` null, meaning no parent, when the member is absent or null. An object's id is
// registered only after its own parent was read, so a plain id can name neither the object itself
// nor a later one, and such parents cannot form a loop.
bool SceneBuilder::ReadParent(const json& source, Node*& parent) {
    parent = nullptr;
    const auto it = source.find("parent");
    if (it == source.end() || it->is_null()) return true;
    auto scope = m_reader.Enter("parent");
    // {"ref": "id", "path": "A/B"} puts the object inside a nested instance.
    if (it->is_object()) {
        SceneObject* object = nullptr;
        if (!m_reader.ReadObjectRef(*it, object)) return false;
        if (object) parent = &object->GetNode();
        if (!object) parent = &m_reader.FindObject((*it)["ref"].get<std::string>())->GetNode();
        return true;
    }
    if (!it->is_string()) {
        m_reader.Error("expected the id of an earlier object, got {}", JsonExcerpt(*it));
        return false;
    }
    const std::string& parentId = it->get_ref<const std::string&>();
    SceneObject* parentObject = m_reader.FindObject(parentId);
    if (!parentObject) {
        m_reader.Error("no object '{}' before this one", parentId);
        return false;
    }
    parent = &parentObject->GetNode();
    return true;
}

// Checks the keys, name, id and parent before anything is created, so a fault in those leaves no
// object behind for this entry.
bool SceneBuilder::ReadObject(const json& source, size_t index, bool prototype, std::vector<Made>& made,
                              std::vector<Ref<SceneObject>>& roots, std::unique_ptr<SceneObject>& prototypeRoot) {
    auto scope = m_reader.Enter(index);
    if (!source.is_object()) {
        m_reader.Error("expected an object, got {}", JsonExcerpt(source));
        return false;
    }
    if (!CheckKeys(m_reader, source, kObjectKeys, "an object")) return false;
    const bool instance = source.contains("instance");

    std::string name;
    // An instance may leave the name out and then keeps the one from its source.
    if (!instance && !source.contains("name")) {
        m_reader.Error("an object needs a \"name\"");
        return false;
    }
    if (!ReadMember(m_reader, source, "name", name)) return false;

    std::string id;
    if (!ReadMember(m_reader, source, "id", id)) return false;
    // Tested by presence, because an absent id and an empty one both leave `id` empty, and only
    // the second is an error.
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
    if (!ReadParent(source, parent)) return false;

    // True when exactly one of "is first" and "has no parent" holds. Index 0 without a parent
    // passes; index 0 with one fails, and so does index 2 without one. From here on a template
    // object other than the first has a parent, which PlaceInstance relies on when it dereferences
    // it.
    if (prototype && (index == 0) != (parent == nullptr)) {
        if (index == 0)
            m_reader.Error("the first object of a template is its root and has no parent");
        else
            m_reader.Error("a template has one root; this object needs a parent");
        return false;
    }

    SceneObject* object = nullptr;
    bool placeholder = false;
    if (instance) {
        object = PlaceInstance(source, name, parent, prototype, index == 0, prototypeRoot, placeholder);
        if (!object) return false;
        // Listed before the looks and overrides are read, since either can still fail and
        // BuildScene destroys only what hangs below a listed root.
        if (!parent && !prototype) roots.emplace_back(object);
        if (source.contains("name")) object->SetName(name);
    } else if (prototype && index == 0) {
        prototypeRoot = SceneObject::NewPrototype(name);
        object = prototypeRoot.get();
    } else {
        object = &m_engine.CreateObject(name, parent);
        if (!parent) roots.emplace_back(object);
    }
    if (!id.empty()) m_reader.AddObject(id, *object);
    if (placeholder) m_reader.AddPlaceholder(*object);

    Made entry{object, &source, index, placeholder};
    if (!ReadLooks(source, *object, entry.active)) return false;
    // Stored before the overrides are read, because ReadOverrides fills in the targets and flags
    // of the record the later passes will use.
    made.push_back(std::move(entry));
    return ReadOverrides(made.back());
}

// Returns null only after a failure that stops the build. A template's root is owned by
// `prototypeRoot` and returned as a plain pointer; other objects are made under `parent`, or
// without one in a scene.
SceneObject* SceneBuilder::PlaceInstance(const json& source, const std::string& name, Node* parent, bool prototype,
                                         bool isRoot, std::unique_ptr<SceneObject>& prototypeRoot, bool& placeholder) {
    std::string path;
    {
        auto scope = m_reader.Enter("instance");
        if (!m_reader.ReadAssetPath(source["instance"], path)) return nullptr;
        if (path.empty()) {
            m_reader.Error("an instance needs the path of a template or a model");
            return nullptr;
        }
    }
    bool exists = false;
    const auto found = InstanceSources::Find(path, exists);
    if (!found || !found->root) {
        // The art may not be built yet: an empty object stands in, and the rest of the file loads.
        auto scope = m_reader.Enter("instance");
        if (!exists) {
            const auto level = m_reader.strictAssets ? LogLevel::Error : LogLevel::Warning;
            m_reader.Report(level, fmt::format("no template or model '{}'", path));
            if (m_reader.strictAssets) return nullptr;
        }
        placeholder = true;
        // The last segment of the path serves as the name: "props/crate" gives "crate". Without a
        // slash, rfind gives npos, npos + 1 wraps to 0 and the whole path is used.
        const std::string fallback = name.empty() ? path.substr(path.rfind('/') + 1) : name;
        if (prototype && isRoot) {
            prototypeRoot = SceneObject::NewPrototype(fallback);
            return prototypeRoot.get();
        }
        return &m_engine.CreateObject(fallback, parent);
    }
    if (prototype && isRoot) {
        prototypeRoot = m_engine.InstantiatePrototype(*found->root);
        return prototypeRoot.get();
    }
    if (prototype) return &m_engine.InstantiatePrototype(*found->root, *parent);
    return &m_engine.Instantiate(*found->root, parent);
}

// Serves both objects and overrides. Each value starts from what the object already has, so an
// instance keeps whatever the file leaves out. "active" is only handed back, for Build to apply at
// the end.
bool SceneBuilder::ReadLooks(const json& source, SceneObject& object, std::optional<bool>& active) {
    if (source.contains("active")) {
        bool value = true;
        if (!ReadMember(m_reader, source, "active", value)) return false;
        active = value;
    }
    std::string tag = object.Tag();
    if (!ReadMember(m_reader, source, "tag", tag)) return false;
    object.SetTag(std::move(tag));

    int layer = object.Layer();
    if (!ReadMember(m_reader, source, "layer", layer)) return false;
    // Both ends are allowed: 31 passes, 32 and -1 are refused before the object is touched.
    if (layer < 0 || layer > 31) {
        auto layerScope = m_reader.Enter("layer");
        m_reader.Error("a layer is 0..31, got {}", layer);
        return false;
    }
    object.SetLayer(layer);
    return ReadPose(source, object);
}

bool SceneBuilder::ReadPose(const json& source, SceneObject& object) {
    Node& node = object.GetNode();
    glm::vec3 position = node.LocalPosition();
    glm::vec3 scale = node.LocalScale();
    if (!ReadMember(m_reader, source, "position", position)) return false;
    // Rotation has no starting value taken from the node, so it is written only when present;
    // otherwise the zero angles would wipe out an instance's own rotation.
    if (source.contains("rotation")) {
        glm::vec3 euler{0.0f};
        if (!ReadMember(m_reader, source, "rotation", euler)) return false;
        node.SetLocalEulerAngles(euler);
    }
    if (!ReadMember(m_reader, source, "scale", scale)) return false;
    node.SetLocalPosition(position);
    node.SetLocalScale(scale);

    const auto rect = source.find("rect");
    // Leaves before Rect() is called, so an object without "rect" in the file keeps its node as it
    // was.
    if (rect == source.end()) return true;
    auto scope = m_reader.Enter("rect");
    if (!rect->is_object()) {
        m_reader.Error("expected an object, got {}", JsonExcerpt(*rect));
        return false;
    }
    if (!CheckKeys(m_reader, *rect, kRectKeys, "a rect")) return false;
    // An instance's node keeps the members the file leaves out.
    RectData data = node.RectOrNull() ? *node.RectOrNull() : RectData{};
    if (!ReadMember(m_reader, *rect, "anchorMin", data.anchorMin)) return false;
    if (!ReadMember(m_reader, *rect, "anchorMax", data.anchorMax)) return false;
    if (!ReadMember(m_reader, *rect, "pivot", data.pivot)) return false;
    if (!ReadMember(m_reader, *rect, "anchoredPosition", data.anchoredPosition)) return false;
    if (!ReadMember(m_reader, *rect, "sizeDelta", data.sizeDelta)) return false;
    // Written once all five members have been read, so a bad member leaves the node's rect
    // unchanged.
    node.Rect() = data;
    return true;
}

// Names, flags and poses of objects inside an instance; components are added and fields read later, with the
// rest of the file.
bool SceneBuilder::ReadOverrides(Made& made) {
    const auto overrides = made.source->find("overrides");
    if (overrides == made.source->end()) return true;
    auto scope = m_reader.Enter("overrides");
    if (!made.source->contains("instance")) {
        m_reader.Error("only an instance has overrides");
        return false;
    }
    if (!overrides->is_array()) {
        m_reader.Error("expected a list of overrides, got {}", JsonExcerpt(*overrides));
        return false;
    }
    for (size_t i = 0; i < overrides->size(); ++i) {
        const json& entry = (*overrides)[i];
        auto entryScope = m_reader.Enter(i);
        if (!entry.is_object()) {
            m_reader.Error("expected an override object, got {}", JsonExcerpt(entry));
            return false;
        }
        if (!CheckKeys(m_reader, entry, kOverrideKeys, "an override")) return false;
        std::string path;
        if (!ReadMember(m_reader, entry, "path", path)) return false;
        // A missing or empty path means the instance's own top object; other paths are looked up
        // below it. Entries are handled one by one, so a lookup runs after the names set by
        // earlier entries.
        SceneObject* target = made.object;
        if (!path.empty()) {
            Node* node = made.object->GetNode().Find(path);
            target = node ? &node->Owner() : nullptr;
        }
        // Pushed even when null, so that targets[i] always belongs to overrides[i]; AddComponents
        // pairs them by index.
        made.targets.push_back(target);
        if (!target) {
            // An instance of a missing asset already had its warning.
            if (!made.placeholder) {
                auto pathScope = m_reader.Enter("path");
                m_reader.Error("the instance has no '{}'; the override is skipped", path);
            }
            continue;
        }
        std::string name = target->Name();
        if (!ReadMember(m_reader, entry, "name", name)) return false;
        target->SetName(std::move(name));
        std::optional<bool> active;
        if (!ReadLooks(entry, *target, active)) return false;
        // Kept apart from the entry's other looks, which take effect at once.
        if (active) made.activeOverrides.emplace_back(target, *active);
    }
    return true;
}

// Adds the object's own components first, then goes through its overrides, and leaves one Part per
// component to enable or fill. Nothing is read from "fields" yet.
bool SceneBuilder::AddComponents(Made& made) {
    auto objectScope = m_reader.Enter(made.index);
    if (const auto components = made.source->find("components"); components != made.source->end()) {
        auto listScope = m_reader.Enter("components");
        const std::string pointer = std::to_string(made.index) + "/components/";
        const size_t first = made.parts.size();
        if (!AddComponentList(*components, *made.object, made.parts)) return false;
        // AddComponentList adds exactly one part per list entry when it succeeds, so j - first is
        // the entry's index in the file.
        for (size_t j = first; j < made.parts.size(); ++j) made.parts[j].pointer = pointer + std::to_string(j - first);
    }
    const auto overrides = made.source->find("overrides");
    if (overrides == made.source->end()) return true;
    auto listScope = m_reader.Enter("overrides");
    for (size_t i = 0; i < made.targets.size(); ++i) {
        SceneObject* target = made.targets[i];
        if (!target) continue;
        const json& entry = (*overrides)[i];
        auto entryScope = m_reader.Enter(i);
        const std::string pointer = std::to_string(made.index) + "/overrides/" + std::to_string(i);
        if (const auto add = entry.find("add"); add != entry.end()) {
            auto addScope = m_reader.Enter("add");
            // Parts from earlier lists are already there. With 3 of them and two added by override
            // 1 of object 2, first is 3 and the new parts get "2/overrides/1/add/0" and
            // "2/overrides/1/add/1".
            const size_t first = made.parts.size();
            if (!AddComponentList(*add, *target, made.parts)) return false;
            for (size_t j = first; j < made.parts.size(); ++j)
                made.parts[j].pointer = pointer + "/add/" + std::to_string(j - first);
        }
        const auto typeName = entry.find("component");
        if (typeName == entry.end()) {
            // Without a type there is no telling which component is meant, so this stops the build
            // instead of skipping the entry.
            if (entry.contains("fields") || entry.contains("enabled")) {
                m_reader.Error("an override of fields needs the \"component\" type they belong to");
                return false;
            }
            continue;
        }
        auto typeScope = m_reader.Enter("component");
        if (!typeName->is_string()) {
            m_reader.Error("expected a component type name, got {}", JsonExcerpt(*typeName));
            return false;
        }
        const ComponentType* type = ComponentRegistry::Find(typeName->get_ref<const std::string&>());
        if (!type) {
            m_reader.Error("unknown component type '{}'", typeName->get_ref<const std::string&>());
            return false;
        }
        Component* existing = nullptr;
        // The first component of exactly this type is taken; a second one of the same type on the
        // object cannot be reached by an override.
        for (const auto& c : target->Components())
            if (c->Ops().type == type->type) {
                existing = c.get();
                break;
            }
        if (!existing) {
            m_reader.Error("'{}' has no {} component; the override is skipped", target->Name(), type->name);
            // Not fatal: the error is reported, this entry's fields and enabled flag are dropped,
            // and the next override is handled.
            continue;
        }
        // The pointer names the override entry itself, because its "fields" sits directly in it,
        // where ReadComponentFields looks for it.
        Part part{existing, type, std::nullopt, nullptr, pointer};
        if (entry.contains("enabled")) {
            bool enabled = true;
            auto enabledScope = m_reader.Enter("enabled");
            if (!FieldCodec<bool>::Read(entry["enabled"], enabled, m_reader)) return false;
            // Kept even when true, unlike for an added component, since the instance's component
            // may be disabled.
            part.enabled = enabled;
        }
        if (const auto fields = entry.find("fields"); fields != entry.end()) part.fields = &*fields;
        made.parts.push_back(part);
    }
    return true;
}

// Checks an entry fully before adding its component, so a bad entry adds nothing; those before it
// stay on the object until the failed build is cleaned up. `pointer` is left empty for the caller,
// who knows where the list sits.
bool SceneBuilder::AddComponentList(const json& components, SceneObject& object, std::vector<Part>& parts) {
    if (!components.is_array()) {
        m_reader.Error("expected a list of components, got {}", JsonExcerpt(components));
        return false;
    }
    for (size_t j = 0; j < components.size(); ++j) {
        const json& source = components[j];
        auto scope = m_reader.Enter(j);
        if (!source.is_object()) {
            m_reader.Error("expected a component object, got {}", JsonExcerpt(source));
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
            m_reader.Error("expected a component type name, got {}", JsonExcerpt(*typeName));
            return false;
        }
        const ComponentType* type = ComponentRegistry::Find(typeName->get_ref<const std::string&>());
        if (!type) {
            m_reader.Error("unknown component type '{}'", typeName->get_ref<const std::string&>());
            return false;
        }
        // A type can be registered without a way to add it. It is then refused here, though an
        // override may still name one that the instance already has.
        if (!type->add) {
            m_reader.Error("component type '{}' cannot be added from a file", type->name);
            return false;
        }
        const auto fields = source.find("fields");
        // The component is created now and its address kept for the later passes. Only "enabled":
        // false is recorded; true or absent leaves the new component as it was made.
        parts.push_back({&type->add(object),
                         type,
                         enabled ? std::nullopt : std::optional<bool>(false),
                         fields == source.end() ? nullptr : &*fields,
                         {}});
    }
    return true;
}

// Enters no index scope, because each part's pointer already starts with the object's index.
bool SceneBuilder::ReadFields(Made& made) {
    for (Part& part : made.parts)
        if (part.fields && !ReadComponentFields(part)) return false;
    return true;
}

// Works in two rounds: the first checks all the keys, the second reads the values. A misspelled
// field is therefore found before any field of this component has changed.
bool SceneBuilder::ReadComponentFields(Part& part) {
    auto partScope = m_reader.EnterPointer(part.pointer);
    auto fieldsScope = m_reader.Enter("fields");
    const json& fields = *part.fields;
    const ComponentType& type = *part.type;
    if (!fields.is_object()) {
        m_reader.Error("expected an object of fields, got {}", JsonExcerpt(fields));
        return false;
    }
    for (const auto& [key, value] : fields.items()) {
        if (SceneReader::IsComment(key)) continue;
        const FieldInfo* field = type.Field(key);
        // A field without a read function is known but not settable, which gets its own message
        // below.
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
        const auto value = fields.find(field.name);
        if (value == fields.end()) continue;
        auto scope = m_reader.Enter(field.name);
        // Tells whether the field's reader explained its failure. If the count was 4 and is still
        // 4, the general message is added; if it is 5, the reader has spoken and a second line
        // would only repeat it.
        const int errorsBefore = m_reader.ErrorCount();
        if (field.read(*part.component, *value, m_reader)) continue;
        if (m_reader.ErrorCount() == errorsBefore) m_reader.Error("bad value {}", JsonExcerpt(*value));
        return false;
    }
    return true;
}

}  // namespace engine
