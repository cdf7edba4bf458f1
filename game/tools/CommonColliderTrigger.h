#pragma once
// Passes its trigger's contacts on as one event: (its own object, phase 0 enter / 1 stay / 2 exit, the other collider).
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/physics/Physics.h"

namespace engine {
class Collider;
class SceneObject;
}  // namespace engine

class CommonColliderTrigger : public engine::Component, public engine::TriggerListener {
public:
    engine::Event<engine::SceneObject&, int, engine::Collider&> OnTriggerEvent;

    void OnTriggerEnter(engine::Collider& other) override { Raise(0, other); }
    void OnTriggerStay(engine::Collider& other) override { Raise(1, other); }
    void OnTriggerExit(engine::Collider& other) override { Raise(2, other); }

private:
    void Raise(int phase, engine::Collider& other);
};
