/*
 * Holds the process-wide table of component types and uses it to complete copied components.
 * Register files an entry under its name and its C++ type, and both maps point into one deque.
 * CopyFields and RemapReferences look the type up and run the functions its fields carry. Nothing
 * here locks, so registering must not overlap other use from another thread.
 */
#include "engine/core/ComponentRegistry.h"

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/TypeName.h"

#include <cstdlib>

#include <deque>

namespace engine {
namespace {

struct RegistryState {
    // Growing a deque at its end moves no element, so the maps' pointers, the reference Register
    // returns and the entry cached in ComponentOps stay valid. A vector would break them.
    std::deque<ComponentType> types;  // stable addresses
    std::unordered_map<std::string, ComponentType*> byName;
    std::unordered_map<std::type_index, ComponentType*> byType;
};

RegistryState& TheRegistry() {
    // Built on the first call, so types can be registered during static initialization, whatever
    // order the source files come in.
    static RegistryState state;
    return state;
}

}  // namespace

ComponentType& ComponentRegistry::Register(std::string name, std::type_index type,
                                           std::function<Component&(SceneObject&)> add) {
    auto& state = TheRegistry();
    if (auto it = state.byName.find(name); it != state.byName.end()) return *it->second;
    // `name` is copied here because the next line moves it into the map's key.
    ComponentType& entry = state.types.emplace_back(ComponentType{name, type, std::move(add), {}, {}});
    state.byName.emplace(std::move(name), &entry);
    // emplace keeps an existing key: a type registered under two names is found by either name,
    // but a lookup by type gives the first entry.
    state.byType.emplace(type, &entry);
    return entry;
}

const ComponentType* ComponentRegistry::Find(std::string_view name) {
    auto& state = TheRegistry();
    auto it = state.byName.find(std::string(name));
    return it == state.byName.end() ? nullptr : it->second;
}

const ComponentType* ComponentRegistry::Find(std::type_index type) {
    auto& state = TheRegistry();
    auto it = state.byType.find(type);
    return it == state.byType.end() ? nullptr : it->second;
}

void ComponentRegistry::RemapReferences(Component& copy, const CloneMap& map) {
    const ComponentOps& ops = copy.Ops();
    // Only a hit is remembered; an unregistered type is looked up again each time, so registering
    // it later still takes effect.
    if (!ops.registered) ops.registered = Find(ops.type);
    const ComponentType* type = ops.registered;
    if (!type) return;
    for (const auto& field : type->fields)
        if (field.remap) field.remap(copy, map);
}

std::string ComponentRegistry::TypeName(std::type_index type) {
    if (const ComponentType* registered = Find(type)) return registered->name;
    return SimpleTypeName(type);
}

bool ComponentRegistry::CopyFields(Component& copy, const Component& source) {
    const ComponentType* type = Find(source.Ops().type);
    if (!type || type->fields.empty()) {
        Log::Error("Instantiate: {} has no copy constructor and registers no fields; the copy has its defaults",
                   TypeName(source.Ops().type));
        return false;
    }
    bool ok = true;
    for (const auto& field : type->fields) {
        if (field.copy) {
            field.copy(copy, source);
            continue;
        }
        Log::Error(
            "Instantiate: field '{}' of {} cannot be copied (it has no copy constructor and the field no "
            "getter); the copy keeps its default",
            field.name, type->name);
        // The loop goes on after a failure: if the second of three fields cannot be copied, the
        // first and third still are, and the result is false.
        ok = false;
    }
    return ok;
}

}  // namespace engine
