#pragma once
// The shipped game scene from the built assets, headless: a fresh progress record, the recording SDK and a
// scripted finger. Taps go through input, the event system and the real buttons.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputBackend.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/resources/Resources.h"
#include "engine/resources/SceneManager.h"
#include "engine/sdk/RecordingSdk.h"
#include "engine/ui/RectLayout.h"
#include "game/GameComponents.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

class ShippedScene : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override {
        folder =
            std::filesystem::temp_directory_path() / ("encore_shipped_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        engine::OpenPrefs(folder);
        engine::Resources::SetRoot(ENCORE_ASSETS_DIR);
        RegisterGameComponents();
    }
    void TearDown() override {
        engine::ClosePrefs();
        std::filesystem::remove_all(folder);
    }
    // Loads the scene; its start-up runs on the first frame.
    void Load() { ASSERT_TRUE(engine.GetSubsystem<engine::SceneManager>().LoadScene("scenes/Game")); }

    void Frame(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine.Step(kFrame);
    }
    void Seconds(float seconds) { Frame(static_cast<int>(seconds * 60.0f + 0.5f)); }
    // A tap on the middle of a UI node: down this frame, up the next.
    void Tap(const engine::Node& node) {
        const auto corners = engine::RectLayout::ScreenCorners(node);
        script.Tap((corners[0] + corners[2]) * 0.5f, 0);
        Frame(2);
    }
    [[nodiscard]] int Count(const char* event) const { return sdk.Count(event); }

    std::filesystem::path folder;
    engine::sdk::RecordingSdk sdk;
    engine::sdk::ScopedCurrent current{sdk};
    engine::LogCapture log;
    engine::Engine engine;
    engine::ScriptedInputBackend& script =
        engine.GetSubsystem<engine::InputSystem>().AddBackend(std::make_unique<engine::ScriptedInputBackend>());
};
