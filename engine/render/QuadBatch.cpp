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
    glGenBuffers(1, &m_indexBuffer);
    glBindVertexArray(m_vertexArray);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint16_t)),
                 indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    m_vertices.reserve(kMaxQuads * 4);
    return true;
}

void QuadBatch::BeginFrame() {
    Flush();
    ++m_frame;
    m_store = -1;
}

// A store for the next run: one that neither this frame nor the one before has drawn from (the renderer's frame
// queue has seen every older frame done), else a new one. Only past a generous count is a store still in use
// written again (correct, but the driver may copy).
int QuadBatch::FreshStore() {
    constexpr std::uint64_t kFramesInFlight = 2;
    constexpr size_t kMostStores = 16;
    int oldest = -1;
    for (size_t i = 0; i < m_stores.size(); ++i) {
        if (static_cast<int>(i) == m_store) continue;
        if (m_stores[i].lastFrame + kFramesInFlight <= m_frame) return static_cast<int>(i);
        if (oldest < 0 || m_stores[i].lastFrame < m_stores[static_cast<size_t>(oldest)].lastFrame)
            oldest = static_cast<int>(i);
    }
    if (m_stores.size() >= kMostStores && oldest >= 0) return oldest;
    Store store;
    glGenBuffers(1, &store.buffer);
    glBindBuffer(GL_ARRAY_BUFFER, store.buffer);
    glBufferData(GL_ARRAY_BUFFER, kStoreBytes, nullptr, GL_STREAM_DRAW);
    m_stores.push_back(store);
    return static_cast<int>(m_stores.size()) - 1;
}

// The vertex attributes read the bound store from its start (with the vertex array bound).
void QuadBatch::PointAttributesAtStore() {
    constexpr GLsizei stride = sizeof(QuadVertex);
    const auto at = [](size_t member) { return reinterpret_cast<const void*>(member); };
    glEnableVertexAttribArray(kAttrPosition);
    glVertexAttribPointer(kAttrPosition, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(QuadVertex, position)));
    glEnableVertexAttribArray(kAttrUv);
    glVertexAttribPointer(kAttrUv, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(QuadVertex, uv)));
    glEnableVertexAttribArray(kAttrColor);
    glVertexAttribPointer(kAttrColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(QuadVertex, color)));
}

void QuadBatch::Release() {
    if (m_vertexArray != 0) {
        glDeleteVertexArrays(1, &m_vertexArray);
        glDeleteBuffers(1, &m_indexBuffer);
        for (const Store& store : m_stores) glDeleteBuffers(1, &store.buffer);
    }
    m_vertexArray = m_indexBuffer = 0;
    m_stores.clear();
    m_store = -1;
    m_pointedStore = -1;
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
    // Runs stream through stores of a fixed size, each run written after the one before, and a store is written
    // again only frames after the driver last read it. Nothing is allocated or reallocated once the pool has
    // grown to what a frame needs: a store of a new size per run (glBufferData) made the driver keep every old
    // one while a frame was pending, and writing over a store a pending frame still reads made llvmpipe copy it.
    const size_t bytes = m_vertices.size() * sizeof(QuadVertex);
    if (m_store < 0 || m_offset + bytes > static_cast<size_t>(kStoreBytes)) {
        m_store = FreshStore();
        m_offset = 0;
    }
    Store& store = m_stores[static_cast<size_t>(m_store)];
    store.lastFrame = m_frame;
    glBindBuffer(GL_ARRAY_BUFFER, store.buffer);
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(m_offset), static_cast<GLsizeiptr>(bytes),
                    m_vertices.data());
    // The attributes point at the start of the store, and a run that starts at its quad q is drawn from the
    // indices of quad q on (the index list numbers every quad a store holds): a new run in the same store
    // changes no vertex array state.
    if (m_pointedStore != m_store) {
        PointAttributesAtStore();
        m_pointedStore = m_store;
    }
    const size_t firstQuad = m_offset / (4 * sizeof(QuadVertex));
    m_offset += bytes;
    const auto quads = static_cast<GLsizei>(m_vertices.size() / 4);
    glDrawElements(GL_TRIANGLES, quads * 6, GL_UNSIGNED_SHORT,
                   reinterpret_cast<const void*>(firstQuad * 6 * sizeof(std::uint16_t)));
    glBindVertexArray(0);
    ++m_drawCalls;
    m_vertices.clear();
}

glm::u8vec4 QuadBatch::PackColor(const glm::vec4& color) {
    const glm::vec4 c = glm::clamp(color, 0.0f, 1.0f) * 255.0f + 0.5f;
    return glm::u8vec4(c);
}

}  // namespace engine
