#pragma once
// Ray casts against the colliders of the current engine, and the trigger callbacks.
#include "engine/core/Geometry.h"
#include "engine/physics/LayerMask.h"

#include <glm/vec3.hpp>

#include <limits>
#include <optional>
#include <vector>

namespace engine {

class Collider;
class SceneObject;

struct RaycastHit {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};        // of the surface at the point, unit length, facing the ray's side
    float distance = 0.0f;         // from the ray's origin, in world units
    Collider* collider = nullptr;  // valid this frame; hold an engine::Ref to keep it across frames
};

// Components that want trigger callbacks implement this beside Component. They hear about every pair in which
// a collider of their own object takes part and at least one of the two is a trigger: Enter on the first physics
// step the two overlap, Stay on every later step they still do, Exit when they part or one of them is disabled,
// deactivated or destroyed. `other` is the collider of the other object. Only listeners that are enabled on
// active objects are called.
class TriggerListener {
public:
    virtual ~TriggerListener() = default;
    virtual void OnTriggerEnter(Collider& other) { (void)other; }
    virtual void OnTriggerStay(Collider& other) { (void)other; }
    virtual void OnTriggerExit(Collider& other) { (void)other; }
};

class Physics {
public:
    static constexpr int kIgnoreRaycastLayer = 2;
    static constexpr int DefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);  // -5: every layer but 2
    static constexpr int AllLayers = ~0;
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // Whether ray casts see trigger colliders.
    static inline bool queriesHitTriggers = true;

    // The nearest hit within maxDistance on the mask's layers. The direction need not be unit length.
    // A ray that starts inside a collider does not hit that collider.
    [[nodiscard]] static std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance = kInfinity,
                                                           LayerMask mask = DefaultRaycastLayers);
    // Every collider hit, nearest first (one hit per collider; equal distances keep the colliders' enabling order).
    [[nodiscard]] static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = kInfinity,
                                                            LayerMask mask = DefaultRaycastLayers);
    // Colliders on the mask's layers that touch or overlap the sphere, in enabling order.
    [[nodiscard]] static std::vector<Collider*> OverlapSphere(const glm::vec3& center, float radius,
                                                              LayerMask mask = AllLayers);
};

}  // namespace engine
