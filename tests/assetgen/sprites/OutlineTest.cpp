// The outline a sprite is drawn within: around every pixel a sampler can read, and only where it saves filling.
#include "tools/assetgen/sprites/Outline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace assetgen {
namespace {

// Whether p lies in the convex, counter-clockwise polygon (edges included).
bool Inside(const std::vector<glm::vec2>& polygon, glm::vec2 p) {
    for (size_t i = 0; i < polygon.size(); ++i) {
        const glm::vec2 a = polygon[i], b = polygon[(i + 1) % polygon.size()];
        if ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) < -1e-4f) return false;
    }
    return true;
}

float Area(const std::vector<glm::vec2>& polygon) {
    float twice = 0.0f;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const glm::vec2 a = polygon[i], b = polygon[(i + 1) % polygon.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return twice * 0.5f;
}

TEST(VisibleOutline, HoldsEveryPixelASamplerCanReadAndLeavesOutTheEmptyMargins) {
    struct Case {
        const char* name;
        int width, height;
        std::function<bool(int, int)> visible;
        float mostArea;  // of the image's
    };
    const auto disc = [](int x, int y) { return (x - 31.5f) * (x - 31.5f) + (y - 31.5f) * (y - 31.5f) < 900.0f; };
    const Case cases[] = {
        {"disc", 64, 64, disc, 0.92f},
        {"diamond off centre", 40, 30, [](int x, int y) { return std::abs(x - 12) + std::abs(y - 10) <= 8; }, 0.28f},
        {"one corner pixel", 16, 16, [](int x, int y) { return x == 0 && y == 0; }, 0.01f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<glm::vec2> outline = VisibleOutline(c.width, c.height, c.visible);
        ASSERT_EQ(outline.size(), 4u);
        EXPECT_GT(Area(outline), 0.0f) << "counter-clockwise";
        EXPECT_LE(Area(outline), c.mostArea * static_cast<float>(c.width * c.height));
        for (const glm::vec2& p : outline) {
            EXPECT_GE(p.x, 0.0f);
            EXPECT_LE(p.x, static_cast<float>(c.width));
            EXPECT_GE(p.y, 0.0f);
            EXPECT_LE(p.y, static_cast<float>(c.height));
        }
        // Bilinear sampling reads a pixel up to one pixel from its centre: all of that, within the image, is in.
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                if (!c.visible(x, y)) continue;
                for (const glm::vec2 corner :
                     {glm::vec2(-0.5f, -0.5f), glm::vec2(1.5f, -0.5f), glm::vec2(1.5f, 1.5f), glm::vec2(-0.5f, 1.5f)}) {
                    const glm::vec2 p =
                        glm::clamp(glm::vec2(x, y) + corner, glm::vec2(0.0f), glm::vec2(c.width, c.height));
                    ASSERT_TRUE(Inside(outline, p)) << "pixel " << x << ", " << y;
                }
            }
    }
}

TEST(VisibleOutline, NoneWhenNothingShowsOrWhenItWouldSaveLittle) {
    EXPECT_TRUE(VisibleOutline(8, 8, [](int, int) { return false; }).empty());
    EXPECT_TRUE(VisibleOutline(8, 8, [](int, int) { return true; }).empty());
    // A frame one pixel wide, and a disc touching every side: their boxes are the whole image.
    EXPECT_TRUE(VisibleOutline(8, 8, [](int x, int y) { return x == 0 || y == 0 || x == 7 || y == 7; }).empty());
    EXPECT_TRUE(VisibleOutline(16, 16, [](int x, int y) {
                    return (x - 7.5f) * (x - 7.5f) + (y - 7.5f) * (y - 7.5f) < 64.0f;
                }).empty());
    EXPECT_TRUE(VisibleOutline(0, 0, [](int, int) { return true; }).empty());
}

}  // namespace
}  // namespace assetgen
