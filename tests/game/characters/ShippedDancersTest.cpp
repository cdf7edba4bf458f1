// The shipped dancers from the built assets: each prefab is her model with the dancers' controller and her
// outfit component; every trigger of the vocabulary plays, every move comes back to "dance_idle", and every
// outfit and pair of shoes of the item table can be worn on her own bones.
#include "engine/anim/AnimationController.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/media/SkinnedMeshRenderer.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "game/GameComponents.h"
#include "game/characters/PlayerDress.h"
#include "game/tables/GLDManager.h"
#include "game/tables/ItemUnlockGLD.h"
#include "tests/game/characters/DancerFixture.h"

#include <gtest/gtest.h>

#include <cctype>

namespace {

// Runs the real prefabs and item table in a bare engine, without a scene or a player manager, so a
// failure points at the assets or the components on them. Tests instantiate one dancer at a time
// and destroy her before the next.
class ShippedDancers : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    // The root comes first, since the tables and prefabs are looked up under it. The game's
    // components are registered before any prefab that uses them is instantiated.
    ShippedDancers() {
        engine::Resources::SetRoot(ENCORE_ASSETS_DIR);
        RegisterGameComponents();
        GLDManager::GetInstance().InitGLD();
    }
    // The frame after instantiation lets her components start, so her default clothes are on when
    // the caller gets her.
    engine::SceneObject& Dancer(int n) {
        auto prefab = engine::Resources::Load<engine::Template>("player" + std::to_string(n));
        EXPECT_TRUE(prefab) << n;
        engine::SceneObject& dancer = engine.Instantiate(*prefab->Root());
        Frame();
        return dancer;
    }
    void Frame(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine.Step(kFrame);
    }

    // Declared before the engine, so it is built first and destroyed last, and it also catches
    // what the constructor body logs while loading the tables.
    engine::LogCapture log;
    engine::Engine engine;
};

}  // namespace

TEST_F(ShippedDancers, EveryTriggerPlaysAndEveryMoveComesBackToDanceIdle) {
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        engine::SceneObject& dancer = Dancer(n);
        auto* animator = dancer.GetComponent<engine::AnimationController>();
        ASSERT_NE(animator, nullptr);
        ASSERT_TRUE(animator->controller);
        for (const std::string& trigger : dancer_fixture::Vocabulary()) {
            SCOPED_TRACE(trigger);
            // Triggers that aren't moves may leave her in another state, so each round is put back
            // to "dance_idle" first.
            animator->Play("dance_idle");
            Frame();
            animator->SetTrigger(trigger);
            Frame();
            EXPECT_FALSE(animator->IsTriggerSet(trigger)) << "taken by a transition";
            // A move is "up" or a name ending in a digit, such as "7" or "Teacher12". The others,
            // such as "pose" or "down", need only be taken, not return. The cast keeps isdigit
            // defined for negative char values.
            const bool move = trigger == "up" || std::isdigit(static_cast<unsigned char>(trigger.back()));
            if (!move) continue;
            EXPECT_FALSE(animator->IsInState("dance_idle"));
            int frames = 0;
            // The limit is 1800 frames, 30 seconds of play, so a move that never returns fails the
            // check below instead of hanging the test.
            while (!animator->IsInState("dance_idle") && frames < 60 * 30) {
                Frame();
                ++frames;
            }
            EXPECT_TRUE(animator->IsInState("dance_idle")) << animator->CurrentStateName();
        }
        engine.Destroy(&dancer);
        Frame();
    }
    // Only warnings that mention a trigger count as failures; other warnings are let through.
    for (const std::string& warning : log.Texts(engine::LogLevel::Warning))
        EXPECT_EQ(warning.find("trigger"), std::string::npos) << warning;
}

TEST_F(ShippedDancers, StartInTheirDefaultsAndWearEveryItemOnTheirOwnBones) {
    std::vector<std::string> items = ItemUnlockGLD::GetInstance().GetSuitListInRank();
    const std::vector<std::string> shoes = ItemUnlockGLD::GetInstance().GetShoesListInRank();
    items.insert(items.end(), shoes.begin(), shoes.end());
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        engine::SceneObject& dancer = Dancer(n);
        auto* dress = dancer.GetComponent<PlayerDress>();
        ASSERT_NE(dress, nullptr);
        ASSERT_NE(dress->DressPart(), nullptr);
        ASSERT_NE(dress->ShoesPart(), nullptr);
        // Checked before any item is put on, while the parts still come from the names in her
        // prefab.
        EXPECT_EQ(dress->DressPart()->Name(), dress->SuitName);
        EXPECT_EQ(dress->ShoesPart()->Name(), dress->ShoesName);
        for (const std::string& item : items) {
            SCOPED_TRACE(item);
            // The prefix picks the slot. The results of AddDress and AddShoes are ignored because
            // an item already worn returns false, which is no failure here; the part's bones are
            // checked instead.
            const bool outfit = item.starts_with("suit_");
            if (outfit)
                dress->AddDress(item);
            else
                dress->AddShoes(item);
            engine::SceneObject* part = outfit ? dress->DressPart() : dress->ShoesPart();
            ASSERT_NE(part, nullptr);
            const auto* renderer = part->GetComponent<engine::SkinnedMeshRenderer>();
            ASSERT_NE(renderer, nullptr);
            ASSERT_FALSE(renderer->bones.empty());
            for (const auto& bone : renderer->bones) {
                // The handle is tested before it is dereferenced. Being under the dancer's node
                // shows that the bone belongs to her and not to a skeleton elsewhere.
                ASSERT_TRUE(bone.alive());
                EXPECT_TRUE(bone->IsChildOf(dancer.GetNode())) << bone->Owner().Name();
            }
        }
        engine.Destroy(&dancer);
        Frame();
    }
    // The streamed front() is evaluated only when the check fails, so it is never called on an
    // empty list.
    EXPECT_TRUE(log.Texts(engine::LogLevel::Error).empty()) << log.Texts(engine::LogLevel::Error).front();
}
