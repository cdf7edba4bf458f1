// What the renderer is handed: filled and sized images, text glyphs, tints, masks and invisible targets.
#include "UiFixture.h"

#include "engine/media/Font.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RaycastTarget.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Text.h"

#include <gmock/gmock.h>

using namespace engine;

namespace {

// The texture is twice the sprite in both directions, so the sprite's coordinates run from 0 to
// 0.5. Code that took the whole texture for the sprite would give 1 instead.
std::shared_ptr<const Sprite> MakeSprite(int width, int height, float pixelsPerUnit = 100.0f) {
    auto texture = std::make_shared<Texture>(width * 2, height * 2);
    return Sprite::Create(texture, Rect{0, 0, static_cast<float>(width), static_cast<float>(height)}, {0.5f, 0.5f},
                          pixelsPerUnit);
}

// Loaded on the first call and shared from then on, so atlases can be compared by pointer. The
// tests assert the result before using it, so a machine without this font file stops there.
std::shared_ptr<const Font> TestFont() {
    static std::shared_ptr<const Font> font = Font::LoadFromFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    return font;
}

void ExpectRect(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.width, expected.width, 1e-4f);
    EXPECT_NEAR(actual.height, expected.height, 1e-4f);
}

class Graphics : public uitest::UiTest {};

TEST_F(Graphics, FilledImageDrawsItsFillOfTheRect) {
    struct Case {
        FillMethod method;
        int origin;
        float amount;
        Rect drawn;    // node space of a 200 x 40 rect around its centre
        glm::vec4 uv;  // of a sprite covering the left-bottom quarter of its texture
    };
    // First case: a quarter of 200 is 50, starting at the left edge -100, and a quarter of the
    // sprite's 0.5 is u 0.125. From the right the strip starts at 100 - 50 = 50 and u at 0.5 -
    // 0.125 = 0.375.
    const Case cases[] = {
        {FillMethod::Horizontal, Image::Left, 0.25f, {-100, -20, 50, 40}, {0, 0, 0.125f, 0.5f}},
        {FillMethod::Horizontal, Image::Right, 0.25f, {50, -20, 50, 40}, {0.375f, 0, 0.5f, 0.5f}},
        {FillMethod::Vertical, Image::Bottom, 0.5f, {-100, -20, 200, 20}, {0, 0, 0.5f, 0.25f}},
        {FillMethod::Vertical, Image::Top, 0.5f, {-100, 0, 200, 20}, {0, 0.25f, 0.5f, 0.5f}},
        {FillMethod::Horizontal, Image::Left, 1.5f, {-100, -20, 200, 40}, {0, 0, 0.5f, 0.5f}},  // clamped to full
    };
    Image& bar = ImageBox("Bar", {375, 667}, {200, 40});
    bar.sprite = MakeSprite(32, 8);
    bar.type = ImageType::Filled;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "method " << static_cast<int>(c.method) << " origin " << c.origin
                                        << " amount " << c.amount);
        bar.fillMethod = c.method;
        bar.fillOrigin = c.origin;
        bar.fillAmount = c.amount;
        ExpectRect(bar.DrawnRect(), c.drawn);
        const glm::vec4 uv = bar.DrawnUV();
        // The order is left, bottom, right, top.
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(uv[i], c.uv[i], 1e-5f);
    }

    // The renderer's quad is the drawn quarter, in screen pixels.
    bar.fillMethod = FillMethod::Horizontal;
    bar.fillOrigin = Image::Left;
    bar.fillAmount = 0.25f;
    UiDrawList list;
    CanvasSystem::Get()->BuildDrawList(canvas, list);
    ASSERT_EQ(list.QuadCount(), 1u);
    // The bar's left edge is at 375 - 100 = 275 and a quarter of 200 is 50, so the quad ends at
    // 325; vertically it is 667 plus and minus 20.
    EXPECT_EQ(list.vertices[0].position, glm::vec2(275, 647));
    EXPECT_EQ(list.vertices[2].position, glm::vec2(325, 687));
    EXPECT_EQ(list.commands[0].texture, bar.sprite->GetTexture());

    bar.fillAmount = 0.0f;
    // The list still holds the quad of the first build; a count of 0 shows that each build starts
    // over and that an empty fill adds no quad.
    CanvasSystem::Get()->BuildDrawList(canvas, list);
    EXPECT_EQ(list.QuadCount(), 0u);
}

TEST_F(Graphics, NativeSizeAndPreservedAspectFollowTheSprite) {
    Image& icon = ImageBox("Icon", {375, 667}, {100, 100});
    icon.SetNativeSize();  // no sprite: nothing changes
    EXPECT_EQ(icon.GetNode().RectOrNull()->sizeDelta, glm::vec2(100, 100));

    icon.sprite = MakeSprite(64, 32);
    // The 2:1 sprite fits the 100 x 100 rect by its width, which leaves a height of 50, centred
    // from -25 to 25.
    icon.preserveAspect = true;
    ExpectRect(icon.DrawnRect(), {-50, -25, 100, 50});

    icon.GetNode().Rect().anchorMax = {1, 1};  // stretched: native size gathers the anchors
    icon.SetNativeSize();
    EXPECT_EQ(icon.GetNode().RectOrNull()->anchorMax, icon.GetNode().RectOrNull()->anchorMin);
    EXPECT_EQ(RectLayout::LocalRect(icon.GetNode()).Size(), glm::vec2(64, 32));
    EXPECT_NEAR(ScreenCentre(icon.GetNode()).x, 375.0f, 1e-3f);  // the pivot stays put

    // A sprite of 200 pixels per unit is half as big on a canvas of 100.
    icon.sprite = MakeSprite(64, 32, 200.0f);
    // 64 x 100 / 200 = 32 and 32 x 100 / 200 = 16.
    icon.SetNativeSize();
    EXPECT_EQ(RectLayout::LocalRect(icon.GetNode()).Size(), glm::vec2(32, 16));
}

TEST_F(Graphics, SlicedImageKeepsItsBorders) {
    Image& panel = ImageBox("Panel", {375, 667}, {300, 100});
    // MakeSprite hands out a const sprite, so the border is set on a copy.
    auto sprite = std::make_shared<Sprite>(*MakeSprite(40, 40));
    sprite->border = {10, 10, 10, 10};
    panel.sprite = sprite;
    panel.type = ImageType::Sliced;
    UiMesh mesh;
    // The mesh is asked for directly, in node space around the pivot, without a draw list.
    panel.OnPopulateMesh(mesh);
    // Two cuts in each direction make a 3 x 3 grid.
    ASSERT_EQ(mesh.QuadCount(), 9u);
    // Corners stay 10 x 10; the middle takes the rest.
    EXPECT_EQ(mesh.Vertices()[0].position, glm::vec2(-150, -50));
    EXPECT_EQ(mesh.Vertices()[2].position, glm::vec2(-140, -40));
    // Quad 4 is the middle one and each quad has four vertices, so this is its upper-right corner:
    // 150 - 10 and 50 - 10.
    EXPECT_EQ(mesh.Vertices()[4 * 4 + 2].position, glm::vec2(140, 40));
    panel.fillCenter = false;
    // Drops the nine quads of the first call, so the count below is of the second call alone.
    mesh.Clear();
    panel.OnPopulateMesh(mesh);
    EXPECT_EQ(mesh.QuadCount(), 8u);
}

TEST_F(Graphics, SimpleImageOfAnOutlinedSpriteFillsOnlyTheOutline) {
    // A 40 x 20 sprite in the bottom-left quarter of an 80 x 40 texture, over a 200 x 100 rect.
    Image& badge = ImageBox("Badge", {375, 667}, {200, 100});
    auto sprite = std::make_shared<Sprite>(*MakeSprite(40, 20));
    sprite->outline = {{10, 0}, {30, 0}, {40, 10}, {20, 20}, {0, 10}};
    badge.sprite = sprite;
    UiMesh mesh;
    badge.OnPopulateMesh(mesh);
    // A fan from the first corner: the odd corner out folds the last quad into a triangle.
    ASSERT_EQ(mesh.QuadCount(), 2u);
    const auto& v = mesh.Vertices();
    const glm::vec2 expected[8] = {{-50, -50}, {50, -50}, {100, 0}, {0, 50}, {-50, -50}, {0, 50}, {-100, 0}, {-100, 0}};
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(v[i].position, expected[i]) << i;
    // Texture coordinates follow the positions across the sprite's part of the texture.
    EXPECT_EQ(v[1].uv, glm::vec2(0.375f, 0.0f));
    EXPECT_EQ(v[3].uv, glm::vec2(0.25f, 0.5f));

    // Sliced and filled images keep their quads.
    badge.type = ImageType::Filled;
    badge.fillAmount = 0.5f;
    mesh.Clear();
    badge.OnPopulateMesh(mesh);
    EXPECT_EQ(mesh.QuadCount(), 1u);
}

TEST_F(Graphics, TextLaysOutGlyphsInsideItsRect) {
    ASSERT_TRUE(TestFont());
    SceneObject& object = Box("Label", {375, 667}, {300, 100});
    Text& label = object.AddComponent<Text>();
    label.font = TestFont();
    label.fontSize = 30;
    label.text = "Day 3";
    label.alignment = TextAnchor::MiddleCenter;
    const Text::TextLayout& centred = label.Layout();
    ASSERT_EQ(centred.glyphs.size(), 4u);  // the space has no quad
    EXPECT_EQ(centred.lineCount, 1);
    // Each bound starts far beyond any glyph on the wrong side, so the first glyph replaces it.
    float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
    for (const auto& g : centred.glyphs) {
        left = std::min(left, g.rect.x);
        right = std::max(right, g.rect.xMax());
        bottom = std::min(bottom, g.rect.y);
        top = std::max(top, g.rect.yMax());
    }
    // The sum is twice the distance of the text's middle from the pivot, so 4 allows it to be 2
    // off.
    EXPECT_NEAR(left + right, 0.0f, 4.0f);  // centred around the pivot, within a glyph's side bearing
    EXPECT_GT(bottom, -50.0f);
    EXPECT_LT(top, 50.0f);

    // Wrapped into a narrow rect: several lines, none wider than the rect; truncated to the lines that fit.
    label.alignment = TextAnchor::UpperLeft;
    label.text = "one two three four five six seven";
    object.GetNode().Rect().sizeDelta = {120, 400};
    const Text::TextLayout& wrapped = label.Layout();
    EXPECT_GE(wrapped.lineCount, 3);
    // Half of the 120 width is 60, with half a pixel to spare.
    for (const auto& g : wrapped.glyphs) EXPECT_LE(g.rect.xMax(), 60.5f);
    // Copied out before the rect shrinks, because wrapped is a reference and a later Layout() may
    // change what it refers to.
    const int allLines = wrapped.lineCount;
    object.GetNode().Rect().sizeDelta = {120, 80};
    EXPECT_LT(label.Layout().lineCount, allLines);
    EXPECT_GE(label.Layout().lineCount, 1);
    // The preferred height counts all the lines, also those cut off by the 80 high rect.
    EXPECT_GT(label.PreferredSize().y, 80.0f);  // what it would need

    // Best fit shrinks the size until the text fits.
    label.resizeTextForBestFit = true;
    label.resizeTextMinSize = 8;
    // The maximum is above the 30 set earlier, so a result below 30 comes from the fitting and not
    // from the limit. At 30 the text has just been shown not to fit.
    label.resizeTextMaxSize = 60;
    const Text::TextLayout& fitted = label.Layout();
    EXPECT_LT(fitted.fontSize, 30);
    EXPECT_GE(fitted.fontSize, 8);
    EXPECT_LE(fitted.size.y, 80.5f);
    // Every character but the spaces has its glyph, so the text fits by being smaller and not by
    // being cut off.
    EXPECT_EQ(std::count_if(label.text.begin(), label.text.end(), [](char c) { return c != ' '; }),
              static_cast<long>(fitted.glyphs.size()));

    // Drawn with the atlas of the raster size, coordinates 0..1.
    UiDrawList list;
    CanvasSystem::Get()->BuildDrawList(canvas, list);
    ASSERT_EQ(list.commands.size(), 1u);
    // Atlases are kept by raster size, so the lookup uses pixelSize and not fontSize.
    EXPECT_EQ(list.commands[0].texture, TestFont()->Atlas(fitted.pixelSize));
    for (const UiVertex& v : list.vertices) {
        EXPECT_GE(v.uv.x, 0.0f);
        EXPECT_LE(v.uv.y, 1.0f);
    }
}

TEST_F(Graphics, TextIsRasterisedAtTheCanvasScale) {
    ASSERT_TRUE(TestFont());
    Platform::SetScreenSize(1080, 1920);
    // Lets the canvas take up the new screen size before the text is laid out.
    Frame();
    Text& label = Box("Label", {375, 667}, {300, 100}).AddComponent<Text>();
    label.font = TestFont();
    label.fontSize = 25;
    label.text = "Go";
    EXPECT_EQ(label.Layout().pixelSize, 36);  // 25 x 1.44
    // Only the raster size follows the screen; the font size in canvas units stays as set.
    EXPECT_EQ(label.Layout().fontSize, 25);
}

TEST_F(Graphics, ButtonTintsByStateAndCanvasGroupsDisableIt) {
    SceneObject& object = Box("Play", {375, 667}, {200, 100});
    Image& image = object.AddComponent<Image>();
    Button& button = object.AddComponent<Button>();
    // Without a fade the tint is reached within the frame; otherwise the checks would meet colours
    // in between.
    button.colors.fadeDuration = 0.0f;
    int clicks = 0;
    button.onClick.Add([&] { ++clicks; });
    // The first tint is checked only after a frame, before any pointer has touched the button.
    Frame();
    EXPECT_EQ(image.TintColor(), button.colors.normalColor);

    script.Press({375, 667}, 0);
    Frame();
    EXPECT_EQ(image.TintColor(), button.colors.pressedColor);
    script.Release(0);
    Frame(2);
    EXPECT_EQ(image.TintColor(), button.colors.normalColor);
    EXPECT_EQ(clicks, 1);

    // A group above that is not interactable: disabled tint, and taps do nothing.
    object.AddComponent<CanvasGroup>().interactable = false;
    // The group sits on the button's own object, and that is enough to disable it; the new state
    // shows after a frame.
    Frame();
    EXPECT_EQ(image.TintColor(), button.colors.disabledColor);
    script.Tap({375, 667}, 0);
    Frame(3);
    // Still the one click from before the group was added.
    EXPECT_EQ(clicks, 1);
    // The tint's alpha carries through to the colour the image is drawn with.
    EXPECT_FLOAT_EQ(image.DrawColor().a, button.colors.disabledColor.a);
}

TEST_F(Graphics, RectMaskClipsDrawingAndHits) {
    SceneObject& view = Box("View", {375, 667}, {200, 200});
    view.AddComponent<RectMask>();
    SceneObject& inside = Box("Inside", {0, 0}, {100, 100}, &view.GetNode());
    inside.AddComponent<Image>();
    // Centred 300 above the view's centre, it starts at 250 while the mask ends at 100.
    SceneObject& outside = Box("Outside", {0, 300}, {100, 100}, &view.GetNode());
    outside.AddComponent<Image>();
    // Spans x 425 to 525 on screen, so the mask's right edge at 475 cuts it in half.
    SceneObject& straddling = Box("Straddling", {100, 0}, {100, 100}, &view.GetNode());
    straddling.AddComponent<Image>();
    Frame();

    UiDrawList list;
    CanvasSystem::Get()->BuildDrawList(canvas, list);
    EXPECT_EQ(list.QuadCount(), 2u);  // the one wholly outside is left out
    // Both remaining images share one clip and go out in a single command.
    ASSERT_EQ(list.commands.size(), 1u);
    ASSERT_TRUE(list.commands[0].clip.has_value());
    // The view's rect in screen pixels: 375 - 100 and 667 - 100, 200 wide and high.
    ExpectRect(*list.commands[0].clip, {275, 567, 200, 200});

    EventSystem& events = *EventSystem::Get();
    // x 455 is in the visible half of the straddling image and past "Inside", which ends at 425.
    EXPECT_EQ(events.Raycast({375 + 80, 667}).gameObject.get(), &straddling);
    EXPECT_FALSE(events.Raycast({375 + 130, 667}).IsValid());  // the straddling image, past the mask
    EXPECT_FALSE(events.Raycast({375, 667 + 300}).IsValid());
}

TEST_F(Graphics, RaycastTargetDrawsNothingButTakesHits) {
    ImageBox("Back", {375, 667}, {750, 1334});
    SceneObject& blocker = Box("Blocker", {375, 667}, {300, 300});
    blocker.AddComponent<RaycastTarget>();
    Frame();
    UiDrawList list;
    CanvasSystem::Get()->BuildDrawList(canvas, list);
    // The one quad is the background; the blocker adds none.
    EXPECT_EQ(list.QuadCount(), 1u);
    EXPECT_EQ(EventSystem::Get()->Raycast({375, 667}).gameObject.get(), &blocker);
    // This point lies outside the blocker, which starts at (225, 517), so the background takes the
    // hit.
    EXPECT_EQ(EventSystem::Get()->Raycast({100, 100}).gameObject.get(), &canvasObject.GetNode().Find("Back")->Owner());
}

}  // namespace
