// Screenshots and saved photos: captures of a real offscreen rendering, rescaling, and PNG files in the cache,
// persistent and photo folders.
#include "game/tools/TextureAssetUtils.h"
#include "game/tools/VexShot.h"
#include "tests/support/Frames.h"
#include "tests/support/GlmExpect.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/media/Camera.h"
#include "engine/media/Material.h"
#include "engine/media/Mesh.h"
#include "engine/media/MeshRenderer.h"
#include "engine/media/RenderTexture.h"
#include "engine/platform/Platform.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/sequence/Sequence.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using fixture::kFrame;
const glm::vec4 kRed{1.0f, 0.0f, 0.0f, 1.0f};
const glm::vec4 kGreen{0.0f, 1.0f, 0.0f, 1.0f};
const glm::vec4 kBlue{0.0f, 0.0f, 1.0f, 1.0f};

// A PNG file as stb reads it: rows from the top, `channels` as stored in the file.
struct Png {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<unsigned char> rgba;

    // A file that cannot be opened leaves the width at 0, which the callers test instead of a
    // separate error flag.
    static Png Load(const std::string& path) {
        Png png;
        // The last argument asks for four bytes per pixel whatever the file stores, while
        // `channels` still reports the file's own count. An RGB file thus gives channels 3 and
        // RGBA data.
        unsigned char* data = stbi_load(path.c_str(), &png.width, &png.height, &png.channels, 4);
        if (data == nullptr) return png;
        // The pixels are copied into the vector so that stb's buffer can be freed right away.
        png.rgba.assign(data, data + static_cast<size_t>(png.width) * static_cast<size_t>(png.height) * 4);
        stbi_image_free(data);
        return png;
    }
    // x from the left, y from the top.
    [[nodiscard]] glm::ivec4 At(int x, int y) const {
        // Rows follow one another without padding, four bytes a pixel: in a picture 3 wide, (2, 1)
        // starts at (1 * 3 + 2) * 4 = 20. The position has to lie inside the picture.
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    }
};

::testing::AssertionResult Near(const glm::ivec4& pixel, const glm::vec4& color, int tolerance = 8) {
    return testing_support::PixelNear(pixel, color, tolerance);
}

// The picture every capture test looks at: red in the top-left quarter of the view, green in the bottom-right,
// blue elsewhere. Read upside down or mirrored, the quarters trade places.
void ExpectQuarters(const Png& png) {
    // Stops before an empty picture is sampled. ASSERT leaves only this helper, so the calling
    // test goes on after the failure.
    ASSERT_GT(png.width, 0) << "no PNG";
    // Samples the centre of each quarter, far from the borders between colours: for 60 x 100 these
    // are columns 15 and 45 and rows 25 and 75.
    const int left = png.width / 4, right = png.width * 3 / 4;
    const int top = png.height / 4, bottom = png.height * 3 / 4;
    EXPECT_TRUE(Near(png.At(left, top), kRed)) << "top-left";
    EXPECT_TRUE(Near(png.At(right, bottom), kGreen)) << "bottom-right";
    EXPECT_TRUE(Near(png.At(right, top), kBlue)) << "top-right";
    EXPECT_TRUE(Near(png.At(left, bottom), kBlue)) << "bottom-left";
}

std::shared_ptr<engine::Mesh> Triangles(std::vector<glm::vec3> positions, std::vector<std::uint32_t> indices) {
    auto mesh = std::make_shared<engine::Mesh>();
    // Both fills use the size of `positions`, so they have to run before it is moved into the
    // mesh. The normals point along -Z, back at the camera.
    mesh->normals.assign(positions.size(), glm::vec3(0.0f, 0.0f, -1.0f));
    mesh->uvs.assign(positions.size(), glm::vec2(0.0f));
    mesh->positions = std::move(positions);
    mesh->indices = std::move(indices);
    // Needs the final positions, so it comes after the move.
    mesh->RecalculateBounds();
    return mesh;
}

// A flat quad at depth 5 facing the camera, over [x0, x1] x [y0, y1].
std::shared_ptr<engine::Mesh> Quad(float x0, float x1, float y0, float y1) {
    // Seen from the camera both triangles run clockwise: lower left, upper right, lower right,
    // then lower left, upper left, upper right. Keep this order when changing corners, as it
    // decides which side is the front.
    return Triangles({{x0, y0, 5.0f}, {x1, y0, 5.0f}, {x1, y1, 5.0f}, {x0, y1, 5.0f}}, {0, 2, 1, 0, 3, 2});
}

// Every test gets its own data folder, so saves never touch the player's.
class PhotoFiles : public ::testing::Test {
protected:
    // Has to run before a test saves anything, because the save functions take their folders from
    // the platform's data directory.
    void SetUp() override { engine::Platform::SetDataDirOverride(m_dir.Path()); }
    void TearDown() override { engine::Platform::Reset(); }

    [[nodiscard]] fs::path Data() const { return m_dir.Path(); }
    [[nodiscard]] fs::path Photos() const { return m_dir.Path() / "PHONE_DIY"; }

    // Small and uneven, so that a flip in either direction is noticed. Texture rows start at the
    // bottom: (0, 0) is the lower-left pixel, which a PNG read from the top has at (0, 1). The
    // half transparent pixel checks that alpha survives.
    static engine::Texture Picture() {
        engine::Texture texture(3, 2, engine::TextureFormat::RGBA32);
        texture.SetPixel(0, 0, kRed);
        texture.SetPixel(2, 1, kGreen);
        texture.SetPixel(1, 1, {0.0f, 0.0f, 1.0f, 0.5f});
        texture.Apply();
        return texture;
    }

    fixture::TempDir m_dir{"encore-photos"};
};

// One headless window for the program; a fresh engine with its renderer, and the quarters scene, per test.
class PhotoCapture : public PhotoFiles {
protected:
    static void SetUpTestSuite() {
        // The window is shared by the tests of the suite and kept if it already exists. Whether it
        // could really open is checked in SetUp, where a test can still be skipped.
        if (s_window == nullptr) s_window = new engine::Window({.width = 120, .height = 200, .headless = true});
    }
    static void TearDownTestSuite() {
        delete s_window;
        s_window = nullptr;
    }

    void SetUp() override {
        // Overriding hides the base version, so the data folder has to be redirected by this
        // explicit call.
        PhotoFiles::SetUp();
        // On a skip the body does not run but TearDown still does; the engine pointer is then
        // null, and resetting it does nothing.
        if (!s_window->IsOpen()) GTEST_SKIP() << "no GL ES 3.0 context on this machine: " << s_window->Error();
        engine::Platform::SetScreenSize(120, 200);
        m_engine = std::make_unique<engine::Engine>();
        ASSERT_TRUE(m_engine->GetSubsystem<engine::Renderer>().Attach(*s_window));
        // The tag is what makes this camera the main one, which captures without a camera argument
        // fall back on.
        m_camera = &MakeCamera("MainCamera", 0);
        // At depth 5 a quad reaching out to 50 goes far beyond the edges of the view, so each one
        // fills its whole quarter at the tested screen shapes. The other two quarters show the
        // clear colour.
        AddMesh(Quad(-50.0f, 0.0f, 0.0f, 50.0f), kRed, 0);
        AddMesh(Quad(0.0f, 50.0f, -50.0f, 0.0f), kGreen, 0);
    }
    void TearDown() override {
        // The engine goes first, while the window its renderer is attached to and the data folder
        // still exist.
        m_engine.reset();
        PhotoFiles::TearDown();
    }

    // At the origin looking along +Z, clearing to blue; draws the layers in `layerMask`.
    engine::Camera& MakeCamera(const char* tag, int depth, std::uint32_t layerMask = 1u) {
        engine::SceneObject& object = m_engine->CreateObject(tag);
        object.SetTag(tag);
        auto& camera = object.AddComponent<engine::Camera>();
        camera.backgroundColor = kBlue;
        camera.depth = static_cast<float>(depth);
        // One bit per layer: the default of 1 shows only layer 0, which holds the quarters scene.
        camera.cullingMask = layerMask;
        return camera;
    }
    void AddMesh(std::shared_ptr<engine::Mesh> mesh, const glm::vec4& color, int layer) {
        engine::SceneObject& object = m_engine->CreateObject("Mesh");
        object.SetLayer(layer);
        auto material = std::make_shared<engine::Material>();
        material->baseColor = color;
        // Unlit, so a pixel shows the plain base colour and can be compared without any light in
        // the scene.
        material->unlit = true;
        auto& renderer = object.AddComponent<engine::MeshRenderer>();
        renderer.sharedMesh = std::move(mesh);
        renderer.sharedMaterials = {std::move(material)};
    }

    // The capture as the PNG that SaveTexture writes.
    static Png Saved(const std::shared_ptr<engine::Texture>& texture) {
        // Each call writes the same file and reads it back. That is no problem for comparing
        // several captures, as each Png holds its own pixels.
        return Png::Load(VexShot::SaveTexture("shot.png", texture.get()));
    }

    // Outlives the single tests; the suite's set-up and tear-down own it.
    static inline engine::Window* s_window = nullptr;
    std::unique_ptr<engine::Engine> m_engine;
    engine::Camera* m_camera = nullptr;
};

TEST_F(PhotoCapture, EveryCaptureIsTheRightWayUpAndOfItsSize) {
    // One capture with the screen it is taken on and the size and channel count expected.
    // Functions that ignore their camera argument test the fallback to the main camera.
    struct Case {
        const char* label;
        int screenWidth, screenHeight;
        std::function<std::shared_ptr<engine::Texture>(engine::Camera*)> capture;
        int width, height, channels;
    };
    // Strip widths are given for a screen 768 high and scale with the real height: 384 becomes 384
    // * 1536 / 768 = 768 on a 1536-high screen and 384 * 200 / 768 = 100 on a 200-high one.
    // Fractions are cut off, so a third of 1000 gives 333 and a rect of 60.5 x 100.9 gives 60 x
    // 100.
    const Case cases[] = {
        {"half a tall screen", 1080, 1920, [](engine::Camera*) { return VexShot::GetScreenShot(0.5f); }, 540, 960, 3},
        {"a third, truncated", 1000, 1000, [](engine::Camera*) { return VexShot::GetScreenShot(1.0f / 3.0f); }, 333,
         333, 3},
        {"strip scaled to the height", 1080, 1536,
         [](engine::Camera* c) { return VexShot::GetScreenShotWithWidth(384, c); }, 768, 1536, 3},
        {"strip on a 768-high screen", 540, 768, [](engine::Camera*) { return VexShot::GetScreenShotWithWidth(384); },
         384, 768, 3},
        {"strip with alpha", 120, 200,
         [](engine::Camera* c) { return VexShot::GetScreenShotWithWidth(384, c, engine::TextureFormat::RGBA32); }, 100,
         200, 4},
        {"rect at the origin scales the view", 120, 200,
         [](engine::Camera* c) {
             // The rect covers about half of the screen each way, yet all four quarters must
             // appear: the view is scaled into it, not cropped.
             return VexShot::GetScreenShotWithRect({0.0f, 0.0f, 60.5f, 100.9f}, c);
         },
         60, 100, 3},
        {"anti-aliased middle", 120, 200,
         [](engine::Camera*) {
             // This rect is centred on the 120 x 200 screen, from 30 to 90 and from 50 to 150. A
             // crop therefore still has the meeting point of the quarters in its middle.
             return VexShot::GetScreenShotWithRectaa({30.0f, 50.0f, 60.0f, 100.0f});
         },
         60, 100, 3},
        {"cameras, middle", 120, 200,
         [](engine::Camera* c) {
             // A null entry in the list is skipped, and the camera after it still draws.
             const std::array<engine::Camera*, 2> cameras{nullptr, c};
             return VexShot::CaptureCameras({30.0f, 50.0f, 60.0f, 100.0f}, cameras);
         },
         60, 100, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Changes only the size the platform reports; the window stays at 120 x 200, so larger
        // captures cannot come from its own surface.
        engine::Platform::SetScreenSize(c.screenWidth, c.screenHeight);
        const std::shared_ptr<engine::Texture> shot = c.capture(m_camera);
        // Ends the test on a missing picture before its size is read.
        ASSERT_TRUE(shot);
        EXPECT_EQ(shot->Width(), c.width);
        EXPECT_EQ(shot->Height(), c.height);
        // Everything lent to the capture is handed back.
        EXPECT_EQ(m_camera->targetTexture, nullptr);
        EXPECT_EQ(engine::RenderTexture::Active(), nullptr);
        const Png png = Saved(shot);
        EXPECT_EQ(png.width, c.width);
        EXPECT_EQ(png.height, c.height);
        EXPECT_EQ(png.channels, c.channels);
        ExpectQuarters(png);
    }
}

TEST_F(PhotoCapture, CamerasDrawOverOneAnotherInArrayOrder) {
    // A second camera that keeps the colour it finds and draws only a yellow square in the middle.
    engine::Camera& overlay = MakeCamera("Overlay", 1, 1u << 3);
    // Clearing depth only keeps the colours drawn before it, so the square lands on top of the
    // earlier picture.
    overlay.clearFlags = engine::CameraClearFlags::Depth;
    // Half a unit each way at depth 5 stays near the centre, clear of the four points that
    // ExpectQuarters samples.
    AddMesh(Quad(-0.5f, 0.5f, -0.5f, 0.5f), {1.0f, 1.0f, 0.0f, 1.0f}, 3);
    const engine::Rect whole{0.0f, 0.0f, 120.0f, 200.0f};

    const std::array<engine::Camera*, 2> inOrder{m_camera, &overlay};
    const Png composed = Saved(VexShot::CaptureCameras(whole, inOrder));
    ExpectQuarters(composed);
    // (60, 100) is the middle of the 120 x 200 picture, where the square lies.
    EXPECT_TRUE(Near(composed.At(60, 100), {1.0f, 1.0f, 0.0f, 1.0f}));
    EXPECT_EQ(overlay.targetTexture, nullptr);

    // The other way round the main camera clears over the square.
    const std::array<engine::Camera*, 2> reversed{&overlay, m_camera};
    // List order decides, not the cameras' depth: the overlay has the higher depth and would
    // otherwise still end up on top.
    const Png cleared = Saved(VexShot::CaptureCameras(whole, reversed));
    ExpectQuarters(cleared);
    EXPECT_FALSE(Near(cleared.At(60, 100), {1.0f, 1.0f, 0.0f, 1.0f}));
}

TEST_F(PhotoCapture, OnlyTheAntiAliasedCaptureBlendsASlantedEdge) {
    // A red triangle whose long edge crosses the view on a slant, over the blue background.
    engine::Camera& slanted = MakeCamera("Slanted", 2, 1u << 4);
    // The long edge runs from (-40, -60) to (40, 60), through the middle of the view with a slope
    // of 1.5, so it cuts many pixels at an angle. The other two edges lie far outside the view.
    AddMesh(Triangles({{-40.0f, -60.0f, 5.0f}, {40.0f, 60.0f, 5.0f}, {40.0f, -60.0f, 5.0f}}, {0, 1, 2}), kRed, 4);
    const engine::Rect middle{30.0f, 50.0f, 60.0f, 100.0f};
    // Counts the pixels that are neither red nor blue within the tolerance. In this two-colour
    // scene those can only come from mixing along the edge.
    const auto blended = [](const Png& png) {
        int count = 0;
        for (int y = 0; y < png.height; ++y)
            for (int x = 0; x < png.width; ++x)
                if (!Near(png.At(x, y), kRed) && !Near(png.At(x, y), kBlue)) ++count;
        return count;
    };
    const std::array<engine::Camera*, 1> cameras{&slanted};
    // Without anti-aliasing a pixel is either inside the triangle or outside it, so no mixed
    // colour may appear.
    EXPECT_EQ(blended(Saved(VexShot::CaptureCameras(middle, cameras))), 0);
    // The edge crosses all 60 columns of the picture, so more than 20 mixed pixels is a low bar
    // that leaves room for differences between graphics drivers.
    EXPECT_GT(blended(Saved(VexShot::GetScreenShotWithRectaa(middle, &slanted))), 20);
}

TEST_F(PhotoCapture, WithoutACameraThereIsNoShotAndOneErrorLine) {
    // An inactive camera does not count as the main camera, so the captures below find none.
    m_camera->Owner().SetActive(false);
    // Starts after the set-up, so the exact comparison below sees only lines from the two
    // captures.
    engine::LogCapture log;
    EXPECT_EQ(VexShot::GetScreenShot(1.0f), nullptr);
    EXPECT_EQ(VexShot::GetScreenShotWithRect({0.0f, 0.0f, 10.0f, 10.0f}), nullptr);
    EXPECT_EQ(
        log.Texts(engine::LogLevel::Error),
        (std::vector<std::string>{"VexShot->GetScreenShot: there is NO camera to capture (no main camera)",
                                  "VexShot->GetScreenShotWithRect: there is NO camera to capture (no main camera)"}));
}

TEST(PhotoScale, SamplesEachPixelAtItsLowerLeftCorner) {
    // Red counts the source's column (0..7), green its row (0..3); clamped at the edges.
    engine::Texture source(8, 4, engine::TextureFormat::RGB24);
    // Clamping matters at coordinate 0, which lies half a pixel before the centre of the first
    // column. With a repeating texture the opposite edge would be mixed in there.
    source.SetWrapMode(engine::TextureWrapMode::Clamp);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            source.SetPixel(x, y, {static_cast<float>(x) / 7.0f, static_cast<float>(y) / 3.0f, 0.0f, 1.0f});
    // A coordinate u lies at source column u * 8 - 0.5, so the second pixel with u = 1 / 4 reads
    // column 1.5, an even mix of columns 1 and 2. Rows work alike: 0.5 * 4 - 0.5 = 1.5.
    const std::shared_ptr<engine::Texture> scaled = VexShot::ScaleTexture(source, 4, 2);
    ASSERT_EQ(scaled->Width(), 4);
    ASSERT_EQ(scaled->Height(), 2);
    EXPECT_EQ(scaled->Format(), engine::TextureFormat::RGB24);
    // u = 0, 0.25, 0.5, 0.75 land on source columns 0 (clamped), 1.5, 3.5, 5.5; v = 0, 0.5 on rows 0 and 1.5.
    // Centres (u = 0.125 ...) would give 0.5, 2.5, 4.5, 6.5; the coordinate 1 would give column 7.
    const float columns[] = {0.0f, 1.5f, 3.5f, 5.5f};
    const float rows[] = {0.0f, 1.5f};
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
            SCOPED_TRACE(::testing::Message() << "pixel " << x << "," << y);
            const glm::vec4 pixel = scaled->GetPixel(x, y);
            // Columns are stored as fractions of 7 and rounded to bytes on the way; the tolerance
            // of one and a half byte steps covers this rounding.
            EXPECT_NEAR(pixel.r, columns[x] / 7.0f, 1.5f / 255.0f);
            EXPECT_NEAR(pixel.g, rows[y] / 3.0f, 1.5f / 255.0f);
        }
    }
}

TEST_F(PhotoFiles, SaveAndDeleteInTheCacheAndPersistentFolders) {
    const engine::Texture picture = Picture();
    engine::LogCapture log;

    // A missing texture gives an empty path here and, as the last check of the test shows, no
    // error line.
    EXPECT_EQ(VexShot::SaveTexture("shot.png", nullptr), "");
    EXPECT_FALSE(fs::exists(Data() / "cache" / "shot.png"));
    const std::string cached = VexShot::SaveTexture("shot.png", &picture);
    // In the cache the name is used complete with its extension, while the persistent folder's
    // functions below add ".png" themselves.
    EXPECT_EQ(cached, (Data() / "cache").string() + "/shot.png");
    const Png png = Png::Load(cached);
    ASSERT_EQ(png.width, 3);
    EXPECT_EQ(png.height, 2);
    EXPECT_EQ(png.channels, 4);
    EXPECT_TRUE(Near(png.At(0, 1), kRed));  // bottom-left
    EXPECT_TRUE(Near(png.At(2, 0), kGreen));
    // An alpha of 0.5 is 127.5 in bytes and is rounded up to 128.
    EXPECT_EQ(png.At(1, 0).a, 128);

    const std::string persistent = VexShot::GetTexturePersistentDataPath("a");
    EXPECT_EQ(persistent, Data().string() + "/a.png");
    // Puts plain text at the target first, so a width of 3 afterwards proves that the old content
    // was replaced.
    std::ofstream(persistent) << "an older picture";
    VexShot::SaveTextureToPersistentDataPath(&picture, "a");
    EXPECT_EQ(Png::Load(persistent).width, 3);
    VexShot::DeleteTextureInPersistentDataPath("a");
    EXPECT_FALSE(fs::exists(persistent));
    VexShot::DeleteTextureInPersistentDataPath("a");  // already gone: nothing happens
    EXPECT_TRUE(log.Texts(engine::LogLevel::Error).empty());
}

TEST_F(PhotoFiles, PhotosAreSavedIntoTheirFolderAndDeletedByTheNameAsGiven) {
    const engine::Texture picture = Picture();
    // The photo folder does not exist yet; the first save has to create it.
    ASSERT_FALSE(fs::exists(Photos()));
    TextureAssetUtils::SavePhoto(&picture, "a");
    EXPECT_TRUE(fs::is_directory(Photos()));
    EXPECT_EQ(TextureAssetUtils::GetTexturePath("a"), (Photos() / "a.png").string());
    EXPECT_EQ(Png::Load(TextureAssetUtils::GetTexturePath("a")).width, 3);
    // An empty name gives an empty path instead of one that points at the folder.
    EXPECT_EQ(TextureAssetUtils::GetSaveFoodDesignFullPath(""), "");

    // DeletePhoto takes the name as it stands: "a" is another file than "a.png".
    std::ofstream(Photos() / "a") << "x";
    TextureAssetUtils::DeletePhoto("a");
    EXPECT_FALSE(fs::exists(Photos() / "a"));
    EXPECT_TRUE(fs::exists(Photos() / "a.png"));
    // Joined to the folder, an empty name would mean the folder itself; the last check shows that
    // it is still there.
    TextureAssetUtils::DeletePhoto("");
    TextureAssetUtils::DeletePhoto("a.png");
    EXPECT_FALSE(fs::exists(Photos() / "a.png"));
    EXPECT_TRUE(fs::is_directory(Photos()));
}

TEST_F(PhotoFiles, NamesThatArePathsAreRefusedBeforeAnythingIsWrittenOrDeleted) {
    const engine::Texture picture = Picture();
    // Bait beside and above the folders the names are joined to.
    fs::create_directories(Photos());
    // From the cache or photo folder "../bait" leads to one of these files, with or without the
    // added extension, so a write or delete that got through would change or remove them.
    std::ofstream(Data() / "bait") << "keep";
    std::ofstream(Data() / "bait.png") << "keep";
    // The explicit length keeps the zero byte inside the name; made from the bare literal, the
    // string would end after "a". The backslash form is refused too, whatever separator the
    // platform uses.
    const std::string names[] = {"../bait", "sub/x", "..", ".", "..\\bait", std::string("a\0b", 3)};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // A new capture for every name, so the count below belongs to this name alone.
        engine::LogCapture log;
        EXPECT_EQ(VexShot::SaveTexture(name, &picture), "");
        VexShot::SaveTextureToPersistentDataPath(&picture, name);
        VexShot::DeleteTextureInPersistentDataPath(name);
        TextureAssetUtils::SavePhoto(&picture, name);
        TextureAssetUtils::DeletePhoto(name);
        // Five calls were made with the name, and each must refuse it with a line of its own.
        EXPECT_EQ(log.Texts(engine::LogLevel::Error).size(), 5u);
    }
    EXPECT_TRUE(fs::exists(Data() / "bait"));
    EXPECT_TRUE(fs::exists(Data() / "bait.png"));
    EXPECT_TRUE(fs::is_directory(Photos()));
    EXPECT_TRUE(fs::is_empty(Photos()));
    // The cache folder may or may not have been created. Its existence is asked first because
    // is_empty throws for a missing path.
    EXPECT_TRUE(!fs::exists(Data() / "cache") || fs::is_empty(Data() / "cache"));
}

TEST_F(PhotoFiles, AWriteThatFailsIsOneErrorLine) {
    const engine::Texture picture = Picture();
    // A folder where the file would go cannot be written over.
    fs::create_directories(Photos() / "taken.png");
    engine::LogCapture log;
    TextureAssetUtils::SavePhoto(&picture, "taken");
    VexShot::SaveTextureToPersistentDataPath(nullptr, "none");
    const std::vector<std::string> errors = log.Texts(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 2u);
    // Only the start is compared, up to the path; the wording after it is left open.
    EXPECT_TRUE(errors[0].starts_with("TextureAssetUtils->SavePhoto: can NOT write [" +
                                      (Photos() / "taken.png").string() + "]"))
        << errors[0];
    // Here a missing texture is an error line, unlike in SaveTexture, where it is silent and shows
    // only in the empty path.
    EXPECT_EQ(errors[1], "VexShot->SaveTextureToPersistentDataPath: NO texture for [none]; nothing written");
    EXPECT_TRUE(fs::is_directory(Photos() / "taken.png"));
    // A failed save must not leave its partial file behind either.
    EXPECT_FALSE(fs::exists(Photos() / "taken.png.part"));
    EXPECT_FALSE(fs::exists(Data() / "none.png"));

    // In the cache the name is a folder too: no path comes back.
    fs::create_directories(Data() / "cache" / "shot.png");
    EXPECT_EQ(VexShot::SaveTexture("shot.png", &picture), "");
}

// Does nothing itself; a sequence is started on a component, and this one gives it an owner.
class Host : public engine::Component {};

TEST_F(PhotoFiles, LoadTextrueHandsTheSavedPhotoOnAtTheEndOfTheFrame) {
    const engine::Texture picture = Picture();
    TextureAssetUtils::SavePhoto(&picture, "mine");
    std::ofstream(Photos() / "broken.png") << "not a picture";

    engine::Engine engine;
    Host& host = engine.CreateObject("Host").AddComponent<Host>();
    struct Case {
        const char* name;
        bool arrives;
    };
    for (const Case& c : {Case{"mine", true}, Case{"missing", false}, Case{"broken", false}}) {
        SCOPED_TRACE(c.name);
        // The callback writes into this list by reference, so the sequence has to be finished
        // before the round ends.
        std::vector<std::shared_ptr<engine::Texture>> handed;
        engine::LogCapture log;
        (void)engine::StartSequence(
            host, TextureAssetUtils::LoadTextrue(c.name, [&handed](std::shared_ptr<engine::Texture> texture) {
                handed.push_back(std::move(texture));
            }));
        // Starting the sequence must not call back yet; the texture arrives during the first step.
        EXPECT_TRUE(handed.empty());
        engine.Step(kFrame);
        // Ends the test on a wrong count, so the element read below exists.
        ASSERT_EQ(handed.size(), c.arrives ? 1u : 0u);
        if (c.arrives) {
            ASSERT_TRUE(handed[0]);
            EXPECT_EQ(handed[0]->Width(), 3);
            // PNG is lossless, so the loaded bytes must equal the original ones, including the
            // half transparent pixel.
            EXPECT_EQ(handed[0]->RawData(), picture.RawData());
        }
        // A second step shows that the picture is handed over once and not again in each frame.
        engine.Step(kFrame);
        EXPECT_EQ(handed.size(), c.arrives ? 1u : 0u);
        // A missing or unreadable photo is silent: no callback and no log line, so a caller has to
        // treat the absence of a call as the answer.
        EXPECT_TRUE(log.Lines().empty());
    }
    // No callback at all is fine too.
    (void)engine::StartSequence(host, TextureAssetUtils::LoadTextrue("mine", nullptr));
    // This step is where a texture would be handed over, so it shows that a null callback is left
    // uncalled.
    engine.Step(kFrame);
}

}  // namespace
