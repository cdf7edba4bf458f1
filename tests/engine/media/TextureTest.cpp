#include "engine/core/Log.h"
#include "engine/media/Font.h"
#include "engine/media/Sprite.h"
#include "engine/media/Texture.h"
#include "engine/resources/Resources.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>

using namespace engine;

namespace {

// The default tolerance is one step of an 8-bit channel, the most that rounding to a byte and back
// should cost.
void ExpectColor(const glm::vec4& actual, const glm::vec4& expected, float tolerance = 1.0f / 255.0f) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(actual[c], expected[c], tolerance) << "channel " << c;
}

// Black bottom-left, red bottom-right, green top-left, blue top-right.
Texture Quad(TextureWrapMode wrap) {
    Texture t(2, 2, TextureFormat::RGBA32);
    t.SetPixel(0, 0, {0, 0, 0, 1});
    t.SetPixel(1, 0, {1, 0, 0, 1});
    t.SetPixel(0, 1, {0, 1, 0, 1});
    t.SetPixel(1, 1, {0, 0, 1, 1});
    t.SetWrapMode(wrap);
    return t;
}

}  // namespace

TEST(TextureSampling, BilinearBlendsTheFourNearestTexels) {
    struct Case {
        float u, v;
        TextureWrapMode wrap;
        glm::vec4 expected;
    };
    // Two texels across put their centres at 0.25 and 0.75. In the last two cases u = 0 lies half
    // a texel left of the first centre, so the sample is half column 0 and half column -1. Clamp
    // reads that as column 0 again and stays black; Repeat reads it as column 1, red, and gives
    // half red.
    const Case cases[] = {
        {0.25f, 0.25f, TextureWrapMode::Clamp, {0, 0, 0, 1}},  // a texel centre
        {0.75f, 0.75f, TextureWrapMode::Clamp, {0, 0, 1, 1}},
        {0.5f, 0.25f, TextureWrapMode::Clamp, {0.5f, 0, 0, 1}},          // halfway along the bottom row
        {0.5f, 0.5f, TextureWrapMode::Clamp, {0.25f, 0.25f, 0.25f, 1}},  // the middle of all four
        {0.0f, 0.25f, TextureWrapMode::Clamp, {0, 0, 0, 1}},             // clamped at the left edge
        {0.0f, 0.25f, TextureWrapMode::Repeat, {0.5f, 0, 0, 1}},         // wraps to the right column
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "u=" << c.u << " v=" << c.v);
        // Slightly wider than the default, since a blend of 8-bit values such as 0.5 is not exact.
        ExpectColor(Quad(c.wrap).GetPixelBilinear(c.u, c.v), c.expected, 0.01f);
    }
}

TEST(TextureSampling, PixelsOutsideFollowTheWrapModeAndWritesOutsideAreIgnored) {
    Texture t = Quad(TextureWrapMode::Repeat);
    // Repeat wraps around the width of 2: x = 2 is column 0, black, and x = -1 below is column 1,
    // which on the top row is blue.
    ExpectColor(t.GetPixel(2, 0), {0, 0, 0, 1});
    ExpectColor(t.GetPixel(-1, 1), {0, 0, 1, 1});
    t.SetWrapMode(TextureWrapMode::Clamp);
    // Clamp pulls (5, -3) to the nearest corner, (1, 0), which is red.
    ExpectColor(t.GetPixel(5, -3), {1, 0, 0, 1});
    // Reads follow the wrap mode but writes do not: a clamped write would have turned (1, 1)
    // white, and it is still blue.
    t.SetPixel(2, 2, {1, 1, 1, 1});
    ExpectColor(t.GetPixel(1, 1), {0, 0, 1, 1});
}

TEST(TextureSampling, Rgb24KeepsAlphaOpaque) {
    Texture t(1, 1, TextureFormat::RGB24);
    // The format has no room for alpha, so the 0.1 is dropped and reads come back with 1.
    t.SetPixel(0, 0, {0.2f, 0.4f, 0.6f, 0.1f});
    ExpectColor(t.GetPixel(0, 0), {0.2f, 0.4f, 0.6f, 1.0f});
}

TEST(TexturePng, EncodeThenDecodeGivesTheSamePixelsTheRightWayUp) {
    for (TextureFormat format : {TextureFormat::RGBA32, TextureFormat::RGB24, TextureFormat::ARGB32}) {
        SCOPED_TRACE(static_cast<int>(format));
        // Width and height differ, so swapping them would show, and the fill below varies red and
        // alpha with x and green with y, so a mirrored picture would show too.
        Texture source(3, 2, format);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) source.SetPixel(x, y, {x / 2.0f, y * 1.0f, 0.5f, (x + 1) / 4.0f});
        const auto png = source.EncodeToPNG();
        ASSERT_GT(png.size(), 8u);
        // A PNG signature is byte 0x89 followed by the letters PNG, so the P stands at index 1.
        EXPECT_EQ(png[1], 'P');

        Texture decoded;
        ASSERT_TRUE(decoded.LoadImage(png));
        EXPECT_EQ(decoded.Width(), 3);
        EXPECT_EQ(decoded.Height(), 2);
        // Raw bytes are compared rather than colours, so the round trip has to be exact for all
        // three formats.
        EXPECT_EQ(decoded.RawData(), source.RawData());
    }
}

// A file's first row is the top of the picture; the texture's row 0 is its bottom. Both directions are checked
// with stb on its own, so a flip in our encoder and the same flip in our decoder cannot cancel out.
TEST(TexturePng, FilesAreTopRowFirstAsAnotherDecoderAndEncoderSeeThem) {
    const glm::vec4 red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1};
    Texture source(3, 2, TextureFormat::RGBA32);
    for (int x = 0; x < 3; ++x) {
        source.SetPixel(x, 0, red);
        source.SetPixel(x, 1, green);
    }
    // One odd corner makes the picture uneven both ways, so a left-right flip is caught as well as
    // a top-bottom one.
    source.SetPixel(2, 1, blue);  // top right
    const auto png = source.EncodeToPNG();
    int width = 0, height = 0, channels = 0;
    // stb allocates the pixels, so they are released with its own function, even when a check
    // below leaves the test early. The 4 asks for four channels whatever the file holds.
    const std::unique_ptr<unsigned char, void (*)(void*)> pixels(
        stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &width, &height, &channels, 4),
        stbi_image_free);
    ASSERT_NE(pixels, nullptr);
    ASSERT_EQ(width, 3);
    ASSERT_EQ(height, 2);
    // Here row 0 is the top, as stb returns it, with four bytes to a pixel: (2, 0) starts at byte
    // 8 and (0, 1) at byte 12.
    const auto at = [&](int x, int row) {
        const unsigned char* p = pixels.get() + (row * width + x) * 4;
        return glm::vec4(p[0], p[1], p[2], p[3]) / 255.0f;
    };
    // The file's top row is the texture's row 1, which was painted green.
    ExpectColor(at(0, 0), green);
    ExpectColor(at(2, 0), blue);
    ExpectColor(at(0, 1), red);

    // The other way: a file stb writes, top row green with a blue last pixel, reads back with green on top.
    std::vector<unsigned char> rgba;
    for (int row = 0; row < 2; ++row)
        for (int x = 0; x < 3; ++x) {
            const glm::vec4 c = row == 0 ? (x == 2 ? blue : green) : red;
            for (int i = 0; i < 4; ++i) rgba.push_back(static_cast<unsigned char>(c[i] * 255.0f));
        }
    std::vector<std::uint8_t> file;
    // stb takes a plain function pointer, so the lambda captures nothing and gets the vector
    // through the context argument. It appends because the output may arrive in several pieces.
    const auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<std::uint8_t>*>(context);
        out->insert(out->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
    };
    // The last argument is the length of a row in bytes, 3 pixels of 4 bytes; a result of 0 means
    // failure.
    ASSERT_NE(stbi_write_png_to_func(append, &file, 3, 2, 4, rgba.data(), 3 * 4), 0);
    Texture decoded;
    ASSERT_TRUE(decoded.LoadImage(file));
    ExpectColor(decoded.GetPixel(0, 1), green);
    ExpectColor(decoded.GetPixel(2, 1), blue);
    ExpectColor(decoded.GetPixel(0, 0), red);
}

// The checks ask for a higher number rather than exactly one more, so a call may raise the
// revision by several steps.
TEST(TexturePng, ApplyAndLoadImageBumpTheRevision) {
    Texture t(2, 2);
    const unsigned before = t.Revision();
    t.Apply();
    EXPECT_GT(t.Revision(), before);
    // A new baseline after Apply, so the load has to raise the number by itself.
    const unsigned afterApply = t.Revision();
    ASSERT_TRUE(t.LoadImage(Quad(TextureWrapMode::Clamp).EncodeToPNG()));
    EXPECT_GT(t.Revision(), afterApply);
}

// What a GPU copy at some revision must upload again: the bounds of the regions applied since, or everything
// when a change of another kind came in between, the copy is older than the regions kept, or it is a copy.
TEST(TextureRegions, ChangesSinceARevisionAreTheRegionsAppliedSinceOrEverything) {
    using R = Texture::PixelRect;
    Texture t(64, 32);
    const unsigned start = t.Revision();
    EXPECT_FALSE(t.ChangedSince(start));  // nothing changed: nothing partial to say
    t.ApplyRegion(2, 3, 4, 5);
    t.ApplyRegion(10, 1, 2, 2);
    t.ApplyRegion(60, 30, 10, 10);  // clamped to the texture
    t.ApplyRegion(5, 5, 0, 4);      // empty: no change
    EXPECT_EQ(t.Revision(), start + 3);
    EXPECT_EQ(t.ChangedSince(start), (R{2, 1, 62, 31}));
    EXPECT_EQ(t.ChangedSince(start + 1), (R{10, 1, 54, 31}));
    EXPECT_EQ(t.ChangedSince(start + 2), (R{60, 30, 4, 2}));
    EXPECT_FALSE(t.ChangedSince(start - 1));  // older than the first region kept
    const Texture copy = t;
    EXPECT_FALSE(copy.ChangedSince(copy.Revision() - 1));
    t.Apply();
    EXPECT_FALSE(t.ChangedSince(start + 3));
    t.ApplyRegion(0, 0, 1, 1);
    EXPECT_EQ(t.ChangedSince(start + 4), (R{0, 0, 1, 1}));
    EXPECT_FALSE(t.ChangedSince(start + 3));  // the Apply() between is not a region
    for (int i = 0; i < 70; ++i) t.ApplyRegion(i % 64, 0, 1, 1);
    EXPECT_TRUE(t.ChangedSince(t.Revision() - 64));
    EXPECT_FALSE(t.ChangedSince(t.Revision() - 65));
}

// A failed load must leave size and pixels alone, so the texture can still be used afterwards.
TEST(TexturePng, BytesThatAreNoImageLeaveTheTextureAsItWas) {
    Texture t = Quad(TextureWrapMode::Clamp);
    const auto before = t.RawData();
    const std::vector<std::uint8_t> junk = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    LogCapture log;
    EXPECT_FALSE(t.LoadImage(junk));
    EXPECT_EQ(log.Texts(LogLevel::Error).size(), 1u);
    EXPECT_EQ(t.Width(), 2);
    EXPECT_EQ(t.RawData(), before);

    // Decode is the same without the line: the caller gets the reason instead.
    log.Clear();
    std::string reason;
    // Decode fails on the same bytes but writes nothing to the log, leaving it to the caller to
    // report the reason.
    EXPECT_FALSE(t.Decode(junk, reason));
    EXPECT_EQ(reason, "not a PNG file");
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(t.RawData(), before);
}

TEST(SpriteAsset, PngLoadsAsAFullTextureSpriteAndBadFilesGiveNone) {
    fixture::TempDir dir;
    const auto png = Quad(TextureWrapMode::Clamp).EncodeToPNG();
    std::filesystem::create_directories(dir.Path() / "icons");
    // Binary mode keeps the bytes as they are, and the temporary stream closes the file before
    // anything is loaded.
    std::ofstream(dir.Path() / "icons/1.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), png.size());
    std::ofstream(dir.Path() / "icons/bad.png", std::ios::binary) << "garbage";
    Resources::SetRoot(dir.Path());

    auto sprite = Resources::Load<Sprite>("icons/1");
    ASSERT_TRUE(sprite);
    ASSERT_TRUE(sprite->GetTexture());
    // Without a sidecar the sprite covers the whole texture, with the pivot in the middle and UVs
    // from 0 to 1.
    EXPECT_EQ(sprite->GetRect(), (Rect{0, 0, 2, 2}));
    EXPECT_EQ(sprite->Pivot(), glm::vec2(0.5f));
    EXPECT_EQ(sprite->UV(), glm::vec4(0, 0, 1, 1));
    ExpectColor(sprite->GetTexture()->GetPixel(1, 0), {1, 0, 0, 1});

    LogCapture log;
    // A file that is there but unreadable costs one error line. For the missing file below only
    // the empty result is checked.
    EXPECT_FALSE(Resources::Load<Sprite>("icons/bad"));
    EXPECT_EQ(log.Texts(LogLevel::Error).size(), 1u);
    EXPECT_FALSE(Resources::Load<Sprite>("icons/none"));
}

TEST(SpriteAsset, ASidecarGivesBordersPivotScaleAndOutlineAndABadMemberKeepsItsDefault) {
    struct Case {
        const char* sidecar;  // nullptr: no sidecar file
        glm::vec4 border;
        glm::vec2 pivot;
        float pixelsPerUnit;
        size_t errors;
        std::vector<glm::vec2> outline = {};
    };
    const Case cases[] = {
        {nullptr, glm::vec4(0), glm::vec2(0.5f), 100, 0},
        {R"({"border": [8, 4, 6, 2], "pivot": [0, 1], "pixelsPerUnit": 32})", {8, 4, 6, 2}, {0, 1}, 32, 0},
        {R"({"border": [8, 4]})", glm::vec4(0), glm::vec2(0.5f), 100, 1},
        {R"({"border": [20, 0, 20, 0], "pivot": [0.25, 0]})", glm::vec4(0), {0.25f, 0}, 100, 1},  // wider than 32
        {R"({"border": [-1, 0, 0, 0], "pixelsPerUnit": 0, "slice": true})", glm::vec4(0), glm::vec2(0.5f), 100, 3},
        {"not json", glm::vec4(0), glm::vec2(0.5f), 100, 1},
        {R"({"outline": [[4, 0], [28, 0], [32, 8], [16, 16], [0, 8]]})",
         glm::vec4(0),
         glm::vec2(0.5f),
         100,
         0,
         {{4, 0}, {28, 0}, {32, 8}, {16, 16}, {0, 8}}},
        // Clockwise, not convex, outside the 32 x 16 image, too few corners, not points: the whole image.
        {R"({"outline": [[0, 0], [0, 16], [32, 16], [32, 0]]})", glm::vec4(0), glm::vec2(0.5f), 100, 1},
        {R"({"outline": [[0, 0], [32, 0], [16, 4], [32, 16], [0, 16]]})", glm::vec4(0), glm::vec2(0.5f), 100, 1},
        {R"({"outline": [[0, 0], [33, 0], [32, 16]]})", glm::vec4(0), glm::vec2(0.5f), 100, 1},
        {R"({"outline": [[0, 0], [32, 0]]})", glm::vec4(0), glm::vec2(0.5f), 100, 1},
        {R"({"outline": [0, 0, 32, 0, 32, 16]})", glm::vec4(0), glm::vec2(0.5f), 100, 1},
    };
    fixture::TempDir dir;
    const auto png = Texture(32, 16).EncodeToPNG();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].sidecar ? cases[i].sidecar : "no sidecar");
        const std::string name = "panel" + std::to_string(i);
        std::ofstream(dir.Path() / (name + ".png"), std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), png.size());
        if (cases[i].sidecar) std::ofstream(dir.Path() / (name + ".sprite.json")) << cases[i].sidecar;
        Resources::SetRoot(dir.Path());
        LogCapture log;
        const auto sprite = Resources::Load<Sprite>(name);
        ASSERT_TRUE(sprite) << "a bad sidecar never costs the image";
        EXPECT_EQ(sprite->border, cases[i].border);
        EXPECT_EQ(sprite->Pivot(), cases[i].pivot);
        EXPECT_EQ(sprite->PixelsPerUnit(), cases[i].pixelsPerUnit);
        EXPECT_EQ(sprite->GetRect(), (Rect{0, 0, 32, 16}));
        EXPECT_EQ(sprite->outline, cases[i].outline);
        EXPECT_EQ(log.Texts(LogLevel::Error).size(), cases[i].errors);
    }
    Resources::SetRoot(".");
}

TEST(SpriteAsset, ASpriteOnPartOfATextureHasItsOwnUVs) {
    auto texture = std::make_shared<Texture>(4, 2);
    auto sprite = Sprite::Create(texture, Rect{2, 0, 2, 1}, {0, 0}, 50);
    // Pixels divided by the texture's size: u runs from 2/4 to 4/4 and v from 0/2 to 1/2.
    EXPECT_EQ(sprite->UV(), glm::vec4(0.5f, 0.0f, 1.0f, 0.5f));
    EXPECT_EQ(sprite->PixelsPerUnit(), 50.0f);
    LogCapture log;
    auto clipped = Sprite::Create(texture, Rect{3, 0, 4, 4});
    // From x = 3 a texture 4 wide has one column left, and its height is 2, so 4 by 4 shrinks to 1
    // by 2. The sprite is still made, with one error line.
    EXPECT_EQ(clipped->GetRect(), (Rect{3, 0, 1, 2}));
    EXPECT_EQ(log.Texts(LogLevel::Error).size(), 1u);
}

// Copies a system font into the temp folder, so that it loads by name like a project's own asset.
// Where the font is missing, the skip in SetUp also keeps the test bodies from running, so they
// can rely on the font.
class FontTest : public testing::Test {
protected:
    void SetUp() override {
        const std::filesystem::path system = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
        if (!std::filesystem::exists(system)) GTEST_SKIP() << "DejaVu Sans is not installed";
        std::filesystem::create_directories(dir.Path() / "fonts");
        std::filesystem::copy_file(system, dir.Path() / "fonts/DejaVuSans.ttf");
        Resources::SetRoot(dir.Path());
        font = Resources::Load<Font>("fonts/DejaVuSans");
        ASSERT_TRUE(font);
    }
    fixture::TempDir dir;
    std::shared_ptr<const Font> font;
};

TEST_F(FontTest, MeasureAddsAdvancesAndKerningAndCountsLines) {
    const float a = font->GetGlyph(U'A', 32).advance;
    const float v = font->GetGlyph(U'V', 32).advance;
    EXPECT_GT(a, 10.0f);
    // The width is the two advances plus one kerning value for the pair; as that is negative for A
    // and V, the text is narrower than its letters side by side.
    EXPECT_NEAR(font->MeasureText("AV", 32).x, a + v + font->Kerning(U'A', U'V', 32), 1e-3f);
    EXPECT_LT(font->Kerning(U'A', U'V', 32), 0.0f);  // a classic kerned pair
    const FontMetrics m = font->Metrics(32);
    EXPECT_GT(m.ascent, 0.0f);
    // Measured from the baseline with up as positive, so the part below it is negative.
    EXPECT_LT(m.descent, 0.0f);
    const glm::vec2 twoLines = font->MeasureText("AV\nA", 32);
    // The width of several lines is that of the widest, here the first.
    EXPECT_NEAR(twoLines.x, font->MeasureText("AV", 32).x, 1e-3f);
    EXPECT_NEAR(twoLines.y, 2.0f * m.lineHeight, 1e-3f);
    // Bigger text is wider in proportion.
    EXPECT_NEAR(font->MeasureText("Hello", 64).x, 2.0f * font->MeasureText("Hello", 32).x, 2.0f);
}

TEST_F(FontTest, GlyphsAreBakedIntoTheAtlasOnDemand) {
    // The atlas is fetched before the glyph is asked for; the same object is then filled, so the
    // changes show through this pointer.
    auto atlas = font->Atlas(24);
    const unsigned before = atlas->Revision();
    const Glyph& g = font->GetGlyph(U'\u00e9', 24);  // é
    EXPECT_FALSE(g.missing);
    EXPECT_GT(atlas->Revision(), before);
    ASSERT_GT(g.size.x, 0.0f);
    // Some coverage landed inside the glyph's rect.
    float coverage = 0.0f;
    // Adds up alpha over the glyph's rectangle in the atlas, which is given in pixels; a rectangle
    // that was reserved but not drawn would sum to 0.
    for (int y = 0; y < static_cast<int>(g.atlasRect.height); ++y)
        for (int x = 0; x < static_cast<int>(g.atlasRect.width); ++x)
            coverage += atlas->GetPixel(static_cast<int>(g.atlasRect.x) + x, static_cast<int>(g.atlasRect.y) + y).a;
    EXPECT_GT(coverage, 1.0f);
    // The same glyph again is not baked twice.
    const unsigned afterFirst = atlas->Revision();
    (void)font->GetGlyph(U'\u00e9', 24);
    // An unchanged revision is the proof: baking the glyph raised it the first time.
    EXPECT_EQ(atlas->Revision(), afterFirst);
    // C3 A9 is the UTF-8 form of é, and FF cannot occur in UTF-8, so it becomes one replacement
    // character instead of ending the text.
    EXPECT_EQ(font->DecodeUtf8("h\xC3\xA9\xFF"), std::u32string(U"h\u00e9\uFFFD"));
}

TEST_F(FontTest, EverySizeSharesOneAtlasAndMeasuringBakesNothing) {
    const auto atlas = font->Atlas(24);
    const unsigned before = atlas->Revision();
    const glm::vec2 measured = font->MeasureText("Measured only", 37);
    EXPECT_GT(measured.x, 0.0f);
    EXPECT_EQ(atlas->Revision(), before);
    EXPECT_NEAR(font->Advance(U'M', 37), font->GetGlyph(U'M', 37).advance, 1e-4f);
    // Each baked glyph is its own region: a copy one glyph old uploads just that glyph's rect.
    const unsigned one = atlas->Revision();
    const Glyph& glyph = font->GetGlyph(U'Q', 51);
    EXPECT_EQ(font->Atlas(51), atlas);
    EXPECT_EQ(atlas->ChangedSince(one),
              (Texture::PixelRect{static_cast<int>(glyph.atlasRect.x), static_cast<int>(glyph.atlasRect.y),
                                  static_cast<int>(glyph.atlasRect.width), static_cast<int>(glyph.atlasRect.height)}));
    // The same letter at two sizes is two glyphs.
    EXPECT_NE(font->GetGlyph(U'Q', 24).atlasRect, glyph.atlasRect);
}

TEST_F(FontTest, ManyGlyphsGrowTheAtlasWithoutMovingEarlierOnes) {
    // Held by value, so the comparison at the end is with the rectangle as it was before the atlas
    // grew.
    const Glyph first = font->GetGlyph(U'A', 64);
    const glm::vec4 sample = font->Atlas(64)->GetPixel(static_cast<int>(first.atlasRect.Center().x),
                                                       static_cast<int>(first.atlasRect.Center().y));
    const int startHeight = font->Atlas(64)->Height();
    // Characters 0x20 to 0x17F, 352 in all, at a size where the first atlas cannot hold them.
    for (char32_t c = 0x20; c < 0x180; ++c) (void)font->GetGlyph(c, 64);
    EXPECT_GT(font->Atlas(64)->Height(), startHeight);
    // Text laid out earlier keeps using its rectangles, so growth may add room but not move a
    // glyph. The pixel check after this one makes sure the picture was carried over too.
    EXPECT_EQ(font->GetGlyph(U'A', 64).atlasRect, first.atlasRect);
    ExpectColor(font->Atlas(64)->GetPixel(static_cast<int>(first.atlasRect.Center().x),
                                          static_cast<int>(first.atlasRect.Center().y)),
                sample);
}

TEST(FontAsset, BytesThatAreNoFontGiveNoneWithOneError) {
    LogCapture log;
    EXPECT_FALSE(Font::FromBytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, "junk"));
    EXPECT_EQ(log.Texts(LogLevel::Error).size(), 1u);
}

// A real font cut short or with its table offsets pointing past its end: no font and one error line, or a font
// whose damaged glyphs come out blank; never a read outside the bytes (the sanitizer build watches this one).
TEST(FontAsset, DamagedFontsNeverReadOutsideTheirBytes) {
    const std::filesystem::path system = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!std::filesystem::exists(system)) GTEST_SKIP() << "DejaVu Sans is not installed";
    std::ifstream in(system, std::ios::binary);
    const std::vector<std::uint8_t> good{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto badOffsets = good;
    // The table count is a 16-bit number at byte 4, high byte first.
    const int tables = good[4] << 8 | good[5];
    for (int t = 0; t < tables; ++t)  // each table record: tag, checksum, offset, length
        for (int i = 0; i < 4; ++i) badOffsets[12 + 16 * t + 8 + i] = i == 0 ? 0x7F : 0xF0;
    const std::pair<const char*, std::vector<std::uint8_t>> cases[] = {
        {"header only", std::vector<std::uint8_t>(good.begin(), good.begin() + 300)},
        {"cut in half", std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<long>(good.size() / 2))},
        {"offsets past the end", badOffsets},
    };
    for (const auto& [label, bytes] : cases) {
        SCOPED_TRACE(label);
        LogCapture log;
        const auto font = Font::FromBytes(bytes, "damaged");
        // Both outcomes are allowed, since some damage shows only when a glyph is read; a refusal
        // just has to be logged once.
        if (!font) {
            EXPECT_EQ(log.Texts(LogLevel::Error).size(), 1u);
            continue;
        }
        // Measuring needs the advances of many glyphs, including two outside ASCII, so the damaged
        // tables are really read.
        const glm::vec2 size = font->MeasureText("Hello, World! \u00e9\u4e2d", 32);
        EXPECT_TRUE(std::isfinite(size.x) && std::isfinite(size.y));
        EXPECT_TRUE(font->Atlas(32));
    }
}

// Only PNG is an image, and its header may not promise more pixels than a sane side or its own bytes allow: 63 bytes
// of a headerless format once became a 2.9 GB texture.
TEST(TexturePng, OtherFormatsAndOversizedHeadersAreRefused) {
    std::ifstream in(std::filesystem::path(ENCORE_TEST_FIXTURES) / "repro" / "image_63_bytes_3GB.tga",
                     std::ios::binary);
    const std::vector<std::uint8_t> tga{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A fixture that could not be opened would leave no bytes and be refused too, and the case
    // would pass without testing anything.
    ASSERT_FALSE(tga.empty());

    // A real 4x4 PNG whose header then claims 30000x30000, and one that claims 9000x1: both beyond their limits.
    Texture small(4, 4, TextureFormat::RGBA32);
    const auto png = small.EncodeToPNG();
    // Returns a copy of the PNG with another size in its header. After the 8-byte signature come
    // the chunk's length and type, so the width stands at byte 16 and the height at byte 20, both
    // high byte first: 30000 is written as 00 00 75 30.
    auto withSize = [&](std::uint32_t w, std::uint32_t h) {
        auto bytes = png;
        for (int i = 0; i < 4; ++i) {
            bytes[16 + i] = static_cast<std::uint8_t>(w >> (24 - 8 * i));
            bytes[20 + i] = static_cast<std::uint8_t>(h >> (24 - 8 * i));
        }
        // The header's checksum made right again, so it is the size that is refused.
        std::uint32_t crc = 0xFFFFFFFFu;
        // The checksum covers the chunk's type and its 13 data bytes, 12 to 28, and is stored
        // right behind them at 29.
        for (int i = 12; i < 29; ++i) {
            crc ^= bytes[i];
            // One bit at a time, without a branch: 0 - 1 is all ones and lets the polynomial
            // through, while 0 - 0 masks it out.
            for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        crc ^= 0xFFFFFFFFu;
        for (int i = 0; i < 4; ++i) bytes[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
        return bytes;
    };
    const std::pair<const char*, std::vector<std::uint8_t>> cases[] = {
        {"tga", tga},
        {"huge header", withSize(30000, 30000)},
        {"wide header", withSize(9000, 1)},
        {"cut short", std::vector<std::uint8_t>(png.begin(), png.begin() + 40)},
    };
    for (const auto& [label, bytes] : cases) {
        SCOPED_TRACE(label);
        Texture texture(2, 2, TextureFormat::RGBA32);
        LogCapture log;
        // A new 2x2 texture for every case, so the width checked below shows that the refused file
        // left it alone.
        EXPECT_FALSE(texture.LoadImage(bytes));
        EXPECT_EQ(log.Texts(LogLevel::Error).size(), 1u);
        EXPECT_EQ(texture.Width(), 2);
    }
    Texture texture(2, 2, TextureFormat::RGBA32);
    // The unchanged PNG does load, so the refusals above come from the edits and not from the
    // picture itself.
    EXPECT_TRUE(texture.LoadImage(png));
    EXPECT_EQ(texture.Width(), 4);
}
