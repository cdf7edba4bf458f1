// The shipped camera frames the dressing room and the stage the same on every phone: on a screen taller than
// 750 x 1334 the teacher and the dancer stand at the same place across the screen as on the design phone.
#include "engine/media/Camera.h"
#include "engine/platform/Platform.h"
#include "game/characters/PlayerManager.h"
#include "game/characters/TeacherManager.h"
#include "game/flow/CameraManager.h"
#include "game/flow/GameManager.h"
#include "game/ui/MainSceneUIView.h"
#include "game/ui/NormalButton.h"
#include "game/ui/UIManager.h"
#include "tests/game/flow/ShippedScene.h"

#include <glm/glm.hpp>

namespace {

class CameraFraming : public ShippedScene {
protected:
    void SetUp() override {
        engine::Platform::Reset();
        engine::Platform::SetScreenSize(750, 1334);
        ShippedScene::SetUp();
    }
    void TearDown() override {
        ShippedScene::TearDown();
        engine::Platform::Reset();
    }
    // Across the screen (0 left edge, 1 right edge) at 750 x 1334 and on the tall phones, for a point.
    static void ExpectSameAcross(const glm::vec3& world, const char* what) {
        engine::Camera* camera = engine::Camera::Main();
        ASSERT_NE(camera, nullptr);
        engine::Platform::SetScreenSize(750, 1334);
        const glm::vec3 design = camera->WorldToViewportPoint(world);
        for (const glm::ivec2 size : {glm::ivec2(1080, 2340), glm::ivec2(1125, 2436)}) {
            engine::Platform::SetScreenSize(size.x, size.y);
            const glm::vec3 tall = camera->WorldToViewportPoint(world);
            EXPECT_NEAR(tall.x, design.x, 1e-4f) << what << " at " << size.x << "x" << size.y;
            // Taller phones show more above and below, so the point sits nearer the middle, never off screen.
            EXPECT_LE(std::abs(tall.y - 0.5f), std::abs(design.y - 0.5f) + 1e-4f) << what;
        }
        engine::Platform::SetScreenSize(750, 1334);
    }
};

}  // namespace

TEST_F(CameraFraming, TheTeacherAndTheDancerStandAtTheSamePlaceOnATallPhone) {
    ASSERT_NO_FATAL_FAILURE(Load());
    Seconds(2.5f);
    Tap(UIManager::Instance->mainSceneUIView->tapToStartBtn->GetNode());
    Seconds(2.0f);
    ASSERT_NE(TeacherManager::Instance, nullptr);
    const engine::Node& teacher = TeacherManager::Instance->GetNode();
    // Her shoulder on the far side is the first to be cut when the view narrows.
    const glm::vec3 shoulder = teacher.Position() + glm::vec3(0.25f, 1.35f, 0.0f);
    const engine::Camera* camera = engine::Camera::Main();
    ASSERT_NE(camera, nullptr);
    EXPECT_GT(camera->WorldToViewportPoint(shoulder).x, 0.0f) << "on the design phone";
    EXPECT_LT(camera->WorldToViewportPoint(shoulder).x, 1.0f) << "on the design phone";
    ExpectSameAcross(teacher.Position(), "the teacher's feet");
    ExpectSameAcross(shoulder, "the teacher's shoulder");
    ASSERT_NE(PlayerManager::Instance, nullptr);
    ExpectSameAcross(PlayerManager::Instance->GetNode().Position(), "the dancer");
}

// On the outfit screen the dancer fills the view, and her teacher beside her is seen head and all, on the design
// phone and on the tall ones.
TEST_F(CameraFraming, TheOutfitViewShowsTheTeachersHeadAndTheWholeDancer) {
    ASSERT_NO_FATAL_FAILURE(Load());
    Seconds(2.5f);
    ASSERT_NE(TeacherManager::Instance, nullptr);
    ASSERT_NE(PlayerManager::Instance, nullptr);
    ASSERT_NE(CameraManager::Instance, nullptr);
    CameraManager::Instance->SetCamera(3);
    Seconds(0.1f);
    const engine::Node* head = TeacherManager::Instance->GetNode().FindDeep("Bip001 HeadNub");
    ASSERT_NE(head, nullptr);
    const engine::Node& dancer = PlayerManager::Instance->GetNode();
    const struct {
        glm::vec3 world;
        const char* what;
    } points[] = {
        // The top of her head and its far side, a head's width out.
        {head->Position(), "the top of the teacher's head"},
        {head->Position() + glm::vec3(0.12f, -0.12f, 0.0f), "the far side of the teacher's head"},
        {dancer.Position() + glm::vec3(0.0f, 1.75f, 0.0f), "the top of the dancer's head"},
        {dancer.Position(), "the dancer's feet"},
    };
    engine::Camera* camera = engine::Camera::Main();
    ASSERT_NE(camera, nullptr);
    for (const glm::ivec2 size : {glm::ivec2(750, 1334), glm::ivec2(1125, 2436)}) {
        engine::Platform::SetScreenSize(size.x, size.y);
        for (const auto& p : points) {
            const glm::vec3 at = camera->WorldToViewportPoint(p.world);
            EXPECT_GT(at.x, 0.02f) << p.what << " at " << size.x << "x" << size.y;
            EXPECT_LT(at.x, 0.98f) << p.what << " at " << size.x << "x" << size.y;
            EXPECT_GT(at.y, 0.02f) << p.what << " at " << size.x << "x" << size.y;
            EXPECT_LT(at.y, 0.98f) << p.what << " at " << size.x << "x" << size.y;
        }
    }
    engine::Platform::SetScreenSize(750, 1334);
}
