#pragma once
// Collider components: a sphere, a box or a capsule in the node's space, placed in the world by the node's
// pose and lossy scale.
//
// A collider takes part in ray casts and trigger overlaps while it is enabled and its object is active in the
// hierarchy (prototypes never do). Its object's layer decides which ray casts see it.
#include "engine/core/Component.h"
#include "engine/physics/Shapes.h"

#include <glm/vec3.hpp>

namespace engine {

class Collider : public Component {
public:
    bool isTrigger = false;
    glm::vec3 center{0.0f};  // in the node's space

    // The shape in world space, from the node's pose now.
    [[nodiscard]] virtual Shape WorldShape() const = 0;

    // Registration with the physics world; sealed so that every collider stays registered correctly.
    void OnEnable() final;
    void OnDisable() final;
};

class SphereCollider : public Collider {
public:
    float radius = 0.5f;

    // The largest axis of the lossy scale grows the radius.
    [[nodiscard]] Shape WorldShape() const override;
    [[nodiscard]] glm::vec3 WorldCenter() const;
    [[nodiscard]] float WorldRadius() const;
};

class BoxCollider : public Collider {
public:
    glm::vec3 size{1.0f};

    [[nodiscard]] Shape WorldShape() const override;
};

class CapsuleCollider : public Collider {
public:
    enum Axis { X = 0, Y = 1, Z = 2 };

    float radius = 0.5f;
    float height = 2.0f;  // end to end, caps included; never less than twice the radius
    int direction = Y;    // the node axis the capsule lies along: 0 X, 1 Y, 2 Z

    // The radius grows with the larger scale across the axis, the height with the scale along it.
    [[nodiscard]] Shape WorldShape() const override;
};

}  // namespace engine
