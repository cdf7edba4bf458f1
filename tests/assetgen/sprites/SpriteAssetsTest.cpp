// The built 2D art: every sprite the game and its screens name is there, nine-sliced sprites stretch cleanly,
// and painting is repeatable to the byte.
#include "engine/media/Sprite.h"
#include "tests/support/SameFiles.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kAssets = ENCORE_ASSETS_DIR;

// The names the game, its scene and its templates refer to.
const std::vector<std::string> kSpriteNames = {
    "ui/panel",      "ui/panel_dark",  "ui/button_pill", "ui/button_round", "ui/slot",       "ui/slot_highlight",
    "ui/slider_bar", "ui/slider_fill", "ui/lock",        "ui/star",         "ui/hand_tip",   "ui/arrow_up",
    "ui/arrow_down", "ui/arrow_left",  "ui/arrow_right", "ui/skip",         "ui/score_star", "ui/coin",
    "ui/cancel",     "ui/next",        "ui/glow",        "fx/coin",         "fx/spark",      "fx/glow",
    "Level1",        "Level2",         "Level3",
};

// Panels, buttons and bars are laid out at any size.
const std::vector<std::string> kNineSliced = {
    "ui/panel",          "ui/panel_dark", "ui/button_pill", "ui/slot",
    "ui/slot_highlight", "ui/slider_bar", "ui/slider_fill", "ui/skip",
};

// Every move's list, unlock-panel and slot icon, and every item's icon, by the unlock table's names.
std::vector<std::string> IconNames() {
    std::vector<std::string> names;
    std::ifstream table(kAssets / "GLD" / "ItemsUnlock.csv");
    std::string line;
    while (std::getline(table, line)) {
        const std::string name = line.substr(0, line.find(','));
        if (name.rfind("Pose ", 0) == 0) {
            const std::string number = name.substr(5);
            names.insert(names.end(), {number, "Top" + number, name});
        } else if (name.rfind("suit_", 0) == 0 || name.rfind("shoes_", 0) == 0) {
            names.push_back(name);
        }
    }
    return names;
}

TEST(SpriteAssets, EveryNamedSpriteIsBuiltAsAShapeOnTransparency) {
    std::vector<std::string> names = kSpriteNames;
    const std::vector<std::string> icons = IconNames();
    ASSERT_GE(icons.size(), 12u * 3u + 2u);
    names.insert(names.end(), icons.begin(), icons.end());
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const auto sprite = engine::Sprite::LoadFromFile(kAssets / (name + ".png"));
        ASSERT_NE(sprite, nullptr);
        const auto& texture = *sprite->GetTexture();
        ASSERT_GE(texture.Width(), 32);
        float maxAlpha = 0.0f;
        for (const glm::vec4& p : texture.GetPixels()) maxAlpha = std::max(maxAlpha, p.a);
        EXPECT_GT(maxAlpha, 0.5f);
        // Rounded shapes leave the corners of their canvas clear.
        EXPECT_LT(texture.GetPixel(0, 0).a, 0.05f);
        EXPECT_LT(texture.GetPixel(texture.Width() - 1, texture.Height() - 1).a, 0.05f);
    }
}

TEST(SpriteAssets, SpritesWithEmptyMarginsAreDrawnWithinAnOutlineThatLeavesNoPixelOut) {
    int outlined = 0;
    for (const std::string& name : kSpriteNames) {
        SCOPED_TRACE(name);
        // The engine reads the outline from the sidecar as the game will.
        const auto sprite = engine::Sprite::LoadFromFile(kAssets / (name + ".png"));
        ASSERT_NE(sprite, nullptr);
        if (sprite->outline.empty()) continue;
        ++outlined;
        const auto& outline = sprite->outline;
        const auto inside = [&](glm::vec2 p) {
            for (size_t i = 0; i < outline.size(); ++i) {
                const glm::vec2 a = outline[i], b = outline[(i + 1) % outline.size()];
                if ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) < -1e-4f) return false;
            }
            return true;
        };
        // Every pixel that is not fully transparent has its centre inside (texture rows count from the bottom).
        const auto& t = *sprite->GetTexture();
        for (int y = 0; y < t.Height(); ++y)
            for (int x = 0; x < t.Width(); ++x) {
                if (t.GetPixel(x, y).a <= 0.0f) continue;
                ASSERT_TRUE(inside({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f}))
                    << "pixel " << x << ", " << y;
            }
    }
    EXPECT_GE(outlined, 1);
}

TEST(SpriteAssets, NineSlicedSpritesStretchWithoutMovingTheirOutline) {
    for (const std::string& name : kNineSliced) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(fs::is_regular_file(kAssets / (name + ".sprite.json"))) << "no sidecar";
        // The engine reads the borders from the sidecar as the game will.
        const auto sprite = engine::Sprite::LoadFromFile(kAssets / (name + ".png"));
        ASSERT_NE(sprite, nullptr);
        const int left = static_cast<int>(sprite->border.x), bottom = static_cast<int>(sprite->border.y),
                  right = static_cast<int>(sprite->border.z), top = static_cast<int>(sprite->border.w);
        ASSERT_GT(left, 0);
        ASSERT_GT(top, 0);
        const auto& t = *sprite->GetTexture();
        ASSERT_LT(left + right, t.Width());
        ASSERT_LT(bottom + top, t.Height());
        // Within the stretched middle band the coverage must not change along the stretch, or the corners
        // would smear when the sprite grows; a few levels are allowed for the far tails of soft shadows.
        // Texture rows count from the bottom.
        constexpr float kTolerance = 6.0f / 255.0f;
        for (int y = 0; y < t.Height(); ++y)
            for (int x = left; x < t.Width() - right; ++x)
                ASSERT_NEAR(t.GetPixel(x, y).a, t.GetPixel(left, y).a, kTolerance) << "column " << x << " row " << y;
        for (int x = 0; x < t.Width(); ++x)
            for (int y = bottom; y < t.Height() - top; ++y)
                ASSERT_NEAR(t.GetPixel(x, y).a, t.GetPixel(x, bottom).a, kTolerance) << "column " << x << " row " << y;
    }
}

TEST(SpriteAssets, EveryMoveIconShowsItsOwnPose) {
    // Two moves that drew the same figure would leave the player guessing: the coverage of every pair of
    // list icons must differ over a good part of the plate.
    std::vector<std::vector<float>> alphaOfFigure;
    for (int move = 1; move <= 12; ++move) {
        const auto sprite = engine::Sprite::LoadFromFile(kAssets / (std::to_string(move) + ".png"));
        ASSERT_NE(sprite, nullptr) << move;
        std::vector<float> light;
        // The figure is the light pink on the purple plate.
        for (const glm::vec4& p : sprite->GetTexture()->GetPixels())
            light.push_back(p.r > 0.92f && p.g > 0.5f ? 1.0f : 0.0f);
        alphaOfFigure.push_back(std::move(light));
    }
    for (size_t a = 0; a < alphaOfFigure.size(); ++a)
        for (size_t b = a + 1; b < alphaOfFigure.size(); ++b) {
            size_t differ = 0;
            for (size_t i = 0; i < alphaOfFigure[a].size(); ++i) differ += alphaOfFigure[a][i] != alphaOfFigure[b][i];
            EXPECT_GT(differ, alphaOfFigure[a].size() / 40) << "moves " << a + 1 << " and " << b + 1;
        }
}

TEST(SpriteAssets, PaintingTwiceGivesTheSameBytesAsTheBuild) {
    const fixture::TempDir dir("encore-sprites");
    const fs::path& base = dir.Path();
    for (const char* run : {"a", "b"}) {
        const std::string command = std::string("\"") + ASSETGEN_SPRITES + "\" --recipe \"" + SPRITE_RECIPE +
                                    "\" --icons \"" + ICON_RECIPE + "\" --models \"" + kAssets.string() +
                                    "\" --out \"" + (base / run).string() + "\"";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    const size_t files = fixture::ExpectSameFiles(base / "a", base / "b", kAssets);
    EXPECT_GE(files, kSpriteNames.size());
}

}  // namespace
