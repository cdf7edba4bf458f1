// What leaves the renderer: screenshots, numbered series, the FPS overlay, frame statistics, the window size.
#include "RenderFixture.h"

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"

#include <stb_image.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

namespace engine::testing {
namespace {

namespace fs = std::filesystem;

class FrameOutput : public RenderTest {
protected:
    // The process id in the folder name keeps test programs running at the same time apart, and
    // leftovers under that name are removed. The folder is not created here; tests that write into
    // it directly make it themselves. When the base SetUp skips, it returns only from itself, so
    // the lines after it must not need the engine.
    void SetUp() override {
        RenderTest::SetUp();
        m_folder = fs::temp_directory_path() / ("encore-render-" + std::to_string(::getpid()));
        fs::remove_all(m_folder);
    }
    // The base goes first, so the engine is gone before the resource root changes back and the
    // folder is deleted. m_previousRoot is empty unless a test stored the old root in it.
    void TearDown() override {
        RenderTest::TearDown();
        if (m_previousRoot) Resources::SetRoot(*m_previousRoot);
        fs::remove_all(m_folder);
    }
    // Decodes the file with the engine's own LoadImage and returns null when that fails.
    static std::shared_ptr<Texture> ReadPng(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto texture = std::make_shared<Texture>();
        if (!texture->LoadImage(bytes)) return nullptr;
        return texture;
    }
    fs::path m_folder;
    std::optional<fs::path> m_previousRoot;
};

TEST_F(FrameOutput, ScreenshotIsAPngOfTheLastFrame) {
    MakeCamera(kBlue);
    // At depth 5 a 60 degree view shows only a few units each way, so a quad reaching 50 runs past
    // the top and right edges, while its corner at the origin sits in the centre of the frame.
    AddQuad(QuadMesh(0.0f, 50.0f, 0.0f, 50.0f, 5.0f), FlatMaterial(kRed));  // the top-right quarter only
    m_engine->Step(1.0f / 60.0f);
    // Neither the folder nor "shots" exists yet, so this passes only if SaveScreenshot creates
    // missing parent folders.
    const fs::path file = m_folder / "shots" / "frame.png";
    ASSERT_TRUE(m_renderer->SaveScreenshot(file));
    // Read with stb on its own: a file's first row is the top of the screen.
    int width = 0, height = 0, channels = 0;
    // Asking for four channels fixes the pixel size at four bytes whatever the file holds, which
    // the offset in `at` relies on. The memory belongs to stb and goes back through its own free
    // function.
    const std::unique_ptr<unsigned char, void (*)(void*)> pixels(stbi_load(file.c_str(), &width, &height, &channels, 4),
                                                                 stbi_image_free);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(width, kWidth);
    EXPECT_EQ(height, kHeight);
    const auto at = [&](int x, int row) {
        const unsigned char* p = pixels.get() + (row * width + x) * 4;
        return glm::ivec4(p[0], p[1], p[2], p[3]);
    };
    EXPECT_TRUE(Near(at(kWidth - 3, 2), kRed));             // top right
    EXPECT_TRUE(Near(at(2, 2), kBlue));                     // top left
    EXPECT_TRUE(Near(at(kWidth - 3, kHeight - 3), kBlue));  // bottom right
    // And our own reader agrees.
    const auto png = ReadPng(file);
    ASSERT_TRUE(png);
    // The same top right corner as above, but textures count rows from the bottom, so it is at
    // kHeight - 3 here and at row 2 in the file.
    EXPECT_TRUE(Near(PixelAt(*png, kWidth - 3, kHeight - 3), kRed));
}

TEST_F(FrameOutput, ScreenshotIntoAPathThatCannotBeWrittenFailsWithOneLine) {
    MakeCamera(kBlue);
    fs::create_directories(m_folder);
    // The temporary stream closes at the end of this statement, leaving a plain file where the
    // screenshot path below needs a folder.
    std::ofstream(m_folder / "file") << "x";
    LogCapture log;
    EXPECT_FALSE(m_renderer->SaveScreenshot(m_folder / "file" / "shot.png"));
    EXPECT_EQ(log.Texts(LogLevel::Error).size(), 1u);
}

TEST_F(FrameOutput, NumberedScreenshotNames) {
    // Numbers are padded to four digits, longer ones are kept whole, and a name without an
    // extension gets .png.
    EXPECT_EQ(NumberedScreenshotPath("shots/run.png", 1), fs::path("shots/run-0001.png"));
    EXPECT_EQ(NumberedScreenshotPath("run.png", 12345), fs::path("run-12345.png"));
    EXPECT_EQ(NumberedScreenshotPath("run", 2), fs::path("run-0002.png"));
}

TEST_F(FrameOutput, ScreenshotSeriesTakesOneShotPerInterval) {
    MakeCamera(kBlue);
    ScreenshotSeries series(m_folder / "run.png", 0.5f);
    // Shots fall due on multiples of 0.5. The jump from 1.0 to 2.7 passes 1.5, 2.0 and 2.5 but
    // yields a single shot, and the next is due at 3.0, not at 3.2, so 2.8 takes none.
    for (float t : {0.1f, 0.49f, 0.5f, 0.6f, 1.0f, 2.7f, 2.8f, 3.0f}) series.Update(*m_renderer, t);
    EXPECT_EQ(series.Saved(), 4);  // at 0.5, 1.0, 2.7 (late: one shot), 3.0
    for (int i = 1; i <= 4; ++i) EXPECT_TRUE(fs::exists(NumberedScreenshotPath(m_folder / "run.png", i))) << i;
    EXPECT_FALSE(fs::exists(NumberedScreenshotPath(m_folder / "run.png", 5)));
}

// When shots fall due, without a renderer: whole intervals counted from the time, never summed up to it.
TEST(ScreenshotSeriesTiming, DueOncePerIntervalReachedEvenWhenTheIntervalIsTiny) {
    ScreenshotSeries half("unused.png", 0.5);
    std::vector<int> dueFrames;
    double elapsed = 0.0;
    for (int frame = 1; frame <= 100; ++frame) {
        elapsed += 1.0 / 60.0;
        if (half.Advance(elapsed)) dueFrames.push_back(frame);
    }
    EXPECT_EQ(dueFrames, (std::vector<int>{30, 60, 90}));
    EXPECT_TRUE(half.Advance(10.0));  // a long frame: one shot, the next an interval ahead
    EXPECT_FALSE(half.Advance(10.4));
    EXPECT_TRUE(half.Advance(10.5));

    // An interval far below a frame late in a long run: one shot a frame, and every call returns.
    ScreenshotSeries tiny("unused.png", 1e-9);
    EXPECT_TRUE(tiny.Advance(600'000.0));
    EXPECT_FALSE(tiny.Advance(600'000.0));
    EXPECT_TRUE(tiny.Advance(600'000.0 + 1.0 / 60.0));
}

TEST_F(FrameOutput, FpsOverlayDrawsInTheTopLeftCornerWhenOn) {
    // The overlay takes its font from the assets; a root with just the font will do.
    const fs::path root = m_folder / "assets";
    fs::create_directories(root / "fonts");
    const fs::path built = fs::path(ENCORE_ASSETS_DIR) / "fonts" / "DejaVuSans.ttf";
    fs::copy_file(fs::exists(built) ? built : fs::path("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"),
                  root / "fonts" / "DejaVuSans.ttf");
    // Stored before the root changes, so TearDown can restore it even if the test ends early.
    m_previousRoot = Resources::Root();
    Resources::SetRoot(root);
    MakeCamera(kBlue);
    // Drawn with back faces culled but out of sight (behind the camera), and no canvas after it: the overlay
    // must not draw with the state the scene left.
    AddQuad(QuadMesh(-1.0f, 1.0f, -1.0f, 1.0f, -5.0f), FlatMaterial(kRed));
    const Rect corner{0, kHeight * 0.8f, kWidth * 0.5f, kHeight * 0.2f};
    // Draws a frame and counts the pixels that are no longer the clear colour. The first call must
    // give 0, which proves the quad is out of sight and later changes come from the overlay.
    const auto changed = [&] {
        m_engine->Step(1.0f / 60.0f);
        return kWidth * kHeight - CountNear(*Frame(), {0, 0, kWidth, kHeight}, kBlue);
    };
    EXPECT_EQ(changed(), 0);
    m_renderer->showFps = true;
    const int drawn = changed();
    EXPECT_GT(drawn, 100);
    EXPECT_EQ(kWidth * kHeight - drawn, CountNear(*Frame(), {0, 0, kWidth, kHeight}, kBlue));
    // The corner is 60 x 40 = 2,400 pixels, starting at y = 160 since rows count upwards. Fewer
    // blue ones means the overlay reached it.
    EXPECT_LT(CountNear(*Frame(), corner, kBlue), static_cast<int>(corner.width * corner.height));
}

TEST_F(FrameOutput, StatsCountTheFramesDrawCalls) {
    MakeCamera(kBlue);
    AddQuad(QuadMesh(0.0f, 1.0f, 0.0f, 1.0f, 5.0f), FlatMaterial(kRed), "A");
    AddQuad(QuadMesh(-1.0f, 0.0f, 0.0f, 1.0f, 5.0f), FlatMaterial(kRed), "B");
    m_engine->Step(1.0f / 60.0f);
    const FrameStats& stats = m_renderer->LastFrameStats();
    EXPECT_EQ(stats.cameras, 1);
    EXPECT_EQ(stats.sceneDrawCalls, 2);
    // Two quads of two triangles each.
    EXPECT_EQ(stats.triangles, 4);
    EXPECT_EQ(stats.canvasDrawCalls, 0);
    EXPECT_EQ(stats.drawCalls, 2);
}

TEST_F(FrameOutput, ResizingKeepsTheViewsAspect) {
    // A square in front of the camera stays square on a square and on a wide window.
    MakeCamera(kBlue);
    AddQuad(QuadMesh(-1.0f, 1.0f, -1.0f, 1.0f, 5.0f), FlatMaterial(kRed));
    for (const glm::ivec2 size : {glm::ivec2(150, 150), glm::ivec2(240, 100)}) {
        SCOPED_TRACE(::testing::Message() << size.x << "x" << size.y);
        s_window->SetSize(size.x, size.y);
        EXPECT_EQ(s_window->Size(), size);
        EXPECT_EQ(Platform::GetScreenSize(), (ScreenSize{size.x, size.y}));
        m_engine->Step(1.0f / 60.0f);
        const auto frame = Frame();
        ASSERT_EQ(frame->Width(), size.x);
        // One pixel row through the middle gives the square's width and one column its height.
        // They may differ by a pixel where an edge falls between pixel centres.
        const int across = CountNear(*frame, {0, size.y / 2.0f, static_cast<float>(size.x), 1}, kRed);
        const int down = CountNear(*frame, {size.x / 2.0f, 0, 1, static_cast<float>(size.y)}, kRed);
        EXPECT_GT(across, 10);
        EXPECT_NEAR(across, down, 1);
        // The window's own surface follows too: its far corner reads back.
        Texture corner(1, 1, TextureFormat::RGBA32);
        // With no render texture active this reads the window itself. For the second size the
        // pixel is (239, 99), which a surface still 150 wide would not have.
        corner.ReadPixels(Rect{size.x - 1.0f, size.y - 1.0f, 1.0f, 1.0f}, 0, 0);
        EXPECT_TRUE(Near(PixelAt(corner, 0, 0), kBlue));
    }
}

TEST_F(FrameOutput, DetachedRendererDrawsNothingAndSaysSo) {
    m_renderer->Detach();
    EXPECT_EQ(GetRenderBackend(), nullptr);
    EXPECT_EQ(m_renderer->CaptureFrame(), nullptr);
    // Capturing starts after CaptureFrame, so the one error counted comes from SaveScreenshot.
    LogCapture log;
    EXPECT_FALSE(m_renderer->SaveScreenshot(m_folder / "none.png"));
    EXPECT_EQ(log.Texts(LogLevel::Error).size(), 1u);
    m_engine->Step(1.0f / 60.0f);  // no crash, nothing drawn
}

}  // namespace
}  // namespace engine::testing
