/*
 * Simulates an emitter's particles on the CPU. Play and Stop mostly flip flags, while Simulate
 * does the work in a fixed order: move and age live particles, drop the dead, then emit for the
 * time that passed through EmitOne. NextFloat supplies the randomness from a state seeded on first
 * use. Enabling registers the emitter with MediaSystem; disabling removes it and clears its
 * particles.
 */
#include "engine/media/ParticleEmitter.h"

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/media/MediaSystem.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <climits>
#include <cmath>

namespace engine {

namespace {
constexpr float kGravity = 9.81f;
}

float ParticleEmitter::NextFloat() {
    // Zero marks an unseeded state. Xorshift maps only zero to zero, so a seeded state does not
    // return to it, and a zero seed would give zeros for good.
    if (m_rng == 0) m_rng = randomSeed != 0 ? randomSeed : static_cast<std::uint32_t>(Random::Range(1, INT_MAX));
    // xorshift32: small, fast and the same on every platform.
    m_rng ^= m_rng << 13;
    m_rng ^= m_rng >> 17;
    m_rng ^= m_rng << 5;
    // The top 24 bits fit a float exactly, so the result stays in [0, 1) and cannot round up to 1.
    return static_cast<float>(m_rng >> 8) / static_cast<float>(1u << 24);
}

void ParticleEmitter::Play(bool withChildren) {
    auto start = [](ParticleEmitter& e) {
        // A non-looping emitter past its cycle is still playing but no longer emitting, so Play
        // restarts it.
        if (e.m_playing && e.m_emitting) return;
        e.m_playing = true;
        e.m_emitting = true;
        e.m_time = 0.0f;
        e.m_emitCarry = 0.0f;
    };
    start(*this);
    if (withChildren)
        for (ParticleEmitter* child : GetComponentsInChildren<ParticleEmitter>())
            if (child != this) start(*child);
}

void ParticleEmitter::Stop(bool withChildren, bool clear) {
    auto stop = [clear](ParticleEmitter& e) {
        e.m_playing = false;
        e.m_emitting = false;
        if (clear) e.m_particles.clear();
    };
    stop(*this);
    if (withChildren)
        for (ParticleEmitter* child : GetComponentsInChildren<ParticleEmitter>(true))
            if (child != this) stop(*child);
}

void ParticleEmitter::Clear(bool withChildren) {
    m_particles.clear();
    if (withChildren)
        for (ParticleEmitter* child : GetComponentsInChildren<ParticleEmitter>(true)) child->m_particles.clear();
}

void ParticleEmitter::Emit(int count) {
    for (int i = 0; i < count; ++i) EmitOne();
}

glm::mat4 ParticleEmitter::ParticleToWorld() const {
    return simulationSpace == ParticleSpace::Local ? GetNode().LocalToWorld() : glm::mat4(1.0f);
}

void ParticleEmitter::EmitOne() {
    // When full, the new particle is dropped, not the oldest; a negative maxParticles counts as 0.
    if (static_cast<int>(m_particles.size()) >= std::max(maxParticles, 0)) return;

    // A direction inside the cone around the emission axis, uniform over the cap of the sphere.
    glm::vec3 axis = glm::length(direction) > 0.0f ? glm::normalize(direction) : glm::vec3(0.0f, 1.0f, 0.0f);
    const float halfAngle = glm::radians(std::clamp(spreadAngle, 0.0f, 360.0f) * 0.5f);
    // Equal steps in cosine cover equal areas of the sphere, so this does not crowd the axis. A
    // spreadAngle of 180 gives a half angle of 90 degrees, and cosTheta runs from 1 down to 0.
    const float cosTheta = 1.0f - NextFloat() * (1.0f - std::cos(std::min(halfAngle, glm::pi<float>())));
    const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
    const float phi = NextFloat() * glm::two_pi<float>();
    // A helper parallel to the axis would give a zero cross product that cannot be normalised, so
    // near-vertical axes use x.
    const glm::vec3 helper = std::abs(axis.y) < 0.99f ? glm::vec3(0.0f, 1.0f, 0.0f) : glm::vec3(1.0f, 0.0f, 0.0f);
    const glm::vec3 u = glm::normalize(glm::cross(helper, axis));
    const glm::vec3 v = glm::cross(axis, u);
    const glm::vec3 localDir = axis * cosTheta + (u * std::cos(phi) + v * std::sin(phi)) * sinTheta;

    glm::vec3 localPos(0.0f);
    if (shapeRadius > 0.0f) {
        glm::vec3 p;
        // Redraws from the cube -1..1 until the point lies in the unit sphere, which fills the
        // volume evenly.
        do p = glm::vec3(NextFloat(), NextFloat(), NextFloat()) * 2.0f - 1.0f;
        while (glm::dot(p, p) > 1.0f);
        localPos = p * shapeRadius;
    }

    Particle particle;
    particle.color = startColor;
    particle.size = startSize;
    particle.lifetime = std::max(startLifetime, 1e-4f);
    // World particles are converted once, here, so later movement of the node leaves them behind.
    if (simulationSpace == ParticleSpace::World) {
        const Node& node = GetNode();
        particle.position = node.TransformPoint(localPos);
        particle.velocity = node.TransformDirection(localDir) * startSpeed;
    } else {
        particle.position = localPos;
        particle.velocity = localDir * startSpeed;
    }
    m_particles.push_back(particle);
}

void ParticleEmitter::Simulate(float dt) {
    if (dt < 0.0f) dt = 0.0f;

    // Age and move what is there.
    glm::vec3 down(0.0f, -1.0f, 0.0f);
    if (simulationSpace == ParticleSpace::Local) down = GetNode().InverseTransformDirection(down);
    const glm::vec3 pull = down * (kGravity * gravity);
    for (Particle& p : m_particles) {
        p.age += dt;
        p.velocity += pull * dt;
        p.position += p.velocity * dt;
        if (fadeOverLifetime) {
            const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
            p.color.a = startColor.a * (1.0f + (endAlpha - 1.0f) * t);
        }
    }
    // Removing the dead before emitting frees room under maxParticles for this step's new
    // particles.
    std::erase_if(m_particles, [](const Particle& p) { return p.age >= p.lifetime; });

    // Emit for the part of the cycle this frame covers, cycle by cycle.
    float remaining = dt;
    while (m_emitting && remaining > 0.0f) {
        const float cycle = std::max(duration, 1e-3f);
        const float from = m_time;
        // Subtract the segment itself, not a difference of sums, so the loop always ends.
        const float segment = std::min(remaining, cycle - from);
        const bool endsCycle = segment >= cycle - from;
        const float to = endsCycle ? cycle : from + segment;
        remaining -= segment;
        // The range includes from but not to, so a burst on a boundary between two steps fires
        // once, in the later one.
        for (const ParticleBurst& burst : bursts)
            if (burst.time >= from && burst.time < to) Emit(burst.count);
        // The fraction carries over between steps: at 10 per second and 0.016 s steps it grows by
        // 0.16, so the seventh step reaches 1.12, emits one and keeps 0.12.
        m_emitCarry += std::max(emissionRate, 0.0f) * segment;
        while (m_emitCarry >= 1.0f) {
            EmitOne();
            m_emitCarry -= 1.0f;
        }
        m_time = to;
        if (endsCycle) {
            if (looping)
                m_time = 0.0f;
            else
                m_emitting = false;
        }
    }
    // A finished non-looping emitter counts as playing until its last particle dies.
    if (m_playing && !m_emitting && m_particles.empty()) m_playing = false;
}

void ParticleEmitter::OnEnable() {
    MediaSystem::Add(Engine::Current().GetSubsystem<MediaSystem>().emitters, this);
    if (playOnAwake) Play(false);
}

void ParticleEmitter::OnDisable() {
    if (auto* media = Engine::Current().FindSubsystem<MediaSystem>()) MediaSystem::Remove(media->emitters, this);
    // A hidden emitter starts over when it is shown again.
    Stop(false, true);
}

}  // namespace engine
