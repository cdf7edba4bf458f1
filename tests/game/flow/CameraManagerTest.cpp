/*
 * Moves a camera between stations through CameraManager and checks its parent, pose and field of
 * view. SetCamera always makes the chosen station the parent; with no time the camera takes the
 * station's pose at once, and with a time it keeps its world pose and glides to local zero as the
 * engine steps. An index outside the list leaves the camera where it was and logs an error.
 */
#include "game/flow/CameraManager.h"

#include "engine/core/Engine.h"
#include "engine/media/Camera.h"

#include "tests/support/GlmExpect.h"

#include <gtest/gtest.h>

using testing_support::ExpectNear;
using testing_support::ExpectSameRotation;

namespace {

// A camera and eight stations, each placed and turned differently.
class CameraManagerTest : public ::testing::Test {
protected:
    // Every station differs in position and angle, so arriving at the wrong one can't pass:
    // station 2 is at (2, 2, -6), turned by (10, 80, 0).
    void SetUp() override {
        engine::SceneObject& cameraObject = engine.CreateObject("Main Camera");
        lens = &cameraObject.AddComponent<engine::Camera>();
        lens->fieldOfView = 35.0f;
        auto& manager = engine.CreateObject("CameraManager").AddComponent<CameraManager>();
        manager.CameraTrans = &cameraObject.GetNode();
        for (int i = 0; i < 8; ++i) {
            engine::SceneObject& station = engine.CreateObject("Station" + std::to_string(i));
            station.GetNode().SetPosition({float(i), 1.5f + i * 0.25f, -3.0f * i});
            station.GetNode().SetEulerAngles({5.0f * i, 40.0f * i, 0.0f});
            manager.Scene1StepList.emplace_back(&station);
        }
    }
    engine::Node& Station(int i) { return CameraManager::Instance->Scene1StepList[i]->GetNode(); }
    engine::Node& CameraNode() { return lens->GetNode(); }

    engine::Engine engine;
    engine::Camera* lens = nullptr;
};

}  // namespace

TEST_F(CameraManagerTest, SetCameraWithoutTimeIsThereAtOnceWithSixtyDegrees) {
    ASSERT_NE(CameraManager::Instance, nullptr);
    for (int station : {1, 5, 7}) {
        // Set back each round; otherwise the 60 left by the previous station would hide a call
        // that doesn't set it.
        lens->fieldOfView = 35.0f;
        CameraManager::Instance->SetCamera(station, 0);
        EXPECT_EQ(CameraNode().Parent(), &Station(station));
        ExpectNear(CameraNode().Position(), Station(station).Position());
        ExpectSameRotation(CameraNode().Rotation(), Station(station).Rotation());
        EXPECT_EQ(lens->fieldOfView, 60.0f);
    }
}

TEST_F(CameraManagerTest, GlideToTheResultKeepsTheWorldPoseThenArrivesAfterTheTime) {
    CameraManager::Instance->SetCamera(5, 0);
    engine.Step(1.0f / 60);
    const glm::vec3 startPosition = CameraNode().Position();
    const glm::quat startRotation = CameraNode().Rotation();

    CameraManager::Instance->SetCamera(6, 0.3f);
    EXPECT_EQ(CameraNode().Parent(), &Station(6));
    // No step has run since the call, so this sees the change of parent alone: the local offset
    // must make up for the distance between the two stations.
    ExpectNear(CameraNode().Position(), startPosition);
    ExpectSameRotation(CameraNode().Rotation(), startRotation);

    // 0.3 seconds is 18 frames at 60 a second. The loop runs 17, leaving the last for the step
    // that must land.
    for (int frame = 1; frame < 18; ++frame) engine.Step(1.0f / 60);
    EXPECT_GT(glm::length(CameraNode().LocalPosition()), 1e-3f) << "still on the way after 17 frames";
    engine.Step(1.0f / 60);
    // Exact on purpose: a leftover offset from rounding would stay with the camera after the
    // glide.
    EXPECT_EQ(CameraNode().LocalPosition(), glm::vec3(0.0f)) << "exactly there after 0.3 s";
    ExpectNear(CameraNode().Position(), Station(6).Position());
    ExpectSameRotation(CameraNode().Rotation(), Station(6).Rotation());
}

TEST_F(CameraManagerTest, AStationOutsideTheListIsRefusedWithAnErrorLine) {
    engine::LogCapture log;
    // Eight stations give valid indices 0 to 7, so 8 and -1 are the nearest values outside on
    // either side.
    CameraManager::Instance->SetCamera(8, 0);
    CameraManager::Instance->SetCamera(-1, 0);
    EXPECT_EQ(log.Count("CameraManager: there is no station 8"), 1);
    EXPECT_EQ(log.Count("CameraManager: there is no station -1"), 1);
    // The camera starts without a parent, so null here means neither refused call attached it.
    EXPECT_EQ(CameraNode().Parent(), nullptr);
}
