#pragma once
// One headless window for the whole test program (a GL context is slow to make), a fresh engine and renderer
// per test, and small scene builders. Tests skip when this machine cannot make a GL ES 3.0 context.
#include "engine/core/Engine.h"
#include "engine/media/Camera.h"
#include "engine/media/Material.h"
#include "engine/media/Mesh.h"
#include "engine/media/MeshRenderer.h"
#include "engine/media/Texture.h"
#include "engine/platform/Platform.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "tests/support/GlmExpect.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace engine::testing {

inline const glm::vec4 kRed{1.0f, 0.0f, 0.0f, 1.0f};
inline const glm::vec4 kGreen{0.0f, 1.0f, 0.0f, 1.0f};
inline const glm::vec4 kBlue{0.0f, 0.0f, 1.0f, 1.0f};
inline const glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};

class RenderTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 120;
    static constexpr int kHeight = 200;

    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // A camera at the origin looking along +Z, clearing to `background`.
    Camera& MakeCamera(const glm::vec4& background = {0.0f, 0.0f, 1.0f, 1.0f});
    // A flat quad facing the camera (front face towards it) at depth z, spanning [x0, x1] x [y0, y1].
    static std::shared_ptr<Mesh> QuadMesh(float x0, float x1, float y0, float y1, float z = 0.0f);
    static std::shared_ptr<Material> FlatMaterial(const glm::vec4& color, bool unlit = true);
    MeshRenderer& AddQuad(std::shared_ptr<Mesh> mesh, std::shared_ptr<const Material> material,
                          const char* name = "Quad");

    // The frame as the renderer last drew it.
    std::shared_ptr<Texture> Frame();

public:
    static Window* s_window;

protected:
    std::unique_ptr<Engine> m_engine;
    Renderer* m_renderer = nullptr;
};

// Pixel helpers: bytes of one pixel; whether it is near a colour; how many pixels of a region are.
glm::ivec4 PixelAt(const Texture& texture, int x, int y);
using testing_support::PixelNear;
inline ::testing::AssertionResult Near(const glm::ivec4& pixel, const glm::vec4& color, int tolerance = 8) {
    return PixelNear(pixel, color, tolerance);
}
int CountNear(const Texture& texture, const Rect& region, const glm::vec4& color, int tolerance = 8);
int CountWhere(const Texture& texture, const Rect& region, const std::function<bool(const glm::ivec4&)>& test);

}  // namespace engine::testing
