#include "engine/core/Engine.h"

#include "tests/support/GlmExpect.h"

#include <gtest/gtest.h>

using namespace engine;

using testing_support::ExpectNear;
using testing_support::ExpectSameRotation;

namespace {

class NodeTest : public ::testing::Test {
protected:
    Engine engine;
    SceneObject& parent = engine.CreateObject("parent");
    SceneObject& child = engine.CreateObject("child");

    void SetUp() override {
        parent.GetNode().SetLocalPosition({1, 2, 3});
        parent.GetNode().SetLocalEulerAngles({0, 90, 0});
        parent.GetNode().SetLocalScale({2, 2, 2});
        child.GetNode().SetLocalPosition({4, 0, 0});
        child.GetNode().SetLocalEulerAngles({10, 20, 30});
    }
};

}  // namespace

TEST_F(NodeTest, SetParentKeepingWorldKeepsThePoseUnderRotatedScaledParents) {
    const glm::vec3 position = child.GetNode().Position();
    const glm::quat rotation = child.GetNode().Rotation();
    child.GetNode().SetParent(&parent.GetNode(), true);
    ExpectNear(child.GetNode().Position(), position);
    ExpectSameRotation(child.GetNode().Rotation(), rotation);
    ExpectNear(child.GetNode().LossyScale(), {1, 1, 1});
    ExpectNear(child.GetNode().LocalScale(), {0.5f, 0.5f, 0.5f});
    // Moving the parent now carries the child.
    parent.GetNode().SetPosition({0, 0, 0});
    ExpectNear(child.GetNode().Position(), position - glm::vec3(1, 2, 3));
}

TEST_F(NodeTest, SetParentWithoutKeepingWorldKeepsTheLocalValues) {
    child.GetNode().SetParent(&parent.GetNode(), false);
    ExpectNear(child.GetNode().LocalPosition(), {4, 0, 0});
    // (4,0,0) scaled by 2 and turned 90 degrees about Y lands on -Z... of the parent's frame: x' = z, z' = -x.
    ExpectNear(child.GetNode().Position(), glm::vec3(1, 2, 3) + glm::vec3(0, 0, -8));
}

TEST_F(NodeTest, EulerAnglesReadBackInZeroTo360) {
    struct Case {
        glm::vec3 in, out;
    };
    const Case cases[] = {
        {{0, -90, 0}, {0, 270, 0}}, {{0, 450, 0}, {0, 90, 0}},    {{-10, 0, 0}, {350, 0, 0}},
        {{0, 0, -45}, {0, 0, 315}}, {{30, 40, 50}, {30, 40, 50}},
    };
    for (const auto& c : cases) {
        child.GetNode().SetLocalEulerAngles(c.in);
        ExpectNear(child.GetNode().LocalEulerAngles(), c.out, 1e-3f);
    }
}

TEST_F(NodeTest, ChildrenKeepOrderAndAreFoundByNameAndPath) {
    SceneObject& a = engine.CreateObject("a", &parent.GetNode());
    SceneObject& b = engine.CreateObject("b", &parent.GetNode());
    SceneObject& deep = engine.CreateObject("deep", &b.GetNode());
    EXPECT_EQ(parent.GetNode().Child(0), &a.GetNode());
    EXPECT_EQ(parent.GetNode().Find("b/deep"), &deep.GetNode());
    EXPECT_EQ(parent.GetNode().Find("missing/deep"), nullptr);
    EXPECT_EQ(parent.GetNode().FindDeep("deep"), &deep.GetNode());
    EXPECT_EQ(engine.Find("parent/b/deep"), &deep);
    b.GetNode().SetAsFirstSibling();
    EXPECT_EQ(parent.GetNode().Child(0), &b.GetNode());
    EXPECT_EQ(a.GetNode().SiblingIndex(), 1);
}

TEST_F(NodeTest, ParentingUnderADescendantIsRefused) {
    child.GetNode().SetParent(&parent.GetNode());
    parent.GetNode().SetParent(&child.GetNode());
    EXPECT_EQ(parent.GetNode().Parent(), nullptr);
    EXPECT_EQ(child.GetNode().Parent(), &parent.GetNode());
}

TEST_F(NodeTest, DeactivatingAParentDeactivatesTheHierarchy) {
    child.GetNode().SetParent(&parent.GetNode());
    parent.SetActive(false);
    EXPECT_TRUE(child.ActiveSelf());
    EXPECT_FALSE(child.ActiveInHierarchy());
    child.GetNode().SetParent(nullptr);
    EXPECT_TRUE(child.ActiveInHierarchy());
}
