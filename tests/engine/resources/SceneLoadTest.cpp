/*
 * Loads scene fixtures through SceneManager and checks hook order, object state, the change from
 * one scene to the next, and the single error line a broken file gives. Journal is a shared list
 * that the components' hooks write to; it is cleared between steps and compared as a whole, so
 * both order and extra entries count. A load asked for outside a frame is done when LoadScene
 * returns, while one asked for from a hook waits for the end of a frame. The last part runs one
 * test over a table of broken files.
 */
#include "engine/resources/SceneManager.h"

#include "TestComponents.h"

#include <gtest/gtest.h>

using namespace engine;
using restest::Journal;
using restest::Linker;
using restest::Probe;

namespace {

using Lines = std::vector<std::string>;

// Members are built from top to bottom: the root has to be set before the engine, and scenes is
// taken from the engine. They are destroyed in reverse, so the engine goes while the root is still
// in place.
struct SceneLoad : ::testing::Test {
    restest::FixtureRoot root;
    Engine engine;
    SceneManager& scenes = engine.GetSubsystem<SceneManager>();
};

}  // namespace

// Each component gets Create and Enable together before the next one has its turn, parents before
// children. "peer E" in the first entry shows that references are already filled when the first
// hook runs, even to objects further down. E2 is a disabled component, so it gets Create but
// neither Enable nor Start. B is inactive and keeps its child D out of the list as well.
TEST_F(SceneLoad, HooksRunInFileOrderBeforeAnyStart) {
    ASSERT_TRUE(scenes.LoadScene("scenes/Lifecycle")) << scenes.LastError();
    EXPECT_EQ(scenes.ActiveScene(), "scenes/Lifecycle");
    EXPECT_EQ(Journal(),
              (Lines{"A:Create(peer E)", "A:Enable", "C:Create", "C:Enable", "E:Create", "E:Enable", "E2:Create"}));

    Journal().clear();
    engine.Step(1.0f / 60);
    EXPECT_EQ(Journal(), (Lines{"A:Start", "C:Start", "E:Start"}));

    // The inactive object is created when it first becomes active, its child with it.
    Journal().clear();
    engine.Find("B")->SetActive(true);
    EXPECT_EQ(Journal(), (Lines{"B:Create", "B:Enable", "D:Create", "D:Enable"}));
    Journal().clear();
    engine.Step(1.0f / 60);
    EXPECT_EQ(Journal(), (Lines{"B:Start", "D:Start"}));
}

TEST_F(SceneLoad, ObjectsTakeTheirPoseRectAndFlags) {
    ASSERT_TRUE(scenes.LoadScene("scenes/Lifecycle")) << scenes.LastError();
    // The roots are A, B and E; C, D and Panel hang below them.
    ASSERT_EQ(engine.Roots().size(), 3u);
    SceneObject* e = engine.Find("E");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Tag(), "Player");
    EXPECT_EQ(e->Layer(), 5);
    EXPECT_EQ(e->GetNode().LocalPosition(), glm::vec3(1, 2, 3));
    EXPECT_NEAR(e->GetNode().LocalEulerAngles().y, 90.0f, 1e-3f);
    EXPECT_EQ(e->GetNode().LocalScale(), glm::vec3(2, 2, 2));
    // This is the component that logs E2:Create and nothing more in the test above.
    EXPECT_FALSE(e->GetComponents<Probe>()[1]->Enabled());
    EXPECT_FALSE(engine.Find("B")->ActiveSelf());
    // D is off only through its parent: activating B alone is enough to enable it.
    EXPECT_FALSE(engine.Find("B/D")->ActiveInHierarchy());
    EXPECT_EQ(engine.Find("A/C")->Tag(), "Untagged");

    const RectData* rect = engine.Find("E/Panel")->GetNode().RectOrNull();
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->anchorMin, glm::vec2(0, 0));
    EXPECT_EQ(rect->anchorMax, glm::vec2(1, 1));
    EXPECT_EQ(rect->pivot, glm::vec2(0.5f, 0));
    EXPECT_EQ(rect->anchoredPosition, glm::vec2(0, 10));
    EXPECT_EQ(rect->sizeDelta, glm::vec2(-20, 40));
    EXPECT_FALSE(engine.Find("A")->GetNode().HasRect());
}

// Objects made by hand go with the old scene unless they are marked. The journal shows the order
// for each root: first Disable through the whole tree, then Destroy, then the next root. E2 has no
// Disable because it was never enabled.
TEST_F(SceneLoad, ReplacesThePreviousSceneButNotItsSurvivors) {
    SceneObject& survivor = engine.CreateObject("Survivor");
    engine.MarkSurvivesSceneChange(survivor);
    engine.CreateObject("Leftover");
    ASSERT_TRUE(scenes.LoadScene("scenes/Lifecycle"));
    EXPECT_EQ(engine.Find("Leftover"), nullptr);
    Journal().clear();
    ASSERT_TRUE(scenes.LoadScene("scenes/Other"));
    // The old scene is gone before the new one's hooks run; B and D were never active, so never created.
    EXPECT_EQ(Journal(), (Lines{"A:Disable", "C:Disable", "A:Destroy", "C:Destroy", "E:Disable", "E:Destroy",
                                "E2:Destroy", "Other:Create", "Other:Enable"}));
    ASSERT_EQ(engine.Roots().size(), 2u);
    // The survivor keeps its place in front. It counts among the engine's roots but not among
    // LoadedRoots, which holds only what the new scene brought.
    EXPECT_EQ(engine.Roots()[0], &survivor);
    EXPECT_NE(engine.Find("Other"), nullptr);
    EXPECT_EQ(scenes.LoadedRoots().size(), 1u);
}

TEST_F(SceneLoad, AskedForDuringAFrameHappensAtItsEnd) {
    ASSERT_TRUE(scenes.LoadScene("scenes/Switcher"));
    // A Ref can be asked whether its object still exists, where a plain pointer would dangle after
    // the switch.
    Ref<SceneObject> switcher(engine.Find("Switcher"));
    engine.Step(1.0f / 60);  // OnStart
    engine.Step(1.0f / 60);  // OnUpdate asks; the load runs at the end of this frame
    EXPECT_FALSE(switcher.alive());
    EXPECT_NE(engine.Find("Other"), nullptr);
    EXPECT_EQ(scenes.ActiveScene(), "scenes/Other");
}

// The request comes while LoadScene is still at work. The load under way finishes first and its
// objects stay usable until the next Step ends, so a hook cannot pull the scene away from under
// its own loader.
TEST_F(SceneLoad, AskedForByAHookOfTheSceneBeingLoadedWaitsForTheFrameEnd) {
    ASSERT_TRUE(scenes.LoadScene("scenes/SwitchAtCreate"));
    Ref<SceneObject> switcher(engine.Find("Switcher"));
    ASSERT_TRUE(switcher.alive());
    EXPECT_TRUE(switcher->GetComponent<restest::SceneSwitcher>()->asked);
    EXPECT_EQ(engine.Find("Other"), nullptr);
    engine.Step(1.0f / 60);
    EXPECT_FALSE(switcher.alive());
    EXPECT_NE(engine.Find("Other"), nullptr);
}

TEST_F(SceneLoad, MissingAssetLeavesTheFieldEmptyWithAWarning) {
    LogCapture log;
    ASSERT_TRUE(scenes.LoadScene("scenes/MissingAsset"));
    // A missing asset does not fail the scene: the load returns true and only this field stays
    // null.
    EXPECT_EQ(engine.Find("Holder")->GetComponent<Linker>()->text, nullptr);
    EXPECT_EQ(log.Texts(LogLevel::Warning),
              Lines{"scenes/MissingAsset.scene.json: /objects/0/components/0/fields/text: no asset 'items/nothing'"});
    EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
}

TEST_F(SceneLoad, MissingSceneIsOneError) {
    LogCapture log;
    EXPECT_FALSE(scenes.LoadScene("scenes/Nowhere"));
    ASSERT_EQ(log.Texts(LogLevel::Error).size(), 1u);
    // The log and LastError carry the same text, so callers can show either.
    EXPECT_EQ(log.Texts(LogLevel::Error)[0], scenes.LastError());
    EXPECT_TRUE(scenes.LastError().starts_with("no scene 'scenes/Nowhere'")) << scenes.LastError();
}

namespace {

// One broken file and its message. The scene name also becomes the name of the test, so it may
// hold only letters, digits and underscores.
struct Fault {
    const char* scene;
    const char* line;  // the one error line, after "scenes/errors/<scene>.scene.json: "
};

class SceneFaults : public ::testing::TestWithParam<Fault> {};

}  // namespace

// Loads a good scene first so that there is something to lose, then a broken one over it. For
// bad_layer the expected line is "scenes/errors/bad_layer.scene.json: /objects/1/layer: a layer is
// 0..31, got 32".
TEST_P(SceneFaults, OneLineAndNothingLeftBehind) {
    restest::FixtureRoot root;
    Engine engine;
    auto& scenes = engine.GetSubsystem<SceneManager>();
    ASSERT_TRUE(scenes.LoadScene("scenes/Other"));
    Journal().clear();
    // Taken after the good scene is in, so objects left over from the broken file would raise the
    // count.
    const size_t objectsBefore = engine.ObjectCount();

    LogCapture log;
    const std::string path = std::string("scenes/errors/") + GetParam().scene;
    EXPECT_FALSE(scenes.LoadScene(path));
    const std::string expected = path + ".scene.json: " + GetParam().line;
    EXPECT_EQ(log.Texts(LogLevel::Error), Lines{expected});
    EXPECT_EQ(scenes.LastError(), expected);

    // The current scene stays, and nothing of the broken file ran or remains.
    EXPECT_EQ(engine.ObjectCount(), objectsBefore);
    ASSERT_EQ(engine.Roots().size(), 1u);
    EXPECT_EQ(engine.Roots()[0]->Name(), "Other");
    EXPECT_EQ(scenes.ActiveScene(), "scenes/Other");
    // Other was loaded but has not been started yet. Its Start must come now and be the only
    // entry; a component left over from the broken file would add its own.
    engine.Step(1.0f / 60);
    EXPECT_EQ(Journal(), Lines{"Other:Start"});
}

// Apart from not_json, each fault sits in /objects/1, behind an object that raises no complaint,
// so a loader that built objects as it read them would leave that first one behind. later_parent
// marks a difference from references: a parent must come earlier in the file, while a reference
// may point forward.
INSTANTIATE_TEST_SUITE_P(
    Files, SceneFaults,
    ::testing::Values(
        Fault{"unknown_component", "/objects/1/components/1/type: unknown component type 'NoSuchThing'"},
        Fault{"unknown_field", "/objects/1/components/0/fields/lable: Probe has no field 'lable'"},
        Fault{"dangling_ref", "/objects/1/components/0/fields/peer: no object 'ghost' in this file"},
        Fault{"wrong_type", "/objects/1/components/0/fields/label: expected a string, got 7"},
        Fault{"wrong_component",
              "/objects/1/components/1/fields/peer: component 'Linker' of object 'linker' is not a Probe"},
        Fault{"bad_pose", "/objects/1/position: expected [x, y, z], got [1,2]"},
        Fault{"unknown_key", "/objects/1/positon: unknown key 'positon' in an object"},
        Fault{"later_parent", "/objects/1/parent: no object 'later' before this one"},
        Fault{"duplicate_id", "/objects/1/id: duplicate id 'fine'"},
        Fault{"bad_layer", "/objects/1/layer: a layer is 0..31, got 32"},
        Fault{"escaping_asset",
              "/objects/1/components/0/fields/text: '../outside' is not a path under the assets folder"},
        Fault{"not_json",
              "not valid JSON: parse error at line 3, column 23: syntax error while parsing object key - unexpected "
              "'}'; expected string literal"}),
    [](const auto& info) { return std::string(info.param.scene); });
