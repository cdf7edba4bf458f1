// Renderer cost on the machine's GL (llvmpipe on CI), headless at the phone's 540 x 960:
//   - a frame as busy as the show (two 64-bone skinned dancers, 40 particles, a stage of a few thousand
//     triangles, a canvas of 60 round images, drawn within the box tools/assetgen gives such sprites, and 10
//     texts), against clearing and presenting the same surface;
//   - the draw calls of a canvas of 100 images that share one texture.
//   - the show frame against a minimal reference that draws the same thing straight through GL: the renderer's
//     own programs, vertex arrays and textures, already uploaded, with the state, uniforms and draw calls of one
//     show frame played back (one draw per mesh, one per canvas batch) and none of the renderer's own work.
// Each frame ends with glFinish so the GPU's work is inside the time. Prints the ratios at the end; the show
// frame's fragments per screen pixel, by layer; and, over 2,000 show frames presented as the game's loop does (no
// glFinish, the renderer's frame queue bounding what is in flight), the time per frame, the resident memory those
// frames gain per 1,000 and the process's peak. Then the same again pinned to two cores.
#include "bench/support/BenchTimes.h"
#include "engine/core/Engine.h"
#include "engine/media/Camera.h"
#include "engine/media/Font.h"
#include "engine/media/Light.h"
#include "engine/media/Material.h"
#include "engine/media/MeshRenderer.h"
#include "engine/media/ParticleEmitter.h"
#include "engine/media/SkinnedMeshRenderer.h"
#include "engine/media/Sprite.h"
#include "engine/platform/Platform.h"
#include "engine/render/GpuCache.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/Window.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tools/assetgen/sprites/Outline.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <glm/gtc/quaternion.hpp>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace engine;

// The window, the platform's screen size and the baseline's viewport all take their size from this
// pair, so the clear and the show frame cover the same pixels and their ratio stays fair.
constexpr int kWidth = 540;
constexpr int kHeight = 960;
// Also the number of rings in a dancer's tube, one per bone. With 24 sides that gives 63 bands x
// 24 x 2 = 3024 triangles, so a change here alters both the skinning and the geometry load.
constexpr int kBones = 64;

// Built on the first call and kept until the process ends. Each World attaches its own renderer to
// this one window, so the benchmarks share a surface while their engines come and go.
Window& BenchWindow() {
    static Window window({.width = kWidth, .height = kHeight, .headless = true});
    return window;
}

// Loaded once, on first use, and then shared by the labels of each show that is built. The copy in
// the assets folder wins; the system path is taken only when that file does not exist.
std::shared_ptr<const Font> BenchFont() {
    static const std::shared_ptr<const Font> font = [] {
        const std::filesystem::path built = std::filesystem::path(ENCORE_ASSETS_DIR) / "fonts" / "DejaVuSans.ttf";
        const std::filesystem::path system = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
        return std::shared_ptr<const Font>(Font::LoadFromFile(std::filesystem::exists(built) ? built : system));
    }();
    return font;
}

// Makes a new material on each call, so the stage and the two dancers do not share one.
std::shared_ptr<Material> LitMaterial(const glm::vec4& color) {
    auto material = std::make_shared<Material>();
    material->baseColor = color;
    return material;
}

std::shared_ptr<Sprite> PatternSprite(int seed) {
    auto texture = std::make_shared<Texture>(64, 64, TextureFormat::RGBA32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const float r = static_cast<float>((x * (seed + 3)) % 64) / 63.0f;
            const float g = static_cast<float>((y * (seed + 5)) % 64) / 63.0f;
            const bool inside = (x - 32) * (x - 32) + (y - 32) * (y - 32) < 30 * 30;
            texture->SetPixel(x, y, {r, g, 0.6f, inside ? 1.0f : 0.0f});
        }
    texture->Apply();
    auto sprite = Sprite::Create(texture, Rect{0.0f, 0.0f, 64.0f, 64.0f});
    // The outline tools/assetgen would write beside the sprite.
    sprite->outline =
        assetgen::VisibleOutline(64, 64, [&](int x, int y) { return texture->GetPixel(x, y).a * 255.0f >= 0.5f; });
    return sprite;
}

// A stage: a floor grid and a back wall, lit, with vertex colours (3600 triangles).
void AddStage(Engine& engine) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "stage";
    // Appends one nx by ny grid to the shared mesh. The vertex count at entry becomes the base of
    // its indices, so several grids can live in one mesh and one draw: the floor adds 41 x 31 =
    // 1271 vertices, and the wall's indices start at 1271.
    const auto grid = [&](int nx, int ny, const std::function<glm::vec3(float, float)>& place, glm::vec3 normal) {
        const auto base = static_cast<std::uint32_t>(mesh->positions.size());
        // Both loops include their end, because a row of nx cells has nx + 1 vertices. The index
        // step of nx + 1 further down relies on this order: i fastest, then j.
        for (int j = 0; j <= ny; ++j)
            for (int i = 0; i <= nx; ++i) {
                const float u = static_cast<float>(i) / static_cast<float>(nx);
                const float v = static_cast<float>(j) / static_cast<float>(ny);
                mesh->positions.push_back(place(u, v));
                mesh->normals.push_back(normal);
                mesh->uvs.emplace_back(u, v);
                mesh->colors.emplace_back(0.5f + 0.5f * u, 0.4f, 0.5f + 0.5f * v, 1.0f);
            }
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                // The four corners of a cell: a and b on this row, c and d on the next. In the
                // floor's first cell they are 0, 1, 41 and 42, giving the triangles 0, 42, 1 and
                // 0, 41, 42.
                const auto a = base + static_cast<std::uint32_t>(j * (nx + 1) + i);
                const auto b = a + 1, c = a + static_cast<std::uint32_t>(nx + 1), d = c + 1;
                mesh->indices.insert(mesh->indices.end(), {a, d, b, a, c, d});  // clockwise from the camera
            }
    };
    // The floor runs from z = -2 to z = 8 and the wall stands at z = 8, so they meet at the far
    // edge. The triangles add up to 40 x 30 x 2 + 30 x 20 x 2 = 3600.
    grid(40, 30, [](float u, float v) { return glm::vec3(-6.0f + 12.0f * u, 0.0f, -2.0f + 10.0f * v); }, {0, 1, 0});
    grid(30, 20, [](float u, float v) { return glm::vec3(-6.0f + 12.0f * u, 8.0f * v, 8.0f); }, {0, 0, -1});
    mesh->RecalculateBounds();
    auto& renderer = engine.CreateObject("Stage").AddComponent<MeshRenderer>();
    renderer.sharedMesh = mesh;
    renderer.sharedMaterials = {LitMaterial({1.0f, 1.0f, 1.0f, 1.0f})};
}

// A dancer-sized tube on a chain of 64 bones, two bones blended per ring (3024 triangles).
struct Dancer {
    // Borrowed pointers, with bone b at index b. The nodes belong to the scene, so a Dancer must
    // not be used after the World it was built in is gone.
    std::vector<Node*> bones;
};

// Builds the bone chain first and then the skin over it, in the same units: ring r sits at the
// height of bone r. Joint numbers, inverse bind matrices and the renderer's bone list all use the
// same index, so the three must be filled in the same order.
Dancer AddDancer(Engine& engine, const char* name, glm::vec3 position, const glm::vec4& color) {
    constexpr int kSides = 24;
    constexpr float kSegment = 1.8f / kBones;
    SceneObject& root = engine.CreateObject(name);
    root.GetNode().SetLocalPosition(position);
    Dancer dancer;
    Node* parent = &root.GetNode();
    auto mesh = std::make_shared<Mesh>();
    mesh->name = name;
    for (int b = 0; b < kBones; ++b) {
        SceneObject& bone = engine.CreateObject("Bone" + std::to_string(b), parent);
        // Each bone is a child of the one before, so the offsets add up: bone b stands at b x 1.8
        // / 64 above the root, and bone 63 at about 1.77. The first bone has no offset because the
        // root already carries the dancer's position.
        bone.GetNode().SetLocalPosition({0.0f, b == 0 ? 0.0f : kSegment, 0.0f});
        dancer.bones.push_back(&bone.GetNode());
        parent = &bone.GetNode();
        // The bind pose: bone b at height b * kSegment.
        mesh->inverseBindMatrices.push_back(glm::translate(glm::mat4(1.0f), {0.0f, -kSegment * b, 0.0f}));
    }
    for (int ring = 0; ring < kBones; ++ring) {
        const float y = kSegment * static_cast<float>(ring);
        const float radius = 0.18f + 0.08f * std::sin(static_cast<float>(ring) * 0.2f);
        for (int s = 0; s < kSides; ++s) {
            const float angle = glm::two_pi<float>() * static_cast<float>(s) / kSides;
            const glm::vec3 normal(std::cos(angle), 0.0f, std::sin(angle));
            mesh->positions.push_back(normal * radius + glm::vec3(0.0f, y, 0.0f));
            mesh->normals.push_back(normal);
            // Ring 10 follows bone 10 by 0.7 and bone 11 by 0.3. The last ring has no bone above
            // it, so both shares go to bone 63 and the weights still add up to 1.
            const auto next = static_cast<std::uint16_t>(std::min(ring + 1, kBones - 1));
            mesh->joints.emplace_back(static_cast<std::uint16_t>(ring), next, 0, 0);
            mesh->weights.emplace_back(0.7f, 0.3f, 0.0f, 0.0f);
        }
    }
    // Stops one ring short, since each band joins a ring to the one above it.
    for (int ring = 0; ring + 1 < kBones; ++ring)
        for (int s = 0; s < kSides; ++s) {
            const auto a = static_cast<std::uint32_t>(ring * kSides + s);
            // The modulo closes the tube: side 23 joins back to side 0 of the same ring rather
            // than running on into the next ring.
            const auto b = static_cast<std::uint32_t>(ring * kSides + (s + 1) % kSides);
            mesh->indices.insert(mesh->indices.end(), {a, b + kSides, b, a, a + kSides, b + kSides});
        }
    mesh->RecalculateBounds();
    auto& skinned = root.AddComponent<SkinnedMeshRenderer>();
    skinned.sharedMesh = mesh;
    skinned.sharedMaterials = {LitMaterial(color)};
    // In the order the bones were created, which is what the joint numbers in the mesh point into.
    for (Node* bone : dancer.bones) skinned.bones.emplace_back(bone);
    skinned.rootBone = Ref<Node>(dancer.bones.front());
    return dancer;
}

// Turns each bone by at most 0.03 radians about z, with a phase 0.3 radians further on per bone,
// so a wave runs along the chain. The turns accumulate from parent to child, and changing all 64
// local rotations means no frame can reuse the last pose.
void Sway(Dancer& dancer, float time) {
    for (size_t b = 0; b < dancer.bones.size(); ++b)
        dancer.bones[b]->SetLocalRotation(
            glm::angleAxis(0.03f * std::sin(time * 3.0f + static_cast<float>(b) * 0.3f), glm::vec3(0.0f, 0.0f, 1.0f)));
}

Canvas& AddCanvas(Engine& engine) {
    auto& canvas = engine.CreateObject("Canvas").AddComponent<Canvas>();
    return canvas;
}

// Anchors and pivot are all put on the parent's (0, 0) corner, so the rectangle's position and
// size can be handed over unchanged as anchoredPosition and sizeDelta.
Image& AddImage(Engine& engine, Canvas& canvas, const Rect& rect, std::shared_ptr<const Sprite> sprite) {
    SceneObject& object = engine.CreateObject("Image", &canvas.GetNode());
    RectData& data = object.GetNode().Rect();
    data.anchorMin = data.anchorMax = data.pivot = {0.0f, 0.0f};
    data.anchoredPosition = rect.Position();
    data.sizeDelta = rect.Size();
    auto& image = object.AddComponent<Image>();
    image.sprite = std::move(sprite);
    return image;
}

// A fresh engine for one run of a benchmark, with its renderer attached to the shared window.
// Callers must check attached before drawing: it is false when there is no usable GL, and the
// benchmarks then skip with an error instead of failing.
struct World {
    World() {
        Platform::SetScreenSize(kWidth, kHeight);
        renderer = &engine.GetSubsystem<Renderer>();
        attached = renderer->Attach(BenchWindow());
    }
    Engine engine;
    // Borrowed from the engine above, so it is valid only as long as this World.
    Renderer* renderer = nullptr;
    bool attached = false;
};

// Closes a frame in each timed loop. glFinish blocks until the GL work is complete; without it the
// time would cover little more than queueing commands. Both sides of a ratio pay for it alike.
void FinishFrame() {
    BenchWindow().Present();
    glFinish();
}

void BM_ClearAndPresent(benchmark::State& state) {
    World world;
    if (!world.attached) return state.SkipWithError("no GL context");
    // No engine step runs in this benchmark, so the context has to be made current by hand before
    // the raw GL calls.
    BenchWindow().MakeCurrent();
    float shade = 0.0f;
    for (auto _ : state) {
        // Climbs by 0.01 and falls back to 0 once past 0.9, so each clear uses another colour than
        // the frame before.
        shade = shade > 0.9f ? 0.0f : shade + 0.01f;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(shade, 0.3f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        FinishFrame();
    }
}

// Left by the latest run of BM_ShowFrame for main to print.
int g_showCanvasDrawCalls = 0;

// The show's frame: camera, a stage light and a rim light, stage, two swaying dancers, 40 particles and the HUD
// canvas.
struct Show {
    // The one part of the scene the callers move themselves, through Sway; the rest advances with
    // Engine::Step.
    std::vector<Dancer> dancers;
};

// Shared by the show frame, its GL reference and the memory measurement, so all three work on the
// same scene. A change here moves the figures of each of them.
Show BuildShow(Engine& engine) {
    SceneObject& cameraObject = engine.CreateObject("Main Camera");
    cameraObject.SetTag("MainCamera");
    cameraObject.GetNode().SetLocalPosition({0.0f, 1.6f, -4.5f});
    cameraObject.GetNode().SetLocalEulerAngles({8.0f, 0.0f, 0.0f});
    cameraObject.AddComponent<Camera>().backgroundColor = {0.1f, 0.05f, 0.15f, 1.0f};
    SceneObject& light = engine.CreateObject("Light");
    light.GetNode().SetLocalEulerAngles({50.0f, 30.0f, 0.0f});
    light.AddComponent<Light>();
    SceneObject& rim = engine.CreateObject("Rim Light");
    rim.GetNode().SetLocalEulerAngles({30.0f, 210.0f, 0.0f});
    Light& rimLight = rim.AddComponent<Light>();
    rimLight.color = {0.5f, 0.55f, 1.0f, 1.0f};
    rimLight.intensity = 0.8f;

    AddStage(engine);
    Show show;
    show.dancers = {AddDancer(engine, "Dancer", {-0.8f, 0.0f, 0.0f}, {0.9f, 0.5f, 0.6f, 1.0f}),
                    AddDancer(engine, "Teacher", {0.8f, 0.0f, 0.5f}, {0.5f, 0.6f, 0.9f, 1.0f})};

    auto& emitter = engine.CreateObject("Money").AddComponent<ParticleEmitter>();
    emitter.GetNode().SetLocalPosition({0.0f, 2.5f, 0.0f});
    emitter.emissionRate = 0.0f;  // the 40 below, and no more
    // Far longer than a run: at 1/60 s a step, 1000 s is 60,000 frames, so the particle count
    // holds at 40 while frames are timed. The settings come before Emit so that they apply to
    // these particles.
    emitter.startLifetime = 1000.0f;
    emitter.startSpeed = 0.3f;
    emitter.startSize = 0.15f;
    emitter.spreadAngle = 120.0f;
    emitter.sprite = PatternSprite(7);
    emitter.Emit(40);

    // The HUD: 60 images over six textures (a top bar, buttons, icons) and 10 labels.
    Canvas& canvas = AddCanvas(engine);
    std::vector<std::shared_ptr<Sprite>> sprites;
    for (int i = 0; i < 6; ++i) sprites.push_back(PatternSprite(i));
    for (int i = 0; i < 60; ++i) {
        const float x = 20.0f + static_cast<float>(i % 6) * 120.0f;
        const float y = 100.0f + static_cast<float>(i / 6) * 120.0f;
        // Ten images in a row share a texture: 0 to 9 take the first sprite, 50 to 59 the last.
        // Image 13 lands in column 1, row 2, at (140, 340), with the second sprite. Mixing the
        // sprites from image to image would break up the runs that a canvas batch can join.
        AddImage(engine, canvas, {x, y, 100.0f, 100.0f}, sprites[static_cast<size_t>(i / 10)]);
    }
    // Two columns, five rows, going down from 1250 in steps of 50: label 3 sits at (380, 1200) and
    // reads "Level 4  $4000". Each text is different, so no label is a copy of another.
    for (int i = 0; i < 10; ++i) {
        SceneObject& label = engine.CreateObject("Label", &canvas.GetNode());
        RectData& data = label.GetNode().Rect();
        data.anchorMin = data.anchorMax = data.pivot = {0.0f, 0.0f};
        data.anchoredPosition = {20.0f + static_cast<float>(i % 2) * 360.0f,
                                 1250.0f - static_cast<float>(i / 2) * 50.0f};
        data.sizeDelta = {340.0f, 44.0f};
        auto& text = label.AddComponent<Text>();
        text.font = BenchFont();
        text.fontSize = 30;
        text.text = "Level " + std::to_string(i + 1) + "  $" + std::to_string(1000 * (i + 1));
    }

    return show;
}

// Steps by a fixed 1/60 s whatever a frame really takes, so a slow machine draws the same sequence
// of poses as a fast one.
void BM_ShowFrame(benchmark::State& state) {
    World world;
    if (!world.attached) return state.SkipWithError("no GL context");
    Engine& engine = world.engine;
    Show show = BuildShow(engine);
    std::vector<Dancer>& dancers = show.dancers;

    float time = 0.0f;
    engine.Step(1.0f / 60.0f);  // first uploads outside the timing
    // Taken after the warm-up step, so the counter reported below is only what the timed frames
    // uploaded.
    const int uploadsBefore = world.renderer->Cache()->TextureUploads();
    for (auto _ : state) {
        time += 1.0f / 60.0f;
        for (Dancer& dancer : dancers) Sway(dancer, time);
        engine.Step(1.0f / 60.0f);
        FinishFrame();
    }
    // Nothing changes on the GPU side from frame to frame: no texture goes up again.
    state.counters["texture_uploads"] = world.renderer->Cache()->TextureUploads() - uploadsBefore;
    // The stats describe the last frame alone, so these are counts per frame, not totals over the
    // run.
    g_showCanvasDrawCalls = world.renderer->LastFrameStats().canvasDrawCalls;
    state.counters["draw_calls"] = world.renderer->LastFrameStats().drawCalls;
    state.counters["triangles"] = world.renderer->LastFrameStats().triangles;
    state.counters["canvas_draw_calls"] = g_showCanvasDrawCalls;
    // Optional and outside the timed loop: when the variable is set, its value is the path the
    // last frame is written to.
    if (std::getenv("ENCORE_BENCH_SHOT")) (void)world.renderer->SaveScreenshot(std::getenv("ENCORE_BENCH_SHOT"));
}

// The minimal reference: one show frame's GL calls are recorded on their way to the driver (the state, the
// uniforms with their values, the draws), and played back with nothing else. Uploads (buffer and texture data)
// are not recorded: the playback draws from what the recorded frame left on the GPU.
namespace record {

// One closure per GL call, in the order issued. It fills between Install and Remove, and the order
// must be kept, because each draw depends on the state set before it.
std::vector<std::function<void()>> g_calls;
// Raised when the recorded frame specifies a buffer or texture store anew; the caller then throws
// the recording away and tries another frame.
bool g_uploaded = false;
// Counts glDrawElements only, the one draw entry point the recorder replaces.
int g_draws = 0;

// libepoxy calls GL through global function pointers named epoxy_gl..., so swapping a pointer
// diverts the calls made through it. These variables hold the real ones. They are globals because
// the replacements must be lambdas without captures to convert to plain function pointers.
#define ENCORE_SAVED(name) decltype(epoxy_##name) g_##name = nullptr
ENCORE_SAVED(glUseProgram);
ENCORE_SAVED(glBindVertexArray);
ENCORE_SAVED(glBindBuffer);
ENCORE_SAVED(glVertexAttribPointer);
ENCORE_SAVED(glEnableVertexAttribArray);
ENCORE_SAVED(glDisableVertexAttribArray);
ENCORE_SAVED(glVertexAttrib4f);
ENCORE_SAVED(glActiveTexture);
ENCORE_SAVED(glBindTexture);
ENCORE_SAVED(glTexParameteri);
ENCORE_SAVED(glUniform1i);
ENCORE_SAVED(glUniform1f);
ENCORE_SAVED(glUniform3fv);
ENCORE_SAVED(glUniform4fv);
ENCORE_SAVED(glUniformMatrix3fv);
ENCORE_SAVED(glUniformMatrix4fv);
ENCORE_SAVED(glUniformMatrix4x3fv);
ENCORE_SAVED(glEnable);
ENCORE_SAVED(glDisable);
ENCORE_SAVED(glDepthMask);
ENCORE_SAVED(glDepthFunc);
ENCORE_SAVED(glCullFace);
ENCORE_SAVED(glFrontFace);
ENCORE_SAVED(glBlendFuncSeparate);
ENCORE_SAVED(glColorMask);
ENCORE_SAVED(glStencilMask);
ENCORE_SAVED(glScissor);
ENCORE_SAVED(glViewport);
ENCORE_SAVED(glBindFramebuffer);
ENCORE_SAVED(glClearColor);
ENCORE_SAVED(glClear);
ENCORE_SAVED(glDrawElements);
ENCORE_SAVED(glBlitFramebuffer);
ENCORE_SAVED(glBufferData);
ENCORE_SAVED(glBufferSubData);
ENCORE_SAVED(glTexImage2D);
ENCORE_SAVED(glTexSubImage2D);
ENCORE_SAVED(glFlush);
#undef ENCORE_SAVED

// Records the call with its arguments (copied now) and passes it on.
#define ENCORE_PASS(name, params, args)     \
    epoxy_##name = [] params {              \
        auto call = [=] { g_##name args; }; \
        g_calls.emplace_back(call);         \
        call();                             \
    }
// For uniforms passed by pointer: the caller's array may be gone by playback, so the values
// themselves are copied into the closure. n counts vectors or matrices and count the floats in
// each, so two 4 x 4 matrices copy 2 x 16 = 32 floats.
#define ENCORE_PASS_VALUES(name, count, type, tail)                                 \
    epoxy_##name = [](GLint location, GLsizei n, tail##_PARAM const type* values) { \
        std::vector<type> copy(values, values + static_cast<size_t>(n) * (count));  \
        auto call = [=] { g_##name(location, n, tail##_ARG copy.data()); };         \
        g_calls.emplace_back(call);                                                 \
        call();                                                                     \
    }
#define VEC_PARAM
#define VEC_ARG
// Matrix uniforms take a transpose flag between the count and the values, and the vector ones do
// not. The comma is part of the macro, so the empty VEC pair leaves a valid parameter list.
#define MAT_PARAM GLboolean transpose,
#define MAT_ARG transpose,

// Saves the real entry points, empties the last recording, then puts the recorders in place. It
// must be paired with Remove: a second Install without one would save the recorders as the real
// functions, and each call would then call itself without end.
void Install() {
#define ENCORE_SAVE(name) g_##name = epoxy_##name
    ENCORE_SAVE(glUseProgram);
    ENCORE_SAVE(glBindVertexArray);
    ENCORE_SAVE(glBindBuffer);
    ENCORE_SAVE(glVertexAttribPointer);
    ENCORE_SAVE(glEnableVertexAttribArray);
    ENCORE_SAVE(glDisableVertexAttribArray);
    ENCORE_SAVE(glVertexAttrib4f);
    ENCORE_SAVE(glActiveTexture);
    ENCORE_SAVE(glBindTexture);
    ENCORE_SAVE(glTexParameteri);
    ENCORE_SAVE(glUniform1i);
    ENCORE_SAVE(glUniform1f);
    ENCORE_SAVE(glUniform3fv);
    ENCORE_SAVE(glUniform4fv);
    ENCORE_SAVE(glUniformMatrix3fv);
    ENCORE_SAVE(glUniformMatrix4fv);
    ENCORE_SAVE(glUniformMatrix4x3fv);
    ENCORE_SAVE(glEnable);
    ENCORE_SAVE(glDisable);
    ENCORE_SAVE(glDepthMask);
    ENCORE_SAVE(glDepthFunc);
    ENCORE_SAVE(glCullFace);
    ENCORE_SAVE(glFrontFace);
    ENCORE_SAVE(glBlendFuncSeparate);
    ENCORE_SAVE(glColorMask);
    ENCORE_SAVE(glStencilMask);
    ENCORE_SAVE(glScissor);
    ENCORE_SAVE(glViewport);
    ENCORE_SAVE(glBindFramebuffer);
    ENCORE_SAVE(glClearColor);
    ENCORE_SAVE(glClear);
    ENCORE_SAVE(glDrawElements);
    ENCORE_SAVE(glBlitFramebuffer);
    ENCORE_SAVE(glBufferData);
    // The two sub-data calls are saved and restored but not replaced. They go straight to the
    // driver and do not raise g_uploaded, so a frame that only refills existing stores can still
    // be accepted.
    ENCORE_SAVE(glBufferSubData);
    ENCORE_SAVE(glTexImage2D);
    ENCORE_SAVE(glTexSubImage2D);
    ENCORE_SAVE(glFlush);
#undef ENCORE_SAVE
    g_calls.clear();
    g_uploaded = false;
    g_draws = 0;
    ENCORE_PASS(glUseProgram, (GLuint program), (program));
    ENCORE_PASS(glBindVertexArray, (GLuint array), (array));
    ENCORE_PASS(glBindBuffer, (GLenum target, GLuint buffer), (target, buffer));
    // The pointer is kept as a bare value, not the data behind it. That works for an offset into a
    // bound buffer, which stays good at playback, but not for client memory. The same goes for the
    // indices of glDrawElements.
    ENCORE_PASS(glVertexAttribPointer,
                (GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride, const void* pointer),
                (index, size, type, normalized, stride, pointer));
    ENCORE_PASS(glEnableVertexAttribArray, (GLuint index), (index));
    ENCORE_PASS(glDisableVertexAttribArray, (GLuint index), (index));
    ENCORE_PASS(glVertexAttrib4f, (GLuint index, GLfloat x, GLfloat y, GLfloat z, GLfloat w), (index, x, y, z, w));
    ENCORE_PASS(glActiveTexture, (GLenum unit), (unit));
    ENCORE_PASS(glBindTexture, (GLenum target, GLuint texture), (target, texture));
    ENCORE_PASS(glTexParameteri, (GLenum target, GLenum name, GLint value), (target, name, value));
    ENCORE_PASS(glUniform1i, (GLint location, GLint value), (location, value));
    ENCORE_PASS(glUniform1f, (GLint location, GLfloat value), (location, value));
    // The number is the floats per element: a 3 x 3 matrix has 9, and a 4x3 one has 12 (four
    // columns of three).
    ENCORE_PASS_VALUES(glUniform3fv, 3, GLfloat, VEC);
    ENCORE_PASS_VALUES(glUniform4fv, 4, GLfloat, VEC);
    ENCORE_PASS_VALUES(glUniformMatrix3fv, 9, GLfloat, MAT);
    ENCORE_PASS_VALUES(glUniformMatrix4fv, 16, GLfloat, MAT);
    ENCORE_PASS_VALUES(glUniformMatrix4x3fv, 12, GLfloat, MAT);
    ENCORE_PASS(glEnable, (GLenum cap), (cap));
    ENCORE_PASS(glDisable, (GLenum cap), (cap));
    ENCORE_PASS(glDepthMask, (GLboolean on), (on));
    ENCORE_PASS(glDepthFunc, (GLenum func), (func));
    ENCORE_PASS(glCullFace, (GLenum face), (face));
    ENCORE_PASS(glFrontFace, (GLenum mode), (mode));
    ENCORE_PASS(glBlendFuncSeparate, (GLenum a, GLenum b, GLenum c, GLenum d), (a, b, c, d));
    ENCORE_PASS(glColorMask, (GLboolean r, GLboolean g, GLboolean b, GLboolean a), (r, g, b, a));
    ENCORE_PASS(glStencilMask, (GLuint mask), (mask));
    ENCORE_PASS(glScissor, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h));
    ENCORE_PASS(glViewport, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h));
    ENCORE_PASS(glBindFramebuffer, (GLenum target, GLuint framebuffer), (target, framebuffer));
    ENCORE_PASS(glClearColor, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a));
    ENCORE_PASS(glClear, (GLbitfield mask), (mask));
    // The frame queue's flush at the end of the frame (none within it) is played back too.
    ENCORE_PASS(glFlush, (), ());
    // Written out instead of using ENCORE_PASS so that it can count the draw as well.
    epoxy_glDrawElements = [](GLenum mode, GLsizei count, GLenum type, const void* indices) {
        auto call = [=] { g_glDrawElements(mode, count, type, indices); };
        g_calls.emplace_back(call);
        ++g_draws;
        call();
    };
    ENCORE_PASS(
        glBlitFramebuffer,
        (GLint a, GLint b, GLint c, GLint d, GLint e, GLint f, GLint g, GLint h, GLbitfield mask, GLenum filter),
        (a, b, c, d, e, f, g, h, mask, filter));
    // Uploads go through unrecorded; a frame that re-specifies a store is not a fair one to play back.
    epoxy_glBufferData = [](GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
        g_uploaded = true;
        g_glBufferData(target, size, data, usage);
    };
    epoxy_glTexImage2D = [](GLenum target, GLint level, GLint internal, GLsizei w, GLsizei h, GLint border,
                            GLenum format, GLenum type, const void* pixels) {
        g_uploaded = true;
        g_glTexImage2D(target, level, internal, w, h, border, format, type, pixels);
    };
}

// Puts the real entry points back and leaves the recording and its flags for the caller. The list
// must match the one saved in Install: a pointer restored without having been saved would become
// null.
void Remove() {
#define ENCORE_RESTORE(name) epoxy_##name = g_##name
    ENCORE_RESTORE(glUseProgram);
    ENCORE_RESTORE(glBindVertexArray);
    ENCORE_RESTORE(glBindBuffer);
    ENCORE_RESTORE(glVertexAttribPointer);
    ENCORE_RESTORE(glEnableVertexAttribArray);
    ENCORE_RESTORE(glDisableVertexAttribArray);
    ENCORE_RESTORE(glVertexAttrib4f);
    ENCORE_RESTORE(glActiveTexture);
    ENCORE_RESTORE(glBindTexture);
    ENCORE_RESTORE(glTexParameteri);
    ENCORE_RESTORE(glUniform1i);
    ENCORE_RESTORE(glUniform1f);
    ENCORE_RESTORE(glUniform3fv);
    ENCORE_RESTORE(glUniform4fv);
    ENCORE_RESTORE(glUniformMatrix3fv);
    ENCORE_RESTORE(glUniformMatrix4fv);
    ENCORE_RESTORE(glUniformMatrix4x3fv);
    ENCORE_RESTORE(glEnable);
    ENCORE_RESTORE(glDisable);
    ENCORE_RESTORE(glDepthMask);
    ENCORE_RESTORE(glDepthFunc);
    ENCORE_RESTORE(glCullFace);
    ENCORE_RESTORE(glFrontFace);
    ENCORE_RESTORE(glBlendFuncSeparate);
    ENCORE_RESTORE(glColorMask);
    ENCORE_RESTORE(glStencilMask);
    ENCORE_RESTORE(glScissor);
    ENCORE_RESTORE(glViewport);
    ENCORE_RESTORE(glBindFramebuffer);
    ENCORE_RESTORE(glClearColor);
    ENCORE_RESTORE(glClear);
    ENCORE_RESTORE(glDrawElements);
    ENCORE_RESTORE(glBlitFramebuffer);
    ENCORE_RESTORE(glBufferData);
    ENCORE_RESTORE(glBufferSubData);
    ENCORE_RESTORE(glTexImage2D);
    ENCORE_RESTORE(glTexSubImage2D);
    ENCORE_RESTORE(glFlush);
#undef ENCORE_RESTORE
}

#undef ENCORE_PASS
#undef ENCORE_PASS_VALUES
#undef VEC_PARAM
#undef VEC_ARG
#undef MAT_PARAM
#undef MAT_ARG

}  // namespace record

// Fragments per screen pixel of one show frame, by layer: every draw of the frame counts the fragments it writes
// into the stencil buffer (the frame's clears zero it), for one layer at a time; then the counts are read back
// through the colour buffer, one full-screen pass per count.
namespace overdraw {

enum Layer : int { kOpaqueMeshes = 0, kBlendedScene, kCanvas, kLayerCount };
constexpr const char* kLayerNames[kLayerCount] = {"opaque meshes", "blended meshes and particles", "canvas"};
constexpr int kMostCounted = 64;

decltype(epoxy_glDrawElements) g_drawElements = nullptr;
decltype(epoxy_glEnable) g_enable = nullptr;
decltype(epoxy_glDisable) g_disable = nullptr;
bool g_blend = false;
bool g_depth = false;
int g_counted = kOpaqueMeshes;

void CountDraw(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    const Layer layer = !g_depth ? kCanvas : (g_blend ? kBlendedScene : kOpaqueMeshes);
    g_enable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 0, 0xFF);
    glStencilMask(0xFF);
    const GLenum pass = layer == g_counted ? GL_INCR : GL_KEEP;
    glStencilOp(GL_KEEP, GL_KEEP, pass);
    g_drawElements(mode, count, type, indices);
    g_disable(GL_STENCIL_TEST);
}

void Install(int layer) {
    g_drawElements = epoxy_glDrawElements;
    g_enable = epoxy_glEnable;
    g_disable = epoxy_glDisable;
    g_counted = layer;
    g_blend = false;
    g_depth = false;
    epoxy_glEnable = [](GLenum cap) {
        if (cap == GL_BLEND) g_blend = true;
        if (cap == GL_DEPTH_TEST) g_depth = true;
        g_enable(cap);
    };
    epoxy_glDisable = [](GLenum cap) {
        if (cap == GL_BLEND) g_blend = false;
        if (cap == GL_DEPTH_TEST) g_depth = false;
        g_disable(cap);
    };
    epoxy_glDrawElements = CountDraw;
}

void Remove() {
    epoxy_glDrawElements = g_drawElements;
    epoxy_glEnable = g_enable;
    epoxy_glDisable = g_disable;
}

// The stencil counts of the bound framebuffer summed over the screen, over its pixel count.
double ReadPerPixel() {
    static ShaderProgram program;
    if (!program.Valid() &&
        !program.Build("overdraw readout",
                       "#version 300 es\n"
                       "void main() {\n"
                       "    vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));\n"
                       "    gl_Position = vec4(p, 0.0, 1.0);\n"
                       "}\n",
                       "#version 300 es\n"
                       "precision mediump float;\n"
                       "uniform float uCount;\n"
                       "out vec4 fragColor;\n"
                       "void main() { fragColor = vec4(uCount / 255.0, 0.0, 0.0, 1.0); }\n"))
        return -1.0;
    glViewport(0, 0, kWidth, kHeight);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_STENCIL_TEST);
    glStencilMask(0x00);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    program.Use();
    glBindVertexArray(0);
    for (int count = 1; count <= kMostCounted; ++count) {
        // Exactly `count`; the last pass takes every pixel counted more often.
        glStencilFunc(count < kMostCounted ? GL_EQUAL : GL_LEQUAL, count, 0xFF);
        program.Set("uCount", static_cast<float>(count));
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    glDisable(GL_STENCIL_TEST);
    glStencilMask(0xFF);
    std::vector<std::uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    double sum = 0.0;
    for (size_t i = 0; i < pixels.size(); i += 4) sum += pixels[i];
    return sum / (static_cast<double>(kWidth) * kHeight);
}

}  // namespace overdraw

// The show frame's fragments per screen pixel for each layer, or nullopt without GL.
std::optional<std::array<double, overdraw::kLayerCount>> ShowFragmentsPerPixel() {
    World world;
    if (!world.attached) return std::nullopt;
    Show show = BuildShow(world.engine);
    world.engine.Step(1.0f / 60.0f);  // uploads and first-use programs outside the count
    FinishFrame();
    std::array<double, overdraw::kLayerCount> perPixel{};
    for (int layer = 0; layer < overdraw::kLayerCount; ++layer) {
        overdraw::Install(layer);
        world.engine.Step(0.0f);
        overdraw::Remove();
        perPixel[static_cast<size_t>(layer)] = overdraw::ReadPerPixel();
        FinishFrame();
    }
    return perPixel;
}

int g_referenceDraws = 0;
size_t g_referenceCalls = 0;

// Builds the same show, records the GL calls of one engine step and times only their playback. The
// recorded calls name programs, buffers and textures of this World, so they must be played while
// it is alive and dropped before it goes.
void BM_ShowReference(benchmark::State& state) {
    World world;
    if (!world.attached) return state.SkipWithError("no GL context");
    Engine& engine = world.engine;
    Show show = BuildShow(engine);
    float time = 0.0f;
    // One frame unrecorded first: it makes the uploads, and every GL entry point a frame uses is resolved before
    // the recorder stands in for it (an unresolved one's first call would land back in the recorder, again and
    // again, when this runs before the show frame does).
    engine.Step(1.0f / 60.0f);
    FinishFrame();
    // Settle the uploads and the canvas's stream buffer, then record a frame that uploads no new store.
    bool recorded = false;
    // A frame may still have to create or enlarge a store, so up to eight are tried. Each Install
    // drops the calls of the rejected frame before it.
    for (int attempt = 0; attempt < 8 && !recorded; ++attempt) {
        time += 1.0f / 60.0f;
        for (Dancer& dancer : show.dancers) Sway(dancer, time);
        record::Install();
        // Only the step lies between Install and Remove. Presenting is left out of the recording
        // because the playback loop calls FinishFrame itself, and would otherwise do that work
        // twice.
        engine.Step(1.0f / 60.0f);
        record::Remove();
        FinishFrame();
        // The draw count guards against accepting a frame that drew nothing, which would make the
        // reference look almost free.
        recorded = !record::g_uploaded && record::g_draws > 0;
    }
    if (!recorded) return state.SkipWithError("no frame without a store upload to play back");
    g_referenceDraws = record::g_draws;
    g_referenceCalls = record::g_calls.size();
    // Playback runs outside the engine, so nothing else makes the context current for it.
    BenchWindow().MakeCurrent();
    for (auto _ : state) {
        // The closures call the saved driver pointers directly, so nothing is recorded again and
        // the list does not grow while it is walked.
        for (const auto& call : record::g_calls) call();
        FinishFrame();
    }
    state.counters["draw_calls"] = record::g_draws;
    // Frees the copied uniform values and leaves no calls behind that refer to this World's GL
    // objects.
    record::g_calls.clear();
}

// -1 means the canvas benchmark has not run, for instance because a filter left it out; main then
// prints n/a.
int g_canvasDrawCalls = -1;

// Measured for its draw calls more than its time: all the images use one sprite, so the count
// shows how well the canvas batches them.
void BM_Canvas100Images(benchmark::State& state) {
    World world;
    if (!world.attached) return state.SkipWithError("no GL context");
    Engine& engine = world.engine;
    engine.CreateObject("Main Camera").AddComponent<Camera>();
    Canvas& canvas = AddCanvas(engine);
    const auto sprite = PatternSprite(1);
    // Ten columns by ten rows, with image 37 at (518, 390). At 70 x 120 in steps of 74 x 130 the
    // images do not overlap.
    for (int i = 0; i < 100; ++i)
        AddImage(engine, canvas,
                 {static_cast<float>(i % 10) * 74.0f, static_cast<float>(i / 10) * 130.0f, 70.0f, 120.0f}, sprite);
    for (auto _ : state) {
        engine.Step(1.0f / 60.0f);
        FinishFrame();
    }
    g_canvasDrawCalls = world.renderer->LastFrameStats().canvasDrawCalls;
    state.counters["canvas_draw_calls"] = g_canvasDrawCalls;
}

// The process's resident memory in bytes, 0 where /proc/self/statm cannot be read.
long ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    // The first two fields of statm are the total and the resident size, counted in pages. With
    // 4096-byte pages, 2500 resident pages come to 10,240,000 bytes.
    long size = 0, resident = 0;
    if (!(statm >> size >> resident)) return 0;
    return resident * sysconf(_SC_PAGESIZE);
}

// The process's peak resident memory in bytes.
long PeakResidentBytes() {
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
    return usage.ru_maxrss * 1024L;  // in kilobytes
}

struct PresentedRun {
    double growthPer1000 = 0.0;  // bytes
    double msPerFrame = 0.0;
    long peakBytes = 0;
    long waits = 0;  // frames the CPU waited for at the end of the next
};

// 2,000 show frames presented like the game's loop does (the money fountain on, so the particle count changes
// every frame): resident memory gained over the second 1,000, time per frame over both; nullopt without GL or
// /proc.
std::optional<PresentedRun> PresentedShowFrames() {
    World world;
    if (!world.attached || ResidentBytes() == 0) return std::nullopt;
    Show show = BuildShow(world.engine);
    if (auto* money = world.engine.FindObjectOfType<ParticleEmitter>()) {
        money->emissionRate = 40.0f;
        money->startLifetime = 1.0f;
        money->Play();
    }
    float time = 0.0f;
    auto frames = [&](int count) {
        for (int i = 0; i < count; ++i) {
            time += 1.0f / 60.0f;
            for (Dancer& dancer : show.dancers) Sway(dancer, time);
            world.engine.Step(1.0f / 60.0f);
            BenchWindow().Present();  // as the game's loop does, without waiting for the GPU
        }
    };
    const auto start = std::chrono::steady_clock::now();
    frames(1000);
    const long before = ResidentBytes();
    frames(1000);
    PresentedRun run;
    run.growthPer1000 = static_cast<double>(ResidentBytes() - before);
    run.msPerFrame = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / 2000;
    run.peakBytes = PeakResidentBytes();
    run.waits = world.renderer->Frames().Waits();
    return run;
}

BENCHMARK(BM_ClearAndPresent)->Apply(bench::FastestOf15);
BENCHMARK(BM_ShowFrame)->Apply(bench::FastestOf15);
BENCHMARK(BM_ShowReference)->Apply(bench::FastestOf15);
// One repetition is enough, since main prints this benchmark's draw call count and not its time.
BENCHMARK(BM_Canvas100Images)->Repetitions(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    bench::TimesReporter times;
    if (!bench::RunAll(argc, argv, times)) return 1;
    const auto frame = times.Fastest("BM_ShowFrame");
    const auto clear = times.Fastest("BM_ClearAndPresent");
    if (frame && clear)
        std::printf("show frame %.0f us, clear and present %.0f us (fastest of 15); show canvas draw calls %d\n",
                    *frame, *clear, g_showCanvasDrawCalls);
    bench::PrintRatio("render frame ratio", frame, clear);
    const auto reference = times.Fastest("BM_ShowReference");
    if (frame && reference)
        std::printf("show reference %.0f us (same draws straight through GL, %d draw calls, %zu GL calls)\n",
                    *reference, g_referenceDraws, g_referenceCalls);
    bench::PrintRatio("render renderer ratio", frame, reference);
    if (const auto perPixel = ShowFragmentsPerPixel()) {
        double total = 0.0;
        std::printf("show frame fragments per screen pixel:");
        for (int layer = 0; layer < overdraw::kLayerCount; ++layer) {
            std::printf(" %s %.2f,", overdraw::kLayerNames[layer], (*perPixel)[static_cast<size_t>(layer)]);
            total += (*perPixel)[static_cast<size_t>(layer)];
        }
        std::printf(" all %.2f\n", total);
    }
    if (const auto run = PresentedShowFrames())
        std::printf(
            "2,000 show frames presented without glFinish: %.2f ms a frame, resident memory growth per 1,000 frames "
            "%.0f KB, peak resident memory %.1f MB (frames the CPU waited for: %ld)\n",
            run->msPerFrame, run->growthPer1000 / 1024.0, static_cast<double>(run->peakBytes) / (1024.0 * 1024.0),
            run->waits);
    else
        std::printf("presented show frames: n/a\n");
    if (g_canvasDrawCalls >= 0)
        std::printf("canvas draw calls: %d\n", g_canvasDrawCalls);
    else
        std::printf("canvas draw calls: n/a\n");
    return bench::RunPinnedToTwoCores();
}
