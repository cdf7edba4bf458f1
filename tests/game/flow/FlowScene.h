#pragma once
// The level loop on a small stage: the fixture dancers and their stations, a camera with eight stations, the
// teacher, the four fountains and the money burst (each with a child emitter), the light rig and the two
// stage sets; a fresh preference store and the recording SDK. Frame 1 runs GameManager's start-up.
#include "engine/media/Camera.h"
#include "engine/media/ParticleEmitter.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/sdk/RecordingSdk.h"
#include "game/characters/TeacherManager.h"
#include "game/flow/CameraManager.h"
#include "game/flow/GameManager.h"
#include "tests/game/characters/CharacterScene.h"

#include <unistd.h>

#include <filesystem>

class FlowScene : public CharacterScene {
protected:
    void SetUp() override {
        CharacterScene::SetUp();
        prefsFolder =
            std::filesystem::temp_directory_path() / ("encore_flow_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(prefsFolder);
        engine::OpenPrefs(prefsFolder);

        engine::SceneObject& cameraObject = engine.CreateObject("Main Camera");
        cameraObject.AddComponent<engine::Camera>();
        camera = &engine.CreateObject("CameraManager").AddComponent<CameraManager>();
        camera->CameraTrans = &cameraObject.GetNode();
        for (int i = 0; i < 8; ++i) {
            engine::SceneObject& station = engine.CreateObject("CameraRoot" + std::to_string(i));
            station.GetNode().SetPosition({float(i), 1.5f, -3.0f - i});
            camera->Scene1StepList.emplace_back(&station);
        }

        engine::SceneObject& teacherObject = engine.CreateObject("teacher");
        teacherAnimator = &teacherObject.AddComponent<engine::AnimationController>();
        teacherAnimator->controller = engine::Resources::Load<engine::AnimationControllerAsset>("anim/Teacher");
        teacherObject.AddComponent<TeacherManager>();
    }

    // The manager with every scene field bound (or none), then its start-up on frame 1.
    void Start(bool bind = true) {
        engine::SceneObject& flow = engine.CreateObject("GameManager");
        game = &flow.AddComponent<GameManager>();
        if (bind) {
            game->UpMoney = Emitter("UpMoney");
            game->DownMoney = Emitter("DownMoney");
            game->LeftMoney = Emitter("LeftMoney");
            game->RightMoney = Emitter("RightMoney");
            game->moneyParticle = Emitter("MoneyBurst");
            game->light = &engine.CreateObject("Light").GetNode();
            game->Scene01 = &engine.CreateObject("Scene01").GetNode();
            game->Scene02 = &engine.CreateObject("Scene02").GetNode();
        }
        Frame();
    }
    void TearDown() override {
        engine::ClosePrefs();
        std::filesystem::remove_all(prefsFolder);
    }

    engine::ParticleEmitter* Emitter(const std::string& name) {
        engine::SceneObject& object = engine.CreateObject(name);
        auto& emitter = object.AddComponent<engine::ParticleEmitter>();
        emitter.playOnAwake = false;
        engine.CreateObject(name + "Child", &object.GetNode()).AddComponent<engine::ParticleEmitter>().playOnAwake =
            false;
        emitter.Stop(true, true);  // they played on being added, before playOnAwake was cleared
        return &emitter;
    }
    static engine::ParticleEmitter& ChildOf(const engine::Ref<engine::ParticleEmitter>& emitter) {
        return *emitter->GetNode().Child(0)->Owner().GetComponent<engine::ParticleEmitter>();
    }
    static bool Active(const engine::Ref<engine::Node>& node) { return node->Owner().ActiveSelf(); }

    // Where the camera and the dancer stand: the index of the station each hangs under (-1: elsewhere).
    int CameraStation() const {
        for (int i = 0; i < 8; ++i)
            if (camera->CameraTrans->Parent() == &camera->Scene1StepList[i]->GetNode()) return i;
        return -1;
    }
    int DancerStation() const {
        engine::Node* dancer = player->PlayerNode();
        for (int i = 0; dancer && i < 8; ++i)
            if (dancer->Parent() == player->RootList[i].get()) return i;
        return -1;
    }
    std::string DancerState() const { return player->Ani ? player->Ani->CurrentStateName() : ""; }
    std::string TeacherState() const { return teacherAnimator->CurrentStateName(); }

    std::filesystem::path prefsFolder;
    engine::sdk::RecordingSdk sdk;
    engine::sdk::ScopedCurrent currentSdk{sdk};
    CameraManager* camera = nullptr;
    engine::AnimationController* teacherAnimator = nullptr;
    GameManager* game = nullptr;
};
