#pragma once
// The media layer's per-frame work and its registries: skin matrices in the animation phase (after the
// animation controllers), particles in the particles phase; the enabled cameras, lights, mesh renderers and
// particle emitters (each joins its list when it is enabled and active, and leaves it when it stops being so),
// which the renderer draws from instead of searching the scene.
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"

#include <vector>

namespace engine {

class Camera;
class Light;
class ParticleEmitter;
class RendererBase;
class SkinnedMeshRenderer;

class MediaSystem : public Subsystem {
public:
    explicit MediaSystem(Engine& engine);
    void Tick(FramePhase phase) override;

    // Runs this system after everything scheduled so far in its phases (the animation layer calls it when it
    // schedules itself, so skinning sees this frame's poses).
    void MoveToEndOfPhases();

    std::vector<Ref<Camera>> cameras;
    std::vector<Ref<Light>> lights;
    std::vector<Ref<RendererBase>> renderers;  // static and skinned
    std::vector<Ref<SkinnedMeshRenderer>> skinned;
    std::vector<Ref<ParticleEmitter>> emitters;

    template <typename T>
    static void Add(std::vector<Ref<T>>& list, T* item) {
        for (const auto& r : list)
            if (r.raw() == item && r.alive()) return;
        list.emplace_back(item);
    }
    template <typename T>
    static void Remove(std::vector<Ref<T>>& list, T* item) {
        std::erase_if(list, [item](const Ref<T>& r) { return r.raw() == item || !r.alive(); });
    }

private:
    Engine& m_engine;
};

}  // namespace engine
