#pragma once
// Collects textured, tinted quads and draws each run of quads that share a texture with one draw call.
// Quads are drawn in the order they were added; a change of texture (or Flush) ends a run.
#include "engine/media/Geometry.h"
#include "engine/render/ShaderProgram.h"

#include <glm/glm.hpp>
#include <glm/gtc/type_precision.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

struct QuadVertex {
    glm::vec3 position{0.0f};
    glm::vec2 uv{0.0f};
    glm::u8vec4 color{255};
};

class QuadBatch {
public:
    static constexpr int kMaxQuads = 4096;

    QuadBatch() = default;
    ~QuadBatch();
    QuadBatch(const QuadBatch&) = delete;
    QuadBatch& operator=(const QuadBatch&) = delete;

    bool Init();
    void Release();

    // A new frame: runs go into vertex stores the driver has finished reading. The renderer calls it once a frame.
    void BeginFrame();
    // Starts a run of quads seen through `viewProj` (the caller sets blending and depth state).
    void Begin(const glm::mat4& viewProj);
    // Corners in order bottom-left, bottom-right, top-right, top-left.
    void Add(unsigned texture, const std::array<QuadVertex, 4>& corners);
    // An axis-aligned quad in the z = 0 plane; uv is (uMin, vMin, uMax, vMax).
    void AddRect(unsigned texture, const Rect& rect, const glm::vec4& uv, const glm::vec4& color);
    // Draws what was added so far.
    void Flush();

    // Draw calls issued since the last ResetDrawCalls().
    [[nodiscard]] int DrawCalls() const { return m_drawCalls; }
    void ResetDrawCalls() { m_drawCalls = 0; }

    [[nodiscard]] static glm::u8vec4 PackColor(const glm::vec4& color);

private:
    static constexpr long kStoreBytes = static_cast<long>(kMaxQuads) * 4 * static_cast<long>(sizeof(QuadVertex));
    struct Store {
        unsigned buffer = 0;
        std::uint64_t lastFrame = 0;  // the frame that last drew from it
    };
    [[nodiscard]] int FreshStore();
    void PointAttributesAtStore();

    ShaderProgram m_program;
    unsigned m_vertexArray = 0;
    unsigned m_indexBuffer = 0;
    unsigned m_texture = 0;
    glm::mat4 m_viewProj{1.0f};
    std::vector<QuadVertex> m_vertices;
    std::vector<Store> m_stores;
    int m_store = -1;         // the store runs go into now
    int m_pointedStore = -1;  // the store the vertex array's attributes read
    size_t m_offset = 0;      // where the next run goes in it
    std::uint64_t m_frame = 0;
    int m_drawCalls = 0;
};

}  // namespace engine
