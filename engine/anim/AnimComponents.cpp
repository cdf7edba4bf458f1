#include "engine/anim/AnimComponents.h"

#include "engine/anim/AnimationController.h"
#include "engine/anim/AnimationPlayer.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/SceneObject.h"

namespace engine {

void RegisterAnimComponents() {
    ComponentRegistry::Register("AnimationController", std::type_index(typeid(AnimationController)),
                                [](SceneObject& o) -> Component& { return o.AddComponent<AnimationController>(); });
    ComponentRegistry::Register("AnimationPlayer", std::type_index(typeid(AnimationPlayer)),
                                [](SceneObject& o) -> Component& { return o.AddComponent<AnimationPlayer>(); });
}

}  // namespace engine
