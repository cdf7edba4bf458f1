#include "engine/render/QuadBatch.h"

#include "engine/render/GpuCache.h"
#include "engine/render/Shaders.h"

#include <epoxy/gl.h>

#include <cstddef>
#include <cstdint>

namespace engine {

QuadBatch::~QuadBatch() {
    Release();
}

bool QuadBatch::Init() {
    if (m_vertexArray != 0) return true;
    if (!m_program.Build("quad", shaders::kQuadVertex, shaders::kQuadFragment)) return false;
    std::vector<std::uint16_t> indices;
    indices.reserve(kMaxQuads * 6);
    for (int q = 0; q < kMaxQuads; ++q) {
        const auto base = static_cast<std::uint16_t>(q * 4);
        for (int corner : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<std::uint16_t>(base + corner));
    }
    glGenVertexArrays(1, &m_vertexArray);
    glGenBuffers(1, &m_vertexBuffer);
    glGenBuffers(1, &m_indexBuffer);
    glBindVertexArray(m_vertexArray);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint16_t)),
                 indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kMaxQuads * 4 * sizeof(QuadVertex)), nullptr, GL_STREAM_DRAW);
    constexpr GLsizei stride = sizeof(QuadVertex);
    glEnableVertexAttribArray(kAttrPosition);
    glVertexAttribPointer(kAttrPosition, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(QuadVertex, position)));
    glEnableVertexAttribArray(kAttrUv);
    glVertexAttribPointer(kAttrUv, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(QuadVertex, uv)));
    glEnableVertexAttribArray(kAttrColor);
    glVertexAttribPointer(kAttrColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(QuadVertex, color)));
    glBindVertexArray(0);
    m_vertices.reserve(kMaxQuads * 4);
    return true;
}

void QuadBatch::Release() {
    if (m_vertexArray != 0) {
        glDeleteVertexArrays(1, &m_vertexArray);
        glDeleteBuffers(1, &m_vertexBuffer);
        glDeleteBuffers(1, &m_indexBuffer);
    }
    m_vertexArray = m_vertexBuffer = m_indexBuffer = 0;
    m_program.Release();
    m_vertices.clear();
}

void QuadBatch::Begin(const glm::mat4& viewProj) {
    Flush();
    m_viewProj = viewProj;
}

void QuadBatch::Add(unsigned texture, const std::array<QuadVertex, 4>& corners) {
    if (texture != m_texture || m_vertices.size() >= static_cast<size_t>(kMaxQuads) * 4) {
        Flush();
        m_texture = texture;
    }
    m_vertices.insert(m_vertices.end(), corners.begin(), corners.end());
}

void QuadBatch::AddRect(unsigned texture, const Rect& rect, const glm::vec4& uv, const glm::vec4& color) {
    const glm::u8vec4 c = PackColor(color);
    Add(texture, {{{{rect.xMin(), rect.yMin(), 0.0f}, {uv.x, uv.y}, c},
                   {{rect.xMax(), rect.yMin(), 0.0f}, {uv.z, uv.y}, c},
                   {{rect.xMax(), rect.yMax(), 0.0f}, {uv.z, uv.w}, c},
                   {{rect.xMin(), rect.yMax(), 0.0f}, {uv.x, uv.w}, c}}});
}

void QuadBatch::Flush() {
    if (m_vertices.empty() || m_vertexArray == 0) {
        m_vertices.clear();
        return;
    }
    m_program.Use();
    m_program.Set("uViewProj", m_viewProj);
    m_program.Set("uTexture", 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glBindVertexArray(m_vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    // A fresh store of just this run's size, filled in the same call: the driver need not wait for the previous
    // draw to finish reading the old one, and (unlike orphaning the whole 4096-quad store) it neither allocates
    // nor clears hundreds of kilobytes per run, which a software rasteriser pays for on the calling thread.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_vertices.size() * sizeof(QuadVertex)), m_vertices.data(),
                 GL_STREAM_DRAW);
    const auto quads = static_cast<GLsizei>(m_vertices.size() / 4);
    glDrawElements(GL_TRIANGLES, quads * 6, GL_UNSIGNED_SHORT, nullptr);
    glBindVertexArray(0);
    ++m_drawCalls;
    m_vertices.clear();
}

glm::u8vec4 QuadBatch::PackColor(const glm::vec4& color) {
    const glm::vec4 c = glm::clamp(color, 0.0f, 1.0f) * 255.0f + 0.5f;
    return glm::u8vec4(c);
}

}  // namespace engine
