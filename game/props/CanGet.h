#pragma once
// A handle the camera can pick up and drag (MainCameraCatch). Companion components on the same object hear
// when it is touched, dragged (every held frame) and let go.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

#include <glm/glm.hpp>

class CanGet : public engine::Component {
public:
    CanGet() = default;
    // A copy keeps the calls bound in its file but not the handlers of the original's companions: the copy's
    // own companions add theirs before its first frame.
    CanGet(const CanGet& other);

    bool bePickedUp = false;
    engine::Ref<engine::SceneObject> master;
    // Turn added to the pose the handle takes against a surface (Euler degrees).
    glm::vec3 bePickedUpRotation{0.0f};
    // How far along the pointer ray the handle floats when nothing is behind it.
    float farFromCamera = 0.0f;
    // How far off the surface under the pointer the handle stays.
    float farFromOther = 0.0f;
    // Share of the way to the pointer covered per second; negative: follow at once.
    float speedPos = 0.0f;
    float speedRot = 0.0f;
    engine::Event<> touchDelegate;
    engine::Event<> catchDelegate;
    engine::Event<> letItGoDelegate;

    void Touch() { touchDelegate.Invoke(); }
    void Catch() { catchDelegate.Invoke(); }
    void LetItGo() { letItGoDelegate.Invoke(); }
    // Takes every handler `owner` added, from all three lists (a companion going away).
    void RemoveHandlersOf(const void* owner) {
        touchDelegate.RemoveOwner(owner);
        catchDelegate.RemoveOwner(owner);
        letItGoDelegate.RemoveOwner(owner);
    }
};
