/*
 * Scales the turn by frame time, keeping its rate independent of frame rate.
 */
#include "game/ui/RotatePic.h"

#include "engine/core/Node.h"
#include "engine/core/Time.h"

void RotatePic::OnUpdate() {
    GetNode().Rotate({0.0f, 0.0f, speed * engine::Time::deltaTime});
}
