#include "engine/render/Prewarm.h"

#include "engine/media/Mesh.h"
#include "engine/media/Texture.h"
#include "engine/render/GpuCache.h"
#include "engine/render/QuadBatch.h"
#include "engine/render/ScenePass.h"

#include <epoxy/gl.h>

#include <array>
#include <memory>
#include <vector>

namespace engine {
namespace {

// One triangle with all three corners at one point, in the layout the cache makes for these lists.
std::shared_ptr<Mesh> PointTriangle(bool colors, bool skinned) {
    auto mesh = std::make_shared<Mesh>();
    mesh->positions.assign(3, glm::vec3(0.0f));
    mesh->normals.assign(3, glm::vec3(0.0f, 0.0f, -1.0f));
    mesh->uvs.assign(3, glm::vec2(0.0f));
    if (colors) mesh->colors.assign(3, glm::vec4(1.0f));
    if (skinned) {
        mesh->joints.assign(3, glm::u16vec4(0));
        mesh->weights.assign(3, glm::vec4(1.0f, 0.0f, 0.0f, 0.0f));
    }
    mesh->indices = {0, 1, 2};
    return mesh;
}

std::shared_ptr<Texture> WarmTexture(int size, TextureWrapMode wrap) {
    auto texture = std::make_shared<Texture>(size, size, TextureFormat::RGBA32);
    texture->SetWrapMode(wrap);
    texture->SetFilter(FilterMode::Bilinear);
    return texture;
}

// The depth and blending of each pass (ScenePass, CanvasPass).
enum class PassState { Opaque, Blended, CanvasBlended, CanvasOpaque };

void Apply(PassState state) {
    const bool depth = state == PassState::Opaque || state == PassState::Blended;
    const bool blend = state != PassState::Opaque && state != PassState::CanvasOpaque;
    if (depth) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(state == PassState::Opaque ? GL_TRUE : GL_FALSE);
    if (blend) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
}

void DrawTriangle(const GpuMesh& mesh) {
    glBindVertexArray(mesh.vertexArray);
    if (!mesh.hasColors) glVertexAttrib4f(kAttrColor, 1.0f, 1.0f, 1.0f, 1.0f);
    glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_INT, nullptr);
}

}  // namespace

PrewarmResult PrewarmDriver(ScenePass& scene, QuadBatch& quads, GpuCache& cache) {
    PrewarmResult result;
    // Sprites are clamped; their sizes are and are not powers of two (which the driver samples differently).
    const std::array textures{WarmTexture(4, TextureWrapMode::Clamp), WarmTexture(3, TextureWrapMode::Clamp)};
    // Plain and coloured vertices, each with and without bone influences.
    const std::array meshes{PointTriangle(false, false), PointTriangle(true, false), PointTriangle(false, true),
                            PointTriangle(true, true)};
    std::array<const GpuMesh*, 4> gpuMeshes{};
    for (size_t i = 0; i < meshes.size(); ++i) gpuMeshes[i] = cache.MeshFor(*meshes[i]);

    // The scene pass draws inside its camera's scissor box.
    GLint viewport[4] = {0, 0, 1, 1};
    glGetIntegerv(GL_VIEWPORT, viewport);
    glScissor(viewport[0], viewport[1], viewport[2], viewport[3]);
    glEnable(GL_SCISSOR_TEST);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    for (unsigned variant = 0; variant < ScenePass::kVariantCount; ++variant) {
        const ShaderProgram* program = scene.Program(variant);
        if (program == nullptr) continue;
        ++result.programs;
        // Textured meshes are built but not drawn: each texture kind would be another compile for every state,
        // and our models are coloured by their vertices.
        if ((variant & ScenePass::kTextured) != 0) continue;
        program->Use();
        const bool skinned = (variant & ScenePass::kSkinned) != 0;
        for (const GpuMesh* mesh : {gpuMeshes[skinned ? 2 : 0], gpuMeshes[skinned ? 3 : 1]}) {
            if (mesh == nullptr) continue;
            for (PassState state : {PassState::Opaque, PassState::Blended}) {
                Apply(state);
                DrawTriangle(*mesh);
                ++result.draws;
            }
        }
    }
    glBindVertexArray(0);

    // Quads: particles (blended over the scene's depth, in its scissor box), the canvas's blended and opaque runs
    // (clipped by a scissor box or not), each with the white texture of untextured quads and both kinds of sprite.
    glDisable(GL_CULL_FACE);
    std::vector<unsigned> quadTextures{cache.WhiteTexture()};
    for (const auto& texture : textures) quadTextures.push_back(cache.TextureFor(*texture));
    const QuadVertex corner{};
    const auto drawQuads = [&](PassState state) {
        Apply(state);
        quads.Begin(glm::mat4(1.0f));
        for (unsigned texture : quadTextures) {
            quads.Add(texture, {corner, corner, corner, corner});
            quads.Flush();
            ++result.draws;
        }
    };
    drawQuads(PassState::Blended);
    for (const bool clipped : {true, false}) {
        if (!clipped) glDisable(GL_SCISSOR_TEST);
        drawQuads(PassState::CanvasBlended);
        drawQuads(PassState::CanvasOpaque);
    }

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    return result;
}

}  // namespace engine
