// The 3D pass: cameras into render textures and the screen, lighting, textures, skinning, particles.
#include "RenderFixture.h"

#include "engine/core/Log.h"
#include "engine/media/Light.h"
#include "engine/media/ParticleEmitter.h"
#include "engine/media/RenderTexture.h"
#include "engine/media/SkinnedMeshRenderer.h"
#include "engine/media/SortingLayers.h"
#include "engine/render/ScenePass.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

namespace engine::testing {
namespace {

using SceneRender = RenderTest;

// At depth 5 a 60-degree view reaches 5 * tan(30°), about 2.9 units, from its axis, so a quad of
// 20 units each way fills the target and all 4096 pixels must be red. The single and the
// multisampled target have to read back the same.
TEST_F(SceneRender, CameraRendersUnlitQuadIntoRenderTexture) {
    Camera& camera = MakeCamera(kBlue);
    camera.SetEnabled(false);  // drawn on request only
    AddQuad(QuadMesh(-20.0f, 20.0f, -20.0f, 20.0f, 5.0f), FlatMaterial(kRed));
    for (int samples : {1, 4}) {
        SCOPED_TRACE(::testing::Message() << samples << " samples");
        auto target = std::make_shared<RenderTexture>(64, 64, 24);
        target->SetAntiAliasing(samples);
        camera.targetTexture = target;
        camera.Render();
        // ReadPixels takes its pixels from the active render texture. It is set back to null
        // afterwards so that later reads go to the screen again and no pointer to this target
        // stays behind.
        RenderTexture::SetActive(target.get());
        Texture pixels(64, 64, TextureFormat::RGBA32);
        pixels.ReadPixels(Rect{0.0f, 0.0f, 64.0f, 64.0f}, 0, 0);
        RenderTexture::SetActive(nullptr);
        EXPECT_EQ(CountNear(pixels, {0, 0, 64, 64}, kRed), 64 * 64);
    }
}

TEST_F(SceneRender, RenderTextureNeverDrawnReadsTransparentBlack) {
    RenderTexture target(8, 8, 0);
    RenderTexture::SetActive(&target);
    Texture pixels(8, 8, TextureFormat::RGBA32);
    // Filled with green first, so that the zeros checked below can only have come from ReadPixels.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) pixels.SetPixel(x, y, kGreen);
    pixels.ReadPixels(Rect{0.0f, 0.0f, 8.0f, 8.0f}, 0, 0);
    RenderTexture::SetActive(nullptr);
    EXPECT_EQ(PixelAt(pixels, 3, 3), glm::ivec4(0, 0, 0, 0));
}

TEST_F(SceneRender, BlitScalesATextureOverARenderTexture) {
    // Left column red, right column green, scaled up to 8 x 4: the left half red, the right half green.
    Texture source(2, 1, TextureFormat::RGBA32);
    source.SetPixel(0, 0, kRed);
    source.SetPixel(1, 0, kGreen);
    // Point filtering keeps the border between the halves sharp; linear filtering would mix red
    // and green in the middle columns and spoil the exact counts.
    source.SetFilter(FilterMode::Point);
    source.Apply();
    RenderTexture target(8, 4, 0);
    // The backend is there because SetUp attached the renderer; after a Detach it would be null.
    ASSERT_NE(GetRenderBackend(), nullptr);
    GetRenderBackend()->Blit(source, target);
    RenderTexture::SetActive(&target);
    Texture pixels(8, 4, TextureFormat::RGBA32);
    pixels.ReadPixels(Rect{0.0f, 0.0f, 8.0f, 4.0f}, 0, 0);
    RenderTexture::SetActive(nullptr);
    EXPECT_EQ(CountNear(pixels, {0, 0, 4, 4}, kRed), 16);
    EXPECT_EQ(CountNear(pixels, {4, 0, 4, 4}, kGreen), 16);
}

TEST_F(SceneRender, ScreenSidesFollowCameraAxesAndViewport) {
    // A quad right of the camera's axis and above it shows in the top-right quarter of the screen.
    MakeCamera(kBlue);
    // Two edges of the quad run exactly through the camera's axis, so they fall on the middle
    // lines of the screen; the other two lie far outside the view.
    AddQuad(QuadMesh(0.0f, 50.0f, 0.0f, 50.0f, 5.0f), FlatMaterial(kRed));
    m_engine->Step(1.0f / 60.0f);
    const auto frame = Frame();
    ASSERT_TRUE(frame);
    const float w = kWidth, h = kHeight;
    // The counts stay one pixel clear of the middle lines, where the edge falls. For 120 x 200
    // that is columns 61 to 119 and rows 101 to 199, 59 * 99 = 5841 pixels. The red half has the
    // larger y, so row 0 of a frame is the bottom of the screen.
    EXPECT_EQ(CountNear(*frame, {w / 2 + 1, h / 2 + 1, w / 2 - 1, h / 2 - 1}, kRed),
              (kWidth / 2 - 1) * (kHeight / 2 - 1));
    EXPECT_EQ(CountNear(*frame, {0, 0, w / 2 - 1, h}, kBlue), (kWidth / 2 - 1) * kHeight);
    EXPECT_EQ(CountNear(*frame, {0, 0, w, h / 2 - 1}, kBlue), kWidth * (kHeight / 2 - 1));
}

TEST_F(SceneRender, ReadPixelsCopiesARectangleToAnOffset) {
    Camera& camera = MakeCamera(kBlue);
    auto target = std::make_shared<RenderTexture>(32, 32, 24);
    camera.targetTexture = target;
    AddQuad(QuadMesh(0.0f, 50.0f, -50.0f, 50.0f, 5.0f), FlatMaterial(kRed));  // right half red
    m_engine->Step(1.0f / 60.0f);  // enabled cameras with a target draw into it every frame

    RenderTexture::SetActive(target.get());
    // Source columns 12 to 15 are blue and go to columns 2 to 5; columns 16 to 19 are red and
    // would go to 6 to 9, of which only 6 and 7 exist. Over 8 rows that makes 32 blue and 16 red
    // pixels, and columns 0 and 1 are never written.
    Texture pixels(8, 8, TextureFormat::RGB24);
    // 4 columns either side of the middle, into the right part of the texture; what falls outside is skipped.
    pixels.ReadPixels(Rect{12.0f, 0.0f, 8.0f, 8.0f}, 2, 0);
    RenderTexture::SetActive(nullptr);
    EXPECT_EQ(CountNear(pixels, {0, 0, 2, 8}, {0, 0, 0, 0}), 16);  // untouched: transparent black
    EXPECT_EQ(CountNear(pixels, {2, 0, 4, 8}, kBlue), 32);
    EXPECT_EQ(CountNear(pixels, {6, 0, 2, 8}, kRed), 16);
    // The format has no alpha of its own, yet a copied pixel must read as opaque, unlike the
    // untouched ones.
    EXPECT_EQ(PixelAt(pixels, 7, 7).a, 255);
}

// The camera with the lower depth draws first, over the whole screen. The second then clears and
// draws its own half; in the opposite order the blue clear would wipe the green away.
TEST_F(SceneRender, CamerasDrawInDepthOrderWithTheirOwnClearAndFieldOfView) {
    Camera& back = MakeCamera(kBlue);
    back.depth = 0.0f;
    Camera& front = MakeCamera(kGreen);
    front.depth = 1.0f;
    front.rect = Rect{0.0f, 0.0f, 0.5f, 1.0f};  // left half of the screen
    // The front camera's narrow view sees only the red quad; the wide one sees its edge too.
    front.fieldOfView = 10.0f;
    AddQuad(QuadMesh(-0.2f, 0.2f, -0.2f, 0.2f, 5.0f), FlatMaterial(kRed));
    m_engine->Step(1.0f / 60.0f);
    const auto frame = Frame();
    ASSERT_TRUE(frame);
    // Right half: the back camera (blue) with a small red square in the centre of the screen.
    EXPECT_TRUE(Near(PixelAt(*frame, kWidth - 2, kHeight - 2), kBlue));
    // Left half: the front camera's view; 10 degrees over 200 px make the 0.4-unit quad about 90 px tall.
    const int redLeft = CountNear(*frame, {0, 0, kWidth / 2.0f, kHeight}, kRed);
    // At depth 5 the narrow view is about 0.87 units high and, in a 60 x 200 viewport, 0.26 wide.
    // The quad is wider than that, so red fills all 60 columns for some 91 rows, about 5500
    // pixels. The limit of 3200 leaves a wide margin, while the wide view's square of about 14 px
    // would fall far short.
    EXPECT_GT(redLeft, 40 * 80);
    EXPECT_TRUE(Near(PixelAt(*frame, 1, 1), kGreen));
}

TEST_F(SceneRender, DirectionalLightLightsOnlyWhileActive) {
    MakeCamera(kBlue);
    SceneObject& lightObject = m_engine->CreateObject("Light");
    lightObject.AddComponent<Light>();  // shines along +Z, onto the quad's front (its normals face -Z)
    Light::ambientColor = {0.2f, 0.2f, 0.2f, 1.0f};
    // The material must be lit here: an unlit one would show the same white with and without the
    // light.
    AddQuad(QuadMesh(-20.0f, 20.0f, -20.0f, 20.0f, 5.0f), FlatMaterial({1.0f, 1.0f, 1.0f, 1.0f}, false));

    m_engine->Step(1.0f / 60.0f);
    // The frame returned by Frame() lives until the end of this statement, which is enough because
    // PixelAt returns the bytes by value.
    const glm::ivec4 lit = PixelAt(*Frame(), kWidth / 2, kHeight / 2);
    lightObject.SetActive(false);
    m_engine->Step(1.0f / 60.0f);
    const glm::ivec4 ambientOnly = PixelAt(*Frame(), kWidth / 2, kHeight / 2);

    EXPECT_GE(lit.r, 250);
    // With the light off only the ambient share is left: 0.2 * 255 = 51.
    EXPECT_NEAR(ambientOnly.r, 51, 3);
}

TEST_F(SceneRender, EveryDirectionalLightThatIsOnAddsItsOwnColour) {
    MakeCamera(kBlue);
    Light::ambientColor = {0.2f, 0.2f, 0.2f, 1.0f};
    // A light shines along its node's +Z, so yaw 0 points it away from the camera onto the quad's
    // front and yaw 180 points it back at the camera. With a parent given, the light also follows
    // that object's active state.
    auto addLight = [&](const char* name, const glm::vec4& color, float yaw, Node* parent = nullptr) -> Light& {
        SceneObject& object = m_engine->CreateObject(name, parent);
        object.GetNode().SetLocalEulerAngles({0.0f, yaw, 0.0f});
        Light& light = object.AddComponent<Light>();
        light.color = color;
        return light;
    };
    // The first shines along -Z, onto the quad's back only; the second along +Z onto its front. A third, under
    // a switched-off stage, must light nothing.
    addLight("Back", kGreen, 180.0f);
    addLight("Front", kRed, 0.0f);
    SceneObject& stage = m_engine->CreateObject("Stage");
    addLight("StageLight", kBlue, 0.0f, &stage.GetNode());
    stage.SetActive(false);
    AddQuad(QuadMesh(-20.0f, 20.0f, -20.0f, 20.0f, 5.0f), FlatMaterial({1.0f, 1.0f, 1.0f, 1.0f}, false));

    m_engine->Step(1.0f / 60.0f);
    const glm::ivec4 pixel = PixelAt(*Frame(), kWidth / 2, kHeight / 2);
    // The surface is white, so each channel shows its light directly. Red is ambient plus the
    // front light and saturates; green and blue stay at the ambient 51, since one light reaches
    // only the back and the other is switched off through its parent.
    EXPECT_GE(pixel.r, 250);
    EXPECT_NEAR(pixel.g, 51, 3);
    EXPECT_NEAR(pixel.b, 51, 3);
}

// The loop runs to kMaxSceneLights inclusive and so makes one light too many. Each adds 0.2 of
// full brightness with no ambient light, so the pixel tells how many were used: a limit of 4 would
// give 204, and a fifth light 255. The sum must stay below full white for an extra light to show.
TEST_F(SceneRender, LightsPastTheMostAreLeftOutWithOneWarning) {
    MakeCamera(kBlue);
    Light::ambientColor = {0.0f, 0.0f, 0.0f, 1.0f};
    for (int i = 0; i <= kMaxSceneLights; ++i)
        m_engine->CreateObject("Light").AddComponent<Light>().intensity = 0.2f;  // all onto the quad's front
    AddQuad(QuadMesh(-20.0f, 20.0f, -20.0f, 20.0f, 5.0f), FlatMaterial({1.0f, 1.0f, 1.0f, 1.0f}, false));

    LogCapture log;
    // Three frames, because the warning must come once and not again with every frame.
    for (int frame = 0; frame < 3; ++frame) m_engine->Step(1.0f / 60.0f);
    EXPECT_NEAR(PixelAt(*Frame(), kWidth / 2, kHeight / 2).r, std::lround(255.0f * 0.2f * kMaxSceneLights), 3);
    EXPECT_EQ(log.Texts(LogLevel::Warning).size(), 1u);
}

TEST_F(SceneRender, TransparentMaterialBlendsOverWhatIsBehind) {
    MakeCamera(kBlue);
    AddQuad(QuadMesh(-20.0f, 20.0f, -20.0f, 20.0f, 8.0f), FlatMaterial(kGreen), "Back");
    // An alpha of 0.5 makes FlatMaterial mark this quad as transparent. It covers the left half of
    // the screen only: there half red over half green gives (0.5, 0.5, 0), while the right half
    // keeps the plain green.
    AddQuad(QuadMesh(-20.0f, 0.0f, -20.0f, 20.0f, 4.0f), FlatMaterial({1.0f, 0.0f, 0.0f, 0.5f}), "Glass");
    m_engine->Step(1.0f / 60.0f);
    const auto frame = Frame();
    EXPECT_TRUE(Near(PixelAt(*frame, 10, kHeight / 2), {0.5f, 0.5f, 0.0f, 1.0f}, 3));
    EXPECT_TRUE(Near(PixelAt(*frame, kWidth - 10, kHeight / 2), kGreen));
}

TEST_F(SceneRender, OpaqueNearQuadHidesFarOneWhateverTheOrder) {
    MakeCamera(kBlue);
    // The near quad is created first, so drawing in order of creation without a depth test would
    // leave the far green one on top.
    AddQuad(QuadMesh(-20.0f, 20.0f, -20.0f, 20.0f, 4.0f), FlatMaterial(kRed), "Near");
    AddQuad(QuadMesh(-20.0f, 20.0f, -20.0f, 20.0f, 8.0f), FlatMaterial(kGreen), "Far");
    m_engine->Step(1.0f / 60.0f);
    EXPECT_TRUE(Near(PixelAt(*Frame(), kWidth / 2, kHeight / 2), kRed));
}

TEST_F(SceneRender, BackFacesAreCulledUnlessDoubleSided) {
    struct Case {
        const char* name;
        bool turnedAway;  // the quad's back faces the camera
        bool doubleSided;
        bool mirrored;  // scale x = -1 (the quad is symmetric, so it covers the same pixels)
        bool drawn;
    };
    // A negative scale turns the winding round on screen. The mirrored rows check that this is
    // made up for: a mirrored front must still be drawn and a mirrored back still culled.
    const Case cases[] = {
        {"front", false, false, false, true},
        {"back", true, false, false, false},
        {"back, double-sided", true, true, false, true},
        {"front, mirrored", false, false, true, true},
        {"back, mirrored", true, false, true, false},
    };
    MakeCamera(kBlue);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto mesh = QuadMesh(-1.0f, 1.0f, -1.0f, 1.0f, 0.0f);
        // Reversing the whole list also reverses each triangle: 0 2 1 0 3 2 becomes 2 3 0 1 2 0,
        // the same two triangles wound the other way.
        if (c.turnedAway) std::reverse(mesh->indices.begin(), mesh->indices.end());
        auto material = FlatMaterial(kRed);
        material->doubleSided = c.doubleSided;
        MeshRenderer& quad = AddQuad(mesh, material);
        // The mesh lies around its own origin and the node carries the distance, so the mirroring
        // leaves it in place.
        quad.GetNode().SetLocalPosition({0.0f, 0.0f, 5.0f});
        if (c.mirrored) quad.GetNode().SetLocalScale({-1.0f, 1.0f, 1.0f});
        m_engine->Step(1.0f / 60.0f);
        EXPECT_EQ(static_cast<bool>(Near(PixelAt(*Frame(), kWidth / 2, kHeight / 2), kRed)), c.drawn);
        // All cases use the same spot, so a quad left over from one case would show through in the
        // next.
        m_engine->DestroyImmediate(&quad.Owner());
    }
}

TEST_F(SceneRender, DrawsWithOneProgramEachKeepTheirOwnColourAndFacesFrameAfterFrame) {
    // Both quads use the same program; the left one is mirrored, so its front faces wind the other way.
    MakeCamera(kBlue);
    auto left = FlatMaterial(kRed);
    auto right = FlatMaterial(kGreen);
    MeshRenderer& leftQuad = AddQuad(QuadMesh(-0.7f, 0.7f, -1.0f, 1.0f, 0.0f), left, "Left");
    leftQuad.GetNode().SetLocalPosition({-0.9f, 0.0f, 5.0f});
    leftQuad.GetNode().SetLocalScale({-1.0f, 1.0f, 1.0f});
    AddQuad(QuadMesh(-0.7f, 0.7f, -1.0f, 1.0f, 0.0f), right, "Right").GetNode().SetLocalPosition({0.9f, 0.0f, 5.0f});
    // Draws one frame and reads a pixel at a quarter and at three quarters of the width, both well
    // inside their quads.
    const auto colours = [&] {
        m_engine->Step(1.0f / 60.0f);
        const auto frame = Frame();
        return std::pair(PixelAt(*frame, kWidth / 4, kHeight / 2), PixelAt(*frame, kWidth * 3 / 4, kHeight / 2));
    };
    auto [a, b] = colours();
    EXPECT_TRUE(Near(a, kRed));
    EXPECT_TRUE(Near(b, kGreen));
    // The colours change inside materials already in use, with no call that announces it, so the
    // next frame has to pick them up by itself.
    std::swap(left->baseColor, right->baseColor);
    std::tie(a, b) = colours();
    EXPECT_TRUE(Near(a, kGreen));
    EXPECT_TRUE(Near(b, kRed));
    // Back to the colours of the first frame (values the program held before).
    std::swap(left->baseColor, right->baseColor);
    std::tie(a, b) = colours();
    EXPECT_TRUE(Near(a, kRed));
    EXPECT_TRUE(Near(b, kGreen));
}

TEST_F(SceneRender, TextureUploadsAgainWhenItsRevisionChanges) {
    MakeCamera(kBlue);
    auto texture = std::make_shared<Texture>(2, 2, TextureFormat::RGBA32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) texture->SetPixel(x, y, kRed);
    texture->Apply();
    // White, so that the texture's colour reaches the screen unchanged.
    auto material = FlatMaterial({1.0f, 1.0f, 1.0f, 1.0f});
    material->baseColorTexture = texture;
    AddQuad(QuadMesh(-20.0f, 20.0f, -20.0f, 20.0f, 5.0f), material);

    m_engine->Step(1.0f / 60.0f);
    EXPECT_TRUE(Near(PixelAt(*Frame(), kWidth / 2, kHeight / 2), kRed));
    // SetPixel changes the texture's own pixels only; what is drawn follows once Apply is called.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) texture->SetPixel(x, y, kGreen);
    m_engine->Step(1.0f / 60.0f);
    EXPECT_TRUE(Near(PixelAt(*Frame(), kWidth / 2, kHeight / 2), kRed)) << "not applied yet: the old pixels";
    texture->Apply();
    m_engine->Step(1.0f / 60.0f);
    EXPECT_TRUE(Near(PixelAt(*Frame(), kWidth / 2, kHeight / 2), kGreen));
}

TEST_F(SceneRender, VertexColoursTintTheMaterial) {
    MakeCamera(kBlue);
    auto mesh = QuadMesh(-20.0f, 20.0f, -20.0f, 20.0f, 5.0f);
    mesh->colors.assign(4, glm::vec4(0.0f, 1.0f, 1.0f, 1.0f));
    // Material and vertex colours multiply channel by channel: (1, 1, 0) times (0, 1, 1) leaves
    // green alone, a colour that neither of them has.
    AddQuad(mesh, FlatMaterial({1.0f, 1.0f, 0.0f, 1.0f}));
    m_engine->Step(1.0f / 60.0f);
    EXPECT_TRUE(Near(PixelAt(*Frame(), kWidth / 2, kHeight / 2), kGreen));
}

TEST_F(SceneRender, SkinnedBarFollowsItsRotatedBone) {
    MakeCamera(kBlue);
    // A bar from the origin to the right, every vertex bound to bone 0 with the identity bind pose.
    auto mesh = QuadMesh(0.0f, 2.0f, -0.2f, 0.2f, 0.0f);
    // Joint 0 means the first entry of both the bones and the inverse bind matrices. The full
    // weight on it makes each vertex follow that one bone, and so the body's position above it.
    mesh->joints.assign(4, glm::u16vec4(0, 0, 0, 0));
    mesh->weights.assign(4, glm::vec4(1.0f, 0.0f, 0.0f, 0.0f));
    mesh->inverseBindMatrices = {glm::mat4(1.0f)};
    SceneObject& body = m_engine->CreateObject("Body");
    body.GetNode().SetLocalPosition({0.0f, 0.0f, 5.0f});
    SceneObject& bone = m_engine->CreateObject("Bone", &body.GetNode());
    auto& skinned = body.AddComponent<SkinnedMeshRenderer>();
    skinned.sharedMesh = mesh;
    skinned.sharedMaterials = {FlatMaterial(kRed)};
    skinned.bones = {Ref<Node>(&bone.GetNode())};

    const auto redRightAndUp = [&] {
        m_engine->Step(1.0f / 60.0f);
        const auto frame = Frame();
        // At depth 5 one unit is about 35 px, so the bar is some 69 px long and reaches 7 px to
        // either side of its axis. Each probe is 20 x 4 = 80 pixels and starts 10 px from the
        // centre: the bar lying along one axis fills that probe completely and cannot touch the
        // other.
        const float cx = kWidth / 2.0f, cy = kHeight / 2.0f;
        return std::pair{CountNear(*frame, {cx + 10, cy - 2, 20, 4}, kRed),
                         CountNear(*frame, {cx - 2, cy + 10, 4, 20}, kRed)};
    };
    const auto [rightBefore, upBefore] = redRightAndUp();
    EXPECT_EQ(rightBefore, 80);
    EXPECT_EQ(upBefore, 0);

    // +90 degrees about Z turns +X into +Y: the bar now points up.
    bone.GetNode().SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0.0f, 0.0f, 1.0f)));
    const auto [rightAfter, upAfter] = redRightAndUp();
    EXPECT_EQ(rightAfter, 0);
    EXPECT_EQ(upAfter, 80);
}

TEST_F(SceneRender, ParticlesDrawAsCameraFacingSquares) {
    // The half turn makes the camera look along -Z, which is why the emitter sits at z = -5. A
    // square with a fixed facing towards -Z would show this camera its back.
    Camera& camera = MakeCamera(kBlue);
    // Turned half-way round: billboards still face it.
    camera.GetNode().SetLocalRotation(glm::angleAxis(glm::radians(180.0f), glm::vec3(0.0f, 1.0f, 0.0f)));
    auto& emitter = m_engine->CreateObject("Sparks").AddComponent<ParticleEmitter>();
    // With no automatic start, the one particle from Emit is the only one. Zero speed keeps it in
    // the middle of the view, and its lifetime far outlasts the single step.
    emitter.playOnAwake = false;
    emitter.startSpeed = 0.0f;
    emitter.startSize = 2.0f;
    emitter.startColor = kRed;
    emitter.startLifetime = 10.0f;
    emitter.GetNode().SetLocalPosition({0.0f, 0.0f, -5.0f});
    emitter.Emit(1);
    m_engine->Step(1.0f / 60.0f);
    const auto frame = Frame();
    EXPECT_TRUE(Near(PixelAt(*frame, kWidth / 2, kHeight / 2), kRed));
    EXPECT_TRUE(Near(PixelAt(*frame, 2, 2), kBlue));
    // 2 units at 5 units' distance with a 60-degree view over 200 px: about 69 px across.
    const int across = CountNear(*frame, {0, kHeight / 2.0f, kWidth, 1}, kRed);
    EXPECT_NEAR(across, 69, 3);
}

TEST_F(SceneRender, SortingLayersAndOrdersDecideWhichOverlappingTransparentDrawGoesOver) {
    // The layer list is global and not part of the engine, so it outlives this test unless it is
    // restored at the end.
    SortingLayers::Set({"Background", "Default", "Effects"});
    MakeCamera(kBlue);
    // Three blended things over the middle of the screen: glass near and far, and a spark between them.
    auto opaqueGlass = [](const glm::vec4& color) {
        // Full alpha with the transparent flag set: the quad is sorted with the blended draws but
        // covers whatever is beneath it. The middle pixel therefore shows the pure colour of
        // whichever came last.
        auto material = FlatMaterial(color);
        material->transparent = true;
        return material;
    };
    MeshRenderer& nearRed = AddQuad(QuadMesh(-20.0f, 20.0f, -20.0f, 20.0f, 4.0f), opaqueGlass(kRed), "NearRed");
    MeshRenderer& farGreen = AddQuad(QuadMesh(-20.0f, 20.0f, -20.0f, 20.0f, 8.0f), opaqueGlass(kGreen), "FarGreen");
    auto& spark = m_engine->CreateObject("Spark").AddComponent<ParticleEmitter>();
    spark.playOnAwake = false;
    spark.startSpeed = 0.0f;
    // Large enough to cover the middle pixel, at a depth between the two quads. By distance alone
    // the near red quad would cover it.
    spark.startSize = 4.0f;
    spark.startLifetime = 100.0f;
    spark.startColor = {1.0f, 1.0f, 0.0f, 1.0f};
    spark.GetNode().SetLocalPosition({0.0f, 0.0f, 6.0f});
    spark.Emit(1);

    struct Case {
        const char* label;
        const char* redLayer;
        int redOrder;
        const char* greenLayer;
        int greenOrder;
        const char* sparkLayer;
        int sparkOrder;
        glm::vec4 onTop;
    };
    // Layer is compared first, then the order within it, and only on a tie do kind and distance
    // decide. In the last row red wins with order -5 against two nines because Effects is the
    // latest layer. In the third row the spark drops out below, and red beats green just by being
    // nearer.
    const Case cases[] = {
        {"all equal: far to near, particles last", "Default", 0, "Default", 0, "Default", 0, {1, 1, 0, 1}},
        {"a later layer goes over", "Default", 0, "Effects", 0, "Default", 0, kGreen},
        {"an earlier layer goes under", "Default", 0, "Default", 0, "Background", 0, kRed},
        {"a higher order goes over in its layer", "Default", 0, "Default", 1, "Default", 0, kGreen},
        {"orders beat the kind", "Default", 3, "Default", 0, "Default", 2, kRed},
        {"the layer beats the order", "Effects", -5, "Default", 9, "Background", 9, kRed},
    };
    // Every row sets all six values, so no case depends on the one before. The one spark lives 100
    // seconds and lasts through them all.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        nearRed.SetSortingLayerName(c.redLayer);
        nearRed.sortingOrder = c.redOrder;
        farGreen.SetSortingLayerName(c.greenLayer);
        farGreen.sortingOrder = c.greenOrder;
        spark.SetSortingLayerName(c.sparkLayer);
        spark.sortingOrder = c.sparkOrder;
        m_engine->Step(1.0f / 60.0f);
        EXPECT_TRUE(Near(PixelAt(*Frame(), kWidth / 2, kHeight / 2), c.onTop));
    }
    // The checks above are EXPECTs, so this line is reached even when a case fails. An ASSERT
    // would return early and leave the changed layers to later tests.
    SortingLayers::Reload();
}

}  // namespace
}  // namespace engine::testing

namespace engine::testing {
namespace {

// The pass draws what is enabled and active from the media system's lists, so each way in and out of them shows.
TEST_F(SceneRender, RenderersAndEmittersDrawOnlyWhileEnabledAndActive) {
    MakeCamera(kBlue);
    SceneObject& group = m_engine->CreateObject("Group");
    MeshRenderer& quad = AddQuad(QuadMesh(-1.0f, 0.0f, -1.0f, 1.0f, 0.0f), FlatMaterial(kRed), "Quad");
    // Quad and emitter both hang under the group, so switching the group off must hide the two
    // together while their own enabled flags stay untouched.
    quad.GetNode().SetParent(&group.GetNode(), false);
    quad.GetNode().SetLocalPosition({0.0f, 0.0f, 5.0f});
    SceneObject& sparks = m_engine->CreateObject("Sparks", &group.GetNode());
    auto& emitter = sparks.AddComponent<ParticleEmitter>();
    emitter.playOnAwake = false;
    emitter.startSpeed = 0.0f;
    emitter.startSize = 1.0f;
    emitter.startColor = kGreen;
    emitter.startLifetime = 100.0f;
    emitter.GetNode().SetLocalPosition({0.5f, 0.0f, 5.0f});
    // Emits only when no particle is left, so there is at most one spark whether or not the
    // emitter kept its particle while the group was off.
    const auto emit = [&] {
        if (emitter.ParticleCount() == 0) emitter.Emit(1);
    };
    struct Step {
        const char* name;
        std::function<void()> change;
        bool quadDrawn;
        bool sparksDrawn;
    };
    // The steps run in order, each on the state the last one left. The emitter is still disabled
    // in the final row, so nothing is drawn there. Destroying the quad has to stay last: the
    // reference the other steps use is dead afterwards.
    const Step steps[] = {
        {"both on", emit, true, true},
        {"renderer disabled", [&] { quad.SetEnabled(false); }, false, true},
        {"renderer enabled again", [&] { quad.SetEnabled(true); }, true, true},
        {"group inactive", [&] { group.SetActive(false); }, false, false},
        {"group active again", [&] { group.SetActive(true), emit(); }, true, true},
        {"emitter disabled", [&] { emitter.SetEnabled(false); }, true, false},
        {"renderer destroyed", [&] { m_engine->DestroyImmediate(&quad.Owner()); }, false, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        m_engine->Step(1.0f / 60.0f);
        // At about 35 px a unit the quad covers columns 26 to 60 and the spark 60 to 94, so the
        // probes at 54 and 66 each lie inside one of them.
        const auto frame = Frame();
        // The quad covers the left of the middle row, the spark the right.
        EXPECT_EQ(Near(PixelAt(*frame, kWidth / 2 - 6, kHeight / 2), kRed), step.quadDrawn);
        EXPECT_EQ(Near(PixelAt(*frame, kWidth / 2 + 6, kHeight / 2), kGreen), step.sparksDrawn);
    }
}

}  // namespace
}  // namespace engine::testing
