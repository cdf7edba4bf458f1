#include "engine/core/Engine.h"

#include "tests/support/GlmExpect.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <random>
#include <string>
#include <vector>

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

namespace {

// The world matrix worked out from scratch, up the chain of parents.
glm::mat4 WorldFromScratch(const Node& node) {
    const glm::mat4 local = glm::translate(glm::mat4(1.0f), node.LocalPosition()) *
                            glm::mat4_cast(node.LocalRotation()) * glm::scale(glm::mat4(1.0f), node.LocalScale());
    return node.Parent() ? WorldFromScratch(*node.Parent()) * local : local;
}

// Records where its object stands in the world when it is enabled.
class WorldProbe : public Component {
public:
    void OnEnable() override { seen = GetNode().Position(); }
    glm::vec3 seen{0.0f};
};

}  // namespace

// World matrices are cached and only some nodes are marked when a pose changes: whatever mix of pose edits,
// moves and reads, every read must give what the chain of local poses says now.
TEST(NodeWorldCache, EveryReadMatchesTheChainOfLocalPoses) {
    Engine engine;
    std::vector<Node*> nodes;
    for (int i = 0; i < 12; ++i) {
        Node* parent = i == 0 ? nullptr : nodes[static_cast<size_t>(i - 1) / 2];
        nodes.push_back(&engine.CreateObject("n" + std::to_string(i), parent).GetNode());
    }
    std::mt19937 random(7);
    auto pick = [&] { return nodes[std::uniform_int_distribution<size_t>(0, nodes.size() - 1)(random)]; };
    auto value = [&] { return std::uniform_real_distribution<float>(-2.0f, 2.0f)(random); };
    for (int step = 0; step < 3000; ++step) {
        Node* node = pick();
        switch (std::uniform_int_distribution<int>(0, 5)(random)) {
            case 0:
                node->SetLocalPosition({value(), value(), value()});
                break;
            case 1:
                node->SetLocalRotation(glm::quat(value(), value(), value(), value() + 3.0f));
                break;
            case 2:
                node->SetLocalScale({1.0f + value() * 0.25f, 1.0f, 1.0f - value() * 0.25f});
                break;
            case 3: {
                Node* parent = random() % 4 == 0 ? nullptr : pick();
                if (!parent || !parent->IsChildOf(*node)) node->SetParent(parent, random() % 2 == 0);
                break;
            }
            default: {
                const glm::mat4 expected = WorldFromScratch(*node);
                const glm::mat4& actual = node->LocalToWorld();
                for (int c = 0; c < 4; ++c)
                    for (int r = 0; r < 4; ++r)
                        ASSERT_NEAR(actual[c][r], expected[c][r], 1e-3f * (1.0f + std::abs(expected[c][r])))
                            << "step " << step << ", " << node->Owner().Name();
            }
        }
    }
}

// A hook run by a move (an object enabled as it leaves an inactive parent) already sees the new world pose of
// the moved subtree, even where the subtree's matrices were up to date under the old parent.
TEST(NodeWorldCache, HooksOfAMoveSeeTheNewWorldPose) {
    Engine engine;
    SceneObject& hidden = engine.CreateObject("hidden");
    hidden.SetActive(false);
    SceneObject& shown = engine.CreateObject("shown");
    SceneObject& mover = engine.CreateObject("mover", &hidden.GetNode());
    SceneObject& leaf = engine.CreateObject("leaf", &mover.GetNode());
    leaf.GetNode().SetLocalPosition({1, 0, 0});
    auto& probe = leaf.AddComponent<WorldProbe>();
    ExpectNear(leaf.GetNode().Position(), {1, 0, 0});  // every matrix on the way is now up to date
    shown.GetNode().SetLocalPosition({0, 5, 0});
    mover.GetNode().SetParent(&shown.GetNode(), false);
    ExpectNear(probe.seen, {1, 5, 0});
    ExpectNear(leaf.GetNode().Position(), {1, 5, 0});
}
