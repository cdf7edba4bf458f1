/*
 * Forwards contacts to the event, doing nothing while it has no subscribers.
 */
#include "game/tools/CommonColliderTrigger.h"

#include "engine/core/SceneObject.h"

void CommonColliderTrigger::Raise(int phase, engine::Collider& other) {
    if (OnTriggerEvent.HasSubscribers()) OnTriggerEvent.Invoke(Owner(), phase, other);
}
