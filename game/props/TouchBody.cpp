/*
 * Reparents objects to the handle on touch and to the scene root on release, driven by the
 * delegates of the CanGet beside it.
 */
#include "game/props/TouchBody.h"

#include "engine/core/Node.h"
#include "game/props/CanGet.h"

void TouchBody::OnStart() {
    myCanGet = GetComponent<CanGet>();
    if (CanGet* handle = myCanGet.get()) {
        handle->touchDelegate.Add(this, &TouchBody::Touch);
        handle->letItGoDelegate.Add(this, &TouchBody::LetItGo);
    }
}

void TouchBody::OnDestroy() {
    if (CanGet* handle = myCanGet.get()) handle->RemoveHandlersOf(this);
}

void TouchBody::Touch() {
    m_carried.clear();
    for (const auto& son : sons) {
        engine::SceneObject* object = son.get();
        // The handle itself, or one of its parents, cannot ride on it.
        if (object && !GetNode().IsChildOf(object->GetNode())) {
            object->GetNode().SetParent(&GetNode(), true);
            m_carried.push_back(object);
        }
        // Stops after the first entry even when that one was empty or refused, so no later son
        // takes its place.
        if (justBody) break;
    }
}

void TouchBody::LetItGo() {
    // Goes by `m_carried`, so sons that were refused at the touch keep their parents.
    for (const auto& son : m_carried)
        if (engine::SceneObject* object = son.get()) object->GetNode().SetParent(nullptr, true);
    m_carried.clear();
}
