/*
 * Checks how glTF models load, pose and skin. The fixture writes two models into a temp folder,
 * points the process-wide Resources root at it and loads "player1" before a test body runs. Posing
 * tests instantiate the loaded root in their own engine and change the copy, stepping the engine
 * or sampling a clip before they read nodes or skinned positions. The lazy-skinning tests count
 * recomputations through the renderer's revision. The last two tests feed the loader a binary
 * container built in memory and a row of damaged files.
 */
#include "engine/core/Engine.h"
#include "engine/media/MediaComponents.h"
#include "engine/media/Model.h"
#include "engine/media/SkinnedMeshRenderer.h"
#include "engine/resources/Resources.h"
#include "tests/engine/media/GltfFixture.h"
#include "tests/support/TempDir.h"

#include "tests/support/GlmExpect.h"

#include <gtest/gtest.h>

#include <glm/gtx/quaternion.hpp>

using namespace engine;
using testing_support::ExpectNear;

namespace {

// For a turn purely about Z, roll is the signed angle itself, so a keyed 45 reads back as 45; the
// clips here turn about no other axis.
float RotationZDegrees(const glm::quat& q) {
    return glm::degrees(glm::roll(q));
}

// Wraps JSON text in a GLB container: a 12-byte header (magic, version, total length), then one
// chunk with an 8-byte head of its own. No binary chunk follows, so the model's buffers have to be
// reachable from the JSON itself.
std::vector<std::uint8_t> Glb(const std::string& json) {
    // GLB chunks are aligned to four bytes and a JSON chunk is padded with spaces, which a parser
    // skips. Ten bytes of text become twelve, and the padding counts in both lengths below.
    std::string chunk = json;
    while (chunk.size() % 4) chunk += ' ';
    std::vector<std::uint8_t> out;
    auto put32 = [&](std::uint32_t v) {
        // Low byte first, as GLB stores its integers: 2 goes out as 02 00 00 00.
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    out.insert(out.end(), {'g', 'l', 'T', 'F'});
    put32(2);
    // The total takes in both heads and the padded text: a 12-byte chunk gives 12 + 8 + 12 = 32.
    put32(static_cast<std::uint32_t>(12 + 8 + chunk.size()));
    put32(static_cast<std::uint32_t>(chunk.size()));
    out.insert(out.end(), {'J', 'S', 'O', 'N'});
    out.insert(out.end(), chunk.begin(), chunk.end());
    return out;
}

// Gives every test a freshly written pair of models and an engine of its own. An ASSERT that fails
// in SetUp keeps the test body from running, so the bodies use the model without checking it
// again.
class ModelTest : public testing::Test {
protected:
    void SetUp() override {
        RegisterMediaComponents();
        // "wave" has rotation keys alone and "hop" position keys alone, so a test can tell whether
        // sampling a clip disturbs what it has no keys for.
        const std::vector<fixture::ClipKeys> clips = {
            {"wave", {0.0f, 1.0f, 2.0f}, {0.0f, 45.0f, 90.0f}, {}},
            {"hop", {0.0f, 1.0f}, {}, {{0, 0, 0}, {0, 2, 0}}, true},
        };
        fixture::Dancer(clips).Write(dir.Path() / "player1.gltf");
        // An outfit made for the same skeleton: one vertex on each bone.
        fixture::SkinnedModel("suit_000_01", {{0.2f, 0.2f, 0.0f}, {1.0f, 1.0f, 0.0f}}, {0, 1}, {},
                              {0.2f, 0.4f, 0.6f, 1.0f})
            .Write(dir.Path() / "suit_000_01.gltf");
        // The files have to be on disk and the root set before the load, because assets are asked
        // for by a name relative to the root, without the extension.
        Resources::SetRoot(dir.Path());
        model = Resources::Load<Model>("player1");
        ASSERT_TRUE(model);
    }
    // Declared first, so it is destroyed last: the folder outlives the engine and the model
    // pointer.
    fixture::TempDir dir;
    Engine engine;
    // The loaded asset that the tests share with the resource system; poses go to instances of its
    // root, not to the root itself.
    std::shared_ptr<const Model> model;
};

}  // namespace

// Follows one file from nodes to renderer. The order of the bones matters as much as their
// presence, because the joint numbers stored in the mesh index that list.
TEST_F(ModelTest, NodesBecomeObjectsAndTheSkinBecomesASkinnedRenderer) {
    SceneObject& root = model->Root();
    EXPECT_EQ(root.Name(), "player1");
    EXPECT_TRUE(root.IsPrototype());
    Node* bone1 = root.GetNode().Find("Bip001/Bone1");
    ASSERT_TRUE(bone1);
    ExpectNear(bone1->LocalPosition(), {0, 1, 0});

    Node* body = root.GetNode().Find("Body");
    ASSERT_TRUE(body);
    auto* renderer = body->Owner().GetComponent<SkinnedMeshRenderer>();
    ASSERT_TRUE(renderer);
    ASSERT_EQ(renderer->bones.size(), 2u);
    // Compared by address: the renderer has to point at the nodes of this very tree, not at others
    // of the same name.
    EXPECT_EQ(renderer->bones[0].get(), root.GetNode().Find("Bip001"));
    EXPECT_EQ(renderer->bones[1].get(), bone1);
    EXPECT_EQ(renderer->rootBone.get(), root.GetNode().Find("Bip001"));
    ASSERT_TRUE(renderer->sharedMesh);
    EXPECT_EQ(renderer->sharedMesh->VertexCount(), 3u);
    // The second vertex names joint 1 in its first slot, which is bones[1], Bone1. The skinning
    // tests below rely on that binding.
    EXPECT_EQ(renderer->sharedMesh->joints[1], glm::u16vec4(1, 0, 0, 0));
    // One matrix for each bone, in the same order, since skinning pairs bones[i] with
    // inverseBindMatrices[i].
    EXPECT_EQ(renderer->sharedMesh->inverseBindMatrices.size(), 2u);
    EXPECT_EQ(renderer->sharedMesh->normals.size(), 3u);
    ASSERT_EQ(renderer->sharedMaterials.size(), 1u);
    EXPECT_EQ(renderer->sharedMaterials[0]->name, "Body_material");
    EXPECT_EQ(model->Clips().size(), 2u);
}

TEST_F(ModelTest, ClipsSampleTheKeyedLocalPoses) {
    auto wave = model->FindClip("wave");
    ASSERT_TRUE(wave);
    EXPECT_FLOAT_EQ(wave->Length(), 2.0f);
    // Sampling writes local poses into the nodes found under the root it is given, so a copy is
    // posed and the asset keeps its rest pose.
    SceneObject& dancer = engine.Instantiate(model->Root());
    Node* bone1 = dancer.GetNode().Find("Bip001/Bone1");
    struct Case {
        float time, degrees;
    };
    // Besides the three keys, 0.5 lies halfway between 0 and 45 degrees and gives 22.5, and 9.0
    // lies past the two-second clip and holds its last key, 90.
    for (const Case& c :
         {Case{0.0f, 0.0f}, Case{1.0f, 45.0f}, Case{2.0f, 90.0f}, Case{0.5f, 22.5f}, Case{9.0f, 90.0f}}) {
        SCOPED_TRACE(c.time);
        wave->Sample(dancer.GetNode(), c.time);
        EXPECT_NEAR(RotationZDegrees(bone1->LocalRotation()), c.degrees, 1e-3f);
        ExpectNear(bone1->LocalPosition(), {0, 1, 0});  // channels it has not are left alone
    }
    // Step keys hold their value until the next key.
    auto hop = model->FindClip("hop");
    Node* hips = dancer.GetNode().Find("Bip001");
    // Just short of the key at 1.0. A blended track would already stand near y = 1.98 here, while
    // a stepped one is still at 0.
    hop->Sample(dancer.GetNode(), 0.99f);
    ExpectNear(hips->LocalPosition(), {0, 0, 0});
    hop->Sample(dancer.GetNode(), 1.0f);
    ExpectNear(hips->LocalPosition(), {0, 2, 0});
    EXPECT_FALSE(model->FindClip("none"));
}

// Works out skinned positions by hand for a moved root and a turned bone, then checks the matrix
// behind them against its formula.
TEST_F(ModelTest, ASkinnedVertexFollowsItsBone) {
    SceneObject& dancer = engine.Instantiate(model->Root());
    dancer.GetNode().SetPosition({10, 0, 0});
    auto* renderer = dancer.GetComponentInChildren<SkinnedMeshRenderer>();
    ASSERT_TRUE(renderer);
    // The copy's bones are the copy's own nodes.
    EXPECT_EQ(renderer->bones[1].get(), dancer.GetNode().Find("Bip001/Bone1"));
    engine.Step(1.0f / 60.0f);
    // Vertex 1 rests at (0.5, 1.5, 0) in the model, and the root's move adds 10 to x.
    ExpectNear(renderer->SkinnedWorldPosition(1), {10.5f, 1.5f, 0.0f});

    dancer.GetNode().Find("Bip001/Bone1")->SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));
    engine.Step(1.0f / 60.0f);  // skin matrices follow in the frame
    // Bone1 sits at (0, 1, 0); the vertex (0.5, 0.5) away from it turns a quarter about Z.
    ExpectNear(renderer->SkinnedWorldPosition(1), {9.5f, 1.5f, 0.0f});
    // Vertex 2 starts one unit above Bone1; the quarter turn takes the offset (0, 1) to (-1, 0),
    // and with the bone at (10, 1) that gives (9, 1).
    ExpectNear(renderer->SkinnedWorldPosition(2), {9.0f, 1.0f, 0.0f});
    ExpectNear(renderer->SkinnedWorldPosition(0), {10.5f, 0.5f, 0.0f});  // on Bip001, which did not move
    // The skin matrix is the bone's world matrix times its inverse bind matrix, seen from the renderer.
    const glm::mat4 expected = renderer->GetNode().WorldToLocal() * renderer->bones[1]->LocalToWorld() *
                               renderer->sharedMesh->inverseBindMatrices[1];
    // The w of 1 makes the matrices' translation count; with 0 they would only turn and scale the
    // point.
    const glm::vec4 v(renderer->sharedMesh->positions[1], 1.0f);
    ExpectNear(glm::vec3(renderer->SkinMatrices()[1] * v), glm::vec3(expected * v));
}

// SkinRevision counts recomputations, so the test can tell a matrix that was reused from one that
// was worked out again.
TEST_F(ModelTest, SkinMatricesAreComputedOnlyWhenReadAndFollowTheLatestPose) {
    SceneObject& dancer = engine.Instantiate(model->Root());
    auto* renderer = dancer.GetComponentInChildren<SkinnedMeshRenderer>();
    ASSERT_TRUE(renderer);
    Node* bone1 = dancer.GetNode().Find("Bip001/Bone1");
    engine.Step(1.0f / 60.0f);
    (void)renderer->SkinMatrices();
    // Taken after a step and a read, so work still pending from the instantiation is already in
    // the count.
    const unsigned before = renderer->SkinRevision();
    // Frames nobody draws or reads cost no skinning...
    for (int frame = 0; frame < 5; ++frame) {
        // Turns of 18, 36, 54, 72 and 90 degrees: the loop ends on a quarter turn, and a result
        // left over from an earlier frame would give other positions.
        bone1->SetLocalRotation(
            glm::angleAxis(glm::radians(18.0f * static_cast<float>(frame + 1)), glm::vec3(0, 0, 1)));
        engine.Step(1.0f / 60.0f);
    }
    EXPECT_EQ(renderer->SkinRevision(), before);
    // ...and the first read after them sees the last pose, computed once.
    ExpectNear(renderer->SkinnedWorldPosition(1), {-0.5f, 1.5f, 0.0f});
    // The same quarter turn as in the test above, with the root at the origin: (0, 1) plus (-1,
    // 0).
    ExpectNear(renderer->SkinnedWorldPosition(2), {-1.0f, 1.0f, 0.0f});
    // Two positions were read, yet the count rose by one: the second read reused the matrices of
    // the first.
    EXPECT_EQ(renderer->SkinRevision(), before + 1);
    // An explicit update recomputes at once, even with nothing stale.
    renderer->UpdateSkinMatrices();
    EXPECT_EQ(renderer->SkinRevision(), before + 2);
}

TEST_F(ModelTest, BonesGivenAfterAReadAreSkinnedAtTheNextRead) {
    SceneObject& dancer = engine.Instantiate(model->Root());
    auto* renderer = dancer.GetComponentInChildren<SkinnedMeshRenderer>();
    ASSERT_TRUE(renderer);
    // A vector that was moved from holds unspecified contents, so the clear below is what makes it
    // surely empty.
    std::vector<Ref<Node>> bones = std::move(renderer->bones);
    renderer->bones.clear();
    // This read leaves an up-to-date result for no bones at all, which the next read must not hand
    // back once the bones are there again.
    EXPECT_TRUE(renderer->SkinMatrices().empty());
    renderer->bones = bones;  // in the same frame, nothing marked stale
    // Fatal on a mismatch, because index 1 is read below.
    ASSERT_EQ(renderer->SkinMatrices().size(), bones.size());
    const glm::mat4 expected =
        renderer->GetNode().WorldToLocal() * bones[1]->LocalToWorld() * renderer->sharedMesh->inverseBindMatrices[1];
    const glm::vec4 v(renderer->sharedMesh->positions[1], 1.0f);
    ExpectNear(glm::vec3(renderer->SkinMatrices()[1] * v), glm::vec3(expected * v));
}

// Shows how a garment modelled apart is worn: it shares the asset's mesh and materials, but its
// bone list is rebuilt from the dancer's nodes by name.
TEST_F(ModelTest, AnOutfitBoundToThisSkeletonByBoneNameFollowsIt) {
    auto suit = Resources::Load<Model>("suit_000_01");
    ASSERT_TRUE(suit);
    SceneObject& dancer = engine.Instantiate(model->Root());
    auto* source = suit->Root().GetComponentInChildren<SkinnedMeshRenderer>();
    ASSERT_TRUE(source);

    // Build the garment from the asset's shared mesh and materials on the dancer's own bones.
    Node* skeleton = dancer.GetNode().Find("Bip001");
    // Parented to the dancer, so the part belongs to its tree and moves with it.
    SceneObject& part = engine.CreateObject(source->Owner().Name(), &dancer.GetNode());
    auto& worn = part.AddComponent<SkinnedMeshRenderer>();
    worn.sharedMesh = source->sharedMesh;
    worn.sharedMaterials = source->sharedMaterials;
    // Walks the source's bones in their order, because the mesh's joint numbers and inverse bind
    // matrices are matched to this list by position.
    for (const Ref<Node>& bone : source->bones) {
        // The skeleton's top node is a bone too, so its own name is compared before FindDeep is
        // asked.
        Node* mine =
            skeleton->Owner().Name() == bone->Owner().Name() ? skeleton : skeleton->FindDeep(bone->Owner().Name());
        if (mine) worn.bones.emplace_back(mine);
    }
    worn.updateWhenOffscreen = true;
    // A name that was not found would have shortened the list and shifted the bones after it, so
    // the count is checked before anything is skinned.
    ASSERT_EQ(worn.bones.size(), 2u);
    EXPECT_EQ(part.Name(), "suit_000_01");
    EXPECT_EQ(worn.SharedMaterial()->baseColor, glm::vec4(0.2f, 0.4f, 0.6f, 1.0f));

    dancer.GetNode().SetPosition({0, 0, 5});
    dancer.GetNode().Find("Bip001/Bone1")->SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));
    engine.Step(1.0f / 60.0f);
    // The garment's vertex on Bone1 (1, 1) sits one unit right of the bone; a quarter turn puts it above it.
    ExpectNear(worn.SkinnedWorldPosition(1), {0.0f, 2.0f, 5.0f});
    // Vertex 0 hangs on Bip001, which did not turn, so it gets the root's move along z and nothing
    // else.
    ExpectNear(worn.SkinnedWorldPosition(0), {0.2f, 0.2f, 5.0f});
    // The asset itself is untouched.
    ExpectNear(source->bones[1]->LocalRotation() * glm::vec3(1, 0, 0), {1, 0, 0});
}

// Goes through LoadFromMemory, which takes the bytes directly, so neither the resource root nor a
// file is involved.
TEST_F(ModelTest, BinaryGlbLoadsLikeText) {
    const auto bytes = Glb(fixture::Dancer().Text());
    auto glb = Model::LoadFromMemory(bytes, "binary");
    ASSERT_TRUE(glb);
    EXPECT_TRUE(glb->Root().GetNode().Find("Bip001/Bone1"));
    EXPECT_TRUE(glb->Root().GetComponentInChildren<SkinnedMeshRenderer>());
}

// Every damaged file has to end the same way: no model, and exactly one error line rather than
// none or a cascade.
TEST_F(ModelTest, MalformedFilesGiveNoneAndOneErrorLine) {
    // Builds a new document for every edit, so the damage of one case cannot leak into the next.
    auto withJson = [](auto edit) {
        fixture::GltfDoc doc = fixture::Dancer();
        edit(doc.json);
        return doc.Text();
    };
    const std::pair<const char*, std::string> cases[] = {
        {"not json", "this is not a model"},
        {"truncated", fixture::Dancer().Text().substr(0, 200)},
        {"no version", withJson([](nlohmann::json& j) { j.erase("asset"); })},
        {"accessor past its buffer", withJson([](nlohmann::json& j) { j["accessors"][0]["count"] = 100000; })},
        {"node in a cycle", withJson([](nlohmann::json& j) { j["nodes"][1]["children"] = {0}; })},
        {"mesh out of range", withJson([](nlohmann::json& j) { j["nodes"][2]["mesh"] = 7; })},
        {"index past the vertices", withJson([](nlohmann::json& j) {
             j["meshes"][0]["primitives"][0]["indices"] = 0;  // the positions' floats read as indices
             j["accessors"][0]["type"] = "SCALAR";
         })},
    };
    for (const auto& [label, text] : cases) {
        SCOPED_TRACE(label);
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before the load.
        std::ofstream(dir.Path() / "broken.gltf", std::ios::binary) << text;
        // All the cases reuse the name "broken"; the cache is emptied so that a case cannot be
        // answered with the outcome of the one before.
        Resources::ClearCache();
        LogCapture log;
        EXPECT_FALSE(Resources::Load<Model>("broken"));
        EXPECT_EQ(log.Texts(LogLevel::Error).size(), 1u);
    }
}
