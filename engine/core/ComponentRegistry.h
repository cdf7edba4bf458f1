#pragma once
// Component types by name, with their fields: what scene files and templates can create and fill,
// and which references a copy must point back into itself.
//
// Fields are registered through engine/resources/ComponentFields.h (the JSON side lives there); the engine's
// Instantiate only uses the remap half.
#include "engine/core/Ref.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

namespace engine {

class Component;
class Node;
class SceneObject;
class SceneReader;  // engine/resources: resolves references and assets while a file is read

// Where each object, node and component of a copied hierarchy went.
class CloneMap {
public:
    void Add(const Object* source, Object* copy) {
        m_objects[source] = copy;
        m_byLife[source->Life().get()] = {source, copy};
    }
    // The source and copy of the object whose life token this is (handles know their target's token).
    [[nodiscard]] std::pair<const Object*, Object*> FindByLife(const LifeToken* life) const {
        auto it = m_byLife.find(life);
        return it == m_byLife.end() ? std::pair<const Object*, Object*>{nullptr, nullptr} : it->second;
    }
    void AddNode(const Node* source, Node* copy) { m_nodes[source] = copy; }

    [[nodiscard]] Object* Find(const Object* source) const {
        auto it = m_objects.find(source);
        return it == m_objects.end() ? nullptr : it->second;
    }
    [[nodiscard]] Node* FindNode(const Node* source) const {
        auto it = m_nodes.find(source);
        return it == m_nodes.end() ? nullptr : it->second;
    }

    // A reference into the copied hierarchy now names the copy; anything else is left as it is.
    template <typename T>
    void Remap(Ref<T>& ref) const {
        if constexpr (std::is_same_v<T, Node>) {
            if (Node* copy = FindNode(ref.raw())) ref = Ref<Node>(copy);
        } else {
            if (!ref.raw()) return;
            if (Object* copy = Find(static_cast<const Object*>(ref.raw()))) ref = Ref<T>(static_cast<T*>(copy));
        }
    }
    template <typename T>
    void Remap(std::vector<Ref<T>>& refs) const {
        for (auto& ref : refs) Remap(ref);
    }

private:
    std::unordered_map<const Object*, Object*> m_objects;
    std::unordered_map<const Node*, Node*> m_nodes;
    std::unordered_map<const LifeToken*, std::pair<const Object*, Object*>> m_byLife;
};

struct FieldInfo {
    std::string name;
    // Reads the field's JSON value into the component; false (after telling the reader) on a bad value.
    std::function<bool(Component&, const nlohmann::json&, SceneReader&)> read;
    // Set for reference fields only.
    std::function<void(Component&, const CloneMap&)> remap;
    // Copies the field from a component of the same type: how Instantiate copies a type that has no copy
    // constructor. Empty when the field cannot be read back (a property without a getter).
    std::function<void(Component& copy, const Component& source)> copy;
};

// The argument a method bound in a file takes: none, or one constant of these types (or the event's own).
enum class MethodArg { None, Int, Float, Bool, String };
using MethodValue = std::variant<std::monostate, int, float, bool, std::string>;

// A method a file may bind an event to ("method": "OnClick").
struct MethodInfo {
    std::string name;
    MethodArg arg = MethodArg::None;
    std::function<void(Component&, const MethodValue&)> call;
};

struct ComponentType {
    std::string name;
    std::type_index type;
    std::function<Component&(SceneObject&)> add;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;

    [[nodiscard]] const FieldInfo* Field(std::string_view fieldName) const {
        for (const auto& f : fields)
            if (f.name == fieldName) return &f;
        return nullptr;
    }
    [[nodiscard]] const MethodInfo* Method(std::string_view methodName) const {
        for (const auto& m : methods)
            if (m.name == methodName) return &m;
        return nullptr;
    }
};

class ComponentRegistry {
public:
    // Registers (or returns the existing entry of) a type. Registering the same name twice keeps the first.
    static ComponentType& Register(std::string name, std::type_index type, std::function<Component&(SceneObject&)> add);
    [[nodiscard]] static const ComponentType* Find(std::string_view name);
    [[nodiscard]] static const ComponentType* Find(std::type_index type);
    // Points the copy's reference fields back into the copied hierarchy.
    static void RemapReferences(Component& copy, const CloneMap& map);
    // Copies every registered field of `source` into `copy` (a new component of the same type without a copy
    // constructor). False after one error line naming the type and the field that cannot be copied, or the type
    // when it registered no fields.
    static bool CopyFields(Component& copy, const Component& source);
    // The registered name of a type, or its C++ name.
    [[nodiscard]] static std::string TypeName(std::type_index type);
};

}  // namespace engine
