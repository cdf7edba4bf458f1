/*
 * Dresses one dancer and checks that a garment is a separate skinned object under her node, bound
 * to her own skeleton. AddDress and AddShoes return true only when the worn part changes, and the
 * player manager's ChangeDress relies on the same outcome to decide on the "pose" trigger. Outfit
 * and shoes are separate slots, so changing one leaves the other. A replaced part is looked for
 * only after a frame has run, since destruction may not show before that.
 */
#include "engine/core/Log.h"
#include "engine/media/SkinnedMeshRenderer.h"
#include "tests/game/characters/CharacterScene.h"
#include "tests/support/GlmExpect.h"

using testing_support::ExpectNear;

namespace {

// A dressed dancer 3 (whose own outfit is "suit_000_03"), standing at a station away from the origin.
class Outfits : public CharacterScene {
protected:
    // The level must be set before InitPlayer, which reads it to choose the model. The frame then
    // lets her put on her defaults before a test looks at the parts.
    void SetUp() override {
        CharacterScene::SetUp();
        GameData::GetInstance().Level = 3;
        player->InitPlayer();
        player->SetPlayerRoot(4);
        Frame();
        dress = player->Dress();
        ASSERT_NE(dress, nullptr);
    }
    engine::Node& Dancer() { return *player->PlayerNode(); }
    static engine::SkinnedMeshRenderer& Renderer(engine::SceneObject* part) {
        return *part->GetComponent<engine::SkinnedMeshRenderer>();
    }

    // Garment parts worn by the dancer.
    int Parts() {
        // Counts direct children by name prefix, so the body and skeleton are left out. Run a
        // frame after a change before relying on the number.
        int parts = 0;
        for (engine::Node* child : Dancer().Children()) {
            const std::string& name = child->Owner().Name();
            if (name.starts_with("suit_") || name.starts_with("shoes_")) ++parts;
        }
        return parts;
    }

    PlayerDress* dress = nullptr;
};

}  // namespace

TEST_F(Outfits, TheGenericDefaultStandsForHerOwnOutfitAndAWornOutfitIsNotRebuilt) {
    engine::SceneObject* own = dress->DressPart();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->Name(), "suit_000_03");
    EXPECT_FALSE(dress->AddDress("suit_000_01")) << "the generic default is her own outfit, already worn";
    EXPECT_FALSE(dress->AddDress("suit_000_03"));
    // The same pointer, not merely the same name, shows that the part was kept and not built
    // again.
    EXPECT_EQ(dress->DressPart(), own);
    Frame();
    EXPECT_EQ(Parts(), 2) << "one outfit, one pair of shoes";
}

TEST_F(Outfits, SwitchingOutfitsDestroysThePreviousPartAndKeepsTheShoes) {
    engine::SceneObject* first = dress->DressPart();
    engine::SceneObject* shoes = dress->ShoesPart();
    ASSERT_TRUE(dress->AddDress("suit_000_02"));
    Frame();
    EXPECT_EQ(dress->DressPart()->Name(), "suit_000_02");
    EXPECT_EQ(dress->ShoesPart(), shoes);
    // Compares addresses only, because the first part may already be destroyed.
    for (engine::Node* child : Dancer().Children()) EXPECT_NE(&child->Owner(), first);
    EXPECT_EQ(Parts(), 2);
    ASSERT_TRUE(dress->AddShoes("shoes_000_02"));
    // The same name was refused in the test above; here it succeeds because "suit_000_02" is worn,
    // and it resolves to her default, "suit_000_03".
    EXPECT_TRUE(dress->AddDress("suit_000_01")) << "back to her own outfit";
    EXPECT_EQ(dress->DressPart()->Name(), "suit_000_03");
}

TEST_F(Outfits, ThePartIsBoundToTheDancersOwnBonesAndFollowsThem) {
    ASSERT_TRUE(dress->AddDress("suit_000_02"));
    engine::SceneObject* part = dress->DressPart();
    EXPECT_EQ(part->GetNode().Parent(), &Dancer());
    EXPECT_EQ(part->GetNode().LocalPosition(), glm::vec3(0.0f));
    engine::SkinnedMeshRenderer& renderer = Renderer(part);
    ASSERT_EQ(renderer.bones.size(), 2u);
    engine::Node* bip = Dancer().Find("Bip001");
    engine::Node* bone1 = Dancer().Find("Bip001/Bone1");
    // The order matters: vertex weights refer to bones by index, 0 for Bip001 and 1 for Bone1, so
    // swapped entries would make the garment follow the wrong joints.
    EXPECT_EQ(renderer.bones[0].get(), bip);
    EXPECT_EQ(renderer.bones[1].get(), bone1);
    EXPECT_TRUE(renderer.updateWhenOffscreen);

    // Vertex 1 sits half a unit right of and half a unit above Bone1 in the bind pose; it follows the
    // dancer's Bone1 wherever that turns.
    for (float degrees : {0.0f, 90.0f, -45.0f}) {
        SCOPED_TRACE(degrees);
        bone1->SetLocalEulerAngles({0.0f, 0.0f, degrees});
        // No frame runs inside the loop, so the matrices must be recomputed by hand after each
        // turn. At 90 degrees the offset (0.5, 0.5) from Bone1 becomes (-0.5, 0.5) in the parent
        // bone's axes, while vertex 0 stays with Bip001.
        renderer.UpdateSkinMatrices();
        ExpectNear(renderer.SkinnedWorldPosition(1), bone1->TransformPoint({0.5f, 0.5f, 0.0f}));
        ExpectNear(renderer.SkinnedWorldPosition(0), bip->TransformPoint({0.5f, 0.5f, 0.0f}));
    }
    // Taken at the last angle, -45 degrees. Turning back to 0 moves a point 0.707 from the joint
    // by about 0.54, just over the 0.5 asked for below.
    const glm::vec3 turned = renderer.SkinnedWorldPosition(1);
    bone1->SetLocalEulerAngles({0.0f, 0.0f, 0.0f});
    renderer.UpdateSkinMatrices();
    EXPECT_GT(glm::length(renderer.SkinnedWorldPosition(1) - turned), 0.5f) << "the garment moved with the bone";
}

TEST_F(Outfits, AnItemThatCannotBeWornChangesNothingAndSaysWhy) {
    struct Case {
        const char* item;
        const char* error;
    };
    // One case for each way to fail: no file, a mesh without a skin, and a skin naming a bone she
    // lacks. All must be found out before the worn part is touched.
    for (const Case& c :
         {Case{"suit_999_01", "PlayerDress: no model for item 'suit_999_01'"},
          Case{"suit_rigid", "PlayerDress: item 'suit_rigid' has no skinned mesh"},
          Case{"suit_tail", "PlayerDress: item 'suit_tail' needs bone 'Tail', which dancer 'player3' lacks"}}) {
        SCOPED_TRACE(c.item);
        engine::SceneObject* worn = dress->DressPart();
        engine::LogCapture log;
        EXPECT_FALSE(dress->AddDress(c.item));
        player->ChangeDress(c.item);
        EXPECT_FALSE(player->Ani->IsTriggerSet("pose"));
        Frame();
        EXPECT_EQ(dress->DressPart(), worn);
        EXPECT_EQ(Parts(), 2);
        // Two tries, one directly and one through the player manager, each log one line. The
        // capture is new for each case, so counts don't carry over.
        EXPECT_EQ(log.Count(c.error), 2) << "once per try";
    }
}
