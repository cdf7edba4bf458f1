#include "game/tools/DeepCloneTool.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/SceneObject.h"

#include <typeindex>

engine::Component* DeepCloneTool::DeepCopyByReflection(const engine::Component& source, engine::SceneObject& target) {
    const std::type_index type(typeid(source));
    const engine::ComponentType* registered = engine::ComponentRegistry::Find(type);
    if (!registered || !registered->add) {
        engine::Log::Error("DeepCloneTool->DeepCopyByReflection: type [{}] can NOT be made.",
                           engine::ComponentRegistry::TypeName(type));
        return nullptr;
    }
    engine::Component& copy = registered->add(target);
    for (const engine::FieldInfo& field : registered->fields) {
        if (!field.copy) continue;
        try {
            field.copy(copy, source);
        } catch (const std::exception&) {
            // Skipped: the field keeps its default.
        }
    }
    return &copy;
}
