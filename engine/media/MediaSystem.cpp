/*
 * Marks skins dirty in the animation phase and steps emitters in the particles phase; both passes
 * end by dropping entries whose component has died.
 */
#include "engine/media/MediaSystem.h"

#include "engine/core/Time.h"
#include "engine/media/ParticleEmitter.h"
#include "engine/media/SkinnedMeshRenderer.h"

namespace engine {

MediaSystem::MediaSystem(Engine& engine) : m_engine(engine) {
    engine.Schedule(FramePhase::Animation, this);
    engine.Schedule(FramePhase::Particles, this);
}

void MediaSystem::MoveToEndOfPhases() {
    // Leaving both phases before joining them again puts this system behind whatever was scheduled
    // in between.
    m_engine.Unschedule(this);
    m_engine.Schedule(FramePhase::Animation, this);
    m_engine.Schedule(FramePhase::Particles, this);
}

void MediaSystem::Tick(FramePhase phase) {
    if (phase == FramePhase::Animation) {
        for (size_t i = 0; i < skinned.size(); ++i)
            if (SkinnedMeshRenderer* r = skinned[i].get(); r && r->IsActiveAndEnabled()) r->MarkSkinDirty();
        std::erase_if(skinned, [](const Ref<SkinnedMeshRenderer>& r) { return !r.alive(); });
    } else if (phase == FramePhase::Particles) {
        const float dt = Time::deltaTime;
        // An index stays usable if the list grows during the loop, where an iterator might not.
        for (size_t i = 0; i < emitters.size(); ++i)
            if (ParticleEmitter* e = emitters[i].get(); e && e->IsActiveAndEnabled()) e->Simulate(dt);
        std::erase_if(emitters, [](const Ref<ParticleEmitter>& r) { return !r.alive(); });
    }
}

}  // namespace engine
