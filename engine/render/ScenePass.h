#pragma once
// The 3D pass of one camera: opaque meshes (static and GPU-skinned) near to far, then transparent meshes and
// billboard particles back to front by sorting layer, order in the layer and distance (Drawable), lit by the
// ambient colour plus every active directional light, up to kMaxSceneLights in the order they were enabled
// (the rest are left out, with one warning per renderer).
// Back faces are culled unless the material is double-sided; front faces wind clockwise on screen.
#include "engine/media/Camera.h"
#include "engine/render/GpuCache.h"
#include "engine/render/QuadBatch.h"
#include "engine/render/ShaderProgram.h"

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <vector>

namespace engine {

// The clear bits for the depth of the bound framebuffer: GL_DEPTH_BUFFER_BIT, with GL_STENCIL_BUFFER_BIT when it
// has a stencil (an unsigned GLbitfield).
unsigned DepthClearBits();

// The most directional lights that light a mesh.
inline constexpr int kMaxSceneLights = 4;

class Material;
class MediaSystem;
class ParticleEmitter;
class RendererBase;

struct SceneStats {
    int drawCalls = 0;
    int triangles = 0;
};

class ScenePass {
public:
    ScenePass(GpuCache& cache, QuadBatch& quads) : m_cache(cache), m_quads(quads) {}

    bool Init();
    void Release();

    // Draws what `camera` sees into the bound framebuffer; `viewport` is in the framebuffer's pixels.
    void Render(Camera& camera, const Rect& viewport, SceneStats& stats);

    enum Variant : unsigned { kSkinned = 1, kTextured = 2, kCutoff = 4, kUnlit = 8, kVariantCount = 16 };
    // The mesh program of a variant, built on first use; nullptr when it does not build.
    const ShaderProgram* Program(unsigned variant);

private:
    struct Draw {
        RendererBase* renderer = nullptr;
        const GpuMesh* mesh = nullptr;
        const Material* material = nullptr;
        const std::vector<glm::mat4>* skin = nullptr;  // bone matrices of a skinned mesh
        int indexStart = 0;
        int indexCount = 0;
        float distance = 0.0f;  // from the camera, for sorting transparent draws
    };

    // The stages of Render, in order.
    bool PrepareTarget(const Camera& camera, const Rect& viewport);  // viewport, scissor, clears; false when empty
    void GatherLights();
    void GatherMeshes(MediaSystem* media);
    void DrawOpaque(SceneStats& stats);
    void GatherBlended(MediaSystem* media);
    void DrawBlended(SceneStats& stats);
    void RestoreState();

    void DrawMesh(const Draw& draw, SceneStats& stats);
    // Adds the emitter's particles to the open run of quads.
    void AddParticles(ParticleEmitter& emitter, const glm::mat4& cameraToWorld, SceneStats& stats);

    // What the mesh draws of this pass have set so far; each draw changes only what differs. Reset at the
    // start of every pass and whenever something else (the particles' quad batch) has drawn in between.
    enum class Faces { Unknown, Both, ClockwiseFront, CounterClockwiseFront };
    struct Bound {
        const ShaderProgram* program = nullptr;
        Faces faces = Faces::Unknown;
        bool whiteColors = false;  // the constant colour of meshes without vertex colours is set
    };
    void SetFaces(Faces faces);

    GpuCache& m_cache;
    QuadBatch& m_quads;
    // The camera of this pass.
    struct View {
        glm::mat4 view{1.0f};
        glm::mat4 viewProj{1.0f};
        glm::vec3 position{0.0f};
        std::uint32_t cullingMask = ~0u;
    };
    View m_view;
    Bound m_bound;
    std::array<ShaderProgram, kVariantCount> m_programs;
    std::array<bool, kVariantCount> m_failed{};
    // The lights of this pass, sent to each lit program once per pass (on its first draw).
    void SetLights(const ShaderProgram& program) const;
    int m_lightCount = 0;
    std::array<glm::vec3, kMaxSceneLights> m_toLight{};
    std::array<glm::vec3, kMaxSceneLights> m_lightColor{};
    glm::vec3 m_ambient{0.0f};
    unsigned m_pass = 0;
    std::array<unsigned, kVariantCount> m_lightsSentInPass{};
    bool m_warnedTooManyLights = false;
    std::vector<Draw> m_opaque;
    std::vector<Draw> m_transparent;
    // One transparent mesh draw or one emitter, in the order they are blended.
    struct Blended {
        int layer = 0;
        int order = 0;
        bool particles = false;
        float distance = 0.0f;
        size_t index = 0;  // into m_transparent or m_emitters
    };
    std::vector<Blended> m_blended;
    std::vector<ParticleEmitter*> m_emitters;
};

}  // namespace engine
