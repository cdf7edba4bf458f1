#pragma once
// A small posing stage: a camera at (0, 0, -10) looking down +Z with a MainCameraCatch, a 400 x 800 screen,
// scripted input, and helpers to make handles with sphere colliders and to press and drag over them.
#include "engine/core/Engine.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputBackend.h"
#include "engine/media/Camera.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Platform.h"
#include "game/GameComponents.h"
#include "game/props/CanGet.h"
#include "game/props/MainCameraCatch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class PropsScene : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override {
        RegisterGameComponents();
        engine::Platform::SetScreenSize(400, 800);
        engine::SceneObject& eye = engine.CreateObject("Main Camera");
        eye.GetNode().SetPosition({0.0f, 0.0f, -10.0f});
        camera = &eye.AddComponent<engine::Camera>();
        catcher = &eye.AddComponent<MainCameraCatch>();
    }

    // A handle: a sphere collider and a CanGet that follows the pointer at once, `far` along the ray.
    CanGet& Handle(const std::string& name, glm::vec3 position, engine::Node* parent = nullptr, float radius = 0.5f,
                   float far = 10.0f) {
        engine::SceneObject& object = engine.CreateObject(name, parent);
        object.GetNode().SetPosition(position);
        object.AddComponent<engine::SphereCollider>().radius = radius;
        return object.AddComponent<CanGet>([far](CanGet& handle) {
            handle.speedPos = -1.0f;
            handle.speedRot = -1.0f;
            handle.farFromCamera = far;
        });
    }

    void Frame(int count = 1) {
        for (int i = 0; i < count; ++i) engine.Step(kFrame);
    }
    [[nodiscard]] glm::vec2 ScreenOf(glm::vec3 world) const { return glm::vec2(camera->WorldToScreenPoint(world)); }
    [[nodiscard]] engine::Ray RayAt(glm::vec2 screen) const { return camera->ScreenPointToRay(glm::vec3(screen, 0)); }
    void Press(glm::vec2 at) {
        script.Press(at);
        Frame();
    }
    void MoveTo(glm::vec2 to) {
        script.MoveToFrames(to, 1);
        Frame();
    }
    void Release() {
        script.Release();
        Frame();
    }
    [[nodiscard]] engine::SceneObject* Held() const { return catcher->getSceneObject.get(); }

    engine::Engine engine;
    engine::ScriptedInputBackend& script =
        engine.GetSubsystem<engine::InputSystem>().AddBackend(std::make_unique<engine::ScriptedInputBackend>());
    engine::Camera* camera = nullptr;
    MainCameraCatch* catcher = nullptr;
};

// Counts the calls of one of a handle's callback lists.
struct CallCount {
    int touch = 0, catches = 0, letGo = 0;
    void Listen(CanGet& handle) {
        handle.touchDelegate.Add([this] { ++touch; });
        handle.catchDelegate.Add([this] { ++catches; });
        handle.letItGoDelegate.Add([this] { ++letGo; });
    }
};

inline void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-4f) {
    EXPECT_LT(glm::length(actual - expected), tolerance)
        << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") vs (" << expected.x << ", " << expected.y
        << ", " << expected.z << ")";
}
