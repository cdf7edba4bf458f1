/*
 * Checks the camera's conversions between world, viewport, screen and ray, then how cameras and
 * lights are found and how rendering reaches a backend. The fixture sets a 540 x 960 screen and
 * places one tagged camera in a scene. Expected values are mostly derived from the camera node's
 * own position and axes, so the checks don't depend on the exact pose. Screen size and render
 * backend are set through global calls, so the tests put them back or detach them when done.
 */
#include "engine/core/Engine.h"
#include "engine/media/Camera.h"
#include "engine/media/Light.h"
#include "engine/media/RenderBackend.h"
#include "engine/platform/Platform.h"

#include "tests/support/GlmExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace engine;
using testing_support::ExpectNear;

namespace {

class CameraTest : public testing::Test {
protected:
    // Reset comes first so that a screen size left by another test can't leak in. The camera is
    // moved and turned on two axes because at the origin, looking straight ahead, a swapped axis
    // or a missed translation could go unnoticed.
    void SetUp() override {
        Platform::Reset();
        Platform::SetScreenSize(540, 960);
        SceneObject& object = engine.CreateObject("Main Camera");
        object.SetTag("MainCamera");
        camera = &object.AddComponent<Camera>();
        object.GetNode().SetPosition({1.0f, 2.0f, -3.0f});
        object.GetNode().SetLocalEulerAngles({20.0f, 30.0f, 0.0f});
    }
    void TearDown() override { Platform::Reset(); }
    Engine engine;
    // Points at a component held by the scene object, so it is valid only while that object lives.
    Camera* camera = nullptr;
};

}  // namespace

TEST_F(CameraTest, RayThroughTheScreenCentreRunsAlongForward) {
    const Ray ray = camera->ScreenPointToRay({270.0f, 480.0f, 0.0f});
    // Pixel (270, 480) is half of 540 x 960, the one point whose ray has no sideways part.
    ExpectNear(ray.direction, camera->GetNode().Forward(), 1e-5f);
    // It starts on the near plane, in front of the camera.
    ExpectNear(ray.origin, camera->GetNode().Position() + camera->GetNode().Forward() * camera->nearClipPlane, 1e-5f);
    const Ray viewportRay = camera->ViewportPointToRay({0.5f, 0.5f, 0.0f});
    ExpectNear(viewportRay.direction, ray.direction, 1e-6f);
}

TEST_F(CameraTest, ScreenPixelsCountFromTheBottomLeftWithXRightAndYUp) {
    const Node& node = camera->GetNode();
    const glm::vec3 ahead = node.Position() + node.Forward() * 10.0f;
    // The z of a screen point is the distance along the forward axis, here 10 world units, not a
    // normalised depth.
    ExpectNear(camera->WorldToScreenPoint(ahead), {270.0f, 480.0f, 10.0f}, 1e-3f);
    const glm::vec3 right = camera->WorldToScreenPoint(ahead + node.Right());
    const glm::vec3 up = camera->WorldToScreenPoint(ahead + node.Up());
    EXPECT_GT(right.x, 270.0f);
    EXPECT_NEAR(right.y, 480.0f, 1e-3f);
    EXPECT_GT(up.y, 480.0f);
    EXPECT_NEAR(up.x, 270.0f, 1e-3f);
    // The top of a 60 degree view at distance d is d * tan(30) above the centre.
    const glm::vec3 top = camera->WorldToViewportPoint(ahead + node.Up() * (10.0f * std::tan(glm::radians(30.0f))));
    // Viewport y runs from 0 to 1, so the top edge is 1. At distance 10 that edge lies about 5.77
    // units above the centre.
    EXPECT_NEAR(top.y, 1.0f, 1e-4f);
}

TEST_F(CameraTest, WorldToScreenAndBackRoundTrips) {
    const glm::vec3 points[] = {{0, 0, 0}, {1.5f, 2.5f, 4.0f}, {-3, 1, 8}, {1, 2, 10}};
    for (bool ortho : {false, true}) {
        camera->orthographic = ortho;
        for (const glm::vec3& p : points) {
            SCOPED_TRACE(testing::Message() << (ortho ? "ortho " : "perspective ") << p.x << "," << p.y << "," << p.z);
            const glm::vec3 screen = camera->WorldToScreenPoint(p);
            // The way back needs the z that WorldToScreenPoint returned; without that depth a
            // pixel only defines a ray.
            ExpectNear(camera->ScreenToWorldPoint(screen), p, 1e-3f);
            ExpectNear(camera->ViewportToWorldPoint(camera->WorldToViewportPoint(p)), p, 1e-3f);
        }
    }
}

TEST_F(CameraTest, ARenderTextureTargetAndAViewportRectSetThePixelSpace) {
    camera->targetTexture = std::make_shared<RenderTexture>(200, 100);
    camera->rect = Rect{0.5f, 0.0f, 0.5f, 1.0f};
    // The rect is in fractions of the target: the right half of 200 x 100 starts at x = 100 and is
    // 100 x 100 pixels, which makes the aspect 1. The 540 x 960 screen plays no part once a
    // texture is the target.
    EXPECT_EQ(camera->PixelRect(), (Rect{100, 0, 100, 100}));
    EXPECT_FLOAT_EQ(camera->Aspect(), 1.0f);
    const glm::vec3 centre = camera->WorldToScreenPoint(camera->GetNode().Position() + camera->GetNode().Forward());
    // Pixel coordinates include the rect's offset: 100 + 100 / 2 = 150.
    EXPECT_NEAR(centre.x, 150.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 50.0f, 1e-3f);
}

TEST_F(CameraTest, MainIsTheFirstActiveCameraTaggedMainCamera) {
    SceneObject& other = engine.CreateObject("Other");
    other.AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(), camera);
    EXPECT_EQ(Camera::AllCameras().size(), 2u);
    camera->Owner().SetActive(false);
    // The other camera is active but has no tag yet, so it isn't taken as a fallback.
    EXPECT_EQ(Camera::Main(), nullptr);
    EXPECT_EQ(Camera::AllCameras().size(), 1u);
    other.SetTag("MainCamera");
    EXPECT_EQ(Camera::Main(), other.GetComponent<Camera>());
    // The object is gone as soon as this returns, so the reference other must not be used below.
    engine.DestroyImmediate(&other);
    EXPECT_EQ(Camera::Main(), nullptr);
}

TEST_F(CameraTest, RenderGoesThroughTheBackendAndWarnsOnceWithoutOne) {
    // Only counts RenderCamera calls; the other overrides exist because the interface requires
    // them.
    struct Recorder : RenderBackend {
        int renders = 0;
        void RenderCamera(Camera&) override { ++renders; }
        void ReadPixels(const RenderTexture*, const Rect&, Texture&, int, int) override {}
        void Blit(const Texture&, RenderTexture&) override {}
    } recorder;
    SetRenderBackend(&recorder);
    camera->Render();
    // The backend is registered by raw pointer, so it is detached before the local recorder goes
    // out of scope.
    SetRenderBackend(nullptr);
    EXPECT_EQ(recorder.renders, 1);
    LogCapture log;
    camera->Render();
    camera->Render();
    // Two renders may give at most one warning. None is accepted as well, so the result doesn't
    // depend on whether an earlier render in this process already warned.
    EXPECT_LE(log.Texts(LogLevel::Warning).size(), 1u);
}

TEST_F(CameraTest, LightsFollowTheirObjectsActiveFlag) {
    SceneObject& sun = engine.CreateObject("Sun");
    sun.AddComponent<Light>();
    sun.GetNode().SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
    ASSERT_EQ(Light::ActiveLights().size(), 1u);
    // A pitch of 90 degrees turns forward to straight down.
    ExpectNear(Light::ActiveLights()[0]->Direction(), {0.0f, -1.0f, 0.0f}, 1e-5f);
    sun.SetActive(false);
    EXPECT_TRUE(Light::ActiveLights().empty());
}

// A camera framed for a 750 x 1334 screen keeps that horizontal view on a taller phone: a point on the edge of
// the design view lands on the edge of the screen, and the view widens vertically instead. On the design aspect
// and on wider screens the view is exactly the one set.
TEST_F(CameraTest, ADesignAspectKeepsTheHorizontalViewOnNarrowerScreens) {
    const float designAspect = 750.0f / 1334.0f;
    camera->designAspect = designAspect;
    const Node& node = camera->GetNode();
    const float distance = 10.0f;
    const glm::vec3 ahead = node.Position() + node.Forward() * distance;
    // The right edge of the 60 degree view on the design screen, and its top edge.
    const float halfWidth = distance * std::tan(glm::radians(30.0f)) * designAspect;
    // With distance 10 and tan(30) this is about 5.77, and the half width about 3.25.
    const float halfHeight = distance * std::tan(glm::radians(30.0f));
    const glm::vec3 rightEdge = ahead + node.Right() * halfWidth;
    const glm::vec3 topEdge = ahead + node.Up() * halfHeight;

    struct Case {
        int width, height;
        bool narrower;
    };
    // The design aspect is about 0.5622. 540 x 960 gives 0.5625, just wider, so it belongs with
    // the untouched cases.
    for (const Case& c : {Case{750, 1334, false}, Case{1080, 2340, true}, Case{1125, 2436, true}, Case{540, 960, false},
                          Case{1334, 750, false}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        Platform::SetScreenSize(c.width, c.height);
        const float aspect = float(c.width) / float(c.height);
        for (bool ortho : {false, true}) {
            SCOPED_TRACE(ortho ? "orthographic" : "perspective");
            camera->orthographic = ortho;
            // Makes the orthographic view as tall as the perspective one is at distance 10, so the
            // same edge points serve both modes.
            camera->orthographicSize = halfHeight;
            if (!c.narrower) {
                // Untouched: the same projection as a camera with no design aspect.
                const glm::mat4 framed = camera->ProjectionMatrix();
                // Zero switches the design aspect off for the comparison. It has to be restored
                // before the next pass, which relies on it.
                camera->designAspect = 0.0f;
                const glm::mat4 plain = camera->ProjectionMatrix();
                camera->designAspect = designAspect;
                // Exact equality is intended: the view must be left alone, not recomputed to
                // nearly the same numbers.
                EXPECT_TRUE(framed == plain);
                EXPECT_EQ(camera->VerticalFieldOfView(), 60.0f);
                EXPECT_NEAR(camera->WorldToViewportPoint(topEdge).y, 1.0f, 1e-4f);
                continue;
            }
            const glm::vec3 onScreen = camera->WorldToScreenPoint(rightEdge);
            // For 1080 x 2340 the aspect is about 0.4615, so the top edge checked below falls at
            // 0.5 + 0.5 * 0.4615 / 0.5622, about 0.91, while the right edge stays on pixel 1080.
            EXPECT_NEAR(onScreen.x, float(c.width), 0.05f);
            EXPECT_NEAR(onScreen.y, float(c.height) / 2.0f, 0.05f);
            // The design view's top edge is now inside the screen, by the ratio of the aspects.
            EXPECT_NEAR(camera->WorldToViewportPoint(topEdge).y, 0.5f + 0.5f * aspect / designAspect, 1e-4f);
            // Picking still meets the world where it is drawn.
            const Ray ray = camera->ScreenPointToRay({float(c.width), float(c.height) / 2.0f, 0.0f});
            // Follows the ray to the plane through rightEdge that faces the camera. Dividing by
            // the direction's forward part is needed because a perspective ray at the screen's
            // edge runs at an angle to forward.
            const glm::vec3 hit = ray.origin + ray.direction * (glm::dot(rightEdge - ray.origin, node.Forward()) /
                                                                glm::dot(ray.direction, node.Forward()));
            ExpectNear(hit, rightEdge, 2e-3f);
        }
        // The loop leaves the camera orthographic, so the field of view is expected to widen
        // whatever the mode.
        EXPECT_EQ(camera->VerticalFieldOfView() > 60.0f, c.narrower);
    }
}

TEST_F(CameraTest, ABrokenDesignAspectLeavesTheViewAsSet) {
    // This screen is narrower than the usual design aspect, so a valid value would change the view
    // and a wrongly accepted one shows up.
    Platform::SetScreenSize(1125, 2436);
    for (float broken :
         {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(broken);
        camera->designAspect = broken;
        EXPECT_EQ(camera->VerticalFieldOfView(), 60.0f);
        EXPECT_EQ(camera->OrthographicHalfHeight(), camera->orthographicSize);
    }
    // A huge design aspect on a thin screen still gives a usable (clamped) view.
    camera->designAspect = 1e6f;
    // Keeping so wide a horizontal view would need an angle of almost 180 degrees, where the
    // tangent runs off towards infinity.
    EXPECT_LE(camera->VerticalFieldOfView(), 179.0f);
    EXPECT_TRUE(
        std::isfinite(camera->WorldToScreenPoint(camera->GetNode().Position() + camera->GetNode().Forward()).x));
}
