/*
 * Steps the active controllers and then the active clip players once per animation phase, all with
 * the same delta time. Clip players enter and leave their list as they are enabled and disabled.
 */
#include "engine/anim/AnimationSystem.h"

#include "engine/anim/AnimationController.h"
#include "engine/anim/AnimationPlayer.h"
#include "engine/core/Time.h"
#include "engine/media/MediaSystem.h"

namespace engine {

AnimationSystem::AnimationSystem(Engine& engine) {
    engine.Schedule(FramePhase::Animation, this);
    // Skinning reads the poses made here, so it must come after us in the phase.
    if (auto* media = engine.FindSubsystem<MediaSystem>()) media->MoveToEndOfPhases();
}

void AnimationSystem::Tick(FramePhase) {
    const float dt = Time::deltaTime;
    // Indexing tolerates a list that grows during a step, where an iterator could be invalidated.
    for (size_t i = 0; i < controllers.size(); ++i)
        if (AnimationController* c = controllers[i].get(); c && c->IsActiveAndEnabled()) c->Step(dt);
    for (size_t i = 0; i < players.size(); ++i)
        if (AnimationPlayer* p = players[i].get(); p && p->IsActiveAndEnabled()) p->Advance(dt);
    // Dead entries go only after both loops, so this cleanup shifts no index mid-walk.
    std::erase_if(controllers, [](const Ref<AnimationController>& r) { return !r.alive(); });
    std::erase_if(players, [](const Ref<AnimationPlayer>& r) { return !r.alive(); });
}

}  // namespace engine
