// The shipped canvas on phones with and without cut-outs: every button of every screen and the HUD's panels end
// inside the safe area, and the unlock panel still dims the whole screen.
#include "engine/core/Engine.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/RectMask.h"
#include "game/GameComponents.h"
#include "game/flow/GameData.h"
#include "game/tables/GLDManager.h"
#include "game/ui/LockPanel.h"
#include "game/ui/NormalUiView.h"
#include "game/ui/UIManager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// One device to lay the canvas out on, in screen pixels. The safe rect is x, y, width, height, so
// {0, 90, 1080, 2130} ends at y 2220 and leaves 120 of the 2340 pixels beyond it.
struct Phone {
    const char* name;
    int width, height;
    // When false, Use reports no safe area at all, yet the tests still compare with safe, so safe
    // must then span the whole screen.
    bool notched;
    engine::Rect safe;
};

// The unlock panel test picks entries 3 and 2 by index, so inserting a phone before them changes
// what it measures.
const Phone kPhones[] = {
    {"reference 750 x 1334", 750, 1334, false, {0, 0, 750, 1334}},
    {"1080 x 2340, no cut-outs", 1080, 2340, false, {0, 0, 1080, 2340}},
    {"1080 x 2340 with a notch and a home bar", 1080, 2340, true, {0, 90, 1080, 2130}},
    {"1125 x 2436 notched", 1125, 2436, true, {0, 102, 1125, 2202}},
    {"1125 x 2436 with rounded sides", 1125, 2436, true, {45, 102, 1035, 2202}},
};

// The shipped canvas and design tables with a fresh progress record on day 2.
class ShippedSafeArea : public ::testing::Test {
protected:
    // The old folder goes before the prefs open, so no earlier progress is read. The asset root is
    // set before the tables and the template load, and Day is assigned after InitData so that the
    // initial data does not replace it. The tests assert ui before they use it.
    ShippedSafeArea() {
        engine::Platform::Reset();
        std::filesystem::remove_all(folder);
        engine::OpenPrefs(folder);
        engine::Resources::SetRoot(ENCORE_ASSETS_DIR);
        RegisterGameComponents();
        GLDManager::GetInstance().InitGLD();
        GameData::GetInstance().InitData();
        GameData::GetInstance().Day = 2;
        const auto root = engine::Resources::Load<engine::Template>("ui/UIRoot");
        if (root) engine.Instantiate(*root->Root());
        ui = UIManager::Instance;
    }
    // This body runs before the members are destroyed, so the engine still exists while the prefs
    // close. The error_code overload keeps a failed removal from throwing, which would end the
    // process inside a destructor.
    ~ShippedSafeArea() override {
        engine::ClosePrefs();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        engine::Platform::Reset();
    }
    void Frame(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine.Step(1.0f / 60.0f);
    }
    // Half a frame is added before the cast so that a float product just under a whole number does
    // not lose a frame; 2.5 s gives 150 frames.
    void Seconds(float seconds) { Frame(static_cast<int>(seconds * 60.0f + 0.5f)); }
    void Use(const Phone& phone) {
        engine::Platform::SetScreenSize(phone.width, phone.height);
        // The platform's state outlasts this call, so a phone without cut-outs has to clear the
        // area that the phone before it may have set.
        if (phone.notched)
            engine::Platform::SetSafeArea(phone.safe);
        else
            engine::Platform::ClearSafeArea();
        Frame(2);
    }
    // A UI node's screen rect lies inside `area`, to a tenth of a pixel.
    static void ExpectInside(const engine::Node& node, const engine::Rect& area, const std::string& what) {
        const engine::Rect bounds = engine::RectLayout::ScreenBounds(node);
        constexpr float kSlack = 0.1f;
        EXPECT_GE(bounds.x, area.x - kSlack) << what;
        EXPECT_GE(bounds.y, area.y - kSlack) << what;
        EXPECT_LE(bounds.xMax(), area.xMax() + kSlack) << what;
        EXPECT_LE(bounds.yMax(), area.yMax() + kSlack) << what;
    }
    // The buttons a player can see: in a scroll list that is the list's window, whose entries scroll past.
    [[nodiscard]] std::vector<const engine::Node*> VisibleButtons() const {
        std::vector<const engine::Node*> nodes;
        for (const engine::Button* button : ui->Owner().GetComponentsInChildren<engine::Button>()) {
            const engine::Node* node = &button->GetNode();
            // The climb goes on to the root after a mask is found, so with nested masks the
            // outermost one stands for the button. The button's own object is checked too.
            for (const engine::SceneObject* o = &button->Owner(); o; o = o->Parent())
                if (o->GetComponent<engine::RectMask>()) node = &o->GetNode();
            // All entries of one list map to the same mask node, which is kept once: ten buttons
            // in a list give one rect to check.
            if (std::find(nodes.begin(), nodes.end(), node) == nodes.end()) nodes.push_back(node);
        }
        return nodes;
    }

    // The process id and the test name keep tests that run at the same time out of each other's
    // progress records.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("encore-safearea-" + std::to_string(::getpid()) + "-" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    engine::Engine engine;
    UIManager* ui = nullptr;
};

TEST_F(ShippedSafeArea, EveryScreensButtonsAndTheHudEndInsideTheSafeArea) {
    ASSERT_NE(ui, nullptr);
    // The std::function holds either a lambda or a plain member function pointer, which it calls
    // on the manager passed in.
    struct Screen {
        const char* name;
        std::function<void(UIManager&)> show;
    };
    const std::vector<Screen> screens = {
        {"main screen",
         [](UIManager& m) {
             m.ShowMainSceneUI();
             m.ShowTapToStartBtn();
             m.ShowNeedDance();
         }},
        {"routine builder", &UIManager::ShowCreatePoleDanceUI},
        {"outfit", &UIManager::ShowSelectOutfitUI},
        {"shoes", &UIManager::ShowSelectShoesUI},
        {"show", &UIManager::ShowOnShowUI},
        {"result", &UIManager::ShowResultUI},
        {"unlock panel", &UIManager::ShowLockPanel},
    };
    for (const Phone& phone : kPhones) {
        SCOPED_TRACE(phone.name);
        Use(phone);
        ui->ShowMoney();
        ui->ShowSlider();
        Seconds(1.0f);
        // The panel has to match the safe area on all four edges, not merely lie inside it, or a
        // panel that is too small would pass. On the 1125 x 2436 notched phone that means y from
        // 102 to 102 + 2202 = 2304.
        const engine::Rect panel = engine::RectLayout::ScreenBounds(*ui->GetNode().Find("SafeArea"));
        EXPECT_NEAR(panel.y, phone.safe.y, 0.05f);
        EXPECT_NEAR(panel.yMax(), phone.safe.yMax(), 0.05f);
        EXPECT_NEAR(panel.x, phone.safe.x, 0.05f);
        EXPECT_NEAR(panel.xMax(), phone.safe.xMax(), 0.05f);
        ExpectInside(*ui->normalUiView->MoneyTrans, phone.safe, "the money counter");
        ExpectInside(*ui->normalUiView->SliderTrans, phone.safe, "the unlock slider");

        for (const Screen& screen : screens) {
            SCOPED_TRACE(screen.name);
            screen.show(*ui);
            Seconds(2.5f);  // pop-ins and slides are over
            const std::vector<const engine::Node*> buttons = VisibleButtons();
            // Counts the active nodes only. Without it, a screen that failed to open would pass,
            // since the loop would have nothing to measure.
            int seen = 0;
            for (const engine::Node* node : buttons) {
                if (!node->Owner().ActiveInHierarchy()) continue;
                ++seen;
                ExpectInside(*node, phone.safe, node->Owner().Name());
            }
            EXPECT_GT(seen, 0) << "a screen with nothing to press";
        }
        ui->ShowExitUI();
        Frame(2);
    }
}

TEST_F(ShippedSafeArea, TheUnlockPanelDimsTheWholeScreenAroundTheNotch) {
    ASSERT_NE(ui, nullptr);
    // The safe area here is the full width but runs from y 102 to 2304, so a dimmer confined to it
    // would miss the top and bottom checks by far more than the tolerance.
    const Phone& phone = kPhones[3];
    Use(phone);
    ui->ShowLockPanel();
    Seconds(1.0f);
    const engine::Rect dim = engine::RectLayout::ScreenBounds(ui->lockPanel->GetNode());
    EXPECT_NEAR(dim.x, 0.0f, 0.05f);
    EXPECT_NEAR(dim.y, 0.0f, 0.05f);
    EXPECT_NEAR(dim.xMax(), 1125.0f, 0.05f);
    EXPECT_NEAR(dim.yMax(), 2436.0f, 0.05f);
    ExpectInside(ui->lockPanel->ContinueBtn->GetNode(), phone.safe, "Continue");

    // Shown again on another phone, it is stretched to that screen too.
    ui->ShowExitUI();
    Frame(2);
    Use(kPhones[2]);
    ui->ShowLockPanel();
    Seconds(1.0f);
    // A size kept from the first phone would end at 2436 instead of 2340, so yMax shows whether
    // the stretch was worked out again.
    const engine::Rect again = engine::RectLayout::ScreenBounds(ui->lockPanel->GetNode());
    EXPECT_NEAR(again.y, 0.0f, 0.05f);
    EXPECT_NEAR(again.yMax(), 2340.0f, 0.05f);
}

}  // namespace
