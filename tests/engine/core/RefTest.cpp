/*
 * Checks that a handle to a destroyed object reads as null yet keeps its identity, so it still
 * works as a key in a hash set.
 */
#include "engine/core/Engine.h"

#include <gtest/gtest.h>

#include <unordered_set>

using namespace engine;

TEST(Ref, ReadsAsNoneAfterTheEndOfTheFrameAndKeepsItsIdentityAsAKey) {
    Engine engine;
    SceneObject& a = engine.CreateObject("a");
    SceneObject& b = engine.CreateObject("b");
    const Ref<SceneObject> refA(&a), refB(&b), otherA(&a);
    std::unordered_set<Ref<SceneObject>> set{refA, refB};

    engine.Destroy(&a);
    EXPECT_TRUE(refA.alive()) << "still there until the frame ends";
    engine.Destroy(&b);
    engine.Step(1.0f / 60);

    EXPECT_EQ(refA, nullptr);
    EXPECT_EQ(refA.get(), nullptr);
    EXPECT_EQ(refA, otherA) << "two handles of one object stay equal";
    // Both compare equal to null, but equality between handles goes by identity, so erasing one
    // key leaves the other.
    EXPECT_FALSE(refA == refB) << "handles of two dead objects are not the same key";
    EXPECT_EQ(set.erase(refA), 1u);
    EXPECT_EQ(set.count(refB), 1u);

    // A handle to a base type names the same object, dead or alive.
    SceneObject& c = engine.CreateObject("c");
    struct Marker : Component {};
    Ref<Marker> marker(&c.AddComponent<Marker>());
    const Ref<Component> asComponent(marker);
    engine.DestroyImmediate(&c);
    // The raw pointers are just compared, not followed: the component is already gone.
    EXPECT_EQ(asComponent.raw(), marker.raw());
    EXPECT_EQ(asComponent, nullptr);
}
