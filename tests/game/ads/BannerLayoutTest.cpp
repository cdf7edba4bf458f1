// The banner's background strip (sized from the SDK's banner status, the last height kept for the run, one
// controller at a time) and the panel that keeps to the safe area, with the editor's stand-in phone.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/resources/Template.h"
#include "engine/sdk/RecordingSdk.h"
#include "game/GameComponents.h"
#include "game/ads/BannerBackgroundController.h"
#include "game/ads/BannerSafeArea.h"
#include "tests/support/Frames.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using BrindleAds::BannerSafeArea;
using engine::Platform;

namespace {

using fixture::kFrame;

class BannerLayout : public ::testing::Test {
protected:
    // Screen size, editor flag, last height and simulated device are static and would carry over
    // from an earlier test, so they start from known values here. Registration is what lets the
    // documents below name their components by type.
    BannerLayout() {
        Platform::Reset();
        RegisterGameComponents();
        BannerBackgroundController::backgroundLastHeight = 0;
        BannerSafeArea::Sim = BannerSafeArea::SimDevice::None;
    }
    ~BannerLayout() override {
        BannerSafeArea::Sim = BannerSafeArea::SimDevice::None;
        Platform::Reset();
    }

    // A controller on a root of its own, with its strip (x offset 7, width 4 short of its anchors) hidden.
    engine::SceneObject& MakeController() {
        // The strip is anchored along the bottom edge (x 0 to 1, y 0 to 0) and starts inactive, so
        // a test can tell that the controller showed it. The x offset and width would reveal code
        // that overwrote them.
        const nlohmann::json document = {
            {"objects",
             {{{"id", "root"},
               {"name", "BannerBackground"},
               {"components",
                {{{"type", "BannerBackgroundController"}, {"fields", {{"backgroundImage", {{"ref", "strip"}}}}}}}}},
              {{"id", "strip"},
               {"name", "BannerBg"},
               {"parent", "root"},
               {"active", false},
               {"rect",
                {{"anchorMin", {0, 0}},
                 {"anchorMax", {1, 0}},
                 {"anchoredPosition", {7, 0}},
                 {"sizeDelta", {-4, 0}}}}}}}};
        controllerTemplate = engine::Template::FromJson(document, "banner background");
        EXPECT_NE(controllerTemplate, nullptr);
        return controllerTemplate->Instantiate();
    }
    engine::SceneObject& MakePanel() {
        // The anchors start at 0.2 and 0.7, which no screen in these tests leads to, so a panel
        // that was never fitted cannot pass for a fitted one.
        const nlohmann::json document = {{"objects",
                                          {{{"id", "panel"},
                                            {"name", "Panel"},
                                            {"rect", {{"anchorMin", {0.2, 0.2}}, {"anchorMax", {0.7, 0.7}}}},
                                            {"components", {{{"type", "BannerSafeArea"}}}}}}}};
        panelTemplate = engine::Template::FromJson(document, "safe panel");
        EXPECT_NE(panelTemplate, nullptr);
        return panelTemplate->Instantiate();
    }
    // The lookup must find the strip while it is inactive too. Its result is dereferenced
    // unchecked, so the controller needs a child of this name.
    static const engine::Node& Strip(const engine::SceneObject& controller) {
        return *controller.GetNode().Find("BannerBg");
    }
    static glm::vec4 Anchors(const engine::Node& node) {
        const engine::RectData& rect = *node.RectOrNull();
        return {rect.anchorMin.x, rect.anchorMin.y, rect.anchorMax.x, rect.anchorMax.y};
    }
    // The tolerance leaves room for expected values rounded to four places: 102 / 2436 is 0.04187,
    // written as 0.0419.
    static void ExpectAnchors(const engine::Node& node, glm::vec4 expected) {
        const glm::vec4 anchors = Anchors(node);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(anchors[i], expected[i], 1e-4f) << "anchor value " << i;
    }
    [[nodiscard]] int Applied() const { return log.CountContaining("New safe area applied to "); }
    void Frame(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine.Step(kFrame);
    }
    // Where a line stands in the log, -1 when it is not there.
    [[nodiscard]] int LineIndex(const std::string& text) const {
        const std::vector<std::string> lines = log.Texts(engine::LogLevel::Info);
        const auto it = std::find(lines.begin(), lines.end(), text);
        return it == lines.end() ? -1 : static_cast<int>(it - lines.begin());
    }

    // The engine is declared after the SDK and the log and so destroyed before them, which leaves
    // both in place for components that unregister and write a line while it shuts down.
    engine::sdk::RecordingSdk sdk;
    engine::sdk::ScopedCurrent current{sdk};
    engine::LogCapture log;
    engine::Engine engine;
    std::shared_ptr<engine::Template> controllerTemplate;
    std::shared_ptr<engine::Template> panelTemplate;
};

TEST_F(BannerLayout, TheStripTakesTheBannersHeightPlusAMarginAndIsShownEvenForNone) {
    struct Case {
        int banner;
        float height, y;
    };
    // Above zero the strip is the banner plus 20 and sits at half the banner's own height, not the
    // strip's: 150 gives 170 and 75. At zero or below, both are 0 and the margin is dropped.
    const Case cases[] = {{150, 170, 75}, {1, 21, 0.5f}, {0, 0, 0}, {-30, 0, 0}, {250, 270, 125}};
    engine::SceneObject& controller = MakeController();
    const engine::Node& strip = Strip(controller);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.banner);
        // Hidden again in each round, so that being active afterwards can come from this round's
        // event alone, also for a height of 0.
        strip.Owner().SetActive(false);
        log.Clear();
        sdk.BannerStatusChanged.Invoke(c.banner);
        const engine::RectData& rect = *strip.RectOrNull();
        EXPECT_FLOAT_EQ(rect.sizeDelta.y, c.height);
        EXPECT_FLOAT_EQ(rect.anchoredPosition.y, c.y);
        EXPECT_FLOAT_EQ(rect.sizeDelta.x, -4.0f) << "the width stays";
        EXPECT_FLOAT_EQ(rect.anchoredPosition.x, 7.0f) << "x stays";
        EXPECT_TRUE(strip.Owner().ActiveSelf());
        EXPECT_EQ(BannerBackgroundController::backgroundLastHeight, c.banner);
        EXPECT_EQ(log.Texts(engine::LogLevel::Info),
                  (std::vector<std::string>{
                      "ShowBannersBackground:: Banner Height:: " + std::to_string(c.banner),
                      "ShowBannersBackground:: Banner Height:: " + std::to_string(static_cast<int>(c.height))}));
    }
}

TEST_F(BannerLayout, ALaterControllerStartsWithTheLastHeightAndTheEditorShowsAnEmptyStripAfterIt) {
    engine::SceneObject& first = MakeController();
    EXPECT_FALSE(Strip(first).Owner().ActiveSelf()) << "no banner yet, no strip";
    sdk.BannerStatusChanged.Invoke(150);
    // Destroy is completed by the frame that follows, so the step is needed before the handler is
    // gone and another controller can take the place.
    engine.Destroy(&first);
    Frame();
    EXPECT_FALSE(sdk.BannerStatusChanged.HasSubscribers());
    EXPECT_EQ(log.Count("Background Controller :: banner status event unregistered"), 1);

    engine::SceneObject& second = MakeController();
    // No event has reached this controller. Its size comes from the static last height, 150,
    // through the same rule as before: 170 high at y 75.
    EXPECT_TRUE(Strip(second).Owner().ActiveSelf());
    EXPECT_FLOAT_EQ(Strip(second).RectOrNull()->sizeDelta.y, 170.0f);
    EXPECT_FLOAT_EQ(Strip(second).RectOrNull()->anchoredPosition.y, 75.0f);
    EXPECT_TRUE(log.Contains("Background Controller :: last height 150"));
    engine.Destroy(&second);
    Frame();

    Platform::SetEditor(true);
    log.Clear();
    engine::SceneObject& third = MakeController();
    EXPECT_FLOAT_EQ(Strip(third).RectOrNull()->sizeDelta.y, 0.0f);
    EXPECT_TRUE(Strip(third).Owner().ActiveSelf());
    EXPECT_EQ(BannerBackgroundController::backgroundLastHeight, 0);
    const int remembered = LineIndex("Background Controller :: last height 150");
    const int editor = LineIndex("Background Controller :: in the editor, the strip shows with no banner");
    // LineIndex gives -1 for a missing line, and the editor's index would be greater than that
    // too, so the remembered line must be found before the order means something.
    ASSERT_GE(remembered, 0);
    EXPECT_GT(editor, remembered);
    EXPECT_LT(editor, LineIndex("Background Controller :: Setup end"));
}

TEST_F(BannerLayout, ASecondControllerGoesAwayAndTheFirstKeepsListeningAcrossSceneChanges) {
    engine::SceneObject& first = MakeController();
    log.Clear();
    engine::SceneObject& second = MakeController();
    const engine::Ref<engine::SceneObject> duplicate(&second);
    Frame();
    EXPECT_FALSE(duplicate.alive());
    // The single line is the duplicate's farewell. Since the log was cleared after the first
    // controller's setup, a setup line here would mean the duplicate had gone through setup as
    // well.
    EXPECT_EQ(log.Texts(engine::LogLevel::Info),
              (std::vector<std::string>{"Background Controller :: banner status event unregistered"}));
    EXPECT_EQ(BannerBackgroundController::Instance.get(), first.GetComponent<BannerBackgroundController>());

    engine.UnloadScene();
    Frame();
    EXPECT_TRUE(first.SurvivesSceneChange());
    sdk.BannerStatusChanged.Invoke(50);
    EXPECT_FLOAT_EQ(Strip(first).RectOrNull()->sizeDelta.y, 70.0f);
}

TEST_F(BannerLayout, TheSafePanelCoversTheSafeAreaFromItsCreation) {
    struct Case {
        const char* what;
        int width, height;
        bool notched;
        engine::Rect safe;
        glm::vec4 anchors;
        const char* line;
    };
    // The second row's anchors are the safe area over the screen: bottom 102 / 2436 = 0.0419, top
    // (102 + 2202) / 2436 = 0.9458. With no safe area set, the whole screen counts as safe, hence
    // 0 to 1.
    const Case cases[] = {
        {"a full screen",
         750,
         1334,
         false,
         {},
         {0, 0, 1, 1},
         "New safe area applied to Panel: x=0, y=0, w=750, h=1334 on full extents w=750, h=1334"},
        {"a notched portrait phone",
         1125,
         2436,
         true,
         {0, 102, 1125, 2202},
         {0, 0.0419f, 1, 0.9458f},
         "New safe area applied to Panel: x=0, y=102, w=1125, h=2202 on full extents w=1125, h=2436"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Platform::Reset();
        Platform::SetScreenSize(c.width, c.height);
        if (c.notched) Platform::SetSafeArea(c.safe);
        log.Clear();
        engine::SceneObject& panel = MakePanel();
        // No frame is stepped before this check, so the fit must have happened during Instantiate.
        ExpectAnchors(panel.GetNode(), c.anchors);
        EXPECT_EQ(log.Texts(engine::LogLevel::Info), std::vector<std::string>{c.line});
        engine.DestroyImmediate(&panel);
    }
}

TEST_F(BannerLayout, TheSafePanelFitsAgainOnlyWhenTheSafeAreaChanges) {
    Platform::SetScreenSize(1125, 2436);
    Platform::SetSafeArea({0, 102, 1125, 2202});
    engine::SceneObject& panel = MakePanel();
    Frame(30);
    EXPECT_EQ(Applied(), 1);
    // Anchors moved by hand stay while the safe area does.
    panel.GetNode().Rect().anchorMin.x = 0.25f;
    Frame(10);
    EXPECT_FLOAT_EQ(panel.GetNode().Rect().anchorMin.x, 0.25f);
    EXPECT_EQ(Applied(), 1);

    // Turned to landscape: fitted once more, and then left alone again.
    Platform::SetScreenSize(2436, 1125);
    // Size and safe area both change before the next step, so the panel sees one new state and
    // adds a single line. Bottom is 63 / 1125 = 0.056 and top (63 + 1062) / 1125 = 1.
    Platform::SetSafeArea({132, 63, 2172, 1062});
    Frame(30);
    EXPECT_EQ(Applied(), 2);
    ExpectAnchors(panel.GetNode(), {132.0f / 2436, 0.056f, 2304.0f / 2436, 1.0f});
    EXPECT_TRUE(
        log.Contains("New safe area applied to Panel: x=132, y=63, w=2172, h=1062 on full extents w=2436, h=1125"));
}

TEST_F(BannerLayout, TheEditorStandsInForAnIPhoneXInBothOrientations) {
    struct Case {
        const char* what;
        bool editor;
        int width, height;
        engine::Rect safe;
    };
    const Case cases[] = {
        {"portrait", true, 1125, 2436, {0, 102, 1125, 2202}},
        {"landscape", true, 2436, 1125, {132, 63, 2172, 1062}},
        {"outside the editor the device answers", false, 1125, 2436, {0, 0, 1125, 2436}},
    };
    // No safe area is given to Platform in this test, so the insets in the first two rows can come
    // from the simulated phone alone. The device stays chosen for the third row, where the editor
    // flag being off must be enough to ignore it.
    BannerSafeArea::Sim = BannerSafeArea::SimDevice::iPhoneX;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Platform::SetEditor(c.editor);
        Platform::SetScreenSize(c.width, c.height);
        engine::SceneObject& panel = MakePanel();
        const engine::Rect applied = panel.GetComponent<BannerSafeArea>()->LastSafeArea;
        EXPECT_NEAR(applied.x, c.safe.x, 1e-2f);
        EXPECT_NEAR(applied.y, c.safe.y, 1e-2f);
        EXPECT_NEAR(applied.width, c.safe.width, 1e-2f);
        EXPECT_NEAR(applied.height, c.safe.height, 1e-2f);
        const glm::vec4 anchors = Anchors(panel.GetNode());
        EXPECT_NEAR(anchors.y, c.safe.y / c.height, 1e-4f);
        EXPECT_NEAR(anchors.w, c.safe.yMax() / c.height, 1e-4f);
        engine.DestroyImmediate(&panel);
    }
}

TEST_F(BannerLayout, PiecesMissingFromTheSceneAreOneErrorLineAndNoCrash) {
    // A safe panel on an object without a UI rectangle.
    engine::SceneObject& bare = engine.CreateObject("Bare");
    bare.AddComponent<BannerSafeArea>();
    // Several frames pass to show that the panel reports the missing rectangle once instead of in
    // each update.
    Frame(3);
    EXPECT_EQ(log.Count("BannerSafeArea: Bare has no UI rectangle to fit to the safe area"), 1);
    EXPECT_EQ(Applied(), 0);

    // A controller with no strip still remembers the banner.
    engine::SceneObject& lone = engine.CreateObject("LoneController");
    lone.AddComponent<BannerBackgroundController>();
    EXPECT_EQ(log.Count("Background Controller :: LoneController has no strip with a UI rectangle to size"), 1);
    sdk.BannerStatusChanged.Invoke(90);
    Frame();
    // The height is stored even though there is nothing to size, so a later controller with a
    // strip could start from 90.
    EXPECT_EQ(BannerBackgroundController::backgroundLastHeight, 90);
}

}  // namespace
