// Prefabs built in files on top of a glTF model: the dancer's model with her controller and a game component.
#include "engine/anim/AnimComponents.h"
#include "engine/anim/AnimationController.h"
#include "engine/core/Engine.h"
#include "engine/media/MediaComponents.h"
#include "engine/media/MeshRenderer.h"
#include "engine/media/Model.h"
#include "engine/media/SkinnedMeshRenderer.h"
#include "engine/resources/ComponentFields.h"
#include "engine/resources/Resources.h"
#include "engine/resources/SceneManager.h"
#include "engine/resources/Template.h"
#include "tests/engine/media/GltfFixture.h"
#include "tests/support/Frames.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace engine;

namespace {

using fixture::kFrame;

// Stands for a game component such as the dancer's outfit holder.
class Outfit : public Component {
public:
    // The default differs from both suits used in the JSON below, so a field that was not applied
    // shows up in the checks.
    std::string suit = "none";
    Ref<Node> hand;
    std::shared_ptr<const Material> tint;
};

// Makes the parent folders first, because a file stream does not create them. The stream is a
// temporary, so the file is flushed and closed by the end of the statement and can be loaded right
// after.
void Write(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

class Prefab : public testing::Test {
protected:
    // The names given to Field are the keys that the JSON's "fields" objects use. The root is set
    // last, once the files are in place, and before a test loads anything.
    void SetUp() override {
        RegisterMediaComponents();
        RegisterAnimComponents();
        ComponentFields<Outfit>("Outfit")
            .Field("suit", &Outfit::suit)
            .Field("hand", &Outfit::hand)
            .Field("tint", &Outfit::tint);
        fixture::Dancer({{"idle", {0.0f, 1.0f}, {0.0f, 10.0f}, {}}}).Write(dir.Path() / "models/player1.gltf");
        // The state and its clip have different names, so a check for "dance_idle" cannot pass by
        // returning the clip's name.
        Write(dir.Path() / "anim/Player.controller.json",
              R"({"model": "models/player1", "states": [{"name": "dance_idle", "clip": "idle", "loop": true}]})");
        Write(dir.Path() / "materials/gold.material.json", R"({"baseColor": "#FFCC00", "unlit": true})");
        // "instance" makes the model the root of the object, "components" go on that root, and
        // "overrides" reach nodes below it by path. The "hand" reference names the object by its
        // id, "dancer", not by its name, "Player1", and then walks to the bone.
        Write(dir.Path() / "player1.template.json", R"({
          "objects": [{
            "id": "dancer", "instance": "models/player1", "name": "Player1",
            "components": [
              {"type": "AnimationController", "fields": {"controller": "anim/Player"}},
              {"type": "Outfit", "fields": {"suit": "suit_000_01", "hand": {"ref": "dancer", "path": "Bip001/Bone1"},
                                            "tint": "materials/gold"}}
            ],
            "overrides": [
              {"path": "Body", "component": "SkinnedMeshRenderer",
               "fields": {"sharedMaterials": [{"model": "models/player1", "material": "Body_material"}]}},
              {"path": "Bip001/Bone1", "add": [{"type": "MeshRenderer",
                "fields": {"sharedMesh": {"model": "models/player1", "mesh": "Body"}, "sharedMaterials": ["materials/gold"]}}]}
            ]
          }]
        })");
        Resources::SetRoot(dir.Path());
    }
    // The root is static state shared between tests, so it must not keep pointing into this test's
    // directory.
    void TearDown() override { Resources::SetRoot("."); }

    // Members are destroyed in reverse order, so the engine goes first while the directory object
    // still exists.
    fixture::TempDir dir;
    Engine engine;
};

}  // namespace

TEST_F(Prefab, RootedAtAModelWithAddedComponentsAndItsOwnSkin) {
    // Declared before the load so that it catches what the load logs.
    LogCapture log;
    const auto prefab = Resources::Load<Template>("player1");
    ASSERT_NE(prefab, nullptr);
    EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
    EXPECT_TRUE(log.Texts(LogLevel::Warning).empty());

    // Two copies of one template, so that the checks below can tell a reference into the copy
    // itself from one into its sibling.
    SceneObject& first = prefab->Instantiate();
    SceneObject& second = prefab->Instantiate();
    // One frame runs before the animator's state is read.
    engine.Step(kFrame);
    for (SceneObject* copy : {&first, &second}) {
        SCOPED_TRACE(copy == &first ? "first" : "second");
        EXPECT_EQ(copy->Name(), "Player1");
        auto* animator = copy->GetComponent<AnimationController>();
        ASSERT_NE(animator, nullptr);
        ASSERT_NE(animator->controller, nullptr);
        EXPECT_EQ(animator->CurrentStateName(), "dance_idle");
        auto* outfit = copy->GetComponent<Outfit>();
        ASSERT_NE(outfit, nullptr);
        EXPECT_EQ(outfit->suit, "suit_000_01");
        Node* bone1 = copy->GetNode().Find("Bip001/Bone1");
        ASSERT_NE(bone1, nullptr);
        // Compares addresses: the same "ref" in the template has to end at a different bone in
        // each copy.
        EXPECT_EQ(outfit->hand.get(), bone1);
        ASSERT_NE(outfit->tint, nullptr);
        // #FFCC00 is 255, 204, 0, and 204 / 255 = 0.8. With no alpha digits given, alpha is
        // expected to be 1.
        EXPECT_EQ(outfit->tint->baseColor, glm::vec4(1.0f, 0.8f, 0.0f, 1.0f));
        EXPECT_TRUE(outfit->tint->unlit);

        // The skin moves with this copy's bones, not the model's or the other copy's.
        auto* skin = copy->GetNode().Find("Body")->Owner().GetComponent<SkinnedMeshRenderer>();
        ASSERT_NE(skin, nullptr);
        // The size must be asserted before the indexing below. The order matters too, with the
        // parent bone at 0 and its child at 1.
        ASSERT_EQ(skin->bones.size(), 2u);
        EXPECT_EQ(skin->bones[0].get(), copy->GetNode().Find("Bip001"));
        EXPECT_EQ(skin->bones[1].get(), bone1);
        EXPECT_EQ(skin->rootBone.get(), copy->GetNode().Find("Bip001"));
        ASSERT_EQ(skin->sharedMaterials.size(), 1u);
        EXPECT_EQ(skin->sharedMaterials[0]->name, "Body_material");

        auto* extra = bone1->Owner().GetComponent<MeshRenderer>();
        ASSERT_NE(extra, nullptr);
        ASSERT_NE(extra->sharedMesh, nullptr);
        EXPECT_EQ(extra->sharedMesh.get(), skin->sharedMesh.get()) << "the model's mesh, found by its node's name";
        // Compares pointers, not contents: "materials/gold" is named in two places of the template
        // and must give one shared material.
        EXPECT_EQ(extra->SharedMaterial(), outfit->tint);
    }
    // The matrices are rebuilt on each call, because the bone is moved below without a frame being
    // stepped in between. The result is the skinned position of vertex 1.
    auto skinOf = [](SceneObject& copy) {
        auto* skin = copy.GetNode().Find("Body")->Owner().GetComponent<SkinnedMeshRenderer>();
        skin->UpdateSkinMatrices();
        return skin->SkinnedPosition(1);
    };
    // Taken from the second copy but used for both: the copies have been through the same single
    // frame, so they start in the same pose.
    const glm::vec3 before = skinOf(second);
    // No frame is stepped after this, so the animation cannot write over the new position before
    // the skin is read.
    first.GetNode().Find("Bip001/Bone1")->SetLocalPosition({3, 0, 0});
    EXPECT_GT(glm::length(skinOf(first) - before), 1.0f) << "moving a copy's bone moves that copy's skin";
    EXPECT_EQ(skinOf(second), before) << "and not the other copy's";
}

TEST_F(Prefab, ModelsAndPrefabsLoadAndPlaceAlike) {
    // "parent" refers to ids, while the lookups below use names. The empty override path means the
    // root of the instance, where the template put the Outfit.
    Write(dir.Path() / "scenes/Show.scene.json", R"({
      "objects": [
        {"id": "stage", "name": "Stage"},
        {"id": "p", "instance": "player1", "parent": "stage", "position": [1, 0, 0],
         "overrides": [{"path": "", "component": "Outfit", "fields": {"suit": "suit_001_01"}}]},
        {"id": "bare", "instance": "models/player1", "parent": "stage"}
      ]
    })");
    LogCapture log;
    auto& scenes = engine.GetSubsystem<SceneManager>();
    ASSERT_TRUE(scenes.LoadScene("scenes/Show")) << scenes.LastError();
    EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
    // The scene gives "p" no name, so the copy keeps the template's "Player1".
    SceneObject* dancer = engine.Find("Stage/Player1");
    ASSERT_NE(dancer, nullptr);
    EXPECT_EQ(dancer->GetNode().LocalPosition(), glm::vec3(1, 0, 0));
    // The scene's override wins over the template's own "suit_000_01".
    EXPECT_EQ(dancer->GetComponent<Outfit>()->suit, "suit_001_01");
    EXPECT_NE(dancer->GetComponent<AnimationController>(), nullptr);
    // Differs from the dancer's path only in the case of one letter, so both siblings can be found
    // under the same stage.
    SceneObject* bare = engine.Find("Stage/player1");
    ASSERT_NE(bare, nullptr) << "a model placed directly keeps its file's name";
    EXPECT_NE(bare->GetNode().Find("Bip001/Bone1"), nullptr);

    // A model loads as a template too.
    const auto asTemplate = Resources::Load<Template>("models/player1");
    ASSERT_NE(asTemplate, nullptr);
    EXPECT_NE(asTemplate->Instantiate().GetNode().Find("Body"), nullptr);
}
