// The canvas pass: images, fills, text, group alpha, sibling order, batching, scaling with the window.
#include "RenderFixture.h"

#include "engine/media/Font.h"
#include "engine/media/RenderTexture.h"
#include "engine/media/Sprite.h"
#include "engine/render/GpuCache.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <filesystem>
#include <string>

namespace engine::testing {
namespace {

// The font is loaded on the first call and kept in a function static, so later calls share one
// object. The copy under the assets folder is preferred, and the system path is tried when that
// file is absent. Callers assert on the result before using it.
std::shared_ptr<const Font> TestFont() {
    static const std::shared_ptr<const Font> font = [] {
        const std::filesystem::path built = std::filesystem::path(ENCORE_ASSETS_DIR) / "fonts" / "DejaVuSans.ttf";
        const std::filesystem::path system = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
        return std::shared_ptr<const Font>(Font::LoadFromFile(std::filesystem::exists(built) ? built : system));
    }();
    return font;
}

// A font of its own, its atlas empty.
std::shared_ptr<const Font> FreshFont() {
    const std::filesystem::path built = std::filesystem::path(ENCORE_ASSETS_DIR) / "fonts" / "DejaVuSans.ttf";
    const std::filesystem::path system = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    return Font::LoadFromFile(std::filesystem::exists(built) ? built : system);
}

// Each call builds its own 4 x 4 texture, so sprites from two calls never share one; the batching
// test depends on that. Apply() follows the last SetPixel, once all sixteen pixels are written,
// and the sprite's rect spans the whole texture.
std::shared_ptr<Sprite> SolidSprite(const glm::vec4& color) {
    auto texture = std::make_shared<Texture>(4, 4, TextureFormat::RGBA32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) texture->SetPixel(x, y, color);
    texture->Apply();
    return Sprite::Create(texture, Rect{0.0f, 0.0f, 4.0f, 4.0f});
}

class CanvasRender : public RenderTest {
protected:
    // An overlay canvas one unit per pixel, over a camera clearing to blue.
    Canvas& MakeCanvas(CanvasScaleMode mode = CanvasScaleMode::ConstantPixelSize) {
        MakeCamera(kBlue);
        SceneObject& object = m_engine->CreateObject("Canvas");
        auto& canvas = object.AddComponent<Canvas>();
        canvas.scaleMode = mode;
        canvas.scaleFactor = 1.0f;
        return canvas;
    }
    // A child placed from the canvas's bottom-left corner: x, y, width, height in canvas units.
    SceneObject& Child(Node& parent, const char* name, const Rect& rect) {
        SceneObject& object = m_engine->CreateObject(name, &parent);
        RectData& data = object.GetNode().Rect();
        // With both anchors and the pivot on the bottom-left corner, anchoredPosition is the
        // offset of the child's own lower-left corner and sizeDelta is its full size. Anchors set
        // apart would add a share of the parent's size to sizeDelta.
        data.anchorMin = data.anchorMax = data.pivot = {0.0f, 0.0f};
        data.anchoredPosition = rect.Position();
        data.sizeDelta = rect.Size();
        return object;
    }
    Image& AddImage(Node& parent, const Rect& rect, const glm::vec4& color, const char* name = "Image") {
        auto& image = Child(parent, name, rect).AddComponent<Image>();
        image.color = color;
        return image;
    }
    // Advances the engine by one frame and then reads that frame back, so changes made to
    // components before the call are what the returned pixels show.
    std::shared_ptr<Texture> Draw() {
        m_engine->Step(1.0f / 60.0f);
        return Frame();
    }
};

TEST_F(CanvasRender, ImageColoursItsRectAndNothingElse) {
    Canvas& canvas = MakeCanvas();
    AddImage(canvas.GetNode(), {20, 30, 40, 50}, kGreen);
    const auto frame = Draw();
    ASSERT_TRUE(frame);
    // Three counts pin the result down: 2,000 green pixels in the rect means it is full, the same
    // 2,000 over the whole frame means none lie outside, and 24,000 - 2,000 = 22,000 blue ones
    // mean nothing else was touched.
    EXPECT_EQ(CountNear(*frame, {20, 30, 40, 50}, kGreen), 40 * 50);
    EXPECT_EQ(CountNear(*frame, {0, 0, kWidth, kHeight}, kGreen), 40 * 50);
    EXPECT_EQ(CountNear(*frame, {0, 0, kWidth, kHeight}, kBlue), kWidth * kHeight - 40 * 50);
}

TEST_F(CanvasRender, FilledImageColoursItsFilledPart) {
    struct Case {
        FillMethod method;
        int origin;
        Rect filled;  // in screen pixels, for an 80 x 40 rect at (20, 60) filled to 0.25
    };
    // A quarter of the 80 wide rect is 20 columns, starting at x = 20 from the left or at 20 + 60
    // = 80 from the right. A quarter of its 40 rows is 10, starting at y = 60 from the bottom or
    // at 60 + 30 = 90 from the top.
    const Case cases[] = {
        {FillMethod::Horizontal, Image::Left, {20, 60, 20, 40}},
        {FillMethod::Horizontal, Image::Right, {80, 60, 20, 40}},
        {FillMethod::Vertical, Image::Bottom, {20, 60, 80, 10}},
        {FillMethod::Vertical, Image::Top, {20, 90, 80, 10}},
    };
    Canvas& canvas = MakeCanvas();
    Image& image = AddImage(canvas.GetNode(), {20, 60, 80, 40}, kRed);
    image.sprite = SolidSprite(kWhite);
    image.type = ImageType::Filled;
    image.fillAmount = 0.25f;
    // The cases share one image, so this also checks that a changed fill method or origin shows in
    // the next frame.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "method " << static_cast<int>(c.method) << " origin " << c.origin);
        image.fillMethod = c.method;
        image.fillOrigin = c.origin;
        const auto frame = Draw();
        // Both counts must be 3,200 / 4 = 800: the first shows the expected part is completely
        // red, the second that no red lies elsewhere.
        EXPECT_EQ(CountNear(*frame, c.filled, kRed), 80 * 40 / 4);
        EXPECT_EQ(CountNear(*frame, {0, 0, kWidth, kHeight}, kRed), 80 * 40 / 4);
    }
}

TEST_F(CanvasRender, TextDrawsInsideItsRectOnly) {
    Canvas& canvas = MakeCanvas();
    ASSERT_TRUE(TestFont());
    const Rect rect{10, 80, 100, 40};
    auto& text = Child(canvas.GetNode(), "Label", rect).AddComponent<Text>();
    text.font = TestFont();
    text.fontSize = 24;
    text.text = "Encore";
    text.color = kWhite;
    text.alignment = TextAnchor::MiddleCenter;
    const auto frame = Draw();
    const auto notBackground = [](const glm::ivec4& p) { return !static_cast<bool>(Near(p, kBlue, 4)); };
    const int inside = CountWhere(*frame, rect, notBackground);
    EXPECT_GT(inside, 150);
    EXPECT_EQ(CountWhere(*frame, {0, 0, kWidth, kHeight}, notBackground), inside);
    // Glyph cores are the text's colour, not just a blur.
    EXPECT_GT(CountNear(*frame, rect, kWhite, 24), 40);
}

// A score popping in as the result screen shows it: scaled from nothing over 30 frames while it counts up, at
// the largest size that fits its rect, beside a label of another size. Its glyphs go to the GPU one by one
// into the one atlas of the font; no frame makes or re-sends a whole atlas.
TEST_F(CanvasRender, ATextScalingInAndCountingUpUploadsOnlyItsNewGlyphs) {
    Canvas& canvas = MakeCanvas();
    const auto font = FreshFont();
    ASSERT_TRUE(font);
    auto& label = Child(canvas.GetNode(), "Label", {10, 140, 100, 30}).AddComponent<Text>();
    label.font = font;
    label.fontSize = 20;
    label.text = "Score";
    auto& score = Child(canvas.GetNode(), "Score", {10, 60, 100, 60}).AddComponent<Text>();
    score.font = font;
    score.resizeTextForBestFit = true;
    score.resizeTextMinSize = 10;
    score.resizeTextMaxSize = 56;
    score.alignment = TextAnchor::MiddleCenter;
    score.color = kWhite;
    score.text = "0";
    score.GetNode().SetLocalScale(glm::vec3(0.0f));
    (void)Draw();
    const size_t textures = m_renderer->Cache()->TextureCount();
    const std::int64_t bytesAfterFirst = m_renderer->Cache()->UploadsSoFar().textureBytes;
    std::int64_t worstFrame = 0;
    for (int frame = 1; frame <= 30; ++frame) {
        score.GetNode().SetLocalScale(glm::vec3(static_cast<float>(frame) / 30.0f));
        score.text = std::to_string(frame * 3570);  // 3570, 7140, ... 107100: longer strings fit smaller
        const std::int64_t before = m_renderer->Cache()->UploadsSoFar().textureBytes;
        (void)Draw();
        worstFrame = std::max(worstFrame, m_renderer->Cache()->UploadsSoFar().textureBytes - before);
    }
    EXPECT_EQ(m_renderer->Cache()->TextureCount(), textures);
    EXPECT_EQ(score.MainTexture(), label.MainTexture());
    EXPECT_NE(score.Layout().fontSize, label.Layout().fontSize);
    // A few glyphs a frame, a few KB each; one 512-wide atlas is 1 MB.
    EXPECT_LE(worstFrame, 24 * 1024);
    EXPECT_LE(m_renderer->Cache()->UploadsSoFar().textureBytes - bytesAfterFirst, 128 * 1024);
    // And the counted-up score is drawn, sharp at rest: glyph cores in the text's colour.
    const auto frame = Draw();
    EXPECT_GT(CountNear(*frame, {10, 60, 100, 60}, kWhite, 24), 40);
}

TEST_F(CanvasRender, CanvasGroupAlphaFadesEverythingBelowIt) {
    Canvas& canvas = MakeCanvas();
    SceneObject& panel = Child(canvas.GetNode(), "Panel", {0, 0, kWidth, kHeight});
    auto& group = panel.AddComponent<CanvasGroup>();
    group.alpha = 0.5f;
    AddImage(panel.GetNode(), {10, 10, 40, 40}, kWhite);
    // This image's own alpha multiplies with the group's: 0.5 * 0.5 = 0.25. White at 0.25 over
    // blue gives red and green 0.25 and blue 0.25 + 0.75 = 1, while the opaque image beside it
    // ends at 0.5, 0.5, 1.
    AddImage(panel.GetNode(), {60, 10, 40, 40}, {1.0f, 1.0f, 1.0f, 0.5f});
    const auto frame = Draw();
    EXPECT_TRUE(Near(PixelAt(*frame, 30, 30), {0.5f, 0.5f, 1.0f, 1.0f}, 3));
    EXPECT_TRUE(Near(PixelAt(*frame, 80, 30), {0.25f, 0.25f, 1.0f, 1.0f}, 3));
    group.alpha = 0.0f;
    EXPECT_EQ(CountNear(*Draw(), {0, 0, kWidth, kHeight}, kBlue), kWidth * kHeight);
}

TEST_F(CanvasRender, LaterSiblingsDrawOnTop) {
    Canvas& canvas = MakeCanvas();
    AddImage(canvas.GetNode(), {10, 10, 60, 60}, kRed, "First");
    Image& second = AddImage(canvas.GetNode(), {40, 40, 60, 60}, kGreen, "Second");
    // The images overlap from 40 to 70 on both axes, so (55, 55) lies in both and shows whichever
    // was drawn last.
    EXPECT_TRUE(Near(PixelAt(*Draw(), 55, 55), kGreen));
    // Moving the second image to the front of the child list makes it draw first, so the red one
    // now covers it.
    second.GetNode().SetAsFirstSibling();
    EXPECT_TRUE(Near(PixelAt(*Draw(), 55, 55), kRed));
}

TEST_F(CanvasRender, QuadsSharingATextureShareADrawCall) {
    Canvas& canvas = MakeCanvas();
    const auto sprite = SolidSprite(kWhite);
    for (int i = 0; i < 100; ++i) {
        // Ten columns and ten rows, 12 units apart: the last quad ends at 9 * 12 + 10 = 118, so
        // all of them fit in the 120 x 200 window without overlapping.
        Image& image = AddImage(canvas.GetNode(),
                                {static_cast<float>(i % 10) * 12, static_cast<float>(i / 10) * 12, 10, 10}, kGreen);
        image.sprite = sprite;
    }
    (void)Draw();
    EXPECT_EQ(m_renderer->LastFrameStats().canvasDrawCalls, 1);

    // Another texture in the middle of the order splits the run.
    Image& odd = AddImage(canvas.GetNode(), {0, 150, 10, 10}, kRed, "Odd");
    odd.sprite = SolidSprite(kRed);
    // Added last, the odd image is moved to index 50, leaving 50 green quads before it and 50
    // after: three runs, three draw calls. It overlaps none of them, so the count also shows that
    // batches follow sibling order rather than being regrouped by texture.
    odd.GetNode().SetSiblingIndex(50);
    (void)Draw();
    EXPECT_EQ(m_renderer->LastFrameStats().canvasDrawCalls, 3);
}

TEST_F(CanvasRender, CanvasScalesWithTheWindow) {
    // The reference canvas is 750 units wide; an image over its left 375 units covers half of any screen.
    Canvas& canvas = MakeCanvas(CanvasScaleMode::ScaleWithScreenSize);
    auto& image = Child(canvas.GetNode(), "Half", {0, 0, 0, 0}).AddComponent<Image>();
    RectData& data = image.GetNode().Rect();
    // These anchors replace the corner placement made by Child. The rect now stretches over the
    // left half and full height of its parent, and the zero sizeDelta adds nothing to that.
    data.anchorMin = {0.0f, 0.0f};
    data.anchorMax = {0.5f, 1.0f};
    data.sizeDelta = {0.0f, 0.0f};
    image.color = kRed;
    for (const glm::ivec2 size : {glm::ivec2(kWidth, kHeight), glm::ivec2(200, 120)}) {
        SCOPED_TRACE(::testing::Message() << size.x << "x" << size.y);
        // The size is not put back here, because the fixture's SetUp restores it before the next
        // test.
        s_window->SetSize(size.x, size.y);
        ASSERT_EQ(Platform::ScreenWidth(), size.x);
        const auto frame = Draw();
        ASSERT_EQ(frame->Width(), size.x);
        // One bottom row and one left column are enough to measure the rect: 60 of 120 and all 200
        // at the first size, then 100 of 200 and all 120 at the second.
        EXPECT_EQ(CountNear(*frame, {0, 0, static_cast<float>(size.x), 1}, kRed), size.x / 2);
        EXPECT_EQ(CountNear(*frame, {0, 0, 1, static_cast<float>(size.y)}, kRed), size.y);
    }
}

TEST_F(CanvasRender, CameraCanvasDrawsIntoItsCamerasRenderTexture) {
    Camera& camera = MakeCamera(kBlue);
    auto target = std::make_shared<RenderTexture>(kWidth / 2, kHeight / 2, 24);
    SceneObject& object = m_engine->CreateObject("Canvas");
    auto& canvas = object.AddComponent<Canvas>();
    canvas.renderMode = RenderMode::ScreenSpaceCamera;
    canvas.worldCamera = Ref<Camera>(&camera);
    canvas.scaleMode = CanvasScaleMode::ConstantPixelSize;
    AddImage(object.GetNode(), {0, 0, kWidth / 2.0f, kHeight}, kGreen);  // the screen's left half
    m_engine->Step(1.0f / 60.0f);

    camera.targetTexture = target;
    camera.Render();
    camera.targetTexture = nullptr;
    // ReadPixels takes its pixels from the active render texture, so the target must be active
    // while reading, and none afterwards, or later reads would not come from the window.
    RenderTexture::SetActive(target.get());
    Texture pixels(kWidth / 2, kHeight / 2, TextureFormat::RGBA32);
    pixels.ReadPixels(Rect{0, 0, kWidth / 2.0f, kHeight / 2.0f}, 0, 0);
    RenderTexture::SetActive(nullptr);
    // The whole view lands in the half-size texture: the canvas's left half with it.
    EXPECT_EQ(CountNear(pixels, {0, 0, kWidth / 4.0f, kHeight / 2.0f}, kGreen), kWidth / 4 * kHeight / 2);
    EXPECT_EQ(CountNear(pixels, {kWidth / 4.0f, 0, kWidth / 4.0f, kHeight / 2.0f}, kBlue), kWidth / 4 * kHeight / 2);
}

}  // namespace
}  // namespace engine::testing

namespace engine::testing {
namespace {

// Opaque quads are written without blending: only those whose texture and colour are both fully opaque, and what
// is drawn after them blends again.
TEST_F(CanvasRender, OnlyFullyOpaqueQuadsSkipBlendingAndTheOthersStillBlend) {
    struct Case {
        const char* name;
        glm::vec4 texel;
        glm::vec4 tint;
        glm::vec4 expected;  // over a red image over the blue screen
    };
    const Case cases[] = {
        {"opaque texture, opaque tint", kGreen, kWhite, kGreen},
        {"opaque texture, translucent tint", kGreen, {1.0f, 1.0f, 1.0f, 0.5f}, {0.5f, 0.5f, 0.0f, 1.0f}},
        {"translucent texture, opaque tint", {0.0f, 1.0f, 0.0f, 0.5f}, kWhite, {0.5f, 0.5f, 0.0f, 1.0f}},
        {"plain fill, translucent", kWhite, {0.0f, 1.0f, 0.0f, 0.5f}, {0.5f, 0.5f, 0.0f, 1.0f}},
    };
    Canvas& canvas = MakeCanvas();
    AddImage(canvas.GetNode(), {0.0f, 0.0f, kWidth, kHeight}, kRed, "Under");
    std::vector<Image*> images;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const float y = 10.0f + static_cast<float>(i) * 40.0f;
        Image& image = AddImage(canvas.GetNode(), {10.0f, y, 40.0f, 30.0f}, cases[i].tint);
        if (std::string_view(cases[i].name).rfind("plain", 0) != 0) image.sprite = SolidSprite(cases[i].texel);
        // Then a translucent fill beside it: blended whatever came before.
        AddImage(canvas.GetNode(), {60.0f, y, 40.0f, 30.0f}, {0.0f, 0.0f, 1.0f, 0.5f});
    }
    const auto frame = Draw();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const int y = 25 + static_cast<int>(i) * 40;
        EXPECT_TRUE(Near(PixelAt(*frame, 30, y), cases[i].expected, 3));
        EXPECT_TRUE(Near(PixelAt(*frame, 80, y), {0.5f, 0.0f, 0.5f, 1.0f}, 3));
    }
}

}  // namespace
}  // namespace engine::testing
