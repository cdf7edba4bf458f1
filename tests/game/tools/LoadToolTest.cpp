// The game's object tools: parenting and cloning, child removal, list shuffling, number reading, the active
// child, textures, trigger relays and deep copies.
#include "game/tables/Util.h"
#include "game/tools/CommonColliderTrigger.h"
#include "game/tools/DeepCloneTool.h"
#include "game/tools/LoadTool.h"
#include "game/tools/ToolUnit.h"
#include "game/tools/TransformExtensions.h"
#include "tests/support/Frames.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/media/RenderTexture.h"
#include "engine/media/Texture.h"
#include "engine/physics/Collider.h"
#include "engine/resources/ComponentFields.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using fixture::kFrame;

// Carries no data; tests use it to see whether a component was found, added, cloned or removed.
class Marker : public engine::Component {};
// The type that the tools cannot add by type index or copy by reflection, used for their failure
// paths.
class NotRegistered : public engine::Component {};

// The defaults differ from the values set in the deep copy test, so a field that was not copied
// would show up there.
class Stats : public engine::Component {
public:
    int level = 1;
    std::string title = "none";
    std::vector<int> scores;
};

// Compares with a tolerance because converting between world and local space through the parent's
// rotation and scale leaves small float errors.
void ExpectNear(const glm::vec3& a, const glm::vec3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// The log is declared before the engine, so it also captures what the engine writes while starting
// and shutting down. The parent object comes last because the engine has to exist to create it.
class GameTools : public ::testing::Test {
protected:
    // Delayed destruction and trigger contacts are worked out by the engine's frames, so tests
    // step before they check them.
    void Steps(int frames) {
        for (int i = 0; i < frames; ++i) engine.Step(kFrame);
    }
    engine::LogCapture log;
    engine::Engine engine;
    engine::SceneObject& parent = engine.CreateObject("parent");
};

TEST_F(GameTools, ParentingByDefaultLandsAtTheParentsOriginEvenWithoutATemplate) {
    // Position, rotation and scale are all unusual on purpose: a child that kept its own values,
    // or took none from the parent, could not pass by chance.
    parent.GetNode().SetPosition({4, 5, 6});
    parent.GetNode().SetEulerAngles({30, 60, 0});
    parent.GetNode().SetLocalScale({3, 2, 1});

    // An empty path and a null template both give null without a log line, so callers have to
    // check the result.
    EXPECT_EQ(LoadTool::Instantiate(std::string_view(""), &parent.GetNode()), nullptr);
    EXPECT_EQ(LoadTool::Instantiate(static_cast<const engine::SceneObject*>(nullptr)), nullptr);
    EXPECT_TRUE(log.Lines().empty());

    // With nothing to load at this path an object is still made. Its local values are zero, so it
    // sits at the parent's world position (4, 5, 6).
    engine::SceneObject& made = LoadTool::InstantiateOrCreate(std::string_view("no/such/thing"), &parent.GetNode());
    EXPECT_EQ(made.Parent(), &parent);
    ExpectNear(made.GetNode().Position(), {4, 5, 6});
    ExpectNear(made.GetNode().LocalScale(), {1, 1, 1});
    // A unit quaternion with w of 1 or -1 means no rotation; both signs describe the same one,
    // hence the absolute value.
    EXPECT_NEAR(std::abs(made.GetNode().LocalRotation().w), 1.0f, 1e-5f);

    engine::SceneObject& child = engine.CreateObject("child");
    child.GetNode().SetPosition({1, 0, 0});
    child.GetNode().SetLocalScale({5, 5, 5});
    // The default option throws the old transform away: position (1, 0, 0) and scale 5 become the
    // parent's origin and local scale 1.
    LoadTool::SetParent(&child, &parent.GetNode());
    ExpectNear(child.GetNode().Position(), {4, 5, 6});
    ExpectNear(child.GetNode().LocalScale(), {1, 1, 1});

    engine::SceneObject& kept = engine.CreateObject("kept");
    kept.GetNode().SetPosition({1, 0, 0});
    // World keeps the object where it was, so its local values have to change to make up for the
    // parent's transform.
    LoadTool::SetParent(&kept, &parent.GetNode(), LoadTool::TransStayOption::World);
    ExpectNear(kept.GetNode().Position(), {1, 0, 0});
    // A null object is accepted; getting past this line is the check.
    LoadTool::SetParent(static_cast<engine::SceneObject*>(nullptr), &parent.GetNode());

    // A clone of a live object, keeping its local values.
    engine::SceneObject& source = engine.CreateObject("source");
    source.AddComponent<Marker>();
    source.GetNode().SetLocalPosition({1, 0, 0});
    // Local carries (1, 0, 0) over as the position relative to the new parent, where the default
    // option would have reset it to zero. The result is the component on the clone, not the one on
    // the source.
    Marker* clone = LoadTool::Instantiate<Marker>(&source, &parent.GetNode(), LoadTool::TransStayOption::Local);
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(&clone->Owner(), &source);
    ExpectNear(clone->Owner().GetNode().LocalPosition(), {1, 0, 0});
}

TEST_F(GameTools, GetOrAddComponentAndItsErrorLine) {
    Marker* marker = LoadTool::GetOrAddComponent<Marker>(parent);
    EXPECT_EQ(LoadTool::GetOrAddComponent<Marker>(parent), marker);
    // The type index form finds the component that is already there, so nothing has to be created
    // from the index alone.
    EXPECT_EQ(LoadTool::GetOrAddComponent(std::type_index(typeid(Marker)), parent), marker);

    engine::SceneObject& below = engine.CreateObject("below", &parent.GetNode());
    Stats& stats = below.AddComponent<Stats>();
    EXPECT_EQ(LoadTool::GetOrAddComponentInChildren<Stats>(parent), &stats);
    below.SetActive(false);
    // An inactive child is found only when the flag asks for it. This check has to come before the
    // next one, which adds a second Stats to the scene.
    EXPECT_EQ(LoadTool::GetOrAddComponentInChildren<Stats>(parent, true), &stats);
    EXPECT_NE(LoadTool::GetOrAddComponentInChildren<Stats>(parent), &stats);  // a new one on the parent
    EXPECT_NE(parent.GetComponent<Stats>(), nullptr);
    EXPECT_TRUE(log.Lines().empty());

    EXPECT_EQ(LoadTool::GetOrAddComponent(std::type_index(typeid(NotRegistered)), parent), nullptr);
    // The line is matched in two pieces, leaving the type name between the brackets unchecked.
    EXPECT_EQ(log.CountContaining("MelloLoad->GetOrAddComponent: component ["), 1);
    EXPECT_EQ(log.CountContaining("] can NOT be added."), 1);

    LoadTool::RemoveComponent<Marker>(parent);
    // Gives the removal a frame to take effect before the component is looked up again.
    Steps(1);
    EXPECT_EQ(parent.GetComponent<Marker>(), nullptr);

    EXPECT_EQ(LoadTool::InstantiateOrCreateAssets<engine::Texture>("no/such/texture"), nullptr);
    EXPECT_EQ(log.CountContaining("path is error or can not find \""), 1);
}

TEST_F(GameTools, ChildrenGoAtOnceOrAtTheEndOfTheFrame) {
    engine::SceneObject& a = engine.CreateObject("a", &parent.GetNode());
    engine.CreateObject("b", &parent.GetNode());
    // The children leave the parent's list at once, but the objects live on until the frame ends.
    // That is why the reference to the first child can still be read below, and must not be used
    // after the step.
    ToolUnit::RemoveAllChildrenImmediate(parent.GetNode());
    EXPECT_EQ(parent.GetNode().ChildCount(), 0);
    EXPECT_TRUE(a.IsDestroyPending());
    Steps(1);

    engine.CreateObject("c", &parent.GetNode());
    engine.CreateObject("d", &parent.GetNode());
    // Unlike the immediate form, this keeps the children in the list until the frame ends: the
    // count is still 2 here and 0 after one step.
    TransformExtensions::RemoveAllChildren(&parent.GetNode());
    TransformExtensions::RemoveAllChildren(nullptr);
    EXPECT_EQ(parent.GetNode().ChildCount(), 2);
    Steps(1);
    EXPECT_EQ(parent.GetNode().ChildCount(), 0);
}

TEST_F(GameTools, CoordinateSettersAndSetZero) {
    // The parent has no rotation or scale, so world and local axes agree and the results can be
    // added up by hand.
    parent.GetNode().SetPosition({10, 0, 0});
    engine::SceneObject& child = engine.CreateObject("child", &parent.GetNode());
    engine::Node& node = child.GetNode();
    TransformExtensions::Set_Y(node, 3);
    TransformExtensions::SetLocal_X(node, 1);
    TransformExtensions::Add({node}, {0, 0, 2});
    TransformExtensions::AddLocal_Y(node, 1);
    // From (10, 0, 0): world y is set to 3, local x of 1 gives 10 + 1 = 11, z gains 2 and local y
    // gains 1, so y ends at 4.
    ExpectNear(node.Position(), {11, 4, 2});
    node.SetLocalEulerAngles({10, 20, 30});
    node.SetLocalScale({2, 2, 2});
    // Zero means the neutral transform: position and angles become 0, but the scale becomes 1.
    TransformExtensions::SetZero(&node);
    ExpectNear(node.LocalPosition(), {0, 0, 0});
    ExpectNear(node.LocalEulerAngles(), {0, 0, 0});
    ExpectNear(node.LocalScale(), {1, 1, 1});
    TransformExtensions::SetZero(nullptr);
}

// Several seeds are tried so that the fixed place of the first element cannot be the luck of one
// shuffle. With two elements only one order is left, the swapped one.
TEST(ToolUnit, RandomSortAlwaysPutsTheFirstElementLast) {
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        engine::Random::Seed(seed);
        EXPECT_EQ(ToolUnit::RandomSort(std::vector<int>{7}), std::vector<int>{7});
        EXPECT_EQ(ToolUnit::RandomSort(std::vector<std::string>{"a", "b"}), (std::vector<std::string>{"b", "a"}));
        const std::vector<int> input{1, 2, 3, 4, 5};
        std::vector<int> sorted = ToolUnit::RandomSort(input);
        // Has to be checked before the sort below, which puts the elements back in order to show
        // that none was lost or doubled.
        EXPECT_EQ(sorted.back(), 1);
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, input);
    }
    EXPECT_TRUE(ToolUnit::RandomSort(std::vector<int>{}).empty());
}

TEST(ToolUnit, DecodeTimeNeedsTheWholeFormat) {
    const auto time = ToolUnit::DecodeTime("2026-12-24 20:45:00", "%Y-%m-%d %H:%M:%S");
    ASSERT_TRUE(time.has_value());
    // tm_year counts from 1900, so 2026 reads as 126.
    EXPECT_EQ(time->tm_year, 126);
    EXPECT_EQ(time->tm_mday, 24);
    EXPECT_EQ(time->tm_min, 45);
    // Both a text that ends early and one with characters left over are refused; a partly filled
    // time is never returned in these cases.
    EXPECT_FALSE(ToolUnit::DecodeTime("2026-12-24", "%Y-%m-%d %H:%M:%S").has_value());
    EXPECT_FALSE(ToolUnit::DecodeTime("2026-12-24 20:45:00 extra", "%Y-%m-%d %H:%M:%S").has_value());
    EXPECT_FALSE(ToolUnit::IsUITouched());  // no finger down, no engine: an answer, not a crash
}

TEST(Util, NumbersFromText) {
    const struct {
        const char* text;
        // The whole text must be one number with at most one sign and optional spaces around it.
        // "12abc" gives 0, not 12, and one above the 32-bit maximum gives 0 instead of wrapping or
        // clamping. As failure is also 0, a caller cannot tell it from a real zero.
        int value;
    } cases[] = {{"42", 42},        {" -7 ", -7}, {"+3", 3},  {"12abc", 0},
                 {"", 0},           {"abc", 0},   {"1.5", 0}, {"2147483647", 2147483647},
                 {"2147483648", 0}, {"- 1", 0},   {"+-5", 0}, {"++5", 0},
                 {"+", 0}};
    for (const auto& c : cases) EXPECT_EQ(Util::ConvertStringToInt32(c.text), c.value) << c.text;
    EXPECT_EQ(Util::ParseToMinInt2(" +15"), 15);
    // The cast picks the pointer overload, for which null counts as empty.
    EXPECT_TRUE(Util::IsNullOrEmpty(static_cast<const std::string*>(nullptr)));
    EXPECT_TRUE(Util::IsNullOrEmpty(""));
    EXPECT_FALSE(Util::IsNullOrEmpty("x"));
}

TEST_F(GameTools, TheActiveChildAndTheActiveParent) {
    engine::SceneObject& a = engine.CreateObject("a", &parent.GetNode());
    engine::SceneObject& b = engine.CreateObject("b", &parent.GetNode());
    a.SetActive(false);
    b.SetActive(false);
    EXPECT_EQ(Util::GetActiveSceneObject(parent.GetNode()), nullptr);
    b.SetActive(true);
    // The first child is still inactive, so the search has to go past it to the second.
    EXPECT_EQ(Util::GetActiveSceneObject(parent.GetNode()), &b);

    // The list form looks at each element's parent only.
    engine::SceneObject& hidden = engine.CreateObject("hidden");
    hidden.SetActive(false);
    engine::SceneObject& underHidden = engine.CreateObject("underHidden", &hidden.GetNode());
    engine::SceneObject& root = engine.CreateObject("root");
    // The first element has no parent and the second has an inactive one, so both are passed over.
    // The third is returned although it is inactive itself, because its parent is active.
    EXPECT_EQ(Util::GetActiveSceneObject(std::vector<engine::SceneObject*>{&root, &underHidden, &a}), &a);
    // A null element is skipped, and a list without a match gives null.
    EXPECT_EQ(Util::GetActiveSceneObject(std::vector<engine::SceneObject*>{&root, nullptr}), nullptr);

    a.AddComponent<Marker>();
    b.AddComponent<Marker>();
    EXPECT_EQ(Util::GetT<Marker>(parent).size(), 1u);  // the inactive child is not searched
}

TEST(Util, TextureToRenderTextureHalvesTheSize) {
    engine::LogCapture log;
    const engine::Texture texture(101, 50);
    const auto target = Util::Texture2D2RenderTexture(texture);
    ASSERT_NE(target, nullptr);
    // Halving is integer division: 101 / 2 gives 50, and 50 / 2 gives 25.
    EXPECT_EQ(target->Width(), 50);
    EXPECT_EQ(target->Height(), 25);
    EXPECT_EQ(target->DepthBits(), 0);
    // The conversion leaves its target active. The test therefore clears the active target at the
    // end, before the local pointer releases the texture.
    EXPECT_EQ(engine::RenderTexture::Active(), target.get());

    const auto back = Util::RenderTexture2Texture2D(*target);
    EXPECT_EQ(back->Width(), 50);
    EXPECT_EQ(back->Height(), 25);
    EXPECT_EQ(back->Format(), engine::TextureFormat::ARGB32);
    EXPECT_EQ(back->WrapMode(), engine::TextureWrapMode::Clamp);
    engine::RenderTexture::SetActive(nullptr);
}

TEST_F(GameTools, TriggerContactsArePassedOnWithTheirPhase) {
    engine::SceneObject& zone = engine.CreateObject("zone");
    // The collider is made a trigger in the setup function, so it never takes part as a solid one.
    zone.AddComponent<engine::SphereCollider>([](engine::SphereCollider& c) { c.isTrigger = true; });
    auto& relay = zone.AddComponent<CommonColliderTrigger>();
    engine::SceneObject& ball = engine.CreateObject("ball");
    ball.GetNode().SetPosition({10, 0, 0});
    ball.AddComponent<engine::SphereCollider>();

    Steps(2);  // no subscriber yet: nothing to hear, nothing breaks
    std::vector<int> phases;
    // The handler receives the object carrying the relay, the phase and the other collider. Phase
    // 0 is the first contact, 1 is each further frame inside and 2 is the end of the contact.
    relay.OnTriggerEvent.Add([&](engine::SceneObject& self, int phase, engine::Collider& other) {
        EXPECT_EQ(&self, &zone);
        EXPECT_EQ(&other.Owner(), &ball);
        phases.push_back(phase);
    });
    Steps(2);
    EXPECT_TRUE(phases.empty());
    ball.GetNode().SetPosition({0.5f, 0, 0});
    Steps(3);
    ball.GetNode().SetPosition({10, 0, 0});
    Steps(2);
    // Three steps inside give one 0 and two 1s. Of the two steps outside, the first gives 2 and
    // the second gives nothing.
    EXPECT_EQ(phases, (std::vector<int>{0, 1, 1, 2}));
}

// Holds a pointer to its own type, so a copy has to follow a nested object as well as handle a
// null pointer at the end of the chain.
struct Outfit {
    std::string name;
    std::vector<int> colours;
    std::shared_ptr<Outfit> spare;
    template <typename Archive>
    void serialize(Archive& archive) {
        // Both serializing copies see only what is listed here; a field left out would arrive with
        // its default value.
        archive(CEREAL_NVP(name), CEREAL_NVP(colours), CEREAL_NVP(spare));
    }
};

TEST_F(GameTools, DeepCopiesShareNothingWithTheSource) {
    auto source = std::make_shared<Outfit>();
    source->name = "suit_000_01";
    source->colours = {1, 2, 3};
    source->spare = std::make_shared<Outfit>();
    source->spare->name = "shoes_000_01";

    // Both formats must meet the same expectations, so a difference between them shows up as a
    // failure in one round.
    for (const auto& copy : {DeepCloneTool::DeepCopyByBinary(source), DeepCloneTool::DeepCopyByXml(source)}) {
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy.get(), source.get());
        EXPECT_EQ(copy->name, "suit_000_01");
        EXPECT_EQ(copy->colours, source->colours);
        ASSERT_NE(copy->spare, nullptr);
        // The nested object must be a new one too; sharing it would let a change in the copy reach
        // the source.
        EXPECT_NE(copy->spare.get(), source->spare.get());
        EXPECT_EQ(copy->spare->name, "shoes_000_01");
        EXPECT_EQ(copy->spare->spare, nullptr);
    }
    EXPECT_EQ(DeepCloneTool::DeepCopyByBinary(std::shared_ptr<Outfit>()), nullptr);
    EXPECT_EQ(DeepCloneTool::DeepCopyByReflection(std::string("text")), "text");

    // Reflection copies the fields named here, so the type has to be registered before the copy is
    // asked for.
    engine::ComponentFields<Stats>("ToolsTestStats")
        .Field("level", &Stats::level)
        .Field("title", &Stats::title)
        .Field("scores", &Stats::scores);
    Stats& stats = parent.AddComponent<Stats>();
    stats.level = 9;
    stats.title = "star";
    stats.scores = {10, 20};
    engine::SceneObject& other = engine.CreateObject("other");
    // The copy is attached to the second object and returned as a base pointer. The cast gives
    // null if the type is wrong, which the next line catches.
    auto* copy = dynamic_cast<Stats*>(DeepCloneTool::DeepCopyByReflection(stats, other));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(&copy->Owner(), &other);
    EXPECT_EQ(copy->level, 9);
    EXPECT_EQ(copy->title, "star");
    EXPECT_EQ(copy->scores, stats.scores);
    stats.scores.push_back(30);
    // The source now holds three scores; a copy that still has two owns its own vector.
    EXPECT_EQ(copy->scores.size(), 2u);

    // Without registered fields there is nothing to copy by: the result is null, with one error
    // line.
    EXPECT_EQ(DeepCloneTool::DeepCopyByReflection(parent.AddComponent<NotRegistered>(), other), nullptr);
    EXPECT_EQ(log.CountContaining("DeepCloneTool->DeepCopyByReflection: type ["), 1);
}

}  // namespace
