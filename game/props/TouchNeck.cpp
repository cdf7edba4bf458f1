/*
 * Hooks two handlers to the CanGet found at start: Touch records the poses of the `dontMoves`
 * objects, and Catch turns the parent node and then puts those poses back. Catch can restore only
 * what the last Touch recorded, so the two have to come in that order. OnDestroy takes the
 * handlers off again, since they are bound to `this`.
 */
#include "game/props/TouchNeck.h"

#include "engine/core/Node.h"
#include "game/props/CanGet.h"
#include "game/props/PropMath.h"

void TouchNeck::OnStart() {
    myCanGet = GetComponent<CanGet>();
    if (CanGet* handle = myCanGet.get()) {
        handle->touchDelegate.Add(this, &TouchNeck::Touch);
        handle->catchDelegate.Add(this, &TouchNeck::Catch);
    }
}

void TouchNeck::OnDestroy() {
    if (CanGet* handle = myCanGet.get()) handle->RemoveHandlersOf(this);
}

void TouchNeck::Touch() {
    dontMoves_wps.clear();
    dontMoves_wrs.clear();
    for (const auto& object : dontMoves) {
        // An empty reference still gets a placeholder, so index k means the same object in all
        // three lists.
        dontMoves_wps.push_back(object ? object->GetNode().Position() : glm::vec3(0.0f));
        dontMoves_wrs.push_back(object ? object->GetNode().Rotation() : glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    }
}

void TouchNeck::Catch() {
    engine::Node& handle = GetNode();
    if (engine::Node* parent = handle.Parent()) {
        const glm::vec3 forward = handle.Forward();
        const glm::vec3 foot = props::ProjectOnPlane(parent->Position(), handle.Position(), forward);
        // With the parent right on the handle's forward line there is no up to take: keep the turn it has.
        if (glm::length(handle.Position() - foot) > 1e-6f)
            if (auto rotation = props::LookRotation(forward, handle.Position() - foot)) parent->SetRotation(*rotation);
    }
    for (size_t k = 0; k < dontMoves.size() && k < dontMoves_wps.size(); ++k) {
        if (engine::SceneObject* object = dontMoves[k].get()) {
            object->GetNode().SetPosition(dontMoves_wps[k]);
            object->GetNode().SetRotation(dontMoves_wrs[k]);
        }
    }
}
