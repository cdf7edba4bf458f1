/*
 * Draws one camera's meshes and particles into the bound framebuffer. Render clears the target and
 * fills m_view, which the gathering stages read for culling and distances. Mesh draws go into
 * member lists; the opaque list is sorted and drawn first, then transparent meshes are merged with
 * the emitters into m_blended so that both kinds blend in one order. The stages must keep Render's
 * sequence, because they rely on lists and GL state left by earlier ones. m_bound mirrors the GL
 * state set by mesh draws, and m_pass tells whether a lit program already has this pass's lights.
 */
#include "engine/render/ScenePass.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/media/Light.h"
#include "engine/media/Material.h"
#include "engine/media/MediaSystem.h"
#include "engine/media/MeshRenderer.h"
#include "engine/media/ParticleEmitter.h"
#include "engine/render/Shaders.h"

#include <epoxy/gl.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

namespace engine {
namespace {

// The range check comes before the shift because shifting by a negative amount or by 32 and more
// is undefined. Layer 5 tests bit 0x20; a layer outside 0 to 31 is not seen even with all mask
// bits set.
bool SeenBy(const Component& component, std::uint32_t cullingMask) {
    const int layer = component.Owner().Layer();
    return layer >= 0 && layer < 32 && (cullingMask & (1u << layer)) != 0;
}

}  // namespace

// Depth, with the stencil when the bound framebuffer has one: depth and stencil share each word of a packed
// buffer, so clearing the depth alone makes a driver read and rewrite every word to keep the stencil bits.
GLbitfield DepthClearBits() {
    GLint stencilBits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    // glClear obeys the stencil write mask, so a narrower mask left by earlier drawing would keep
    // some stencil bits through the clear.
    if (stencilBits > 0) glStencilMask(0xFF);
    return GL_DEPTH_BUFFER_BIT | (stencilBits > 0 ? GL_STENCIL_BUFFER_BIT : 0u);
}

namespace {

// Stands in for a renderer without a material. It is static because Draw keeps a plain pointer to
// it beyond the gathering stage.
const Material& DefaultMaterial() {
    static const Material material;
    return material;
}

}  // namespace

// Builds the plain lit variant and its skinned form up front, so that a broken mesh shader shows
// here; the other variants are compiled when a draw first needs them.
bool ScenePass::Init() {
    return Program(0) != nullptr && Program(kSkinned) != nullptr;
}

// Needs the GL context that owns the programs. Clearing m_failed lets Program try every variant
// again, and zeroing the pass marks makes rebuilt programs receive the lights again.
void ScenePass::Release() {
    for (ShaderProgram& program : m_programs) program.Release();
    m_failed.fill(false);
    m_lightsSentInPass.fill(0);
}

// `variant` is a sum of flags used directly as an array index, so it must stay below
// kVariantCount. Variant 5 (kSkinned + kCutoff) compiles with SKINNED, CUTOFF and MAX_LIGHTS 4
// defined. A failure is remembered, otherwise each draw of that variant would compile and log
// again.
const ShaderProgram* ScenePass::Program(unsigned variant) {
    ShaderProgram& program = m_programs[variant];
    if (program.Valid()) return &program;
    if (m_failed[variant]) return nullptr;
    std::string defines;
    if (variant & kSkinned) defines += "#define SKINNED\n";
    if (variant & kTextured) defines += "#define TEXTURED\n";
    if (variant & kCutoff) defines += "#define CUTOFF\n";
    if (variant & kUnlit) defines += "#define UNLIT\n";
    defines += fmt::format("#define MAX_LIGHTS {}\n", kMaxSceneLights);
    if (!program.Build(fmt::format("mesh variant {}", variant), shaders::kMeshVertex, shaders::kMeshFragment,
                       defines)) {
        m_failed[variant] = true;
        return nullptr;
    }
    return &program;
}

void ScenePass::Render(Camera& camera, const Rect& viewport, SceneStats& stats) {
    // An empty viewport returns before any GL state has changed, so there is nothing to restore.
    if (!PrepareTarget(camera, viewport)) return;
    m_view.view = camera.ViewMatrix();
    m_view.viewProj = camera.ProjectionMatrix() * m_view.view;
    m_view.position = camera.GetNode().Position();
    m_view.cullingMask = camera.cullingMask;
    // May be null. The gathering stages still empty their lists in that case, so the pass clears
    // the target and draws nothing instead of reusing pointers from the previous pass.
    auto* media = Engine::Current().FindSubsystem<MediaSystem>();

    GatherLights();
    GatherMeshes(media);
    DrawOpaque(stats);
    GatherBlended(media);
    DrawBlended(stats);
    RestoreState();
}

// The casts drop fractions, so a viewport 0.9 pixels wide counts as empty. glClear ignores the
// viewport but obeys the scissor and the write masks: the scissor keeps the clear inside this
// camera's rectangle, and the masks are opened first so that colour and depth are really cleared.
bool ScenePass::PrepareTarget(const Camera& camera, const Rect& viewport) {
    const auto x = static_cast<GLint>(viewport.x);
    const auto y = static_cast<GLint>(viewport.y);
    const auto width = static_cast<GLsizei>(viewport.width);
    const auto height = static_cast<GLsizei>(viewport.height);
    if (width < 1 || height < 1) return false;
    glViewport(x, y, width, height);
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, width, height);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    switch (camera.clearFlags) {
        case CameraClearFlags::SolidColor: {
            const glm::vec4& c = camera.backgroundColor;
            glClearColor(c.r, c.g, c.b, c.a);
            glClear(GL_COLOR_BUFFER_BIT | DepthClearBits());
            break;
        }
        case CameraClearFlags::Depth:
            glClear(DepthClearBits());
            break;
        case CameraClearFlags::Nothing:
            break;
    }
    return true;
}

// The directional lights that are on, in the order they were enabled, and the ambient colour. A light without a
// direction lights nothing and takes no place.
void ScenePass::GatherLights() {
    // A new pass number makes every entry of m_lightsSentInPass out of date, so each lit variant
    // gets the lights again on its first draw.
    ++m_pass;
    m_lightCount = 0;
    m_toLight.fill(glm::vec3(0.0f));
    m_lightColor.fill(glm::vec3(0.0f));
    int directional = 0;
    for (Light* light : Light::ActiveLights()) {
        if (light->type != LightType::Directional) continue;
        const glm::vec3 direction = light->Direction();
        // Written as a negated comparison so that a NaN length is skipped too, along with zero,
        // before the normalize below.
        if (!(glm::length(direction) > 0.0f)) continue;
        ++directional;
        // Goes on counting instead of stopping, so that the warning can give the full number: with
        // six usable lights the first four fill the slots and the message reports 6 and 4.
        if (m_lightCount == kMaxSceneLights) continue;
        const auto slot = static_cast<size_t>(m_lightCount++);
        // Stored pointing from the surface towards the light, as the shader's dot product with the
        // normal expects.
        m_toLight[slot] = -glm::normalize(direction);
        m_lightColor[slot] = glm::vec3(light->color) * light->intensity;
    }
    if (directional > kMaxSceneLights && !m_warnedTooManyLights) {
        Log::Warning("{} directional lights are on; meshes are lit by the first {} only", directional,
                     kMaxSceneLights);
        m_warnedTooManyLights = true;
    }
    m_ambient = glm::vec3(Light::ambientColor);
}

// One draw per submesh of every enabled renderer the camera sees, into the opaque or the transparent list.
void ScenePass::GatherMeshes(MediaSystem* media) {
    m_opaque.clear();
    m_transparent.clear();
    if (media == nullptr) return;
    for (const Ref<RendererBase>& ref : media->renderers) {
        RendererBase* renderer = ref.get();
        if (renderer == nullptr || !renderer->IsActiveAndEnabled() || !SeenBy(*renderer, m_view.cullingMask)) continue;
        const std::shared_ptr<const Mesh> mesh = renderer->DrawnMesh();
        if (!mesh) continue;
        const GpuMesh* gpu = m_cache.MeshFor(*mesh);
        if (!gpu) continue;
        const glm::vec3 center = renderer->GetNode().TransformPoint(mesh->bounds.center);
        const float distance = glm::length(center - m_view.position);
        // A null skin makes DrawMesh choose the unskinned variant, even for a mesh that has bone
        // weights.
        const std::vector<glm::mat4>* skin = gpu->skinned ? renderer->DrawnSkin() : nullptr;
        // A mesh without submeshes still gets one draw, covering its whole index range.
        const size_t submeshCount = std::max<size_t>(mesh->submeshes.size(), 1);
        for (size_t s = 0; s < submeshCount; ++s) {
            Draw draw;
            draw.renderer = renderer;
            draw.mesh = gpu;
            draw.skin = skin;
            if (mesh->submeshes.empty()) {
                draw.indexCount = gpu->indexCount;
            } else {
                const SubMesh& sub = mesh->submeshes[s];
                // Keeps the range inside the index buffer. With 300 indices, a submesh starting at
                // 240 with 90 indices is cut to 60; one starting at 400 is moved to 300, is left
                // with 0 and is skipped below.
                draw.indexStart = static_cast<int>(std::min<std::uint32_t>(sub.indexStart, gpu->indexCount));
                draw.indexCount = std::min(static_cast<int>(sub.indexCount), gpu->indexCount - draw.indexStart);
            }
            if (draw.indexCount <= 0) continue;
            const std::shared_ptr<const Material> material = renderer->MaterialFor(s);
            draw.material = material ? material.get() : &DefaultMaterial();
            draw.distance = distance;
            (draw.material->transparent ? m_transparent : m_opaque).push_back(draw);
        }
    }
}

// Near to far, so that hidden pixels fail the depth test before they are shaded.
void ScenePass::DrawOpaque(SceneStats& stats) {
    m_bound = Bound{};
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    std::stable_sort(m_opaque.begin(), m_opaque.end(),
                     [](const Draw& a, const Draw& b) { return a.distance < b.distance; });
    for (const Draw& draw : m_opaque) DrawMesh(draw, stats);
}

// Transparent meshes and the emitters with particles, in blending order: by sorting layer, order in the layer,
// then far to near (meshes before particles among equals).
void ScenePass::GatherBlended(MediaSystem* media) {
    m_blended.clear();
    for (size_t i = 0; i < m_transparent.size(); ++i) {
        const Drawable& drawable = *m_transparent[i].renderer;
        // Entries refer to m_transparent and m_emitters by index, so neither list may be reordered
        // or refilled before DrawBlended is done.
        m_blended.push_back({drawable.SortingLayerIndex(), drawable.sortingOrder, false, m_transparent[i].distance, i});
    }
    m_emitters.clear();
    if (media != nullptr) {
        for (const Ref<ParticleEmitter>& ref : media->emitters) {
            ParticleEmitter* emitter = ref.get();
            if (emitter == nullptr || !emitter->IsActiveAndEnabled() || emitter->ParticleCount() == 0 ||
                !SeenBy(*emitter, m_view.cullingMask))
                continue;
            // Measured to the emitter's node, not to its particles; the particles of an emitter
            // are not sorted among themselves here.
            const float distance = glm::length(emitter->GetNode().Position() - m_view.position);
            m_blended.push_back(
                {emitter->SortingLayerIndex(), emitter->sortingOrder, true, distance, m_emitters.size()});
            m_emitters.push_back(emitter);
        }
    }
    std::stable_sort(m_blended.begin(), m_blended.end(), [](const Blended& a, const Blended& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        // Kind is compared before distance: within one layer and order, a mesh 2 units away is
        // still blended before an emitter 50 units away. Distance only decides between two meshes
        // or two emitters.
        if (a.particles != b.particles) return !a.particles;
        return a.distance > b.distance;
    });
}

void ScenePass::DrawBlended(SceneStats& stats) {
    if (m_blended.empty()) return;
    glEnable(GL_BLEND);
    // Alpha has its own factors so that the target collects coverage: 0.5 drawn over 0.5 gives 0.5
    // + 0.5 * 0.5 = 0.75, where the colour factors would give 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Blended surfaces are tested against the opaque depth but do not write their own, so they
    // cannot hide what is blended after them.
    glDepthMask(GL_FALSE);
    const glm::mat4 cameraToWorld = glm::inverse(m_view.view);
    // The loop header has no step: a mesh moves i by one, and a particle run moves it past all of
    // its emitters.
    for (size_t i = 0; i < m_blended.size();) {
        if (!m_blended[i].particles) {
            DrawMesh(m_transparent[m_blended[i].index], stats);
            ++i;
            continue;
        }
        // Emitters that follow one another share one run of quads.
        const int drawCallsBefore = m_quads.DrawCalls();
        glDisable(GL_CULL_FACE);
        m_quads.Begin(m_view.viewProj);
        for (; i < m_blended.size() && m_blended[i].particles; ++i)
            AddParticles(*m_emitters[m_blended[i].index], cameraToWorld, stats);
        m_quads.Flush();
        // DrawCalls is a running count, so the difference is taken after Flush to include the
        // draws that Flush issues.
        stats.drawCalls += m_quads.DrawCalls() - drawCallsBefore;
        // The batch has used its own program and vertex data, so the next mesh must set its
        // program and constant colour again. Culling is recorded as off because it was disabled
        // before the run.
        m_bound = Bound{.faces = Faces::Both};
    }
}

void ScenePass::RestoreState() {
    // With no vertex array bound, a later index buffer binding cannot alter the last mesh's array.
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
}

void ScenePass::DrawMesh(const Draw& draw, SceneStats& stats) {
    const bool skinning = draw.skin != nullptr;
    const Material& material = *draw.material;
    unsigned variant = 0;
    if (skinning) variant |= kSkinned;
    if (material.baseColorTexture) variant |= kTextured;
    if (material.alphaCutoff > 0.0f) variant |= kCutoff;
    if (material.unlit) variant |= kUnlit;
    const ShaderProgram* program = Program(variant);
    if (program == nullptr) return;
    // glUniform calls write to the program in use, so the switch has to come before the first Set.
    if (m_bound.program != program) {
        program->Use();
        m_bound.program = program;
    }

    const glm::mat4 model = draw.renderer->GetNode().LocalToWorld();
    program->Set("uModel", model);
    program->Set("uViewProj", m_view.viewProj);
    program->Set("uBaseColor", material.baseColor);
    if (skinning) {
        // Bones past the renderer's list keep the bind pose.
        std::array<glm::mat4x3, kMaxShaderBones> bones;
        const std::vector<glm::mat4>& matrices = *draw.skin;
        const size_t count = std::min<size_t>(matrices.size(), kMaxShaderBones);
        for (size_t b = 0; b < count; ++b) bones[b] = glm::mat4x3(matrices[b]);
        // The program still holds the palette of the last skinned draw, so the rest is overwritten
        // with identity instead of leaving another renderer's bones there.
        std::fill(bones.begin() + static_cast<std::ptrdiff_t>(count), bones.end(), glm::mat4x3(1.0f));
        program->Set("uBones", std::span<const glm::mat4x3>(bones));
    }
    if (!material.unlit) {
        // The inverse transpose keeps normals perpendicular under uneven scale: a scale of (2, 1,
        // 1) gives factors (0.5, 1, 1). The shader normalizes the result.
        program->Set("uNormalMatrix", glm::mat3(glm::transpose(glm::inverse(model))));
        program->Set("uDoubleSided", material.doubleSided ? 1 : 0);
        if (m_lightsSentInPass[variant] != m_pass) {
            SetLights(*program);
            m_lightsSentInPass[variant] = m_pass;
        }
    }
    if (material.alphaCutoff > 0.0f) program->Set("uAlphaCutoff", material.alphaCutoff);
    if (material.baseColorTexture) {
        program->Set("uTexture", 0);
        const unsigned texture = m_cache.TextureFor(*material.baseColorTexture);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
    }

    // Front faces wind clockwise as the camera sees them (glTF's counter-clockwise faces, seen through our
    // left-handed axes); a mirroring scale turns them round. Double-sided materials keep both faces.
    if (material.doubleSided)
        SetFaces(Faces::Both);
    else
        SetFaces(glm::determinant(glm::mat3(model)) < 0.0f ? Faces::CounterClockwiseFront : Faces::ClockwiseFront);

    glBindVertexArray(draw.mesh->vertexArray);
    // Attributes a mesh does not have read as constants: white vertex colours, no bone influence.
    if (!draw.mesh->hasColors && !m_bound.whiteColors) {
        // A constant attribute value belongs to the context and not to the vertex array, so one
        // call serves the following meshes until m_bound is reset.
        glVertexAttrib4f(kAttrColor, 1.0f, 1.0f, 1.0f, 1.0f);
        m_bound.whiteColors = true;
    }
    // The start is given in bytes: index 30 becomes offset 120.
    glDrawElements(GL_TRIANGLES, draw.indexCount, GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<std::uintptr_t>(draw.indexStart) * sizeof(std::uint32_t)));
    ++stats.drawCalls;
    stats.triangles += draw.indexCount / 3;
}

void ScenePass::SetLights(const ShaderProgram& program) const {
    // All the slots, the unused ones zero: a frame with the same lights as the last then sends nothing.
    program.Set("uToLight", std::span<const glm::vec3>(m_toLight));
    program.Set("uLightColor", std::span<const glm::vec3>(m_lightColor));
    program.Set("uLightCount", m_lightCount);
    program.Set("uAmbient", m_ambient);
    // Sent along with the lights because it too is fixed for the pass, and the shader reads it
    // only when lighting double-sided surfaces.
    program.Set("uCameraPosition", m_view.position);
}

// From Unknown or Both, culling may be off, so it is enabled and its side set; between the two
// windings only the front face changes.
void ScenePass::SetFaces(Faces faces) {
    if (faces == m_bound.faces) return;
    if (faces == Faces::Both) {
        glDisable(GL_CULL_FACE);
    } else {
        if (m_bound.faces == Faces::Unknown || m_bound.faces == Faces::Both) {
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
        }
        glFrontFace(faces == Faces::CounterClockwiseFront ? GL_CCW : GL_CW);
    }
    m_bound.faces = faces;
}

// Needs an open m_quads run. A sprite takes precedence over the material and leaves the tint
// white; with neither, the quads are plain white times the particle colour.
void ScenePass::AddParticles(ParticleEmitter& emitter, const glm::mat4& cameraToWorld, SceneStats& stats) {
    // The camera's right and up axes in world space: billboards face the camera.
    const glm::vec3 right = glm::normalize(glm::vec3(cameraToWorld[0]));
    const glm::vec3 up = glm::normalize(glm::vec3(cameraToWorld[1]));
    unsigned texture = m_cache.WhiteTexture();
    glm::vec4 uv{0.0f, 0.0f, 1.0f, 1.0f};
    glm::vec4 tint{1.0f};
    if (emitter.sprite && emitter.sprite->GetTexture()) {
        texture = m_cache.TextureFor(*emitter.sprite->GetTexture());
        uv = emitter.sprite->UV();
    } else if (emitter.material) {
        tint = emitter.material->baseColor;
        if (emitter.material->baseColorTexture) texture = m_cache.TextureFor(*emitter.material->baseColorTexture);
    }
    const glm::mat4 toWorld = emitter.ParticleToWorld();
    for (const Particle& p : emitter.Particles()) {
        const glm::vec3 center(toWorld * glm::vec4(p.position, 1.0f));
        // Half extents: a particle of size 2 reaches 1 unit each way from its centre. Only the
        // centre goes through toWorld, so the emitter's scale does not change the quad's size.
        const glm::vec3 r = right * (p.size * 0.5f);
        const glm::vec3 u = up * (p.size * 0.5f);
        const glm::u8vec4 color = QuadBatch::PackColor(p.color * tint);
        m_quads.Add(texture, {{{center - r - u, {uv.x, uv.y}, color},
                               {center + r - u, {uv.z, uv.y}, color},
                               {center + r + u, {uv.z, uv.w}, color},
                               {center - r + u, {uv.x, uv.w}, color}}});
        stats.triangles += 2;
    }
}

}  // namespace engine
