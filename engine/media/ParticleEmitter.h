#pragma once
// A CPU particle emitter, simulated in the particles phase of every frame with scaled time.
//
// Particles start at the emitter's node (within shapeRadius), fly along `direction` (in the node's space)
// spread over a cone of `spreadAngle` degrees, fall with gravity and die after their lifetime. In world
// simulation space Particle::position is in world space; in local space it is in the node's space and moves
// with the node: ParticleToWorld() turns either into world space for drawing. Particles are drawn as
// camera-facing squares of `size` world units, tinted by `color`, with the sprite (else the material), in the
// emitter's sorting layer and order (Drawable).
#include "engine/media/Drawable.h"
#include "engine/media/Material.h"
#include "engine/media/Sprite.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

struct Particle {
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
    glm::vec4 color{1.0f};
    float size = 1.0f;
    float age = 0.0f;       // seconds since it was emitted
    float lifetime = 1.0f;  // seconds it lives
};

struct ParticleBurst {
    float time = 0.0f;  // seconds into each cycle of the emitter
    int count = 0;
};

enum class ParticleSpace { Local, World };

class ParticleEmitter : public Drawable {
public:
    // One cycle of emission; looping emitters start the next cycle at its end.
    float duration = 5.0f;
    bool looping = true;
    bool playOnAwake = true;
    // Particles per second while emitting.
    float emissionRate = 10.0f;
    std::vector<ParticleBurst> bursts;
    float startLifetime = 5.0f;
    float startSpeed = 5.0f;
    float startSize = 1.0f;
    glm::vec4 startColor{1.0f};
    // Fade the colour's alpha from 1x to endAlpha x over each particle's life.
    bool fadeOverLifetime = false;
    float endAlpha = 0.0f;
    // Emission axis in the node's space, and the cone's full opening angle around it in degrees.
    glm::vec3 direction{0.0f, 1.0f, 0.0f};
    float spreadAngle = 25.0f;
    // Particles start inside a sphere of this radius around the node.
    float shapeRadius = 0.0f;
    // Multiplies the world's gravity (9.81 units/s^2 down).
    float gravity = 0.0f;
    int maxParticles = 1000;
    ParticleSpace simulationSpace = ParticleSpace::Local;
    std::shared_ptr<const Sprite> sprite;
    std::shared_ptr<const Material> material;
    // 0: seeded from engine::Random when first played (so --seed makes it reproducible).
    std::uint32_t randomSeed = 0;

    // Starts emitting (from the start of a cycle when it was stopped); already playing: nothing.
    void Play(bool withChildren = true);
    // Stops emitting; live particles fly on until they die. clear: they vanish at once.
    void Stop(bool withChildren = true, bool clear = false);
    // Removes every live particle.
    void Clear(bool withChildren = true);
    // Adds `count` particles now, playing or not.
    void Emit(int count);
    // Between Play and the moment it stopped emitting for good (Stop, or the end of a non-looping cycle with
    // every particle gone).
    [[nodiscard]] bool IsPlaying() const { return m_playing; }
    [[nodiscard]] bool IsEmitting() const { return m_emitting; }
    // Playing or with live particles.
    [[nodiscard]] bool IsAlive() const { return m_playing || !m_particles.empty(); }
    // Seconds into the current cycle.
    [[nodiscard]] float PlaybackTime() const { return m_time; }

    [[nodiscard]] const std::vector<Particle>& Particles() const { return m_particles; }
    [[nodiscard]] int ParticleCount() const { return static_cast<int>(m_particles.size()); }
    [[nodiscard]] glm::mat4 ParticleToWorld() const;

    // Advances by dt seconds (the frame does this; tests may call it).
    void Simulate(float dt);

    void OnEnable() override;
    void OnDisable() override;

private:
    void EmitOne();
    [[nodiscard]] float NextFloat();  // 0..1

    std::vector<Particle> m_particles;
    bool m_playing = false;
    bool m_emitting = false;
    float m_time = 0.0f;
    float m_emitCarry = 0.0f;
    std::uint32_t m_rng = 0;
};

}  // namespace engine
