#pragma once
// A handle that carries other objects while it is held: on touch `sons` (only the first with `justBody`) ride
// on the handle, on release they go back to the scene root where they are.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

#include <vector>

class CanGet;

class TouchBody : public engine::Component {
public:
    engine::Ref<CanGet> myCanGet;
    bool justBody = false;
    std::vector<engine::Ref<engine::SceneObject>> sons;

    void OnStart() override;
    void OnDestroy() override;

    void Touch();
    void LetItGo();

private:
    // The objects the touch attached, so the release detaches the same ones.
    std::vector<engine::Ref<engine::SceneObject>> m_carried;
};
