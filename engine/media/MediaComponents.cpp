#include "engine/media/MediaComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/SceneObject.h"
#include "engine/media/Camera.h"
#include "engine/media/Light.h"
#include "engine/media/MeshRenderer.h"
#include "engine/media/ParticleEmitter.h"
#include "engine/media/SkinnedMeshRenderer.h"

namespace engine {

namespace {

template <typename T>
ComponentType& TypeEntry(const char* name) {
    return ComponentRegistry::Register(name, std::type_index(typeid(T)),
                                       [](SceneObject& o) -> Component& { return o.AddComponent<T>(); });
}

// A reference field that copies point back into the copied hierarchy.
template <typename T, typename Member>
void RemapField(ComponentType& type, const char* name, Member T::*member) {
    if (type.Field(name)) return;
    FieldInfo field;
    field.name = name;
    field.read = [](Component&, const nlohmann::json&, SceneReader&) { return false; };
    field.remap = [member](Component& c, const CloneMap& map) { map.Remap(static_cast<T&>(c).*member); };
    type.fields.push_back(std::move(field));
}

}  // namespace

void RegisterMediaComponents() {
    TypeEntry<Camera>("Camera");
    TypeEntry<Light>("Light");
    TypeEntry<MeshRenderer>("MeshRenderer");
    TypeEntry<ParticleEmitter>("ParticleEmitter");
    ComponentType& skinned = TypeEntry<SkinnedMeshRenderer>("SkinnedMeshRenderer");
    RemapField(skinned, "bones", &SkinnedMeshRenderer::bones);
    RemapField(skinned, "rootBone", &SkinnedMeshRenderer::rootBone);
}

}  // namespace engine
