#pragma once
// Component types by name, with their fields: what scene files and templates can create and fill,
// and which references a copy must point back into itself.
//
// Fields are registered through engine/resources/ComponentFields.h (the JSON side lives there); the engine's
// Instantiate only uses the remap half.
#include "engine/core/Ref.h"

#include <nlohmann/json_fwd.hpp>

#include <algorithm>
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
        m_objects.Add(source, copy);
        m_byLife.Clear();
    }
    // The source and copy of the object with this life (handles know their target's).
    [[nodiscard]] std::pair<const Object*, Object*> FindByLife(LifeId life) const {
        if (m_byLife.Size() != m_objects.Size()) {
            m_byLife.Clear();
            m_objects.ForEach([&](const Object* source, Object* copy) {
                m_byLife.Add(source->Life().slot, {source, copy});
            });
        }
        const auto found = m_byLife.Find(life.slot, {nullptr, nullptr});
        return found.first && found.first->Life() == life ? found : std::pair<const Object*, Object*>{};
    }
    void AddNode(const Node* source, Node* copy) { m_nodes.Add(source, copy); }
    // Forgets every pair and keeps the storage.
    void Clear() {
        m_objects.Clear();
        m_nodes.Clear();
        m_byLife.Clear();
    }

    [[nodiscard]] Object* Find(const Object* source) const { return m_objects.Find(source, nullptr); }
    [[nodiscard]] Node* FindNode(const Node* source) const { return m_nodes.Find(source, nullptr); }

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
    // Pairs in the order they were added. A small copy (a coin: one object and its image) is searched in that
    // order; a larger one is sorted by key on its first lookup.
    template <typename Key, typename Value>
    class Table {
    public:
        void Add(Key key, Value value) {
            m_sorted = m_sorted && (m_entries.empty() || !std::less<Key>()(key, m_entries.back().first));
            m_entries.emplace_back(key, value);
        }
        void Clear() {
            m_entries.clear();
            m_sorted = true;
        }
        [[nodiscard]] size_t Size() const { return m_entries.size(); }
        template <typename Fn>
        void ForEach(Fn fn) const {
            for (const auto& [key, value] : m_entries) fn(key, value);
        }
        [[nodiscard]] Value Find(Key key, Value none) const {
            // A key added twice names its latest value.
            if (m_entries.size() <= kLinear) {
                for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it)
                    if (it->first == key) return it->second;
                return none;
            }
            const auto byKey = [](const Entry& a, const Entry& b) { return std::less<Key>()(a.first, b.first); };
            if (!m_sorted) {
                std::stable_sort(m_entries.begin(), m_entries.end(), byKey);
                m_sorted = true;
            }
            auto it = std::upper_bound(m_entries.begin(), m_entries.end(), Entry{key, none}, byKey);
            return it != m_entries.begin() && (--it)->first == key ? it->second : none;
        }

    private:
        using Entry = std::pair<Key, Value>;
        static constexpr size_t kLinear = 8;
        mutable std::vector<Entry> m_entries;
        mutable bool m_sorted = true;
    };

    Table<const Object*, Object*> m_objects;
    Table<const Node*, Node*> m_nodes;
    mutable Table<std::uint32_t, std::pair<const Object*, Object*>>
        m_byLife;  // by life slot, made from m_objects when asked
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
