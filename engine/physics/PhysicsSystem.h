#pragma once
// The physics world of an engine: the enabled colliders, the ray casts over them and the trigger pairs,
// which advance once per frame in FramePhase::Physics.
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

#include <vector>

namespace engine {

class PhysicsSystem : public Subsystem {
public:
    explicit PhysicsSystem(Engine& engine);
    void Tick(FramePhase phase) override;

    // Colliders call these when they become enabled and active, and when they stop (which also ends their pairs).
    void Add(Collider& collider);
    void Remove(Collider& collider);

    [[nodiscard]] std::vector<RaycastHit> Cast(const Ray& ray, float maxDistance, LayerMask mask,
                                               bool nearestOnly) const;
    [[nodiscard]] std::vector<Collider*> Overlap(const Shape& shape, LayerMask mask) const;
    [[nodiscard]] size_t ColliderCount() const { return m_colliders.size(); }
    [[nodiscard]] size_t TriggerPairCount() const { return m_pairs.size(); }

private:
    struct Pair {
        Ref<Collider> a;
        Ref<Collider> b;
        [[nodiscard]] bool Same(const Pair& other) const {
            return a.raw() == other.a.raw() && b.raw() == other.b.raw();
        }
        [[nodiscard]] bool Has(const Collider* c) const { return a.raw() == c || b.raw() == c; }
    };
    enum class Phase { Enter, Stay, Exit };

    void StepTriggers();
    static void Notify(Phase phase, Collider& self, Collider& other);
    [[nodiscard]] bool InPairs(const Pair& pair) const;

    std::vector<Ref<Collider>> m_colliders;  // in enabling order
    std::vector<Pair> m_pairs;               // overlapping as of the last step
};

}  // namespace engine
