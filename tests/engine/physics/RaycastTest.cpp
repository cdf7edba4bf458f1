/*
 * Casts rays at sphere, box and capsule colliders whose position, size, rotation and scale are
 * chosen so that the expected distance and normal can be worked out by hand. The fixture owns an
 * engine and puts each collider on a positioned object; the static Physics queries then find it
 * without being handed that engine. Other tests cover what a query skips by layer, enabled state
 * and trigger flag, and what it returns when nothing has been created. The rest check layer names
 * and masks and the lookup of collider types by name.
 */
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsSystem.h"

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

using namespace engine;

namespace {

void ExpectVec(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// GoogleTest builds a new fixture object for each test, so every test starts with its own engine
// and none of the colliders made by another.
class Raycasts : public ::testing::Test {
protected:
    Engine engine;

    // Adds a T with its default dimensions to a new object. The reference belongs to the engine's
    // object and must not be used once that object is destroyed.
    template <typename T>
    T& Make(const char* name, glm::vec3 position) {
        SceneObject& o = engine.CreateObject(name);
        o.GetNode().SetPosition(position);
        return o.AddComponent<T>();
    }
};

TEST_F(Raycasts, NearestSphereFirstAndAllHitsInDistanceOrder) {
    // The far sphere is created first, so hits returned in creation order would fail the checks
    // below.
    auto& far = Make<SphereCollider>("far", {0, 0, 10});
    auto& near = Make<SphereCollider>("near", {0, 0, 4});
    const Ray ray{{0, 0, 0}, {0, 0, 2}};  // not unit length: distances are still in world units

    const auto hit = Physics::Raycast(ray);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, &near);
    // The default radius is 0.5, so the sphere at z = 4 is entered at 3.5. Measured in lengths of
    // the direction vector, the answer would be 1.75.
    EXPECT_NEAR(hit->distance, 3.5f, 1e-5f);
    ExpectVec(hit->point, {0, 0, 3.5f});
    ExpectVec(hit->normal, {0, 0, -1});

    const auto all = Physics::RaycastAll(ray);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].collider, &near);
    EXPECT_EQ(all[1].collider, &far);
    EXPECT_NEAR(all[1].distance, 9.5f, 1e-5f);

    // The limit of 5 falls between the hits at 3.5 and 9.5; the limit of 3 on the next line stops
    // short of both.
    EXPECT_EQ(Physics::RaycastAll(ray, 5.0f).size(), 1u);
    EXPECT_FALSE(Physics::Raycast(ray, 3.0f));
    EXPECT_FALSE(Physics::Raycast(Ray{{0, 0, 0}, {0, 0, -1}}));  // behind the origin
}

TEST_F(Raycasts, WhatARayDoesNotSee) {
    auto& target = Make<SphereCollider>("target", {0, 0, 5});
    const Ray ray{{0, 0, 0}, {0, 0, 1}};
    ASSERT_TRUE(Physics::Raycast(ray));

    target.Owner().SetLayer(Physics::kIgnoreRaycastLayer);
    EXPECT_FALSE(Physics::Raycast(ray));
    EXPECT_TRUE(Physics::Raycast(ray, Physics::kInfinity, Physics::AllLayers));
    target.Owner().SetLayer(8);
    // This mask is 1 | 32 = 33, while layer 8 is bit 256, so the two share no bit. The argument is
    // a set of bits, not a layer number.
    EXPECT_FALSE(Physics::Raycast(ray, Physics::kInfinity, LayerMask::GetMask({"Default", "UI"})));
    EXPECT_TRUE(Physics::Raycast(ray, Physics::kInfinity, 1 << 8));
    // Each change is undone before the next one, so that every later miss has a single cause.
    target.Owner().SetLayer(0);

    target.SetEnabled(false);
    EXPECT_FALSE(Physics::Raycast(ray));
    target.SetEnabled(true);
    target.Owner().SetActive(false);
    EXPECT_FALSE(Physics::Raycast(ray));
    target.Owner().SetActive(true);

    target.isTrigger = true;
    // This switch is static and outlives the fixture, so it has to be true again before the test
    // ends or later tests would inherit it.
    Physics::queriesHitTriggers = false;
    EXPECT_FALSE(Physics::Raycast(ray));
    Physics::queriesHitTriggers = true;
    EXPECT_TRUE(Physics::Raycast(ray));

    EXPECT_FALSE(Physics::Raycast(Ray{{0, 0, 5}, {0, 0, 1}}));  // starting inside
    // The target reference is dead after this call; only the ray may be used from here on.
    engine.DestroyImmediate(&target.Owner());
    EXPECT_FALSE(Physics::Raycast(ray));
}

TEST_F(Raycasts, ScaledAndOffsetSphere) {
    auto& s = Make<SphereCollider>("s", {0, 0, 10});
    s.center = {0, 1, 0};
    s.GetNode().SetLocalScale({1, 3, 2});  // the largest axis scales the radius: 1.5; the centre moves to y = 3
    const auto hit = Physics::Raycast(Ray{{0, 3, 0}, {0, 0, 1}});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 8.5f, 1e-4f);
    // The scaled sphere covers y = 1.5 to 4.5, so a ray at y = 0.5 passes below it. Without the
    // scaled offset the sphere would reach down to y = -0.5 and be hit.
    EXPECT_FALSE(Physics::Raycast(Ray{{0, 0.5f, 0}, {0, 0, 1}}));
}

struct ShapeCase {
    const char* name;
    Ray ray;
    float distance;
    glm::vec3 normal;
};

// A box of size (2, 4, 6) at (0, 0, 10) turned 90 degrees about Y: its x extent is now along z and vice versa.
TEST_F(Raycasts, BoxFacesAndNormals) {
    auto& box = Make<BoxCollider>("box", {0, 0, 10});
    box.size = {2, 4, 6};
    box.GetNode().SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    // After the turn the half extents are 3, 2 and 1 along world x, y and z. The slanted ray
    // starts at x = -5 and meets the side face x = -3 after moving 2 along both x and z, at z =
    // 10, hence 2 * sqrt(2).
    const ShapeCase cases[] = {
        {"front", Ray{{0, 0, 0}, {0, 0, 1}}, 9.0f, {0, 0, -1}},  // local x half 1 lies along world z
        {"back", Ray{{0, 0, 20}, {0, 0, -1}}, 9.0f, {0, 0, 1}},
        {"top", Ray{{0, 10, 10}, {0, -1, 0}}, 8.0f, {0, 1, 0}},
        {"side", Ray{{-10, 0, 10}, {1, 0, 0}}, 7.0f, {-1, 0, 0}},  // local z half 3 lies along world x
        {"slanted", Ray{{-5, 0, 8}, glm::normalize(glm::vec3(1, 0, 1))}, glm::sqrt(2.0f) * 2.0f, {-1, 0, 0}},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto hit = Physics::Raycast(c.ray);
        ASSERT_TRUE(hit);
        EXPECT_NEAR(hit->distance, c.distance, 1e-4f);
        ExpectVec(hit->normal, c.normal);
        ExpectVec(hit->point, c.ray.GetPoint(c.distance));
    }
    EXPECT_FALSE(Physics::Raycast(Ray{{0, 2.5f, 0}, {0, 0, 1}}));  // passes over the top
    EXPECT_FALSE(Physics::Raycast(Ray{{0, 0, 10}, {0, 0, 1}}));    // starts inside
}

// An upright capsule (radius 1, height 4) at (0, 0, 10): its spine runs from y = -1 to y = 1.
TEST_F(Raycasts, CapsuleSideAndCaps) {
    auto& capsule = Make<CapsuleCollider>("capsule", {0, 0, 10});
    capsule.radius = 1.0f;
    capsule.height = 4.0f;
    // Sine and cosine of 45 degrees, about 0.7071. A ray that far above the upper cap's centre (0,
    // 1, 10) meets the cap the same distance before z = 10, where the normal points equally up and
    // back.
    const float diagonal = glm::sqrt(0.5f);
    const ShapeCase cases[] = {
        {"side", Ray{{0, 0.5f, 0}, {0, 0, 1}}, 9.0f, {0, 0, -1}},
        {"top cap", Ray{{0, 10, 10}, {0, -1, 0}}, 8.0f, {0, 1, 0}},
        {"bottom cap", Ray{{0, -10, 10}, {0, 1, 0}}, 8.0f, {0, -1, 0}},
        {"cap shoulder", Ray{{0, 1.0f + diagonal, 0}, {0, 0, 1}}, 10.0f - diagonal, {0, diagonal, -diagonal}},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto hit = Physics::Raycast(c.ray);
        ASSERT_TRUE(hit);
        EXPECT_NEAR(hit->distance, c.distance, 1e-4f);
        ExpectVec(hit->normal, c.normal);
    }
    EXPECT_FALSE(Physics::Raycast(Ray{{0, 2.1f, 0}, {0, 0, 1}}));

    // Lying along X and scaled twice along it: the spine runs from x = -3 to 3.
    capsule.direction = CapsuleCollider::X;
    capsule.GetNode().SetLocalScale({2, 1, 1});
    // The height of 4 doubles to 8, which puts the tip at x = 4, so a ray from x = 10 travels 6.
    const auto end = Physics::Raycast(Ray{{10, 0, 10}, {-1, 0, 0}});
    ASSERT_TRUE(end);
    EXPECT_NEAR(end->distance, 6.0f, 1e-4f);
    ExpectVec(end->normal, {1, 0, 0});
}

TEST(PhysicsWithoutColliders, CastsFindNothing) {
    Engine engine;
    EXPECT_FALSE(Physics::Raycast(Ray{{0, 0, 0}, {0, 0, 1}}));
    EXPECT_TRUE(Physics::RaycastAll(Ray{{0, 0, 0}, {0, 0, 1}}).empty());
}

TEST(Layers, NamesAndMasks) {
    EXPECT_EQ(LayerMask::NameToLayer("Ignore Raycast"), 2);
    EXPECT_EQ(LayerMask::NameToLayer("nothing"), -1);
    EXPECT_EQ(LayerMask::LayerToName(5), "UI");
    // An unknown name adds no bit, although NameToLayer gives -1 for it: the result is 1 + 32 =
    // 33.
    EXPECT_EQ(int(LayerMask::GetMask({"Default", "UI", "nothing"})), 1 | 1 << 5);
    // In two's complement -5 is every bit set except bit 2, the Ignore Raycast layer.
    EXPECT_EQ(Physics::DefaultRaycastLayers, -5);
}

}  // namespace

namespace {

TEST(PhysicsRegistration, CollidersAreKnownByNameWithTheirFields) {
    RegisterPhysicsComponents();
    // A second registration must leave the lookups below working.
    RegisterPhysicsComponents();
    const ComponentType* capsule = ComponentRegistry::Find("CapsuleCollider");
    ASSERT_NE(capsule, nullptr);
    for (const char* field : {"isTrigger", "center", "radius", "height", "direction"})
        EXPECT_NE(capsule->Field(field), nullptr) << field;
    Engine engine;
    SceneObject& o = engine.CreateObject("o");
    // The entry's add function attaches the component without the caller naming its C++ type. The
    // assertion stops the test before an unset one could be called.
    ASSERT_TRUE(ComponentRegistry::Find("SphereCollider")->add);
    ComponentRegistry::Find("SphereCollider")->add(o);
    EXPECT_NE(o.GetComponent<SphereCollider>(), nullptr);
    EXPECT_NE(ComponentRegistry::Find("BoxCollider")->Field("size"), nullptr);
}

}  // namespace
