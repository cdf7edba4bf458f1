// The safe-area panel and the backdrops under it: which anchors a fit writes, at which point of the panel's life,
// when it fits again, and where a child that reaches back to the screen edges ends up.
#include "engine/core/Engine.h"
#include "engine/platform/Platform.h"
#include "engine/resources/Template.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectLayout.h"
#include "game/GameComponents.h"
#include "game/safearea/SafeAreaBinding.h"
#include "game/safearea/SafeAreaFitter.h"
#include "tests/support/Frames.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <string>

using Brindle::SafeAreaFitter;
using engine::Platform;

namespace {

using fixture::kFrame;

// Notes the panel's top anchor as the frame's late update sees it: what the layout and the renderer get.
class AnchorProbe : public engine::Component {
public:
    float seenTop = -1.0f;
    void OnLateUpdate() override { seenTop = GetNode().Rect().anchorMax.y; }
};

class SafeAreaFitting : public ::testing::Test {
protected:
    SafeAreaFitting() {
        Platform::Reset();
        RegisterGameComponents();
        Platform::SetScreenSize(1000, 2000);
    }
    ~SafeAreaFitting() override { Platform::Reset(); }

    // A panel with the designer's anchors (0.1, 0.2)-(0.8, 0.9) and a fitter with these scene fields; with
    // `child`, a full-size child with an anti-fitter of those sides. Made under the canvas.
    engine::SceneObject& Make(const nlohmann::json& fitter, const nlohmann::json* child = nullptr,
                              bool withRect = true) {
        nlohmann::json panel = {
            {"id", "panel"}, {"name", "Panel"}, {"components", {{{"type", "SafeAreaFitter"}, {"fields", fitter}}}}};
        if (withRect) panel["rect"] = {{"anchorMin", {0.1, 0.2}}, {"anchorMax", {0.8, 0.9}}, {"sizeDelta", {0, 0}}};
        nlohmann::json document = {{"objects", {panel}}};
        if (child)
            document["objects"].push_back(
                {{"id", "child"},
                 {"name", "Backdrop"},
                 {"parent", "panel"},
                 {"rect", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}}},
                 {"components", {{{"type", "SafeAreaChildAntiFitter"}, {"fields", {{"_antiFitMode", *child}}}}}}});
        prototype = engine::Template::FromJson(document, "test panel");
        EXPECT_NE(prototype, nullptr);
        return prototype->Instantiate(&canvasObject.GetNode());
    }
    static glm::vec4 Anchors(const engine::Node& node) {
        const engine::RectData& rect = *node.RectOrNull();
        return {rect.anchorMin.x, rect.anchorMin.y, rect.anchorMax.x, rect.anchorMax.y};
    }
    static void ExpectAnchors(const engine::Node& node, glm::vec4 expected) {
        const glm::vec4 anchors = Anchors(node);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(anchors[i], expected[i], 1e-4f) << "anchor value " << i;
    }
    static SafeAreaFitter& FitterOf(engine::SceneObject& object) { return *object.GetComponent<SafeAreaFitter>(); }
    void Frame(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine.Step(kFrame);
    }

    engine::Engine engine;
    engine::SceneObject& canvasObject = engine.CreateObject("Canvas");
    engine::Canvas& canvas = canvasObject.AddComponent<engine::Canvas>();
    std::shared_ptr<engine::Template> prototype;
};

TEST_F(SafeAreaFitting, FittedSidesTakeTheSafeAreaAndTheOthersKeepTheDesignersAnchors) {
    struct Case {
        const char* what;
        nlohmann::json fitMode;
        bool notch;
        glm::vec4 anchors;  // min x, min y, max x, max y
    };
    const Case cases[] = {
        {"all sides by default", nullptr, true, {0, 0.03f, 1, 0.95f}},
        {"the top only", "Top", true, {0.1f, 0.2f, 0.8f, 0.95f}},
        {"left and bottom as a list", {"Left", "Bottom"}, true, {0, 0.03f, 0.8f, 0.9f}},
        {"right as a number", 2, true, {0.1f, 0.2f, 1, 0.9f}},
        {"a full screen still sets the fitted sides", 15, false, {0, 0, 1, 1}},
        {"no sides", 0, true, {0.1f, 0.2f, 0.8f, 0.9f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.notch)
            Platform::SetSafeArea({0, 60, 1000, 1840});
        else
            Platform::ClearSafeArea();
        nlohmann::json fields = nlohmann::json::object();
        if (!c.fitMode.is_null()) fields["_fitMode"] = c.fitMode;
        engine::SceneObject& panel = Make(fields);
        ExpectAnchors(panel.GetNode(), {0.1f, 0.2f, 0.8f, 0.9f});  // the default mode waits for the start
        Frame();
        ExpectAnchors(panel.GetNode(), c.anchors);
        EXPECT_TRUE(FitterOf(panel).AlreadyRefreshed());
        engine.DestroyImmediate(&panel);
    }
}

TEST_F(SafeAreaFitting, EachModeFitsAtItsOwnPointAndOnlyContinuousModeFollowsChanges) {
    struct Case {
        const char* mode;
        bool atCreation;        // fitted as soon as the panel is made
        bool seenInFirstFrame;  // the first frame's layout already sees the fit
        bool follows;           // a later change of the safe area is fitted too
    };
    const Case cases[] = {
        {"OnAwake", true, true, false},
        {"OnStart", false, true, false},
        {"AfterStart", false, false, false},
        {"OnUpdateOnce", false, true, false},
        {"OnUpdateContinuously", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Platform::SetSafeArea({0, 60, 1000, 1840});
        engine::SceneObject& panel = Make({{"_refreshMode", c.mode}});
        auto& probe = panel.AddComponent<AnchorProbe>();
        EXPECT_NEAR(panel.GetNode().Rect().anchorMax.y, c.atCreation ? 0.95f : 0.9f, 1e-4f);
        Frame();
        EXPECT_NEAR(probe.seenTop, c.seenInFirstFrame ? 0.95f : 0.9f, 1e-4f);
        EXPECT_NEAR(panel.GetNode().Rect().anchorMax.y, 0.95f, 1e-4f) << "fitted by the end of the first frame";

        // Turned round: the notch now takes 100 pixels at the top.
        Platform::SetSafeArea({0, 0, 1000, 1900});
        Frame(2);
        ExpectAnchors(panel.GetNode(), c.follows ? glm::vec4{0, 0, 1, 0.95f} : glm::vec4{0, 0.03f, 1, 0.95f});
        engine.DestroyImmediate(&panel);
    }
}

TEST_F(SafeAreaFitting, ContinuousModeWritesOnlyWhenTheSafeAreaOrTheSidesChange) {
    Platform::SetSafeArea({0, 60, 1000, 1840});
    engine::SceneObject& panel = Make({{"_refreshMode", "OnUpdateContinuously"}, {"_fitMode", {"Top"}}});
    Frame();
    ExpectAnchors(panel.GetNode(), {0.1f, 0.2f, 0.8f, 0.95f});

    // Someone moves the panel by hand: while the safe area stays, the fitter leaves it be, frame after frame.
    panel.GetNode().Rect().anchorMax.y = 0.5f;
    Frame(30);
    EXPECT_FLOAT_EQ(panel.GetNode().Rect().anchorMax.y, 0.5f);

    // A change is fitted once, from the designer's anchors on the sides left alone.
    panel.GetNode().Rect().anchorMin.x = 0.3f;
    Platform::SetSafeArea({0, 60, 1000, 1740});
    Frame();
    ExpectAnchors(panel.GetNode(), {0.1f, 0.2f, 0.8f, 0.9f});
}

TEST_F(SafeAreaFitting, APanelFoundLaterIsFittedOnceAndAPanelSetInTheSceneIsTheOneFitted) {
    Platform::SetSafeArea({0, 60, 1000, 1840});
    // No rect on the fitter's object: nothing to fit yet, and no message either.
    engine::SceneObject& bare = Make({{"_refreshMode", "OnUpdateOnce"}}, nullptr, false);
    Frame(3);
    EXPECT_FALSE(FitterOf(bare).AlreadyRefreshed());
    EXPECT_EQ(FitterOf(bare).Panel(), nullptr);

    bare.GetNode().Rect() = engine::RectData{};
    Frame();
    EXPECT_TRUE(FitterOf(bare).AlreadyRefreshed());
    EXPECT_EQ(FitterOf(bare).Panel(), &bare.GetNode());
    ExpectAnchors(bare.GetNode(), {0, 0.03f, 1, 0.95f});
    Platform::SetSafeArea({0, 0, 1000, 2000});
    Frame(2);
    ExpectAnchors(bare.GetNode(), {0, 0.03f, 1, 0.95f});  // once means once

    // A panel named in the scene is fitted instead of the fitter's own object.
    const nlohmann::json document = {
        {"objects",
         {{{"id", "holder"},
           {"name", "Holder"},
           {"rect", {{"anchorMin", {0.5, 0.5}}, {"anchorMax", {0.5, 0.5}}}},
           {"components", {{{"type", "SafeAreaFitter"}, {"fields", {{"_panel", {{"ref", "target"}}}}}}}}},
          {{"id", "target"}, {"name", "Target"}, {"parent", "holder"}, {"rect", {{"anchorMin", {0, 0}}}}}}}};
    prototype = engine::Template::FromJson(document, "panel by reference");
    ASSERT_NE(prototype, nullptr);
    Platform::SetSafeArea({0, 60, 1000, 1840});
    engine::SceneObject& holder = prototype->Instantiate(&canvasObject.GetNode());
    Frame();
    ExpectAnchors(holder.GetNode(), {0.5f, 0.5f, 0.5f, 0.5f});
    ExpectAnchors(*holder.GetNode().Find("Target"), {0, 0.03f, 1, 0.95f});
}

TEST_F(SafeAreaFitting, ABackdropReachesTheScreenEdgesOnTheSidesBothAgreeOn) {
    struct Case {
        const char* what;
        nlohmann::json fitMode;
        nlohmann::json antiFitMode;
        glm::vec4 anchors;
    };
    const float out = 0.05f / 0.9f;
    const Case cases[] = {
        {"all sides", 15, 15, {0, -out, 1, 1 + out}},
        {"the child wants the top only", 15, {"Top"}, {0, 0, 1, 1 + out}},
        {"the parent fits the bottom only", {"Bottom"}, 15, {0, -0.05f / 0.85f, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Platform::SetSafeArea({0, 100, 1000, 1800});  // y from 0.05 to 0.95
        engine::SceneObject& panel = Make({{"_fitMode", c.fitMode}}, &c.antiFitMode);
        Frame(2);
        ExpectAnchors(*panel.GetNode().Find("Backdrop"), c.anchors);
        engine.DestroyImmediate(&panel);
    }

    // On screen: the panel keeps to the safe area, the backdrop under it covers the whole screen.
    const nlohmann::json all = 15;
    engine::SceneObject& panel = Make({{"_refreshMode", "OnUpdateContinuously"}}, &all);
    Frame(2);
    const engine::Rect panelBounds = engine::RectLayout::ScreenBounds(panel.GetNode());
    EXPECT_NEAR(panelBounds.y, 100.0f, 0.05f);
    EXPECT_NEAR(panelBounds.height, 1800.0f, 0.05f);
    const engine::Node& backdrop = *panel.GetNode().Find("Backdrop");
    engine::Rect screen = engine::RectLayout::ScreenBounds(backdrop);
    EXPECT_NEAR(screen.y, 0.0f, 0.05f);
    EXPECT_NEAR(screen.yMax(), 2000.0f, 0.05f);
    EXPECT_NEAR(screen.width, 1000.0f, 0.05f);

    // Under a continuous parent it follows a change, also when it was hidden while the change came.
    Platform::SetSafeArea({50, 0, 900, 1900});
    Frame(2);
    screen = engine::RectLayout::ScreenBounds(backdrop);
    EXPECT_NEAR(screen.x, 0.0f, 0.05f);
    EXPECT_NEAR(screen.yMax(), 2000.0f, 0.05f);
    backdrop.Owner().SetActive(false);
    Platform::SetSafeArea({0, 200, 1000, 1700});
    Frame();
    backdrop.Owner().SetActive(true);
    Frame(2);
    screen = engine::RectLayout::ScreenBounds(backdrop);
    EXPECT_NEAR(screen.y, 0.0f, 0.05f);
    EXPECT_NEAR(screen.yMax(), 2000.0f, 0.05f);
}

TEST_F(SafeAreaFitting, ABackdropKeepsItsAnchorsWhereThereIsNothingToReachBackFrom) {
    // Under a parent that fits once, the backdrop is placed once and stays with its parent after that.
    Platform::SetSafeArea({0, 100, 1000, 1800});
    const nlohmann::json all = 15;
    engine::SceneObject& once = Make(nlohmann::json::object(), &all);
    Frame(2);
    const float out = 0.05f / 0.9f;
    ExpectAnchors(*once.GetNode().Find("Backdrop"), {0, -out, 1, 1 + out});
    Platform::SetSafeArea({0, 0, 1000, 1900});
    Frame(3);
    ExpectAnchors(once.GetNode(), {0, 0.05f, 1, 0.95f});
    ExpectAnchors(*once.GetNode().Find("Backdrop"), {0, -out, 1, 1 + out});
    engine.DestroyImmediate(&once);

    // A safe area with no height leaves no span to divide by: the backdrop keeps its own anchors on that axis.
    Platform::SetSafeArea({0, 1000, 1000, 0});
    engine::SceneObject& flat = Make({{"_refreshMode", "OnUpdateContinuously"}}, &all);
    Frame(2);
    const glm::vec4 anchors = Anchors(*flat.GetNode().Find("Backdrop"));
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(std::isfinite(anchors[i])) << i;
    EXPECT_FLOAT_EQ(anchors.y, 0.0f);
    EXPECT_FLOAT_EQ(anchors.w, 1.0f);
    engine.DestroyImmediate(&flat);

    // Without a fitter above it the anti-fitter does nothing.
    const nlohmann::json document = {{"objects",
                                      {{{"id", "lone"},
                                        {"name", "Lone"},
                                        {"rect", {{"anchorMin", {0.2, 0.2}}, {"anchorMax", {0.4, 0.4}}}},
                                        {"components", {{{"type", "SafeAreaChildAntiFitter"}}}}}}}};
    prototype = engine::Template::FromJson(document, "lone backdrop");
    ASSERT_NE(prototype, nullptr);
    engine::SceneObject& lone = prototype->Instantiate(&canvasObject.GetNode());
    Frame(2);
    ExpectAnchors(lone.GetNode(), {0.2f, 0.2f, 0.4f, 0.4f});
}

TEST_F(SafeAreaFitting, TheBindingTellsAWholeScreenFromOneWithInsets) {
    struct Case {
        const char* what;
        bool set;
        engine::Rect area;
        bool inserts;
    };
    const Case cases[] = {
        {"no safe area set", false, {}, false},
        {"the whole screen set", true, {0, 0, 1000, 2000}, false},
        {"off by float rounding", true, {0, 0, 1000, 2000.0001f}, false},
        {"a notch at the top", true, {0, 0, 1000, 1900}, true},
        {"a home bar at the bottom", true, {0, 60, 1000, 1940}, true},
        {"rounded sides", true, {40, 0, 920, 2000}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Platform::ClearSafeArea();
        if (c.set) Platform::SetSafeArea(c.area);
        EXPECT_EQ(Brindle::SafeAreaBinding::IsSafeAreaInserts(), c.inserts);
        EXPECT_EQ(Brindle::SafeAreaBinding::SafeArea(), Platform::SafeArea());
    }
    EXPECT_EQ(&Brindle::SafeAreaDebugSettingData::Instance(), &Brindle::SafeAreaDebugSettingData::Instance());
}

TEST_F(SafeAreaFitting, BadSidesInTheSceneAreOneErrorAndNoComponent) {
    for (const nlohmann::json& bad : {nlohmann::json("Middle"), nlohmann::json(16), nlohmann::json({"Top", 3})}) {
        SCOPED_TRACE(bad.dump());
        const nlohmann::json document = {
            {"objects",
             {{{"id", "panel"},
               {"name", "Panel"},
               {"rect", nlohmann::json::object()},
               {"components", {{{"type", "SafeAreaFitter"}, {"fields", {{"_fitMode", bad}}}}}}}}}};
        EXPECT_EQ(engine::Template::FromJson(document, "bad sides"), nullptr);
    }
}

}  // namespace
