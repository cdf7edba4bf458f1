/*
 * Keeps the list of colliders, answers ray and overlap queries against their current shapes, and
 * turns trigger overlaps into Enter, Stay and Exit calls. Each physics tick rebuilds the set of
 * overlapping pairs and compares it with the last one; Remove ends a collider's pairs at once,
 * between or during ticks. Listener callbacks may re-enter this code through Remove, so loops that
 * notify run over local copies and test the refs again between calls.
 */
#include "engine/physics/PhysicsSystem.h"

#include <glm/geometric.hpp>

#include <algorithm>

namespace engine {

PhysicsSystem::PhysicsSystem(Engine& engine) {
    engine.Schedule(FramePhase::Physics, this);
}

void PhysicsSystem::Tick(FramePhase) {
    StepTriggers();
}

void PhysicsSystem::Add(Collider& collider) {
    if (std::any_of(m_colliders.begin(), m_colliders.end(),
                    [&](const Ref<Collider>& c) { return c.raw() == &collider; }))
        return;
    m_colliders.emplace_back(&collider);
}

void PhysicsSystem::Remove(Collider& collider) {
    std::erase_if(m_colliders, [&](const Ref<Collider>& c) { return c.raw() == &collider || !c.alive(); });
    // The pairs end now, while both colliders can still be named.
    std::vector<Pair> ended;
    // Pairs leave m_pairs before a listener runs, since a callback may call Remove again and
    // change the vector while it is being walked.
    std::erase_if(m_pairs, [&](const Pair& p) {
        if (!p.Has(&collider)) return false;
        ended.push_back(p);
        return true;
    });
    for (const Pair& p : ended) {
        if (!p.a || !p.b) continue;
        Notify(Phase::Exit, *p.a, *p.b);
        if (p.a && p.b) Notify(Phase::Exit, *p.b, *p.a);
    }
}

namespace {

bool Takes(const Collider& c, LayerMask mask) {
    return c.IsActiveAndEnabled() && mask.Contains(c.Owner().Layer());
}

}  // namespace

std::vector<RaycastHit> PhysicsSystem::Cast(const Ray& ray, float maxDistance, LayerMask mask, bool nearestOnly) const {
    std::vector<RaycastHit> hits;
    const float length = glm::length(ray.direction);
    // Written as negated comparisons so that NaN is refused along with a zero direction and a
    // negative distance.
    if (!(length > 0.0f) || !(maxDistance >= 0.0f)) return hits;
    const Ray unit{ray.origin, ray.direction / length};
    for (const Ref<Collider>& ref : m_colliders) {
        Collider* c = ref.get();
        if (!c || !Takes(*c, mask) || (c->isTrigger && !Physics::queriesHitTriggers)) continue;
        const auto hit = RaycastShape(c->WorldShape(), unit, maxDistance);
        if (!hit) continue;
        if (nearestOnly && !hits.empty()) {
            // Strictly less, so on a tie the collider enabled first is kept, as in the sorted
            // list.
            if (hit->distance < hits.front().distance) hits.front() = {hit->point, hit->normal, hit->distance, c};
            continue;
        }
        hits.push_back({hit->point, hit->normal, hit->distance, c});
    }
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return hits;
}

std::vector<Collider*> PhysicsSystem::Overlap(const Shape& shape, LayerMask mask) const {
    std::vector<Collider*> found;
    for (const Ref<Collider>& ref : m_colliders) {
        Collider* c = ref.get();
        if (c && Takes(*c, mask) && ShapesOverlap(shape, c->WorldShape())) found.push_back(c);
    }
    return found;
}

// Same compares a with a and b with b. That works because pairs are built in m_colliders order,
// and a collider that is removed and added again, and so moves to the end, has had its old pairs
// ended by Remove.
bool PhysicsSystem::InPairs(const Pair& pair) const {
    return std::any_of(m_pairs.begin(), m_pairs.end(), [&](const Pair& p) { return p.Same(pair); });
}

void PhysicsSystem::StepTriggers() {
    // Dead refs go first, because the loop below dereferences each one without a test.
    std::erase_if(m_colliders, [](const Ref<Collider>& c) { return !c.alive(); });
    std::vector<Collider*> live;
    std::vector<Shape> shapes;
    for (const Ref<Collider>& ref : m_colliders) {
        if (!ref->IsActiveAndEnabled()) continue;
        live.push_back(ref.get());
        shapes.push_back(ref->WorldShape());
    }
    // The pairs are found before a callback runs, so a listener that moves something cannot alter
    // this step's overlaps.
    std::vector<Pair> now;
    for (size_t i = 0; i < live.size(); ++i)
        for (size_t j = i + 1; j < live.size(); ++j) {
            if (!live[i]->isTrigger && !live[j]->isTrigger) continue;
            if (&live[i]->Owner() == &live[j]->Owner()) continue;  // one object does not trigger itself
            if (ShapesOverlap(shapes[i], shapes[j]))
                now.push_back(Pair{Ref<Collider>(live[i]), Ref<Collider>(live[j])});
        }

    const std::vector<Pair> before = std::move(m_pairs);
    m_pairs = now;
    // Callbacks may disable or destroy colliders; Remove then takes their pairs out of m_pairs and sends the exit.
    for (const Pair& p : now) {
        const bool stayed = std::any_of(before.begin(), before.end(), [&](const Pair& q) { return q.Same(p); });
        const Phase phase = stayed ? Phase::Stay : Phase::Enter;
        // An earlier callback in this step may have ended the pair through Remove, which handles
        // its Exit.
        if (!InPairs(p) || !p.a || !p.b) continue;
        Notify(phase, *p.a, *p.b);
        if (InPairs(p) && p.a && p.b) Notify(phase, *p.b, *p.a);
    }
    for (const Pair& p : before) {
        // Pairs in now are skipped even if a callback has since taken them out of m_pairs, so they
        // do not get a second Exit.
        if (std::any_of(now.begin(), now.end(), [&](const Pair& q) { return q.Same(p); })) continue;
        if (!p.a || !p.b) continue;
        Notify(Phase::Exit, *p.a, *p.b);
        if (p.a && p.b) Notify(Phase::Exit, *p.b, *p.a);
    }
}

void PhysicsSystem::Notify(Phase phase, Collider& self, Collider& other) {
    // Refs are collected first because a callback may add or destroy components, which would
    // disturb a direct walk over the owner's list.
    std::vector<Ref<Component>> listeners;
    for (const auto& c : self.Owner().Components())
        if (dynamic_cast<TriggerListener*>(c.get())) listeners.emplace_back(c.get());
    const Ref<Collider> otherRef(&other);
    for (const Ref<Component>& ref : listeners) {
        Component* c = ref.get();
        if (!c || !otherRef || !c->IsActiveAndEnabled()) continue;
        auto* listener = dynamic_cast<TriggerListener*>(c);
        switch (phase) {
            case Phase::Enter:
                listener->OnTriggerEnter(other);
                break;
            case Phase::Stay:
                listener->OnTriggerStay(other);
                break;
            case Phase::Exit:
                listener->OnTriggerExit(other);
                break;
        }
    }
}

}  // namespace engine
