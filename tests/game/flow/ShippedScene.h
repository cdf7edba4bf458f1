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
#include "game/ui/CreatePoleDanceUIButtonView.h"
#include "game/ui/CreatePoleDanceUIView.h"
#include "game/ui/NormalButton.h"
#include "game/ui/SelectOutfitUIVIew.h"
#include "game/ui/SelectShoesUIView.h"
#include "game/ui/UIManager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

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

    // The routine builder's open moves tapped in list order, half a second apart, round again when fewer than four
    // are open (day 1 has three), until the routine holds four or nothing more can be tapped; returns the moves.
    std::vector<int> TapFourMoves(CreatePoleDanceUIView& builder) {
        std::vector<int> tapped;
        for (size_t before = 1; tapped.size() < 4 && tapped.size() != before;) {
            before = tapped.size();
            for (const auto& entry : builder.ButtonList) {
                if (tapped.size() == 4) break;
                if (!entry || entry->IsLocked()) continue;
                Tap(entry->GetNode());
                tapped.push_back(entry->DanceNum);
                Seconds(0.5f);
            }
        }
        return tapped;
    }
    // The builder's next, then the outfit's and the shoes' next, each once its screen has come in.
    void ThroughTheDressingRoom(UIManager& ui) {
        Tap(ui.createPoleDanceUIView->NextBtn->GetNode());
        Seconds(3.5f);
        Tap(ui.selectOutfitUIVIew->NextBtn->GetNode());
        Seconds(1.5f);
        Tap(ui.selectShoesUIView->NextBtn->GetNode());
    }

    std::filesystem::path folder;
    engine::sdk::RecordingSdk sdk;
    engine::sdk::ScopedCurrent current{sdk};
    engine::LogCapture log;
    engine::Engine engine;
    engine::ScriptedInputBackend& script =
        engine.GetSubsystem<engine::InputSystem>().AddBackend(std::make_unique<engine::ScriptedInputBackend>());
};
