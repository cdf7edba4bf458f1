/*
 * Sets up and tears down what each render test needs, builds small scenes and counts pixels in the
 * frames read back. The window is one static object that the first suite creates and a global test
 * environment deletes, while every test gets its own engine, whose renderer is attached to that
 * window. The scene builders add objects to the current engine, so they may be called only after
 * SetUp has succeeded. Pixel checks go from CountNear through CountWhere to PixelAt.
 */
#include "RenderFixture.h"

#include "engine/media/Light.h"
#include "engine/media/MediaComponents.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace engine::testing {

Window* RenderTest::s_window = nullptr;

namespace {
// The shared window closes after the last test, before the process tears SDL down.
class WindowEnvironment : public ::testing::Environment {
public:
    void TearDown() override {
        delete RenderTest::s_window;
        RenderTest::s_window = nullptr;
    }
};
// Registered during static initialisation, so it is in place before the tests run. The test
// framework takes ownership of the object and deletes it.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new WindowEnvironment);
}  // namespace

void RenderTest::SetUpTestSuite() {
    // Runs once for every suite built on this fixture; later suites keep the window the first one
    // made.
    if (s_window != nullptr) return;
    s_window = new Window({.width = kWidth, .height = kHeight, .headless = true});
}

void RenderTest::SetUp() {
    // The skip returns from here at once, so m_engine and m_renderer stay null for TearDown.
    if (!s_window->IsOpen()) GTEST_SKIP() << "no GL ES 3.0 context on this machine: " << s_window->Error();
    // An earlier test may have left the shared window at another size.
    if (s_window->Size() != glm::ivec2(kWidth, kHeight)) s_window->SetSize(kWidth, kHeight);
    Platform::SetScreenSize(kWidth, kHeight);
    Light::ambientColor = {0.2f, 0.2f, 0.2f, 1.0f};  // the default; a test may have changed it
    m_engine = std::make_unique<Engine>();
    m_renderer = &m_engine->GetSubsystem<Renderer>();
    ASSERT_TRUE(m_renderer->Attach(*s_window));
}

void RenderTest::TearDown() {
    // ENCORE_RENDER_TEST_SHOTS=dir keeps each test's last frame as dir/<test>.png, to look at.
    if (const char* dir = std::getenv("ENCORE_RENDER_TEST_SHOTS"); dir != nullptr && m_renderer != nullptr) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        (void)m_renderer->SaveScreenshot(std::filesystem::path(dir) / (std::string(info->name()) + ".png"));
    }
    // The screenshot above needs the renderer, which belongs to the engine, so the engine goes
    // after it and the raw pointer is cleared last.
    m_engine.reset();
    m_renderer = nullptr;
}

Camera& RenderTest::MakeCamera(const glm::vec4& background) {
    SceneObject& object = m_engine->CreateObject("Camera");
    object.SetTag("MainCamera");
    auto& camera = object.AddComponent<Camera>();
    camera.backgroundColor = background;
    camera.fieldOfView = 60.0f;
    return camera;
}

std::shared_ptr<Mesh> RenderTest::QuadMesh(float x0, float x1, float y0, float y1, float z) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "quad";
    mesh->positions = {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
    mesh->normals.assign(4, glm::vec3(0.0f, 0.0f, -1.0f));
    mesh->uvs = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    // Clockwise as the camera sees it: the front face.
    mesh->indices = {0, 2, 1, 0, 3, 2};
    mesh->RecalculateBounds();
    return mesh;
}

std::shared_ptr<Material> RenderTest::FlatMaterial(const glm::vec4& color, bool unlit) {
    auto material = std::make_shared<Material>();
    material->baseColor = color;
    material->unlit = unlit;
    material->transparent = color.a < 1.0f;
    return material;
}

MeshRenderer& RenderTest::AddQuad(std::shared_ptr<Mesh> mesh, std::shared_ptr<const Material> material,
                                  const char* name) {
    auto& renderer = m_engine->CreateObject(name).AddComponent<MeshRenderer>();
    renderer.sharedMesh = std::move(mesh);
    renderer.sharedMaterials = {std::move(material)};
    return renderer;
}

std::shared_ptr<Texture> RenderTest::Frame() {
    return m_renderer->CaptureFrame();
}

glm::ivec4 PixelAt(const Texture& texture, int x, int y) {
    const auto& data = texture.RawData();
    // Four bytes a pixel, row after row: in a 120-wide frame pixel (3, 2) starts at byte (2 * 120
    // + 3) * 4 = 972. There is no range check here, so x and y must lie inside the texture.
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(texture.Width()) + static_cast<size_t>(x)) * 4;
    return {data[i], data[i + 1], data[i + 2], data[i + 3]};
}

int CountWhere(const Texture& texture, const Rect& region, const std::function<bool(const glm::ivec4&)>& test) {
    int count = 0;
    // Edges are cut to whole pixels and the far edge is left out. Pixels outside the texture are
    // passed over, so a region that hangs over the side just counts fewer.
    for (int y = static_cast<int>(region.y); y < static_cast<int>(region.yMax()); ++y)
        for (int x = static_cast<int>(region.x); x < static_cast<int>(region.xMax()); ++x)
            if (x >= 0 && y >= 0 && x < texture.Width() && y < texture.Height() && test(PixelAt(texture, x, y)))
                ++count;
    return count;
}

int CountNear(const Texture& texture, const Rect& region, const glm::vec4& color, int tolerance) {
    return CountWhere(texture, region,
                      [&](const glm::ivec4& p) { return static_cast<bool>(Near(p, color, tolerance)); });
}

}  // namespace engine::testing
