// The core library's helpers: random picks without repeats, angle wrapping, dictionaries, clones and waits.
#include "core/DictionaryUtil.h"
#include "core/Extensions.h"
#include "core/ListUtil.h"
#include "core/MathUtil.h"
#include "core/NonRepeatRandom.h"
#include "core/ObjectUtil.h"
#include "core/RayUtil.h"
#include "core/SerializableDictionary.h"
#include "core/SerializableHashSet.h"
#include "core/TransformUtil.h"
#include "core/WaitUtil.h"
#include "engine/anim/AnimationPlayer.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/media/Camera.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Platform.h"
#include "engine/sequence/Sequence.h"
#include "tests/support/Frames.h"

#include <gtest/gtest.h>
#include <cereal/archives/binary.hpp>
#include <cereal/archives/json.hpp>
#include <cereal/types/string.hpp>

#include <set>
#include <sstream>
#include <string>
#include <vector>

using core::MathUtil;
using core::NonRepeatRandom;
using core::ObjectUtil;
using core::TransformUtil;

namespace {

using fixture::kFrame;

// An empty component, used wherever a test needs something to add, find, remove or run a sequence
// on.
class Host : public engine::Component {};
// No test adds this type through a template call, so a request by type value alone finds no way to
// make one.
class Unregistered : public engine::Component {};

// Compares each axis on its own with a tolerance of 1e-4, which absorbs the rounding of nested
// transforms.
void ExpectNear(const glm::vec3& a, const glm::vec3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(NonRepeatRandom, PassesNeverRepeatAnIdAcrossTheirBoundary) {
    // Forty seeds give many different orders, so a repeat that shows up only in some shuffles is
    // still likely to be met. The seed goes into each message, so a failing order can be replayed.
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        engine::Random::Seed(seed);
        NonRepeatRandom random(3);
        std::vector<int> draws;
        // 3 + 2 * 10 = 23 draws: one full pass of three ids and then ten passes of two.
        for (int i = 0; i < 3 + 2 * 10; ++i) draws.push_back(random.RandomId());

        // The first pass gives each id once, in any order, so the draws are compared as a set.
        EXPECT_EQ(std::set<int>(draws.begin(), draws.begin() + 3), (std::set<int>{0, 1, 2})) << "seed " << seed;
        for (std::size_t i = 1; i < draws.size(); ++i) {
            // Holds across pass boundaries too. After 2, 0, 1 the next pass may go 0, 2 but may
            // not begin with 1.
            EXPECT_NE(draws[i], draws[i - 1]) << "seed " << seed << " draw " << i;
            EXPECT_GE(draws[i], 0);
            EXPECT_LT(draws[i], 3);
        }
        // After the first pass of three, each pass has two different ids.
        for (std::size_t i = 3; i + 1 < draws.size(); i += 2) EXPECT_NE(draws[i], draws[i + 1]);

        // Reset starts a full pass again.
        random.Reset();
        // Three different ids in three draws prove a full pass. A shorter pass of two would have
        // to start another within these draws.
        std::set<int> again;
        for (int i = 0; i < 3; ++i) again.insert(random.RandomId());
        EXPECT_EQ(again.size(), 3u);
    }
}

TEST(NonRepeatRandom, OneAndNoIds) {
    // With a single id a repeat cannot be avoided, so 0 comes back each time. A count of zero or
    // less has no id to give and answers -1.
    NonRepeatRandom one(1);
    NonRepeatRandom none(0);
    NonRepeatRandom negative(-2);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(one.RandomId(), 0);
        EXPECT_EQ(none.RandomId(), -1);
        EXPECT_EQ(negative.RandomId(), -1);
    }
    EXPECT_EQ(one.Count(), 1);
    EXPECT_EQ(none.Count(), 0);
}

TEST(MathUtil, WrapAngleLandsInTheHalfTurnRange) {
    // Whole turns are taken off or added until the angle is in range: 540 - 360 = 180, -190 + 360
    // = 170, 181 - 360 = -179. Both ends belong to the range and are kept apart, so -900 + 720
    // stays at -180 and does not become 180.
    const struct {
        float in, out;
    } cases[] = {{540.0f, 180.0f},  {-190.0f, 170.0f}, {180.0f, 180.0f},   {-180.0f, -180.0f},
                 {181.0f, -179.0f}, {720.0f, 0.0f},    {-900.0f, -180.0f}, {45.0f, 45.0f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(MathUtil::WrapAngle(c.in), c.out) << c.in;

    // A huge or infinite angle comes back at once instead of spinning the loop forever.
    const float huge = MathUtil::WrapAngle(1.0e30f);
    EXPECT_GE(huge, -180.0f);
    EXPECT_LE(huge, 180.0f);
    // No finite angle stands for infinity, so it is handed back as it came.
    EXPECT_TRUE(std::isinf(MathUtil::WrapAngle(std::numeric_limits<float>::infinity())));
}

TEST(MathUtil, ApproximatelyIncludesTheRangeItself) {
    // The default tolerance accepts a difference of about 0.0001 and refuses 0.001 below. The
    // third argument replaces it, and with 0.00001 the same pair no longer matches.
    EXPECT_TRUE(MathUtil::Approximately(1.0, 1.0001));
    EXPECT_FALSE(MathUtil::Approximately(1.0, 1.0001, 0.00001));
    EXPECT_TRUE(MathUtil::Approximately(-2.5, -2.5));
    EXPECT_FALSE(MathUtil::Approximately(0.0, 0.001));
}

struct Item {
    std::string key;
    int value;
};

// Items are taken in order and a key that is already there is skipped: "a" keeps 1 and loses 3,
// "b" keeps 2 and loses 4, so five items leave three entries.
TEST(DictionaryUtil, RepeatedKeysKeepTheFirstItem) {
    const std::vector<Item> items{{"a", 1}, {"b", 2}, {"a", 3}, {"b", 4}, {"c", 5}};
    const auto byKey = core::DictionaryUtil::Create(
        items, [](const Item& i) { return i.key; }, [](const Item& i) { return i.value; });
    EXPECT_EQ(byKey.size(), 3u);
    EXPECT_EQ(byKey.at("a"), 1);
    EXPECT_EQ(byKey.at("b"), 2);
    EXPECT_EQ(byKey.at("c"), 5);

    // Without a value selector the whole item becomes the value.
    const auto items2 = core::DictionaryUtil::Create(items, [](const Item& i) { return i.key; });
    EXPECT_EQ(items2.at("a").value, 1);

    const std::vector<Item>* absent = nullptr;
    // The pointer form returns an optional, so a missing list can be told apart from an empty one.
    EXPECT_FALSE(core::DictionaryUtil::Create(absent, [](const Item& i) { return i.key; }).has_value());
}

TEST(DictionaryUtil, LookupsOnAbsentKeysAndDictionaries) {
    std::unordered_map<std::string, int> dict{{"x", 7}};
    const std::unordered_map<std::string, int>* none = nullptr;
    EXPECT_EQ(core::DictionaryUtil::GetValue(dict, "x"), 7);
    // Reading an absent key gives a zero value and must not insert it, which the contains check
    // below confirms.
    EXPECT_EQ(core::DictionaryUtil::GetValue(dict, "y"), 0);
    EXPECT_EQ(core::DictionaryUtil::GetValue(none, "x"), 0);
    EXPECT_FALSE(dict.contains("y"));

    *core::DictionaryUtil::GetOrAddNewValue(&dict, "n") += 3;
    EXPECT_EQ(dict.at("n"), 3);
    // An existing value is returned as it is, not reset to a new one.
    EXPECT_EQ(*core::DictionaryUtil::GetOrAddNewValue(&dict, "x"), 7);
    using Map = std::unordered_map<std::string, int>;
    // The map type is spelled out because it cannot be deduced from nullptr. Without a dictionary
    // there is nowhere to add, so the result is null.
    EXPECT_EQ(core::DictionaryUtil::GetOrAddNewValue<Map>(nullptr, "x"), nullptr);
    // Unlike GetValue, this adds the absent key with its default value.
    EXPECT_EQ(core::DictionaryUtil::GetOrAddDefaultValue(dict, "d"), 0);
    EXPECT_TRUE(dict.contains("d"));

    int sum = 0;
    core::DictionaryUtil::ForEach(dict, std::function<void(const int&)>([&](const int& v) { sum += v; }));
    // The dictionary now has x = 7, n = 3 and d = 0, so the values add up to 10.
    EXPECT_EQ(sum, 10);
    std::string keys;
    core::DictionaryExtensions::ForEach(dict, std::function<void(const std::string&, const int&)>(
                                                  [&](const std::string& k, const int&) { keys += k; }));
    // An unordered map promises no order, so only the total length of the three one-letter keys is
    // checked.
    EXPECT_EQ(keys.size(), 3u);
    // The action would set sum to -1, so a sum still at 10 shows that it never ran for a missing
    // dictionary.
    core::DictionaryUtil::ForEach(none, std::function<void(const int&)>([&](const int&) { sum = -1; }));
    // Calling an empty std::function throws, so the helper has to notice it and do nothing.
    core::DictionaryUtil::ForEach(dict, std::function<void(const int&)>());
    EXPECT_EQ(sum, 10);
}

TEST(ListUtil, CopiesAndRandomItems) {
    EXPECT_EQ(core::ListUtil::Create(3, std::string("a")), (std::vector<std::string>{"a", "a", "a"}));
    // A negative count is treated as nothing to copy.
    EXPECT_TRUE(core::ListUtil::CreateArray(-1, 5).empty());
    const std::vector<int> empty;
    // An empty list and a missing one both give the element type's zero value, so a caller cannot
    // tell this from a stored 0.
    EXPECT_EQ(core::ListUtil::GetRandomItem(empty), 0);
    EXPECT_EQ(core::ListUtil::GetRandomItem<int>(nullptr), 0);
    const std::vector<int> list{4, 5, 6};
    std::set<int> seen;
    // With three items and even picks, the chance of missing a given one 200 times is (2/3)^200,
    // which is negligible.
    for (int i = 0; i < 200; ++i) seen.insert(core::ListUtil::GetRandomItem(list));
    EXPECT_EQ(seen, (std::set<int>{4, 5, 6}));
}

TEST(SerializableContainers, RoundTripAndHandEditedLists) {
    core::SerializableDictionary<std::string, int> dict;
    dict["one"] = 1;
    dict["two"] = 2;
    std::stringstream binary;
    {
        // The inner block ends the archive's life before the stream is read, since cereal output
        // archives may finish their writing only on destruction.
        cereal::BinaryOutputArchive out(binary);
        out(dict);
    }
    core::SerializableDictionary<std::string, int> back;
    {
        cereal::BinaryInputArchive in(binary);
        in(back);
    }
    using Map = std::unordered_map<std::string, int>;
    // The casts compare the two as plain maps, by content and without regard to order.
    EXPECT_EQ(static_cast<const Map&>(back), static_cast<const Map&>(dict));

    // A longer key list is cut to the values; a repeated key is reported and the first pair stays.
    engine::LogCapture log;
    // Cereal names the first unnamed value "value0". There are four keys and three values, so "z"
    // is dropped. "a" at index 2 is already taken, so its value 3 is dropped too, leaving a = 1
    // and b = 2.
    std::stringstream json(R"({"value0": {"keys": ["a", "b", "a", "z"], "values": [1, 2, 3]}})");
    core::SerializableDictionary<std::string, int> edited;
    {
        cereal::JSONInputArchive in(json);
        in(edited);
    }
    EXPECT_EQ(edited.size(), 2u);
    EXPECT_EQ(edited.at("a"), 1);
    EXPECT_EQ(edited.at("b"), 2);
    EXPECT_EQ(log.CountContaining("SerializableDictionary->OnAfterDeserialize: key at [2] is ALREADY"), 1);

    // The repeated 3 collapses into one element, as in any set.
    std::stringstream setJson(R"({"value0": {"values": [3, 1, 3, 2]}})");
    core::SerializableHashSet<int> set;
    {
        cereal::JSONInputArchive in(setJson);
        in(set);
    }
    EXPECT_EQ(set, (std::unordered_set<int>{1, 2, 3}));
    // Rebuilds the list to be written from the set itself. Four values were read, but three are
    // written back.
    set.OnBeforeSerialize();
    EXPECT_EQ(set.SerializedValues().size(), 3u);
}

class SceneUtilities : public ::testing::Test {
protected:
    void Steps(int frames) {
        for (int i = 0; i < frames; ++i) engine.Step(kFrame);
    }
    // Declared before the engine, so it captures what the engine logs while starting and is still
    // there while the engine is torn down. The parent comes last because it is made by the engine.
    engine::LogCapture log;
    engine::Engine engine;
    engine::SceneObject& parent = engine.CreateObject("parent");
};

TEST_F(SceneUtilities, InstantiateOrCreateWithAMissingPathResetsUnderTheParent) {
    // The parent gets a position, a rotation and a scale that all differ from the defaults, so any
    // of them leaking into the child's local values would show.
    parent.GetNode().SetPosition({1, 2, 3});
    parent.GetNode().SetEulerAngles({0, 90, 0});
    parent.GetNode().SetLocalScale({2, 2, 2});

    // Plain Instantiate reports a path without a template by returning null. The OrCreate form
    // below makes an empty object instead, which is why it can return a reference.
    EXPECT_EQ(ObjectUtil::Instantiate(std::string_view("no/such/template"), &parent.GetNode()), nullptr);
    EXPECT_EQ(ObjectUtil::Instantiate(std::string_view(""), &parent.GetNode()), nullptr);

    engine::SceneObject& made = ObjectUtil::InstantiateOrCreate(std::string_view("no/such/template"), &parent.GetNode(),
                                                                TransformUtil::StayOption::Reset);
    EXPECT_EQ(made.Parent(), &parent);
    // The child's world position equals the parent's because its own local offset is zero.
    ExpectNear(made.GetNode().Position(), {1, 2, 3});
    ExpectNear(made.GetNode().LocalPosition(), {0, 0, 0});
    ExpectNear(made.GetNode().LocalScale(), {1, 1, 1});
    const glm::quat r = made.GetNode().LocalRotation();
    // A quaternion and its negative are the same rotation, so the absolute value of w is compared.
    // 1 means no rotation.
    EXPECT_NEAR(std::abs(r.w), 1.0f, 1e-5f);

    // The typed form falls back in the same way and also puts the component on the new object.
    Host* host = ObjectUtil::InstantiateOrCreate<Host>(std::string_view("missing"), &parent.GetNode());
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->Owner().Parent(), &parent);
}

TEST_F(SceneUtilities, StayOptionsOfInstantiateAndSetParent) {
    parent.GetNode().SetPosition({10, 0, 0});
    parent.GetNode().SetLocalScale({2, 2, 2});
    engine::SceneObject& source = engine.CreateObject("source");
    source.GetNode().SetLocalPosition({1, 1, 1});

    // With no option given the local values are kept: the world position is 10 + 2 * 1 = 12 on x
    // and 2 * 1 = 2 on y and z.
    engine::SceneObject* local = ObjectUtil::Instantiate(&source, &parent.GetNode());
    ASSERT_NE(local, nullptr);
    ExpectNear(local->GetNode().LocalPosition(), {1, 1, 1});
    ExpectNear(local->GetNode().Position(), {12, 2, 2});

    engine::SceneObject* world = ObjectUtil::Instantiate(&source, &parent.GetNode(), TransformUtil::StayOption::World);
    ASSERT_NE(world, nullptr);
    // World keeps the source's place in the scene, so the parent's offset and scale are
    // compensated in the local values.
    ExpectNear(world->GetNode().Position(), {1, 1, 1});

    engine::SceneObject* reset = ObjectUtil::Instantiate(&source, &parent.GetNode(), TransformUtil::StayOption::Reset);
    ASSERT_NE(reset, nullptr);
    ExpectNear(reset->GetNode().Position(), {10, 0, 0});

    engine::SceneObject& moved = engine.CreateObject("moved");
    moved.GetNode().SetLocalPosition({3, 0, 0});
    TransformUtil::SetParent(moved.GetNode(), &parent.GetNode(), TransformUtil::StayOption::World);
    ExpectNear(moved.GetNode().Position(), {3, 0, 0});
    // To stay at world x = 3 under a parent at 10 with scale 2, the local x must be (3 - 10) / 2 =
    // -3.5.
    ExpectNear(moved.GetNode().LocalPosition(), {-3.5f, 0, 0});

    // One helper works in world space and the other in local space. Half a local unit is one world
    // unit under scale 2, so x goes from 3 to 4 while y becomes 5.
    core::TransformExtensions::SetPosY(moved.GetNode(), 5);
    core::TransformExtensions::AddLocalPosX(moved.GetNode(), 0.5f);
    ExpectNear(moved.GetNode().Position(), {4, 5, 0});
}

TEST_F(SceneUtilities, ChildrenGoAtTheEndOfTheFrameAndLayersSkipTheNode) {
    engine::SceneObject& a = engine.CreateObject("a", &parent.GetNode());
    engine::SceneObject& b = engine.CreateObject("b", &a.GetNode());
    engine.CreateObject("c", &parent.GetNode());

    // Reaches the whole subtree, so the grandchild b changes as well, but the node it is called on
    // keeps its layer.
    TransformUtil::SetChildLayer(parent.GetNode(), 5);
    EXPECT_EQ(parent.Layer(), 0);
    EXPECT_EQ(a.Layer(), 5);
    EXPECT_EQ(b.Layer(), 5);
    TransformUtil::SetSelfAndChildLayer(parent.GetNode(), 7);
    EXPECT_EQ(parent.Layer(), 7);
    EXPECT_EQ(b.Layer(), 7);

    TransformUtil::RemoveAllChildren(parent.GetNode());
    // Removal is only requested so far. The count is 2 and not 3 because b hangs below a and is no
    // direct child.
    EXPECT_EQ(parent.GetNode().ChildCount(), 2);
    Steps(1);
    EXPECT_EQ(parent.GetNode().ChildCount(), 0);
}

TEST_F(SceneUtilities, GetOrAddComponentByTypeValue) {
    Host* first = ObjectUtil::GetOrAddComponent<Host>(parent);
    EXPECT_EQ(core::SceneObjectExtensions::GetOrAddComponent<Host>(parent), first);
    // The lookup by type value finds the Host already present, so it returns the same component
    // and logs nothing.
    EXPECT_EQ(ObjectUtil::GetOrAddComponent(parent, std::type_index(typeid(Host))), first);
    EXPECT_TRUE(log.Lines().empty());

    EXPECT_EQ(ObjectUtil::GetOrAddComponent(parent, std::type_index(typeid(Unregistered))), nullptr);
    // The message is matched in two pieces because the type name between them depends on the
    // compiler.
    EXPECT_EQ(log.CountContaining("SceneObjectUtil->GetOrAddComponent: component ["), 1);
    EXPECT_EQ(log.CountContaining("] can NOT be added."), 1);

    ObjectUtil::RemoveComponent<Host>(parent);
    // Removing a component also takes effect during the step, not at the call.
    Steps(1);
    EXPECT_EQ(parent.GetComponent<Host>(), nullptr);
}

TEST_F(SceneUtilities, WaitsRunTheirActionWhenTheWaitIsOver) {
    Host& host = parent.AddComponent<Host>();
    // The until counter is shared by the last two waits: the one for the next frame brings it to
    // 1, and the one for the flag brings it to 2.
    int now = 0, afterTwo = 0, timed = 0, until = 0;
    bool flag = false;
    (void)engine::StartSequence(host, core::WaitUtil::WaitForFrame(0, [&] { ++now; }));
    (void)engine::StartSequence(host, core::WaitUtil::WaitForFrame(-3, [&] { ++now; }));
    // A count of zero or below runs the action inside StartSequence itself, before any step.
    EXPECT_EQ(now, 2);  // no frame waited
    (void)engine::StartSequence(host, core::WaitUtil::WaitForFrame(2, [&] { ++afterTwo; }));
    (void)engine::StartSequence(host, core::WaitUtil::WaitForTime(0.5f, [&] { ++timed; }));
    (void)engine::StartSequence(host, core::WaitUtil::WaitUntil([&] { return flag; }, [&] { ++until; }));
    (void)engine::StartSequence(host, core::WaitUtil::WaitForYield(engine::WaitNextFrame(), [&] { ++until; }));

    Steps(1);
    EXPECT_EQ(afterTwo, 0);
    EXPECT_EQ(until, 1);
    Steps(1);
    EXPECT_EQ(afterTwo, 1);
    // The condition is looked at again in the next step, so setting the flag does not run the
    // action by itself.
    flag = true;
    Steps(1);
    EXPECT_EQ(until, 2);
    EXPECT_EQ(timed, 0);
    // 33 frames have gone by in all after this, enough to cover the wait of 0.5 s. The counter at
    // 1 shows that the action ran once and did not repeat.
    Steps(30);
    EXPECT_EQ(timed, 1);
    EXPECT_EQ(now, 2);
}

TEST(RayUtil, PointsOnAPlaneAndTheDefaultMask) {
    // -5 has every bit set except bit 2, so the default mask leaves out one layer.
    EXPECT_EQ(core::RayUtil::kDefaultLayerMask, -5);
    // The direction is not of unit length. For y = 0 the ray needs t = 10 / 2 = 5, which gives x =
    // 5; for x = 1 it needs t = 1, which gives y = 10 - 2 = 8.
    const engine::Ray ray{{0, 10, 0}, {1, -2, 0}};
    ExpectNear(core::RayUtil::GetWorldPosByY(ray, 0), {5, 0, 0});
    ExpectNear(core::RayUtil::GetWorldPosByX(ray, 1), {1, 8, 0});
    // The direction has no z part, so the plane z = 3 is never reached and the division by zero
    // gives a point that is not finite. Callers have to check for this.
    EXPECT_FALSE(std::isfinite(core::RayUtil::GetWorldPosByZ(ray, 3).x));
}

TEST_F(SceneUtilities, CastsSkipTheIgnoreRaycastLayerUnlessAsked) {
    // A fixed size makes the pixel positions below predictable: (270, 480) is the middle of a 540
    // by 960 screen.
    engine::Platform::SetScreenSize(540, 960);
    engine::SceneObject& eye = engine.CreateObject("camera");
    const engine::Camera& camera = eye.AddComponent<engine::Camera>();
    engine::SceneObject& target = engine.CreateObject("target");
    target.GetNode().SetPosition({0, 0, 10});
    auto& sphere = target.AddComponent<engine::SphereCollider>();

    engine::RaycastHit hit;
    EXPECT_TRUE(core::RayUtil::RaycastByWorldPos(camera, {0, 0, 10}, hit));
    // The sphere's centre is 10 away and its surface is met one radius earlier, at 10 - 0.5 = 9.5.
    // That also puts it beyond the reach of 5 used below.
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
    EXPECT_EQ(core::RayUtil::RaycastByViewPort(camera, {0.5f, 0.5f, 0}), &sphere);
    EXPECT_EQ(core::RayUtil::RaycastByScreenPos(camera, {270, 480, 0}, 5.0f), nullptr);  // out of reach

    target.SetLayer(engine::Physics::kIgnoreRaycastLayer);
    EXPECT_EQ(core::RayUtil::RaycastByWorldPos(camera, {0, 0, 10}), nullptr);
    // ~0 sets every bit, so the ignored layer is included again when a caller asks for it.
    EXPECT_EQ(core::RayUtil::RaycastByWorldPos(camera, {0, 0, 10}, core::RayUtil::kInfinity, ~0), &sphere);
    // The screen size is global state and would otherwise carry over into later tests.
    engine::Platform::Reset();
}

TEST_F(SceneUtilities, SamplingPosesOnceAndLeavesTheClipStill) {
    engine::SceneObject& arm = engine.CreateObject("arm", &parent.GetNode());
    // The single channel moves "arm", found below the object with the player, from x = 0 to x = 10
    // within 2 s, so x is five times the time in seconds.
    auto clip = std::make_shared<engine::AnimationClip>();
    clip->name = "slide";
    clip->channels.push_back({"arm",
                              engine::ChannelTarget::Translation,
                              engine::KeyInterpolation::Linear,
                              {0, 2},
                              {glm::vec4(0, 0, 0, 0), glm::vec4(10, 0, 0, 0)}});
    // The length is derived from the keys, so it has to be worked out again after channels are
    // added by hand. Normalised sampling depends on it.
    clip->RecalculateLength();
    // Automatic playing is switched off by the initialiser that AddComponent takes, so that only
    // the sampling calls pose the arm.
    auto& player =
        parent.AddComponent<engine::AnimationPlayer>([](engine::AnimationPlayer& p) { p.playAutomatically = false; });
    player.AddClip(clip);

    EXPECT_EQ(core::AnimationUtil::GetAnimState(player, "missing"), nullptr);
    // An unknown clip name leaves the pose alone.
    core::AnimationUtil::Sample(player, 0.5f, "missing");
    ExpectNear(arm.GetNode().LocalPosition(), {0, 0, 0});

    // The last argument makes the time a fraction of the clip: 0.25 * 2 s = 0.5 s, so x = 2.5.
    // Without it, as in the next call, the time is in seconds and 1.5 s gives 7.5.
    core::AnimationExtensions::Sample(player, 0.25f, "slide", true);  // a quarter of 2 s
    ExpectNear(arm.GetNode().LocalPosition(), {2.5f, 0, 0});
    core::AnimationUtil::Sample(player, 1.5f, "slide");
    ExpectNear(arm.GetNode().LocalPosition(), {7.5f, 0, 0});
    ASSERT_NE(core::AnimationUtil::GetAnimState(player, "slide"), nullptr);
    // Sampling leaves the state disabled. If it stayed enabled, the thirty frames below would move
    // the arm away from 7.5.
    EXPECT_FALSE(core::AnimationUtil::GetAnimState(player, "slide")->enabled);
    Steps(30);
    ExpectNear(arm.GetNode().LocalPosition(), {7.5f, 0, 0});
}

}  // namespace
