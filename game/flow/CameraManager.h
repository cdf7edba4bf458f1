#pragma once
// Moves the game's one camera between the stations of a level: the camera becomes a child of the station's
// node, keeping where it is, then glides (or jumps) to the node's origin and orientation.
#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

#include <vector>

class CameraManager : public engine::Component {
public:
    static CameraManager* Instance;

    // The camera's node; it carries the camera component.
    engine::Ref<engine::Node> CameraTrans;
    // The station nodes at the indices of CameraRoot; entry 0 is never used.
    std::vector<engine::Ref<engine::SceneObject>> Scene1StepList;

    void OnCreate() override;
    void OnDestroy() override;

    // To station BaseNum over pMoveTime seconds (0: at once), with a 60 degree field of view (as framed for the
    // camera's design aspect: a taller screen widens it so the sides of the view stay the same).
    void SetCamera(int BaseNum, float pMoveTime = 0);
    // To the origin and zero rotation of the camera's current parent.
    void MoveCameraToRoot(float pMoveTime);
};
