#pragma once
// The routine builder and the outfit and shoes screens as the game builds them: their templates from content/
// on a reference-size canvas, wired into UIManager, with the game flow, the fixture dancer and teacher (a
// controller of the whole trigger vocabulary, every trigger playing a state "play <trigger>"), the shipped design
// tables, a throwaway data folder and scripted fingers.
#include "engine/core/Engine.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputBackend.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectLayout.h"
#include "game/GameComponents.h"
#include "game/audio/SoundManagerPlayer.h"
#include "game/characters/PlayerManager.h"
#include "game/characters/TeacherManager.h"
#include "game/flow/GameData.h"
#include "game/flow/GameManager.h"
#include "game/ui/CreatePoleDanceUIView.h"
#include "game/ui/SelectOutfitUIVIew.h"
#include "game/ui/SelectShoesUIView.h"
#include "game/ui/UIManager.h"
#include "tests/game/characters/DancerFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace builder {

constexpr float kFrame = 1.0f / 60.0f;

class ScreensTest : public ::testing::Test {
protected:
    struct ScreenSetup {
        ScreenSetup() {
            engine::Platform::Reset();
            engine::Platform::SetScreenSize(750, 1334);
        }
        ~ScreenSetup() { engine::Platform::Reset(); }
    };

    ScreensTest() {
        for (const char* file :
             {"ui/CreatePoleDanceUI.template.json", "ui/SelectOutfitUI.template.json", "ui/SelectShoesUI.template.json",
              "CreatePoleDanceUIButton.template.json", "DressAndShoesItem.template.json"}) {
            std::filesystem::create_directories((assets.Path() / file).parent_path());
            std::filesystem::copy_file(std::filesystem::path(ENCORE_CONTENT_DIR) / file, assets.Path() / file);
        }
        engine::OpenPrefs(assets.Path() / "data");
        RegisterGameComponents();

        engine::SceneObject& canvas = engine.CreateObject("Canvas");
        canvas.AddComponent<engine::Canvas>();
        ui = &engine.CreateObject("UIManager").AddComponent<UIManager>();
        builderView = Screen<CreatePoleDanceUIView>("ui/CreatePoleDanceUI", canvas);
        outfitView = Screen<SelectOutfitUIVIew>("ui/SelectOutfitUI", canvas);
        shoesView = Screen<SelectShoesUIView>("ui/SelectShoesUI", canvas);
        ui->createPoleDanceUIView = builderView;
        ui->selectOutfitUIVIew = outfitView;
        ui->selectShoesUIView = shoesView;

        engine::SceneObject& stage = engine.CreateObject("PlayerManager");
        player = &stage.AddComponent<PlayerManager>();
        for (int i = 0; i < 8; ++i)
            player->RootList.emplace_back(&engine.CreateObject("Root" + std::to_string(i), &stage.GetNode()).GetNode());
        engine::SceneObject& teacherObject = engine.CreateObject("Teacher");
        teacherAni = &teacherObject.AddComponent<engine::AnimationController>();
        teacherAni->controller = engine::Resources::Load<engine::AnimationControllerAsset>("anim/Teacher");
        teacherObject.AddComponent<TeacherManager>();

        // The flow starts the first level's main scene on the first frame: the dancer comes in.
        engine.CreateObject("GameManager").AddComponent<GameManager>();
        Frame();
    }
    ~ScreensTest() override { engine::ClosePrefs(); }

    template <typename View>
    View* Screen(const std::string& path, engine::SceneObject& canvas) {
        const auto prototype = engine::Resources::Load<engine::Template>(path);
        EXPECT_TRUE(prototype) << path;
        if (!prototype) return nullptr;
        engine::SceneObject& screen = prototype->Instantiate(&canvas.GetNode());
        screen.SetActive(false);
        return screen.GetComponent<View>();
    }

    void Frame(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine.Step(kFrame);
    }
    void Seconds(float seconds) { Frame(static_cast<int>(seconds * 60.0f + 0.5f)); }

    // Where a finger lands on an object's rect.
    [[nodiscard]] static glm::vec2 CentreOf(const engine::Node& node) {
        const auto corners = engine::RectLayout::ScreenCorners(node);
        return (corners[0] + corners[2]) * 0.5f;
    }
    // The audio sources the sound manager has made: one more for every sound played while the others are busy.
    [[nodiscard]] static size_t SoundSources() {
        return SoundManagerPlayer::Instance()->Owner().GetComponents<engine::AudioSource>().size();
    }
    // A tap, and time for the button to take it.
    void Tap(const engine::Node& node) {
        script.Tap(CentreOf(node), 0);
        Frame(3);
    }

    ScreenSetup screen;
    dancer_fixture::Assets assets;
    engine::Engine engine;
    engine::ScriptedInputBackend& script =
        engine.GetSubsystem<engine::InputSystem>().AddBackend(std::make_unique<engine::ScriptedInputBackend>());
    GameData& data = GameData::GetInstance();
    UIManager* ui = nullptr;
    CreatePoleDanceUIView* builderView = nullptr;
    SelectOutfitUIVIew* outfitView = nullptr;
    SelectShoesUIView* shoesView = nullptr;
    PlayerManager* player = nullptr;
    engine::AnimationController* teacherAni = nullptr;
};

}  // namespace builder
