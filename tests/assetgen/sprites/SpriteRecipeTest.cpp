/*
 * Feeds recipe text through the JSON parser, the recipe reader and the painter, then checks single
 * pixels of the result or the text of the error. The drawing tests and the sprite error table
 * share one helper that returns either pixels or an error, so a pixel may be read only after its
 * ok flag has been checked. The icon error table skips painting and calls the icon expander
 * directly. Error texts are matched as substrings, so wording around the expected part may change
 * freely.
 */
#include "tools/assetgen/sprites/Icons.h"
#include "tools/assetgen/sprites/SpriteRecipe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace assetgen {
namespace {

// On failure ok stays false, error holds the reason, and rgba and width keep their empty defaults.
struct Painted {
    bool ok = false;
    std::string error;
    std::vector<uint8_t> rgba;  // straight RGBA8, rows from the top
    int width = 0;
};

// Stops at the first stage that fails, reading or painting, and hands back that stage's error.
// Only the last recipe is painted, so a test can list a source sprite first and look at the one
// derived from it. Text that reads without error must yield at least one sprite, because back()
// needs a non-empty list. Malformed JSON throws from parse instead of filling error.
Painted Paint(const std::string& text) {
    Painted result;
    Palette palette;
    std::vector<SpriteRecipe> recipes;
    const auto json = nlohmann::json::parse(text);
    if (!ReadSpriteRecipes(json, palette, recipes, result.error)) return result;
    Image image(recipes.back().width, recipes.back().height);
    if (!PaintSprite(recipes.back(), palette, image, result.error)) return result;
    result.ok = true;
    result.rgba = image.ToRgba8();
    result.width = image.Width();
    return result;
}

// Four bytes per pixel, rows packed without padding: in a 40 wide image, (5, 15) starts at byte
// (15 * 40 + 5) * 4 = 2420. There is no bounds check, so x and y must lie inside the image. The
// bytes widen to int so that a failed comparison prints numbers.
std::vector<int> PixelAt(const Painted& p, int x, int y) {
    const size_t i = (static_cast<size_t>(y) * p.width + x) * 4;
    return {p.rgba[i], p.rgba[i + 1], p.rgba[i + 2], p.rgba[i + 3]};
}

TEST(SpriteRecipePaint, LayersCompositeInOrderWithPaletteAlphaAndHoles) {
    const Painted p = Paint(R"({
      "palette": {"red": "#FF0000"},
      "sprites": [{"name": "t", "size": [40, 20],
        "layers": [
          {"shape": {"roundrect": [0, 0, 40, 20], "radius": 4}, "fill": "red:80"},
          {"shape": {"roundrect": [20, 0, 20, 20]}, "fill": {"top": "#0000FF", "bottom": "#00FF00", "y": [0, 20]}},
          {"shape": {"circle": [10, 10], "radius": 3}, "erase": true}
        ]}]})");
    ASSERT_TRUE(p.ok) << p.error;
    // The suffix is hexadecimal: 80 is 128 of 255. The pixel lies left of x = 20 and outside the
    // circle, so just the first layer shows.
    EXPECT_EQ(PixelAt(p, 5, 15), (std::vector<int>{255, 0, 0, 128}));  // palette colour with its alpha suffix
    EXPECT_EQ(PixelAt(p, 10, 10), (std::vector<int>{0, 0, 0, 0}));     // the erased hole
    EXPECT_EQ(PixelAt(p, 0, 0)[3], 0);                                 // a rounded corner is transparent
    // The gradient runs from blue at the top to green at the bottom over the opaque half.
    const auto top = PixelAt(p, 30, 0), bottom = PixelAt(p, 30, 19);
    // The end rows sit slightly inside the ramp, so the bounds leave room for a little of the
    // other colour.
    EXPECT_GT(top[2], 230);
    EXPECT_GT(bottom[1], 230);
    EXPECT_EQ(top[3], 255);
    // Edges are antialiased: the pixel the circle's outline crosses is partly erased.
    const int edge = PixelAt(p, 12, 10)[3];
    // The circle reaches x = 13 at its centre row, so its outline passes through pixel 12. Some of
    // the layer's alpha of 128 must go, but not all of it.
    EXPECT_GT(edge, 0);
    EXPECT_LT(edge, 128);
}

// The triangle is symmetric left to right but not top to bottom, so a turn in the wrong direction
// would fail. Pixel (8, 1) near its tip must land at (14, 8).
TEST(SpriteRecipePaint, QuarterTurnsOfALikeSpriteArePixelExact) {
    const Painted up = Paint(R"({"sprites": [{"name": "a", "size": [16, 16],
        "layers": [{"shape": {"polygon": [[8, 1], [15, 9], [1, 9]]}, "fill": "#FFFFFF"}]}]})");
    const Painted right = Paint(R"({"sprites": [{"name": "a", "size": [16, 16],
        "layers": [{"shape": {"polygon": [[8, 1], [15, 9], [1, 9]]}, "fill": "#FFFFFF"}]},
        {"name": "b", "like": "a", "rotate": 90}]})");
    ASSERT_TRUE(up.ok && right.ok);
    // Turned a quarter clockwise (y down), the pixel at (x, y) comes from (y, 15 - x).
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(PixelAt(right, x, y), PixelAt(up, y, 15 - x)) << x << "," << y;
}

// Paths count list entries from zero, and faults inside a layer also carry the sprite's name. In
// the border case the two 5s add up to 10, more than the side of 8.
TEST(SpriteRecipeErrors, EachFaultNamesItsPlace) {
    const struct {
        const char* recipe;
        const char* message;
    } cases[] = {
        {R"({"sprites": 3})", "/sprites must be a list"},
        {R"({"palette": {"x": "red"}, "sprites": []})", "/palette/x"},
        {R"({"sprites": [{"size": [4, 4]}]})", "/sprites/0: a sprite needs a \"name\""},
        {R"({"sprites": [{"name": "a", "size": [0, 4]}]})", "/sprites/0/size"},
        {R"({"sprites": [{"name": "a", "size": [4, 4]}, {"name": "a", "size": [4, 4]}]})", "listed twice"},
        {R"({"sprites": [{"name": "b", "like": "a"}]})", "/sprites/0/like: no sprite 'a'"},
        {R"({"sprites": [{"name": "a", "size": [8, 8], "border": [5, 0, 5, 0]}]})", "/sprites/0/border"},
        {R"({"sprites": [{"name": "a", "size": [8, 8], "layers": [{"shape": {"blob": 1}, "fill": "#FFFFFF"}]}]})",
         "a: /layers/0/shape: unknown shape"},
        {R"({"sprites": [{"name": "a", "size": [8, 8], "layers": [{"shape": "body", "fill": "#FFFFFF"}]}]})",
         "a: /layers/0/shape: no shape 'body'"},
        {R"({"sprites": [{"name": "a", "size": [8, 8], "layers": [{"shape": {"circle": [4, 4], "radius": 2}, "fill": "#FFFFFG"}]}]})",
         "a: /layers/0: fill is a colour or a gradient"},
        {R"({"sprites": [{"name": "a", "size": [8, 8], "layers": [{"shape": {"circle": [4, 4], "radius": 2}}]}]})",
         "a: /layers/0: a layer has one of"},
        {R"({"sprites": [{"name": "a", "size": [8, 8], "layers": [{"shape": {"lines": [[1, 1]], "width": 2}, "fill": "#FFFFFF"}]}]})",
         "lines need two points"},
    };
    // EXPECT rather than ASSERT lets the remaining cases run after one fails, and the recipe in
    // the output tells which one it was.
    for (const auto& c : cases) {
        const Painted p = Paint(c.recipe);
        EXPECT_FALSE(p.ok) << c.recipe;
        EXPECT_NE(p.error.find(c.message), std::string::npos) << c.recipe << "\n  gave: " << p.error;
    }
}

TEST(IconRecipeErrors, EachFaultNamesItsPlace) {
    // A valid plate, so that the cases using it get past the plates and fail at the entry they are
    // about.
    const std::string plate =
        R"({"size": [32, 32], "frame": [0, 0, 32, 32], "layers": [{"shape": "figure", "fill": "#FFFFFF"}]})";
    // Has no outer braces: each case adds them around this member and its own faulty list.
    const std::string plates =
        R"("plates": {"list": )" + plate + R"(, "slot": )" + plate + R"(, "item": )" + plate + "}";
    const struct {
        std::string recipe;
        const char* message;
    } cases[] = {
        {R"({"moves": []})", "/plates"},
        {R"({"plates": {"list": {}, "slot": {}, "item": {}}})", "/plates/list/frame"},
        {"{" + plates + R"(, "moves": [{"number": 0}]})", "/moves/0/number"},
        {"{" + plates + R"(, "moves": [{"number": 1, "pose": {"lArm": 90}}]})", "/moves/0/pose/lArm"},
        {"{" + plates + R"(, "moves": [{"number": 1}, {"number": 1}]})", "sprite '1' is made twice"},
        {"{" + plates + R"(, "outfits": [{"name": "s", "style": "cape", "color": "#FFFFFF", "accent": "#FFFFFF"}]})",
         "/outfits/0/style: unknown style 'cape'"},
        {"{" + plates + R"(, "shoes": [{"name": "s", "style": "boots", "color": "red", "accent": "#FFFFFF"}]})",
         "/shoes/0: \"color\" and \"accent\""},
    };
    for (const auto& c : cases) {
        std::vector<SpriteRecipe> out;
        std::string error;
        std::vector<std::string> notes;
        EXPECT_FALSE(ExpandIconRecipes(nlohmann::json::parse(c.recipe), {}, out, notes, error)) << c.recipe;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.recipe << "\n  gave: " << error;
    }
}

}  // namespace
}  // namespace assetgen
