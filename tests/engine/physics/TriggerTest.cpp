#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

std::vector<std::string> g_events;

class Recorder : public Component, public TriggerListener {
public:
    void OnTriggerEnter(Collider& other) override { Note("enter", other); }
    void OnTriggerStay(Collider& other) override { Note("stay", other); }
    void OnTriggerExit(Collider& other) override { Note("exit", other); }

private:
    void Note(const char* what, Collider& other) { g_events.push_back(Name() + " " + what + " " + other.Name()); }
};

class Triggers : public ::testing::Test {
protected:
    Triggers() {
        g_events.clear();
        zone.isTrigger = true;
        zone.radius = 1.0f;
        zone.Owner().AddComponent<Recorder>();
        mover.Owner().AddComponent<Recorder>();
        mover.GetNode().SetPosition({5, 0, 0});
    }
    std::vector<std::string> Step() {
        g_events.clear();
        engine.Step(1.0f / 60.0f);
        return g_events;
    }
    using Events = std::vector<std::string>;

    Engine engine;
    SphereCollider& zone = engine.CreateObject("zone").AddComponent<SphereCollider>();
    BoxCollider& mover = engine.CreateObject("mover").AddComponent<BoxCollider>();
};

TEST_F(Triggers, EnterStayExitAsTheyMeetAndPart) {
    EXPECT_EQ(Step(), Events{});
    mover.GetNode().SetPosition({1.4f, 0, 0});  // box face at x = 0.9, inside the radius
    EXPECT_EQ(Step(), (Events{"zone enter mover", "mover enter zone"}));
    EXPECT_EQ(Step(), (Events{"zone stay mover", "mover stay zone"}));
    EXPECT_EQ(Step(), (Events{"zone stay mover", "mover stay zone"}));
    mover.GetNode().SetPosition({1.6f, 0, 0});
    EXPECT_EQ(Step(), (Events{"zone exit mover", "mover exit zone"}));
    EXPECT_EQ(Step(), Events{});

    // Two solid colliders never trigger.
    zone.isTrigger = false;
    mover.GetNode().SetPosition({0, 0, 0});
    EXPECT_EQ(Step(), Events{});
}

TEST_F(Triggers, ExitWhenDisabledDeactivatedOrDestroyed) {
    mover.GetNode().SetPosition({0, 0, 0});
    Step();
    g_events.clear();
    mover.SetEnabled(false);
    EXPECT_EQ(g_events, (Events{"zone exit mover", "mover exit zone"}));
    EXPECT_EQ(Step(), Events{});
    mover.SetEnabled(true);
    EXPECT_EQ(Step(), (Events{"zone enter mover", "mover enter zone"}));

    // An inactive object's listeners are asleep: only the zone hears the exit.
    g_events.clear();
    mover.Owner().SetActive(false);
    EXPECT_EQ(g_events, (Events{"zone exit mover"}));
    mover.Owner().SetActive(true);
    EXPECT_EQ(Step(), (Events{"zone enter mover", "mover enter zone"}));

    // Destroyed at the end of a frame: the zone hears the exit then, and nothing after.
    engine.Destroy(&mover.Owner());
    EXPECT_EQ(Step(), (Events{"zone stay mover", "mover stay zone", "zone exit mover"}));
    EXPECT_EQ(Step(), Events{});
    EXPECT_EQ(engine.GetSubsystem<PhysicsSystem>().TriggerPairCount(), 0u);
}

// A listener that destroys the other object at once, mid-step, must not leave callbacks on a dead collider.
class Eater : public Component, public TriggerListener {
public:
    void OnTriggerEnter(Collider& other) override { Engine::Current().DestroyImmediate(&other.Owner()); }
};

TEST_F(Triggers, ListenerMayDestroyTheOtherObjectInItsCallback) {
    zone.Owner().AddComponent<Eater>();
    SphereCollider& third = engine.CreateObject("third").AddComponent<SphereCollider>();
    third.Owner().AddComponent<Recorder>();
    mover.GetNode().SetPosition({0, 0, 0});
    third.GetNode().SetPosition({0.5f, 0, 0});
    const Events events = Step();
    EXPECT_EQ(engine.Find("mover"), nullptr);
    EXPECT_EQ(engine.Find("third"), nullptr);
    // Each was eaten on its enter; the recorder on the zone heard each enter before the eater ran.
    EXPECT_EQ(events, (Events{"zone enter mover", "zone exit mover", "zone enter third", "zone exit third"}));
    EXPECT_EQ(Step(), Events{});
}

TEST_F(Triggers, CapsuleAgainstBoxAndSphere) {
    CapsuleCollider& pole = engine.CreateObject("pole").AddComponent<CapsuleCollider>();
    pole.Owner().AddComponent<Recorder>();
    pole.isTrigger = true;
    pole.radius = 0.25f;
    pole.height = 10.0f;
    pole.GetNode().SetPosition({0, 0, 10});
    zone.GetNode().SetPosition({0, 5.9f, 10});     // 0.9 above the top of the spine at y = 4.75: within 1 + 0.25
    mover.GetNode().SetPosition({0.74f, -3, 10});  // box face at 0.24, inside the capsule's radius
    const Events events = Step();
    EXPECT_EQ(events, (Events{"zone enter pole", "pole enter zone", "mover enter pole", "pole enter mover"}));
    zone.GetNode().SetPosition({0, 6.1f, 10});
    mover.GetNode().SetPosition({0.76f, -3, 10});
    EXPECT_EQ(Step(), (Events{"zone exit pole", "pole exit zone", "mover exit pole", "pole exit mover"}));
}

}  // namespace
