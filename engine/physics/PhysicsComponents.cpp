/*
 * Describes the collider components by name and member pointer, so that scene and template files
 * can set their fields. The shared fields are listed once on Collider and reach each shape through
 * Inherit, so a new common field belongs there.
 */
#include "engine/physics/PhysicsComponents.h"

#include "engine/physics/Collider.h"
#include "engine/resources/ComponentFields.h"

namespace engine {

void RegisterPhysicsComponents() {
    ComponentFields<Collider>("Collider").Field("isTrigger", &Collider::isTrigger).Field("center", &Collider::center);
    ComponentFields<SphereCollider>("SphereCollider").Inherit<Collider>().Field("radius", &SphereCollider::radius);
    ComponentFields<BoxCollider>("BoxCollider").Inherit<Collider>().Field("size", &BoxCollider::size);
    ComponentFields<CapsuleCollider>("CapsuleCollider")
        .Inherit<Collider>()
        .Field("radius", &CapsuleCollider::radius)
        .Field("height", &CapsuleCollider::height)
        .Field("direction", &CapsuleCollider::direction);
}

}  // namespace engine
