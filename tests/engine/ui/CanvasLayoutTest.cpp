// The canvas on different screens and where rect nodes land: scaling, anchors, moves made by code, camera mode.
#include "UiFixture.h"

#include "engine/media/Camera.h"

#include <cmath>
#include <functional>

using namespace engine;

namespace {

class CanvasLayout : public uitest::UiTest {
protected:
    void SetScreen(int width, int height) {
        Platform::SetScreenSize(width, height);
        Frame();
    }
};

TEST_F(CanvasLayout, ScaleFollowsTheScreenUnderEachMatchRule) {
    struct Case {
        int width, height;
        ScreenMatchMode mode;
        float match;
        float scale;
    };
    const Case cases[] = {
        {750, 1334, ScreenMatchMode::MatchWidthOrHeight, 0.0f, 1.0f},
        {1080, 1920, ScreenMatchMode::MatchWidthOrHeight, 0.0f, 1.44f},
        {1080, 1920, ScreenMatchMode::MatchWidthOrHeight, 1.0f, 1920.0f / 1334.0f},
        // Half way in log space: twice as wide and as high as the reference gives sqrt(2 x 1).
        {1500, 1334, ScreenMatchMode::MatchWidthOrHeight, 0.5f, std::sqrt(2.0f)},
        {1500, 1334, ScreenMatchMode::Expand, 0.0f, 1.0f},
        {1500, 1334, ScreenMatchMode::Shrink, 0.0f, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " mode " << static_cast<int>(c.mode)
                                        << " match " << c.match);
        canvas.screenMatchMode = c.mode;
        canvas.matchWidthOrHeight = c.match;
        SetScreen(c.width, c.height);
        EXPECT_NEAR(canvas.ScaleFactor(), c.scale, 1e-5f);
        EXPECT_NEAR(canvas.Size().x * c.scale, static_cast<float>(c.width), 1e-3f);
        EXPECT_NEAR(canvas.Size().y * c.scale, static_cast<float>(c.height), 1e-3f);
        // The canvas covers the screen exactly.
        const Rect bounds = RectLayout::ScreenBounds(canvasObject.GetNode());
        EXPECT_NEAR(bounds.x, 0.0f, 1e-3f);
        EXPECT_NEAR(bounds.width, static_cast<float>(c.width), 1e-2f);
        EXPECT_NEAR(bounds.height, static_cast<float>(c.height), 1e-2f);
    }
}

TEST_F(CanvasLayout, AnchorsStretchChildrenWithTheirParent) {
    SetScreen(1080, 1920);
    SceneObject& panel = engine.CreateObject("Panel", &canvasObject.GetNode());
    RectData& p = panel.GetNode().Rect();
    p.anchorMin = {0, 0};
    p.anchorMax = {1, 1};
    p.sizeDelta = {-40, -40};  // 20 units in from every edge
    SceneObject& lower = engine.CreateObject("LowerHalf", &panel.GetNode());
    RectData& l = lower.GetNode().Rect();
    l.anchorMin = {0, 0};
    l.anchorMax = {1, 0.5f};
    l.sizeDelta = {0, 0};
    SceneObject& corner = engine.CreateObject("Corner", &panel.GetNode());
    RectData& c = corner.GetNode().Rect();
    c.anchorMin = c.anchorMax = c.pivot = {1, 1};
    c.anchoredPosition = {-10, -10};
    c.sizeDelta = {100, 50};
    Frame();

    const float s = 1.44f;
    Rect bounds = RectLayout::ScreenBounds(panel.GetNode());
    EXPECT_NEAR(bounds.x, 20 * s, 1e-3f);
    EXPECT_NEAR(bounds.y, 20 * s, 1e-3f);
    EXPECT_NEAR(bounds.xMax(), 1080 - 20 * s, 1e-3f);
    EXPECT_NEAR(bounds.yMax(), 1920 - 20 * s, 1e-3f);
    EXPECT_NEAR(RectLayout::LocalRect(lower.GetNode()).height, RectLayout::LocalRect(panel.GetNode()).height / 2,
                1e-3f);
    const auto cornerAt = RectLayout::ScreenCorners(corner.GetNode());
    EXPECT_NEAR(cornerAt[2].x, 1080 - 30 * s, 1e-3f);  // top-right: 20 + 10 units in
    EXPECT_NEAR(cornerAt[2].y, 1920 - 30 * s, 1e-3f);
    EXPECT_NEAR(cornerAt[0].x, 1080 - 130 * s, 1e-3f);

    // A taller phone: the panel and its lower half grow with it, the corner box keeps its size and its margin.
    SetScreen(1080, 2340);
    bounds = RectLayout::ScreenBounds(panel.GetNode());
    EXPECT_NEAR(bounds.yMax(), 2340 - 20 * s, 1e-3f);
    EXPECT_NEAR(RectLayout::ScreenBounds(lower.GetNode()).yMax(), 20 * s + (2340 - 40 * s) / 2, 1e-2f);
    EXPECT_NEAR(RectLayout::ScreenCorners(corner.GetNode())[2].y, 2340 - 30 * s, 1e-3f);
    EXPECT_NEAR(RectLayout::ScreenBounds(corner.GetNode()).height, 50 * s, 1e-3f);
}

TEST_F(CanvasLayout, SafeAreaAnchorsCoverTheSafeArea) {
    SetScreen(1000, 2000);
    Platform::SetSafeArea({0, 60, 1000, 1840});
    SceneObject& panel = engine.CreateObject("SafePanel", &canvasObject.GetNode());
    RectData& rect = panel.GetNode().Rect();
    const ScreenRect safe = Platform::SafeArea();
    rect.anchorMin = {safe.x / 1000.0f, safe.y / 2000.0f};
    rect.anchorMax = {safe.xMax() / 1000.0f, safe.yMax() / 2000.0f};
    rect.sizeDelta = {0, 0};
    Frame();
    const Rect bounds = RectLayout::ScreenBounds(panel.GetNode());
    EXPECT_NEAR(bounds.y, 60.0f, 1e-2f);
    EXPECT_NEAR(bounds.yMax(), 1900.0f, 1e-2f);
    EXPECT_NEAR(bounds.width, 1000.0f, 1e-2f);
}

TEST_F(CanvasLayout, MovesMadeByCodeAreKeptAsAnchoredPositions) {
    SceneObject& bar = Box("Bar", {375, 1200}, {300, 80});
    Frame();
    // Slid sideways the way a tween does it, frame after frame.
    for (int i = 1; i <= 5; ++i) {
        const glm::vec3 p = bar.GetNode().LocalPosition();
        bar.GetNode().SetLocalPosition({p.x + 40, p.y, p.z});
        Frame();
    }
    EXPECT_FLOAT_EQ(bar.GetNode().RectOrNull()->anchoredPosition.x, 375 + 200);
    EXPECT_NEAR(ScreenCentre(bar.GetNode()).x, 575, 1e-3f);

    // A node made under a plain parent and placed by local position stays there.
    SceneObject& root = Box("ItemIcon", {375, 667}, {400, 200});
    SceneObject& icon = engine.CreateObject("Icon", &root.GetNode());
    icon.GetNode().Rect().sizeDelta = {50, 50};
    icon.GetNode().SetLocalPosition({-55, 0, 0});
    Frame(2);
    EXPECT_EQ(icon.GetNode().LocalPosition(), glm::vec3(-55, 0, 0));
    EXPECT_NEAR(ScreenCentre(icon.GetNode()).x, 375 - 55, 1e-3f);

    // The anchored offset then follows the anchors when the parent changes size.
    icon.GetNode().Rect().anchorMin = icon.GetNode().Rect().anchorMax = {1, 0.5f};
    RectLayout::SetSizeDelta(root.GetNode(), {600, 200});
    Frame();
    EXPECT_NEAR(ScreenCentre(icon.GetNode()).x, 375 + 300 - 55, 1e-3f);
}

// A leaf placed once is passed over while nothing it is placed from changes; every change of its own rect data,
// of its parent's rect or of its position must still show at the next frame. Changes are raw edits of the data
// (no setter places the node at once) and pile up case after case.
TEST_F(CanvasLayout, AnUnchangedLeafIsPassedOverYetEveryChangeShowsAtTheNextFrame) {
    SceneObject& panel = Box("Panel", {375, 667}, {400, 400});
    SceneObject& leaf = Box("Leaf", {0, 0}, {100, 100}, &panel.GetNode());
    Node& node = leaf.GetNode();
    Frame(3);
    struct Case {
        const char* change;
        std::function<void()> make;
        glm::vec2 centre;
        glm::vec2 size;
    };
    const Case cases[] = {
        {"anchored position",
         [&] {
             node.Rect().anchoredPosition = {50, 0};
         },
         {425, 667},
         {100, 100}},
        {"size",
         [&] {
             node.Rect().sizeDelta = {60, 100};
         },
         {425, 667},
         {60, 100}},
        {"pivot",
         [&] {
             node.Rect().pivot = {0, 0.5f};
         },
         {455, 667},
         {60, 100}},
        {"anchors",
         [&] {
             node.Rect().anchorMin = node.Rect().anchorMax = {1, 0.5f};
         },
         {655, 667},
         {60, 100}},
        {"parent's size",
         [&] {
             panel.GetNode().Rect().sizeDelta = {600, 400};
         },
         {755, 667},
         {60, 100}},
        {"moved by code",
         [&] {
             const glm::vec3 p = node.LocalPosition();
             node.SetLocalPosition({p.x - 100, p.y, p.z});
         },
         {655, 667},
         {60, 100}},
        {"parent moved",
         [&] {
             panel.GetNode().Rect().anchoredPosition = {375, 767};
         },
         {655, 767},
         {60, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        c.make();
        Frame();
        const Rect bounds = RectLayout::ScreenBounds(node);
        EXPECT_NEAR(bounds.Center().x, c.centre.x, 1e-3f);
        EXPECT_NEAR(bounds.Center().y, c.centre.y, 1e-3f);
        EXPECT_NEAR(bounds.width, c.size.x, 1e-3f);
        EXPECT_NEAR(bounds.height, c.size.y, 1e-3f);
        Frame(2);  // and it stays there while nothing changes
        EXPECT_NEAR(RectLayout::ScreenBounds(node).Center().x, c.centre.x, 1e-3f);
    }
    EXPECT_FLOAT_EQ(node.RectOrNull()->anchoredPosition.x, -50.0f) << "the move is kept as an anchored position";
}

// A subtree where nothing changed is not walked: a change anywhere in it, however deep, or one made while it was
// hidden, still shows at the next frame.
TEST_F(CanvasLayout, AChangeDeepInASubtreeLeftAloneShowsAtTheNextFrame) {
    SceneObject& panel = Box("Panel", {375, 667}, {400, 400});
    SceneObject& row = Box("Row", {0, 0}, {400, 100}, &panel.GetNode());
    SceneObject& leaf = Box("Leaf", {0, 0}, {50, 50}, &row.GetNode());
    Node& node = leaf.GetNode();
    Frame(3);
    struct Case {
        const char* change;
        std::function<void()> make;
        glm::vec2 centre;
    };
    const Case cases[] = {
        {"anchored position",
         [&] {
             node.Rect().anchoredPosition = {20, 0};
         },
         {395, 667}},
        {"moved by code",
         [&] {
             node.SetLocalPosition({40, 0, 0});
         },
         {415, 667}},
        {"middle node moved",
         [&] {
             row.GetNode().Rect().anchoredPosition = {0, 100};
         },
         {415, 767}},
        {"changed while hidden",
         [&] {
             row.SetActive(false);
             Frame();
             node.Rect().anchoredPosition = {-40, 0};
             Frame();
             row.SetActive(true);
         },
         {335, 767}},
        {"moved to another parent", [&] { node.SetParent(&panel.GetNode(), false); }, {335, 667}},
        {"stretched with its parent",
         [&] {
             node.Rect().anchorMin = {1, 0.5f};
             node.Rect().anchorMax = {1, 0.5f};
             Frame();
             panel.GetNode().Rect().sizeDelta = {600, 400};
         },
         {635, 667}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        c.make();
        Frame();
        EXPECT_NEAR(ScreenCentre(node).x, c.centre.x, 1e-3f);
        EXPECT_NEAR(ScreenCentre(node).y, c.centre.y, 1e-3f);
        Frame(2);  // and it stays there while nothing changes
        EXPECT_NEAR(ScreenCentre(node).x, c.centre.x, 1e-3f);
    }
}

TEST_F(CanvasLayout, ObjectsMadeAfterOthersWereDestroyedStartWithNoLayoutRecord) {
    // Made and destroyed in turn, so that new objects may well take the old ones' addresses.
    for (int i = 0; i < 8; ++i) {
        SceneObject& old = Box("Old", {100, 100}, {50, 50});
        Frame();
        engine.DestroyImmediate(&old);
        SceneObject& fresh = engine.CreateObject("Fresh", &canvasObject.GetNode());
        fresh.GetNode().Rect().sizeDelta = {50, 50};
        // Put there by code before any layout pass: the move is kept, from the centre anchors.
        fresh.GetNode().SetLocalPosition({-200, 0, 0});
        Frame();
        EXPECT_EQ(fresh.GetNode().RectOrNull()->anchoredPosition, glm::vec2(-200, 0)) << "round " << i;
        EXPECT_NEAR(ScreenCentre(fresh.GetNode()).x, 375 - 200, 1e-3f);
        engine.DestroyImmediate(&fresh);
    }
}

TEST_F(CanvasLayout, CameraCanvasLinesUpWithItsCamera) {
    SetScreen(1080, 1920);
    SceneObject& eye = engine.CreateObject("UICamera");
    eye.GetNode().SetPosition({3, 2, -10});
    Camera& camera = eye.AddComponent<Camera>();
    camera.fieldOfView = 50.0f;
    canvas.renderMode = RenderMode::ScreenSpaceCamera;
    canvas.worldCamera = Ref<Camera>(&camera);
    canvas.planeDistance = 100.0f;
    SceneObject& ring = Box("Ring", {100, 50}, {60, 60}, &canvasObject.GetNode());  // from the centre
    ring.AddComponent<Image>();
    // As set, and widened for a screen narrower than the camera's design aspect.
    for (const float designAspect : {0.0f, 0.75f}) {
        SCOPED_TRACE(testing::Message() << "design aspect " << designAspect);
        camera.designAspect = designAspect;
        Frame();

        const float s = canvas.ScaleFactor();
        const glm::vec2 expected(540 + 100 * s, 960 + 50 * s);
        EXPECT_NEAR(ScreenCentre(ring.GetNode()).x, expected.x, 1e-2f);
        EXPECT_NEAR(ScreenCentre(ring.GetNode()).y, expected.y, 1e-2f);
        // The camera sees the canvas where the overlay would be.
        const glm::vec3 seen = camera.WorldToScreenPoint(ring.GetNode().Position());
        EXPECT_NEAR(seen.x, expected.x, 0.05f);
        EXPECT_NEAR(seen.y, expected.y, 0.05f);
        EXPECT_NEAR(seen.z, 100.0f, 1e-3f);
        // A screen point at the plane distance, through the camera, lands at the same place in canvas space.
        const glm::vec3 world = camera.ScreenToWorldPoint({expected, canvas.planeDistance});
        const glm::vec3 local = canvasObject.GetNode().InverseTransformPoint(world);
        EXPECT_NEAR(local.x, 100.0f, 1e-2f);
        EXPECT_NEAR(local.y, 50.0f, 1e-2f);
        // Pointers hit it there too.
        EXPECT_EQ(EventSystem::Get()->Raycast(expected).gameObject.get(), &ring);
    }
}

}  // namespace
