/*
 * Steps particle emitters through whole frames and checks how many particles live, how they fly
 * and when an emitter counts as playing or alive. Particles appear and age during Engine::Step, so
 * a test configures and plays an emitter, steps, then reads it. Burst serves the tests that need
 * exact counts; the others set up a steady flow or use the defaults.
 */
#include "engine/core/Engine.h"
#include "engine/media/ParticleEmitter.h"
#include "tests/support/Frames.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

using fixture::kFrame;

// Zero rate and no looping leave the burst at time 0 as the only source, so the count is exact.
// Nothing starts before Play, which lets a caller change more fields first.
ParticleEmitter& Burst(SceneObject& object, int count, float lifetime) {
    auto& e = object.AddComponent<ParticleEmitter>();
    e.playOnAwake = false;
    e.emissionRate = 0.0f;
    e.looping = false;
    e.duration = 1.0f;
    e.startLifetime = lifetime;
    e.bursts = {{0.0f, count}};
    return e;
}

}  // namespace

TEST(ParticleEmitter, ABurstOfNGivesNParticlesThatDieAfterTheirLifetime) {
    Engine engine;
    auto& e = Burst(engine.CreateObject("Burst"), 12, 0.5f);
    e.Play();
    EXPECT_TRUE(e.IsPlaying());
    engine.Step(kFrame);
    EXPECT_EQ(e.ParticleCount(), 12);
    for (int i = 0; i < 28; ++i) engine.Step(kFrame);  // 29 frames: just under half a second
    EXPECT_EQ(e.ParticleCount(), 12);
    // 32 frames in all, about 0.533 s, which is past the 0.5 s lifetime.
    for (int i = 0; i < 3; ++i) engine.Step(kFrame);
    EXPECT_EQ(e.ParticleCount(), 0);
    // The cycle is over and nothing is left: the emitter has finished.
    for (int i = 0; i < 60; ++i) engine.Step(kFrame);
    EXPECT_FALSE(e.IsPlaying());
    EXPECT_FALSE(e.IsAlive());
}

TEST(ParticleEmitter, StopWithChildrenStopsTheChildEmittersToo) {
    Engine engine;
    SceneObject& parent = engine.CreateObject("Fountain");
    SceneObject& child = engine.CreateObject("Sparks", &parent.GetNode());
    auto& p = parent.AddComponent<ParticleEmitter>();
    auto& c = child.AddComponent<ParticleEmitter>();
    for (auto* e : {&p, &c}) e->playOnAwake = false;

    // Play and Stop reach child emitters by default; passing false limits them to this one.
    p.Play();
    EXPECT_TRUE(c.IsPlaying());
    engine.Step(kFrame);
    p.Stop(false);
    EXPECT_FALSE(p.IsPlaying());
    EXPECT_TRUE(c.IsPlaying());
    p.Play();
    p.Stop();
    EXPECT_FALSE(p.IsPlaying());
    EXPECT_FALSE(c.IsPlaying());
    // Stopped emitters emit nothing more; the particles in flight live on.
    const int flying = c.ParticleCount();
    engine.Step(kFrame);
    // Fewer is fine, since particles may expire during the step; more would mean the child still
    // emits.
    EXPECT_LE(c.ParticleCount(), flying);
    p.Play(false);
    EXPECT_FALSE(c.IsPlaying());
}

TEST(ParticleEmitter, RateFlowsWhilePlayingAndGravityAndSpaceShapeTheFlight) {
    Engine engine;
    SceneObject& object = engine.CreateObject("Coins");
    object.GetNode().SetPosition({5.0f, 0.0f, 0.0f});
    auto& e = object.AddComponent<ParticleEmitter>();
    e.emissionRate = 30.0f;
    e.startSpeed = 2.0f;
    e.spreadAngle = 0.0f;
    e.gravity = 1.0f;
    e.startLifetime = 10.0f;
    e.simulationSpace = ParticleSpace::World;
    e.randomSeed = 7;
    // Plays on awake.
    ASSERT_TRUE(e.IsPlaying());
    for (int i = 0; i < 60; ++i) engine.Step(kFrame);
    // 30 a second for one second, and the 10 s lifetime means none has died. The tolerance of 1
    // covers rounding at the last emission.
    EXPECT_NEAR(e.ParticleCount(), 30, 1);
    const Particle& oldest = e.Particles().front();
    // Thrown straight up at 2 units/s from x = 5 and pulled down by gravity for about a second.
    EXPECT_NEAR(oldest.position.x, 5.0f, 1e-4f);
    // Losing over 9 units/s within a second shows that gravity = 1 scales a far larger
    // acceleration than 1 unit/s².
    EXPECT_LT(oldest.velocity.y, 2.0f - 9.0f);
    // World-space positions need no transform, even though the object stands at x = 5.
    EXPECT_EQ(e.ParticleToWorld(), glm::mat4(1.0f));
}

TEST(ParticleEmitter, TheSameSeedGivesTheSameParticles) {
    auto run = [] {
        Engine engine;
        auto& e = engine.CreateObject("Spray").AddComponent<ParticleEmitter>();
        e.randomSeed = 99;
        e.shapeRadius = 1.0f;
        e.spreadAngle = 90.0f;
        for (int i = 0; i < 20; ++i) engine.Step(kFrame);
        std::vector<glm::vec3> positions;
        for (const Particle& p : e.Particles()) positions.push_back(p.position);
        return positions;
    };
    const auto first = run();
    // Two empty lists would also compare equal.
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, run());
}

TEST(ParticleEmitter, MaxParticlesCapsTheListAndHidingClearsIt) {
    Engine engine;
    SceneObject& object = engine.CreateObject("Cap");
    auto& e = Burst(object, 50, 5.0f);
    e.maxParticles = 20;
    e.Play();
    engine.Step(kFrame);
    EXPECT_EQ(e.ParticleCount(), 20);
    object.SetActive(false);
    // No step in between: hiding clears the particles at once.
    EXPECT_EQ(e.ParticleCount(), 0);
    EXPECT_FALSE(e.IsPlaying());
}
