// Hierarchy edits at the edges: refused moves, copies placed inside their own source, odd paths, root order.
#include "engine/core/Engine.h"

#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include <string>
#include <vector>

using namespace engine;

namespace {

// Carries one plain value, so a test can tell that a copy took the component's data and not just
// its type.
class Tagged : public Component {
public:
    int value = 0;
};

// Turns a list of objects into names in the same order, so a failed comparison prints readable
// text instead of pointers.
std::vector<std::string> Names(const std::vector<SceneObject*>& objects) {
    std::vector<std::string> names;
    for (const SceneObject* o : objects) names.push_back(o->Name());
    return names;
}

}  // namespace

// A move the hierarchy refuses leaves the node exactly where and how it was.
TEST(HierarchyEdge, RefusedSetParentKeepsThePose) {
    Engine engine;
    auto prototype = SceneObject::NewPrototype("proto");
    prototype->GetNode().SetLocalPosition({5, 0, 0});
    prototype->GetNode().SetLocalScale({2, 2, 2});
    SceneObject& object = engine.CreateObject("o");
    object.GetNode().SetLocalPosition({1, 2, 3});
    SceneObject& child = engine.CreateObject("child", &object.GetNode());
    // Two parents that must be refused: a prototype, and the object's own child, which would close
    // a loop in the tree.
    for (Node* refused : {&prototype->GetNode(), &child.GetNode()}) {
        // A fresh capture in each round, so the count below stands for this refusal alone.
        LogCapture capture;
        object.GetNode().SetParent(refused, true);
        EXPECT_EQ(object.GetNode().Parent(), nullptr);
        // Had the local pose been recomputed against the prototype (position 5,0,0, scale 2), it
        // would read (-2, 1, 1.5) with scale 0.5.
        EXPECT_EQ(object.GetNode().LocalPosition(), glm::vec3(1, 2, 3));
        EXPECT_EQ(object.GetNode().LocalScale(), glm::vec3(1));
        EXPECT_EQ(capture.Texts(LogLevel::Error).size(), 1u);
    }
}

// Instantiating an object under itself or under one of its descendants copies the hierarchy as it was before the
// copy was made (and terminates).
TEST(HierarchyEdge, InstantiateUnderItsOwnSubtreeCopiesTheOriginalOnly) {
    Engine engine;
    SceneObject& root = engine.CreateObject("root");
    SceneObject& child = engine.CreateObject("child", &root.GetNode());
    engine.CreateObject("leaf", &child.GetNode());
    const size_t before = engine.ObjectCount();

    SceneObject& underRoot = engine.Instantiate(root, &root.GetNode());
    // Copies of root, child and leaf make three. Had the walk also met the new copy, now a child
    // of root, it would have gone on copying itself.
    EXPECT_EQ(engine.ObjectCount(), before + 3);
    EXPECT_EQ(underRoot.GetNode().ChildCount(), 1);
    EXPECT_NE(underRoot.GetNode().Find("child/leaf"), nullptr);

    // The new parent is the leaf inside the very subtree being copied. Only child and leaf are
    // copied, which brings the total from 3 to 5 above the start.
    SceneObject& underChild = engine.Instantiate(child, &child.GetNode().Find("leaf")->Owner().GetNode());
    EXPECT_EQ(engine.ObjectCount(), before + 5);
    EXPECT_EQ(underChild.GetNode().ChildCount(), 1);
    // The copied leaf is empty, although the original leaf now holds the copy: the source was
    // taken as it stood beforehand.
    EXPECT_EQ(underChild.GetNode().Child(0)->ChildCount(), 0);
}

TEST(HierarchyEdge, FindWithOddPathsFindsNothingOrTheObviousObject) {
    Engine engine;
    SceneObject& a = engine.CreateObject("a");
    SceneObject& b = engine.CreateObject("b", &a.GetNode());
    struct Case {
        const char* path;
        SceneObject* expected;
    };
    // Paths start at a root, so "b" alone does not reach the nested b. An empty segment matches
    // nothing, wherever the extra slash stands; it is not skipped.
    for (const Case& c : {Case{"", nullptr}, Case{"/", nullptr}, Case{"a", &a}, Case{"a/b", &b}, Case{"a//b", nullptr},
                          Case{"a/", nullptr}, Case{"/a", nullptr}, Case{"a/b/", nullptr}, Case{"b", nullptr}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(engine.Find(c.path), c.expected);
    }
    // On a node, an empty path does not mean the node itself.
    EXPECT_EQ(a.GetNode().Find(""), nullptr);
}

TEST(HierarchyEdge, SiblingIndexOfRootsMovesThemInTheRootList) {
    Engine engine;
    SceneObject& a = engine.CreateObject("a");
    SceneObject& b = engine.CreateObject("b");
    SceneObject& c = engine.CreateObject("c");
    // A root has no parent to order it, so its sibling index is its place in the engine's list of
    // roots.
    c.GetNode().SetAsFirstSibling();
    EXPECT_EQ(Names(engine.Roots().ToVector()), (std::vector<std::string>{"c", "a", "b"}));
    c.GetNode().SetAsLastSibling();
    EXPECT_EQ(Names(engine.Roots().ToVector()), (std::vector<std::string>{"a", "b", "c"}));
    // The index is the final place, counted with the node taken out: removing a leaves b, c, and
    // slot 1 then gives b, a, c.
    a.GetNode().SetSiblingIndex(1);
    EXPECT_EQ(Names(engine.Roots().ToVector()), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(a.GetNode().SiblingIndex(), 1);
    // An index below the range is clamped to the first place.
    b.GetNode().SetSiblingIndex(-5);
    EXPECT_EQ(b.GetNode().SiblingIndex(), 0);
}

// Near the gimbal lock the angles may trade between Y and Z, but they must name the same rotation.
TEST(HierarchyEdge, EulerReadBackAtGimbalLockGivesTheSameRotation) {
    Engine engine;
    SceneObject& o = engine.CreateObject("o");
    // With X at 90 or -90 the Y and Z turns share one axis, so many angle pairs describe one
    // rotation. 89.99 checks the approach to that point, and 270 is -90 written another way.
    for (glm::vec3 in : {glm::vec3(90, 0, 0), glm::vec3(90, 30, 0), glm::vec3(90, 0, 45), glm::vec3(-90, 20, 10),
                         glm::vec3(89.99f, 10, 10), glm::vec3(270, 0, 0)}) {
        SCOPED_TRACE(testing::PrintToString(std::vector<float>{in.x, in.y, in.z}));
        o.GetNode().SetLocalEulerAngles(in);
        const glm::vec3 out = o.GetNode().LocalEulerAngles();
        for (int i = 0; i < 3; ++i) {
            // Angles are read back in [0, 360), so an input of -90 cannot come back as it was
            // given; this is one more reason not to compare the angles directly.
            EXPECT_GE(out[i], 0.0f);
            EXPECT_LT(out[i], 360.0f);
        }
        const glm::quat a = QuatFromEuler(in), b = QuatFromEuler(out);
        // A quaternion and its negation are the same rotation, so a dot product of 1 or -1 both
        // count as equal.
        EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-4f);
    }
}

// Copies are made with their parent's scale in mind when asked to keep their world pose.
TEST(HierarchyEdge, InstantiateKeepingWorldKeepsTheWorldScale) {
    Engine engine;
    SceneObject& source = engine.CreateObject("source");
    source.GetNode().SetLocalScale({3, 3, 3});
    source.AddComponent<Tagged>().value = 4;
    SceneObject& parent = engine.CreateObject("parent");
    parent.GetNode().SetLocalScale({2, 2, 2});
    SceneObject& copy = engine.Instantiate(source, &parent.GetNode(), true);
    // Under a parent scaled by 2, the copy needs a local scale of 1.5 to stay at 3 in the world.
    // Keeping the source's local scale would give 6.
    EXPECT_TRUE(glm::all(glm::epsilonEqual(copy.GetNode().LossyScale(), glm::vec3(3), 1e-5f)));
    EXPECT_EQ(copy.GetComponent<Tagged>()->value, 4);
}
