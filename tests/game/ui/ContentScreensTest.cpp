// The shipped HUD and main screen, loaded from the built assets and placed on the game's canvas: they load
// cleanly, their buttons work under a finger, and every panel stays on screen from a small phone to a tall one.
#include "GameUiFixture.h"

#include "engine/resources/Template.h"
#include "engine/sdk/RecordingSdk.h"
#include "engine/ui/Graphic.h"
#include "game/GameComponents.h"
#include "game/audio/SoundManagerPlayer.h"
#include "game/flow/GameManager.h"
#include "game/tables/GLDManager.h"
#include "game/ui/CommonSoundButton.h"
#include "game/ui/MainSceneUIView.h"
#include "game/ui/NormalButton.h"
#include "game/ui/NormalUiView.h"
#include "game/ui/UIManager.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Places the shipped templates under the fixture's canvas, runs frames and then inspects fields,
// screen rects, logs and SDK calls. The constructor prepares component types, asset root, tables
// and game data in that order, and the tests call Place only after that. Views go through the same
// canvas and scripted input as in play, so a test has to run frames between a change and its
// check.
class ContentScreens : public gameui::GameUiTest {
protected:
    ContentScreens() {
        RegisterGameComponents();
        engine::Resources::SetRoot(ENCORE_ASSETS_DIR);
        GLDManager::GetInstance().InitGLD();
        data.InitData();
        canvas.referenceResolution = {750, 1334};
        canvas.matchWidthOrHeight = 0;
    }
    // The view on a copy of the shipped template, or nullptr (a failure) when the template does not load.
    template <typename View>
    View* Place(const char* path) {
        // A failed load is recorded without stopping the test, and the result is also null when
        // the template's root has no View. Callers therefore assert on the pointer before using
        // it.
        const auto prototype = engine::Resources::Load<engine::Template>(path);
        if (!prototype) {
            ADD_FAILURE() << "no template " << path;
            return nullptr;
        }
        return engine.Instantiate(*prototype->Root(), &canvasObject.GetNode()).GetComponent<View>();
    }
    // Screen rects of every visible graphic below `root` lie inside the screen.
    void ExpectOnScreen(const engine::SceneObject& root, glm::vec2 screen) const {
        for (const engine::Graphic* graphic : root.GetComponentsInChildren<engine::Graphic>()) {
            const auto corners = engine::RectLayout::ScreenCorners(graphic->GetNode());
            for (const glm::vec2& corner : corners) {
                // Half a pixel of slack keeps rounding from failing a graphic that sits flush with
                // an edge: on a 540 wide screen, x may run from -0.5 to 540.5.
                EXPECT_GE(corner.x, -0.5f) << graphic->Owner().Name() << " at " << screen.x << "x" << screen.y;
                EXPECT_LE(corner.x, screen.x + 0.5f) << graphic->Owner().Name();
                EXPECT_GE(corner.y, -0.5f) << graphic->Owner().Name();
                EXPECT_LE(corner.y, screen.y + 0.5f) << graphic->Owner().Name();
            }
        }
    }

    // Members are built before the constructor body runs, so messages from registering components
    // and loading tables are captured too, not just those from the test itself.
    engine::LogCapture capture;
    engine::sdk::RecordingSdk sdk;
    // Must stay below sdk: it refers to it, and members are destroyed in reverse order, so this
    // goes first.
    engine::sdk::ScopedCurrent current{sdk};
};

TEST_F(ContentScreens, HudAndMainScreenLoadWithEveryFieldFilled) {
    NormalUiView* hud = Place<NormalUiView>("ui/HUD");
    MainSceneUIView* main = Place<MainSceneUIView>("ui/MainSceneUI");
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(hud->MoneyTrans && hud->MoneyNum && hud->SliderTrans && hud->BarImage && hud->DanceIcon &&
                hud->NumText);
    EXPECT_TRUE(main->tapToStartBtn && main->Day && main->NeedDanceRoot && main->NeedRootImg);
    EXPECT_GE(main->LevelRoot.size(), 5u);
    for (const auto& marker : main->LevelRoot) EXPECT_TRUE(marker && marker->img);
    // Comparing with an empty list, rather than asking whether it is empty, makes a failure print
    // the messages themselves.
    EXPECT_EQ(capture.Texts(engine::LogLevel::Error), std::vector<std::string>{});
    EXPECT_EQ(capture.Texts(engine::LogLevel::Warning), std::vector<std::string>{});
}

TEST_F(ContentScreens, TheTapToStartButtonOfTheShippedScreenStartsTheMissionWithATap) {
    engine::SceneObject& managers = engine.CreateObject("Managers");
    UIManager& ui = managers.AddComponent<UIManager>();
    // Both views are handed to the UIManager before the GameManager is added and the first frame
    // runs, so they are in place for whatever the flow does when it starts.
    ui.normalUiView = Place<NormalUiView>("ui/HUD");
    MainSceneUIView* main = Place<MainSceneUIView>("ui/MainSceneUI");
    ASSERT_TRUE(ui.normalUiView && main);
    ui.mainSceneUIView = main;
    managers.AddComponent<GameManager>();
    Frame();
    ui.ShowMainSceneUI();
    ui.ShowNeedDance();
    ui.ShowTapToStartBtn();
    Frame(30);
    // Forgets the calls made during startup, so that front() below is the first call caused by the
    // tap.
    sdk.ClearCalls();

    // The tap goes to the button's measured place on screen, so it also fails if something covers
    // the button or the layout moves it away.
    script.Tap(ScreenCentre(main->tapToStartBtn->GetNode()), 0);
    Frame(3);
    EXPECT_FALSE(main->tapToStartBtn->Owner().ActiveSelf());
    ASSERT_FALSE(sdk.Calls().empty());
    EXPECT_EQ(sdk.Calls().front().event, "progression_started");
    // Checked after the button has hidden itself: the sound must have started although the same
    // tap switched its object off.
    EXPECT_TRUE(SoundManagerPlayer::Instance()->IsPlaying("sounds/tap", SoundType::SFX)) << "the tap sound";
}

TEST_F(ContentScreens, ShownPanelsStayOnScreenFromSmallToTallPhones) {
    NormalUiView* hud = Place<NormalUiView>("ui/HUD");
    MainSceneUIView* main = Place<MainSceneUIView>("ui/MainSceneUI");
    ASSERT_TRUE(hud && main);
    data.Day = 3;  // a day with a slider item and four levels
    main->ShowMainSceneUI();
    main->ShowNeedDanceRoot();
    main->ShowTapToStartBtn();
    hud->InitNormalUIView();
    hud->ShowMoney();
    hud->ShowSlider();
    // The HUD's money and slider panels rest beyond a side edge while hidden, so they need time to
    // arrive before their rects are measured.
    Frame(40);
    // The same placed views are resized rather than loaded again, so this also covers a change of
    // size at run time. The first two screens are about 1.78 times as high as wide, the last about
    // 2.17 times.
    for (glm::vec2 screen : {glm::vec2(540, 960), glm::vec2(750, 1334), glm::vec2(1080, 2340)}) {
        engine::Platform::SetScreenSize(static_cast<int>(screen.x), static_cast<int>(screen.y));
        // Lets the layout follow the new size before the corners are read.
        Frame(2);
        ExpectOnScreen(hud->Owner(), screen);
        ExpectOnScreen(main->Owner(), screen);
    }
}

TEST_F(ContentScreens, EveryShippedButtonTapsBeforeItClicks) {
    // A button whose click hides it would leave a later component none of that click, so the sound comes first.
    for (const char* path :
         {"ui/MainSceneUI", "ui/CreatePoleDanceUI", "ui/SelectOutfitUI", "ui/SelectShoesUI", "ui/OnShowUI",
          "ui/ResultUI", "ui/LockPanel", "CreatePoleDanceUIButton", "DressAndShoesItem"}) {
        const auto prototype = engine::Resources::Load<engine::Template>(path);
        // Stops the whole test at the first template that doesn't load, because the next line
        // needs its root.
        ASSERT_NE(prototype, nullptr) << path;
        const auto buttons = prototype->Root()->GetComponentsInChildren<NormalButton>(true);
        // Without this, a template with no buttons would pass, as the loop below would check
        // nothing.
        EXPECT_FALSE(buttons.empty()) << path;
        for (const NormalButton* button : buttons) {
            const auto& components = button->Owner().Components();
            const auto at = [&](auto match) {
                // Gives the index of the first match, or the number of components when there is
                // none. With the sound at 1 and the button at 2 the check passes. A button at 1 of
                // two components with no sound gives 2 < 1 and fails, so a missing sound is caught
                // as well as a late one.
                return std::find_if(components.begin(), components.end(), match) - components.begin();
            };
            const auto sound = at([](const auto& c) { return dynamic_cast<CommonSoundButton*>(c.get()) != nullptr; });
            const auto click = at([](const auto& c) { return dynamic_cast<NormalButton*>(c.get()) != nullptr; });
            EXPECT_LT(sound, click) << path << ": " << button->Owner().Name();
        }
    }
}

TEST_F(ContentScreens, HiddenHudPanelsAreOutOfSight) {
    NormalUiView* hud = Place<NormalUiView>("ui/HUD");
    ASSERT_NE(hud, nullptr);
    Frame(2);
    for (engine::Node* panel : {hud->MoneyTrans.get(), hud->SliderTrans.get()}) {
        const auto corners = engine::RectLayout::ScreenCorners(*panel);
        // Taking the extremes of all four corners makes the test independent of corner order and
        // of any rotation.
        const float left = std::min({corners[0].x, corners[1].x, corners[2].x, corners[3].x});
        const float right = std::max({corners[0].x, corners[1].x, corners[2].x, corners[3].x});
        // The whole panel must be past the left or right edge at the 750 reference width: a span
        // of -200..0 passes, -200..1 fails. Being above or below the screen doesn't count.
        EXPECT_TRUE(right <= 0.0f || left >= 750.0f) << panel->Owner().Name() << " spans " << left << ".." << right;
    }
}

}  // namespace
