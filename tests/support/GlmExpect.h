#pragma once
// GoogleTest checks for GLM values: near-equality of vectors, rotations equal up to the quaternion's sign, and a
// pixel's colour near an expected one (saying both when it is not).
#include <gtest/gtest.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <cstdlib>

namespace testing_support {

inline void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float eps = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

inline void ExpectSameRotation(const glm::quat& actual, const glm::quat& expected) {
    EXPECT_NEAR(std::abs(glm::dot(actual, expected)), 1.0f, 1e-5f);
}

// Whether a pixel's bytes are within `tolerance` of a colour given in 0..1 (red, green and blue; alpha is not
// compared). On failure it says both colours, so EXPECT_TRUE(PixelNear(...)) shows what was seen.
inline ::testing::AssertionResult PixelNear(const glm::ivec4& pixel, const glm::vec4& color, int tolerance = 8) {
    const glm::ivec3 wanted(std::lround(color.r * 255.0f), std::lround(color.g * 255.0f), std::lround(color.b * 255.0f));
    for (int c = 0; c < 3; ++c)
        if (std::abs(pixel[c] - wanted[c]) > tolerance)
            return ::testing::AssertionFailure() << "pixel (" << pixel.r << ", " << pixel.g << ", " << pixel.b
                                                 << ") is not within " << tolerance << " of (" << wanted.r << ", "
                                                 << wanted.g << ", " << wanted.b << ")";
    return ::testing::AssertionSuccess() << "pixel (" << pixel.r << ", " << pixel.g << ", " << pixel.b
                                         << ") is within " << tolerance << " of (" << wanted.r << ", " << wanted.g
                                         << ", " << wanted.b << ")";
}

}  // namespace testing_support
