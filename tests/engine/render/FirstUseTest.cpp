// What a frame does for the first time: the programs and the driver readied before the first frame, pictures and
// meshes uploaded ahead of the frame that draws them, and the slowest frames reported with what they did.
#include "RenderFixture.h"

#include "engine/media/RenderBackend.h"
#include "engine/render/FrameReport.h"
#include "engine/render/GpuCache.h"
#include "engine/render/ShaderProgram.h"

#include <string>
#include <vector>

namespace engine::testing {
namespace {

// Checks what first use costs, mostly by reading a running counter, stepping the engine and
// reading it again. The FirstUse tests drive the fixture's renderer: two draw the same set of
// quads with and without PrepareFirstFrame, one prepares a scene that is already loaded, and one
// queues uploads and steps until none wait. What each proves depends on the order of preparing,
// reading the counter and adding objects. The SlowestFrames tests need no renderer and feed
// hand-made records to the ranking and to Describe.
constexpr glm::vec4 kBlue{0.0f, 0.0f, 1.0f, 1.0f};
constexpr float kStep = 1.0f / 60.0f;

std::shared_ptr<Texture> SolidTexture(int width, int height, const glm::vec4& color) {
    auto texture = std::make_shared<Texture>(width, height, TextureFormat::RGBA32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) texture->SetPixel(x, y, color);
    texture->Apply();
    return texture;
}

class FirstUse : public RenderTest {
protected:
    // One quad of each kind of material side by side: lit, unlit, textured, cut out, blended, each coloured by
    // its vertices or not.
    void AddEveryKindOfQuad() {
        std::vector<std::shared_ptr<Material>> materials;
        materials.push_back(FlatMaterial({1.0f, 0.0f, 0.0f, 1.0f}, false));
        materials.push_back(FlatMaterial({0.0f, 1.0f, 0.0f, 1.0f}, true));
        auto textured = FlatMaterial({1.0f, 1.0f, 1.0f, 1.0f}, false);
        textured->baseColorTexture = SolidTexture(3, 3, {1.0f, 1.0f, 0.0f, 1.0f});
        materials.push_back(textured);
        auto cutout = FlatMaterial({1.0f, 1.0f, 1.0f, 1.0f}, true);
        cutout->baseColorTexture = SolidTexture(4, 4, {0.0f, 1.0f, 1.0f, 1.0f});
        // The texture's alpha is 1 throughout, above this cutoff, so the cutout quad stays
        // visible.
        cutout->alphaCutoff = 0.5f;
        materials.push_back(cutout);
        materials.push_back(FlatMaterial({1.0f, 0.0f, 1.0f, 0.5f}, true));
        // Five materials, each plain and with vertex colours, give ten quads 5 wide at steps of 6:
        // the first spans x -30 to -25, the last 24 to 29, so none overlap.
        float x = -30.0f;
        for (const auto& material : materials) {
            for (const bool coloured : {false, true}) {
                auto mesh = QuadMesh(x, x + 5.0f, -10.0f, 10.0f, 40.0f);
                if (coloured) mesh->colors.assign(4, glm::vec4(1.0f));
                AddQuad(mesh, material);
                x += 6.0f;
            }
        }
    }
};

TEST_F(FirstUse, APreparedRendererBuildsNoProgramOnTheFrameThatFirstDrawsEachKindOfMesh) {
    MakeCamera(kBlue);
    m_renderer->PrepareFirstFrame();
    // Read after preparing, so programs built there do not count. The quads are added later still,
    // so preparing cannot have learned their kinds from the scene.
    const std::int64_t built = ShaderProgram::BuildCount();
    AddEveryKindOfQuad();
    m_engine->Step(kStep);
    EXPECT_EQ(ShaderProgram::BuildCount(), built);
    // An assert, because the lines below dereference the optional.
    ASSERT_TRUE(m_renderer->FirstFrame().has_value());
    EXPECT_EQ(m_renderer->FirstFrame()->frame, Time::frameCount);
    EXPECT_EQ(m_renderer->FirstFrame()->work.programsBuilt, 0);
    // And they drew: the middle of the screen is not the background.
    EXPECT_FALSE(Near(PixelAt(*Frame(), kWidth / 2, kHeight / 2), kBlue));
}

TEST_F(FirstUse, AnUnpreparedRendererBuildsThemOnThatFrameAndItsRecordSaysSo) {
    MakeCamera(kBlue);
    // Steps once with no quads, so whatever the bare scene needs is built before the counter is
    // read and the difference belongs to the quads alone.
    m_engine->Step(kStep);
    const std::int64_t built = ShaderProgram::BuildCount();
    AddEveryKindOfQuad();
    m_engine->Step(kStep);
    EXPECT_GT(ShaderProgram::BuildCount(), built);
    bool reported = false;
    for (const FrameRecord& record : m_renderer->Slowest().Frames())
        if (record.frame == Time::frameCount) {
            reported = true;
            EXPECT_EQ(record.work.programsBuilt, ShaderProgram::BuildCount() - built);
            // The plural needs at least two programs in the record; a single one reads "1 program
            // built".
            EXPECT_NE(Describe(record).find("programs built"), std::string::npos) << Describe(record);
        }
    // Without this the test would pass even if no record matched the frame, since the checks in
    // the loop would not run.
    EXPECT_TRUE(reported);
}

TEST_F(FirstUse, PreparingDrawsTheLoadedSceneSoItsFirstFrameUploadsNothing) {
    MakeCamera(kBlue);
    auto material = FlatMaterial({1.0f, 1.0f, 1.0f, 1.0f});
    material->baseColorTexture = SolidTexture(8, 8, {1.0f, 0.0f, 0.0f, 1.0f});
    auto mesh = QuadMesh(-20.0f, 20.0f, -20.0f, 20.0f, 5.0f);
    AddQuad(mesh, material);
    m_renderer->PrepareFirstFrame();
    EXPECT_TRUE(m_renderer->Cache()->Holds(*material->baseColorTexture));
    EXPECT_TRUE(m_renderer->Cache()->Holds(*mesh));
    // Read after preparing: an equal count after the step means the frame found its texture
    // already in the cache.
    const int uploads = m_renderer->Cache()->TextureUploads();
    m_engine->Step(kStep);
    EXPECT_EQ(m_renderer->Cache()->TextureUploads(), uploads);
    EXPECT_TRUE(Near(PixelAt(*Frame(), kWidth / 2, kHeight / 2), {1.0f, 0.0f, 0.0f, 1.0f}));
}

TEST_F(FirstUse, UploadsAheadABoundedPieceAFrameAndSkipsWhatWentAway) {
    MakeCamera(kBlue);
    m_engine->Step(kStep);
    // Each half a megabyte, the most a frame takes when there is more waiting.
    std::vector<std::shared_ptr<Texture>> textures;
    // 256 x 512 pixels at 4 bytes each are 524,288 bytes, so each texture fills one frame's share.
    for (int i = 0; i < 3; ++i) textures.push_back(SolidTexture(256, 512, {1.0f, 0.0f, 0.0f, 1.0f}));
    auto gone = SolidTexture(4, 4, {0.0f, 1.0f, 0.0f, 1.0f});
    auto mesh = std::shared_ptr<const Mesh>(QuadMesh(0.0f, 1.0f, 0.0f, 1.0f));
    UploadAhead(gone);
    for (const auto& texture : textures) UploadAhead(std::shared_ptr<const Texture>(texture));
    UploadAhead(mesh);
    gone.reset();
    // One dropped texture, three large ones and the mesh: the dropped one still counts until a
    // frame works through the queue.
    EXPECT_EQ(m_renderer->UploadsWaiting(), 5u);
    const GpuCache& cache = *m_renderer->Cache();

    // The mesh was queued last yet must arrive in this step along with the first large texture;
    // the next two steps bring one texture each, in the order queued.
    m_engine->Step(kStep);
    EXPECT_TRUE(cache.Holds(*mesh)) << "meshes go first";
    EXPECT_TRUE(cache.Holds(*textures[0]));
    EXPECT_FALSE(cache.Holds(*textures[1]));
    m_engine->Step(kStep);
    EXPECT_TRUE(cache.Holds(*textures[1]));
    EXPECT_FALSE(cache.Holds(*textures[2]));
    m_engine->Step(kStep);
    EXPECT_TRUE(cache.Holds(*textures[2]));
    EXPECT_EQ(m_renderer->UploadsWaiting(), 0u);
    // Nothing drew them: the screen is still the background.
    EXPECT_TRUE(Near(PixelAt(*Frame(), kWidth / 2, kHeight / 2), kBlue));
}

TEST(SlowestFrames, KeepsTheSlowestSlowestFirstAndTheEarlierOfEqualOnes) {
    SlowestFrames slowest(3);
    // With room for three, frame 4 ties with frame 2 and ranks behind it, frame 5 displaces frame
    // 1, frame 6 is too fast to enter, and frame 7 goes to the front and pushes out frame 5.
    for (const auto& [frame, ms] : std::vector<std::pair<int, float>>{
             {1, 5.0f}, {2, 9.0f}, {3, 1.0f}, {4, 9.0f}, {5, 7.0f}, {6, 2.0f}, {7, 12.0f}})
        slowest.Offer({.frame = frame, .seconds = ms / 1000.0f});
    std::vector<std::int64_t> frames;
    for (const FrameRecord& record : slowest.Frames()) frames.push_back(record.frame);
    EXPECT_EQ(frames, (std::vector<std::int64_t>{7, 2, 4}));
}

TEST(SlowestFrames, DescribesWhatAFrameDidForTheFirstTime) {
    const struct {
        FrameWork work;
        const char* text;
    } cases[] = {
        {{}, "frame 12: 20.5 ms, render 4.0 ms; nothing used for the first time"},
        {{.programsBuilt = 1, .texturesUploaded = 2, .textureBytes = 2048 + 1, .filesRead = 3},
         "frame 12: 20.5 ms, render 4.0 ms; 1 program built, 2 textures uploaded (3 KB), 3 files read"},
        {{.meshesUploaded = 1, .meshBytes = 100, .targetsMade = 2},
         "frame 12: 20.5 ms, render 4.0 ms; 1 mesh uploaded (1 KB), 2 render targets made"},
    };
    // The expected texts fix the wording: kilobytes round up (2,049 bytes read 3 KB, 100 bytes 1
    // KB), a count of one is singular, and zero counts are left out.
    for (const auto& c : cases)
        EXPECT_EQ(Describe({.frame = 12, .seconds = 0.0205f, .renderSeconds = 0.004f, .work = c.work}), c.text);
}

}  // namespace
}  // namespace engine::testing
