/*
 * Stores what the ComponentFields builder registers: fields and methods go into a type's lists
 * keyed by name, a later entry replacing an earlier one, and base types are looked up for Inherit.
 */
#include "engine/resources/ComponentFields.h"

namespace engine::detail {

void PutField(ComponentType& type, FieldInfo info) {
    for (FieldInfo& existing : type.fields) {
        if (existing.name == info.name) {
            // Replacing in place keeps the field's position, and files set fields in list order.
            existing = std::move(info);
            return;
        }
    }
    type.fields.push_back(std::move(info));
}

void PutMethod(ComponentType& type, MethodInfo info) {
    for (MethodInfo& existing : type.methods) {
        if (existing.name == info.name) {
            existing = std::move(info);
            return;
        }
    }
    type.methods.push_back(std::move(info));
}

ComponentType* RegisterComponentType(std::string name, std::type_index type,
                                     std::function<Component&(SceneObject&)> add) {
    ComponentType& entry = ComponentRegistry::Register(name, type, std::move(add));
    // An entry of another class means the name is taken; the null result turns the builder's later
    // calls into no-ops.
    if (entry.type != type) {
        Log::Error("component type name '{}' is already registered for another class", name);
        return nullptr;
    }
    return &entry;
}

const ComponentType* FindBaseType(std::type_index base, const std::string& derivedName) {
    const ComponentType* found = ComponentRegistry::Find(base);
    if (!found) Log::Error("component type '{}' inherits from a class that is not registered yet", derivedName);
    return found;
}

}  // namespace engine::detail
