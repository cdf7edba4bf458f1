/*
 * Turns engine resources into GL objects and keeps them in maps keyed on the resource's id, so a
 * later request finds them by lookup. A texture or mesh is uploaded again when its stored revision
 * differs from the resource's; a mesh first passes through the helpers below, which check its
 * lists, choose a vertex layout and interleave one float buffer. Destroyed resources just queue
 * their ids, and CollectReleased frees the copies later, because GL calls need a current context.
 * The same holds for Clear, and for the destructor unless Clear has already emptied the cache.
 */
#include "engine/render/GpuCache.h"

#include "engine/core/Log.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstddef>
#include <optional>

namespace engine {
namespace {

// Clamp leaves the switch and shares the final return, so a value outside the enum also clamps to
// the edge.
GLint WrapOf(TextureWrapMode mode) {
    switch (mode) {
        case TextureWrapMode::Repeat:
            return GL_REPEAT;
        case TextureWrapMode::Mirror:
            return GL_MIRRORED_REPEAT;
        case TextureWrapMode::Clamp:
            break;
    }
    return GL_CLAMP_TO_EDGE;
}

// Interleaved vertex: position, normal, uv, colour, joints, weights (the last three only when present).
struct VertexLayout {
    // Counted in floats, not bytes. The 8 that are there for every mesh are position (3), normal
    // (3) and uv (2).
    int floats = 8;
    // An offset of -1 means the attribute is absent, and Upload then switches its slot off.
    int colorOffset = -1;
    int jointsOffset = -1;
    int weightsOffset = -1;
};

// What a mesh's lists hold: lists of the wrong length are treated as absent rather than read past their end.
struct MeshContents {
    size_t vertexCount = 0;
    bool hasNormals = false;
    bool hasUvs = false;
    bool hasColors = false;
    bool skinned = false;
};

// A list counts as present when it has exactly one entry per vertex: with 4 vertices, 3 colours
// are ignored. Skinning needs joints and weights together, as either is useless alone. For zero
// vertices the empty lists would count as present, but MeshFor turns such a mesh away first.
MeshContents ReadContents(const Mesh& source) {
    MeshContents contents;
    contents.vertexCount = source.VertexCount();
    const auto present = [&](const auto& list) { return list.size() == contents.vertexCount; };
    contents.hasNormals = present(source.normals);
    contents.hasUvs = present(source.uvs);
    contents.hasColors = present(source.colors);
    contents.skinned = present(source.joints) && present(source.weights);
    return contents;
}

// Optional attributes are packed in a fixed order behind the 8 base floats. With colours and
// skinning, colour starts at 8, joints at 12 and weights at 16, for a stride of 20; with skinning
// alone, joints start at 8 and weights at 12, for a stride of 16. Interleave and Upload both read
// these offsets, so they must be given the same layout.
VertexLayout LayoutFor(const MeshContents& contents) {
    VertexLayout layout;
    if (contents.hasColors) {
        layout.colorOffset = layout.floats;
        layout.floats += 4;
    }
    if (contents.skinned) {
        layout.jointsOffset = layout.floats;
        layout.weightsOffset = layout.floats + 4;
        layout.floats += 8;
    }
    return layout;
}

// The mesh's normals, or ones made from its faces when it has none.
std::vector<glm::vec3> NormalsOf(const Mesh& source, const MeshContents& contents) {
    if (contents.hasNormals) return source.normals;
    // The source is const, so the normals are computed on a scratch mesh that carries just the two
    // lists they are made from.
    Mesh copy;
    copy.positions = source.positions;
    copy.indices = source.indices;
    copy.RecalculateNormals();
    std::vector<glm::vec3> normals = std::move(copy.normals);
    // Interleave reads one normal per vertex, so the list is brought to that length whatever the
    // calculation returned, with any gap filled by an upward normal.
    normals.resize(contents.vertexCount, glm::vec3(0.0f, 1.0f, 0.0f));
    return normals;
}

// Builds one run of `floats` values per vertex. Missing uvs become zero because their place in the
// layout is fixed, while missing colours or joints take no room at all.
std::vector<float> Interleave(const Mesh& source, const MeshContents& contents, const VertexLayout& layout) {
    const std::vector<glm::vec3> normals = NormalsOf(source, contents);
    const auto stride = static_cast<size_t>(layout.floats);
    std::vector<float> vertices(contents.vertexCount * stride);
    for (size_t i = 0; i < contents.vertexCount; ++i) {
        float* v = &vertices[i * stride];
        const glm::vec3& p = source.positions[i];
        const glm::vec3& n = normals[i];
        const glm::vec2 uv = contents.hasUvs ? source.uvs[i] : glm::vec2(0.0f);
        v[0] = p.x, v[1] = p.y, v[2] = p.z;
        v[3] = n.x, v[4] = n.y, v[5] = n.z;
        v[6] = uv.x, v[7] = uv.y;
        if (contents.hasColors) {
            const glm::vec4& c = source.colors[i];
            float* o = v + layout.colorOffset;
            o[0] = c.r, o[1] = c.g, o[2] = c.b, o[3] = c.a;
        }
        if (contents.skinned) {
            float* j = v + layout.jointsOffset;
            float* w = v + layout.weightsOffset;
            // The shader holds 64 bones; an influence past them would read outside its array.
            for (int k = 0; k < 4; ++k) {
                // Joint 63 is the last one kept. Joint 64 becomes joint 0 with weight 0, a valid
                // index that adds nothing to the vertex.
                const bool inRange = source.joints[i][k] < kMaxShaderBones;
                j[k] = inRange ? static_cast<float>(source.joints[i][k]) : 0.0f;
                w[k] = inRange ? source.weights[i][k] : 0.0f;
            }
        }
    }
    return vertices;
}

// Whole triangles only. Indices past the vertex list would read garbage on the GPU: such triangles collapse to a
// point (so the submesh ranges still hold), with one error line.
std::vector<std::uint32_t> CheckedIndices(const Mesh& source, size_t vertexCount) {
    // A trailing partial triangle is cut off: 7 indices give 7 % 3 = 1, so 6 are copied.
    std::vector<std::uint32_t> indices(source.indices.begin(), source.indices.end() - source.indices.size() % 3);
    size_t dropped = 0;
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        if (indices[t] >= vertexCount || indices[t + 1] >= vertexCount || indices[t + 2] >= vertexCount) {
            // Index 0 exists because MeshFor has ruled out a mesh without vertices. Overwriting
            // the three indices instead of erasing them keeps every later triangle at its place in
            // the list.
            indices[t] = indices[t + 1] = indices[t + 2] = 0;
            ++dropped;
        }
    }
    if (dropped > 0)
        Log::Error("Mesh '{}': {} triangles index past its {} vertices and are not drawn", source.name, dropped,
                   vertexCount);
    return indices;
}

// Both lists into the mesh's buffers (made on first use), and the vertex array pointed at them.
void Upload(GpuMesh& gpu, const std::vector<float>& vertices, const std::vector<std::uint32_t>& indices,
            const VertexLayout& layout) {
    if (gpu.vertexArray == 0) {
        glGenVertexArrays(1, &gpu.vertexArray);
        glGenBuffers(1, &gpu.vertexBuffer);
        glGenBuffers(1, &gpu.indexBuffer);
    }
    // The vertex array is bound first because it records the index buffer binding and the
    // attribute setup that follow. Without it, those would land in whichever vertex array was
    // bound before.
    glBindVertexArray(gpu.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    const GLsizei stride = layout.floats * static_cast<GLsizei>(sizeof(float));
    // glVertexAttribPointer also records the buffer bound to GL_ARRAY_BUFFER, so the vertex buffer
    // must still be bound here. Offsets turn from floats into bytes: joints at 12 are read from
    // byte 48.
    const auto attribute = [stride](GLuint slot, int size, int offset) {
        if (offset < 0) {
            // The vertex array is reused on a re-upload, so a slot enabled for an earlier revision
            // has to be turned off when the mesh no longer has that list.
            glDisableVertexAttribArray(slot);
            return;
        }
        glEnableVertexAttribArray(slot);
        glVertexAttribPointer(slot, size, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(static_cast<std::uintptr_t>(offset) * sizeof(float)));
    };
    attribute(kAttrPosition, 3, 0);
    attribute(kAttrNormal, 3, 3);
    attribute(kAttrUv, 2, 6);
    attribute(kAttrColor, 4, layout.colorOffset);
    attribute(kAttrJoints, 4, layout.jointsOffset);
    attribute(kAttrWeights, 4, layout.weightsOffset);
    // Unbound so that a later index buffer binding elsewhere cannot replace the one recorded for
    // this mesh.
    glBindVertexArray(0);
}

}  // namespace

GpuCache::GpuCache() {
    // The hook may run from a resource's destructor, so it stores the id and makes no GL call. It
    // captures `this`, which ties it to this object's lifetime.
    GpuResource::onReleased = [this](std::uint64_t id) { m_released.push_back(id); };
}

GpuCache::~GpuCache() {
    // Unhooked first: a resource that outlives the cache would otherwise call into a destroyed
    // object.
    GpuResource::onReleased = nullptr;
    Clear();
}

unsigned GpuCache::WhiteTexture() {
    if (m_white != 0) return m_white;
    const unsigned char white[4] = {255, 255, 255, 255};
    glGenTextures(1, &m_white);
    glBindTexture(GL_TEXTURE_2D, m_white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // Only level 0 exists, and GL's default minifying filter expects mipmaps, which would leave
    // the texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return m_white;
}

unsigned GpuCache::TextureFor(const Texture& texture) {
    const int width = texture.Width();
    const int height = texture.Height();
    const auto& pixels = texture.RawData();
    // The upload reads 4 bytes per pixel, so a 3x2 texture needs at least 24. A smaller buffer or
    // an empty size gets the white texture and adds no entry to the cache.
    if (width < 1 || height < 1 || pixels.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return WhiteTexture();

    TextureEntry& entry = m_textures[texture.Id()];
    const bool fresh = entry.id == 0;
    // Pixels and sampling settings are tracked apart, so changing just the filter or wrap mode
    // costs no upload.
    const bool upload = fresh || entry.revision != texture.Revision();
    const bool sampling = fresh || entry.wrap != texture.WrapMode() || entry.filter != texture.Filter();
    // Bound only to be changed: whoever draws with it binds it to its unit.
    if (!upload && !sampling) return entry.id;
    if (fresh) glGenTextures(1, &entry.id);
    glBindTexture(GL_TEXTURE_2D, entry.id);
    if (upload) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        const bool sameSize = !fresh && entry.width == width && entry.height == height;
        // A partial update needs storage of the same size already on the GPU. It is asked for
        // relative to the revision uploaded last, so entry.revision must keep its old value until
        // this call is done.
        const std::optional<Texture::PixelRect> region =
            sameSize ? texture.ChangedSince(entry.revision) : std::optional<Texture::PixelRect>{};
        // Widened before multiplying so that large sizes do not overflow int. A 16x16 rect later
        // replaces this with 1024 bytes, whatever the size of the whole texture.
        std::int64_t bytes = static_cast<std::int64_t>(width) * height * 4;
        if (region) {
            // Only the rect that changed (a glyph baked into an atlas): the rows are the texture's own, so the
            // driver skips to the rect's corner and steps by the texture's width.
            glPixelStorei(GL_UNPACK_ROW_LENGTH, width);
            glPixelStorei(GL_UNPACK_SKIP_PIXELS, region->x);
            glPixelStorei(GL_UNPACK_SKIP_ROWS, region->y);
            glTexSubImage2D(GL_TEXTURE_2D, 0, region->x, region->y, region->width, region->height, GL_RGBA,
                            GL_UNSIGNED_BYTE, pixels.data());
            // Unpack settings are global GL state. Left set, they would make the next full upload
            // read from the wrong rows and columns.
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
            glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
            bytes = static_cast<std::int64_t>(region->width) * region->height * 4;
            // Scans just the changed rect, and only while the entry is still opaque. The flag can
            // therefore go from true to false here but not back: a texture once found transparent
            // stays so until a full upload. For width 8, the alpha of pixel (3, 2) is byte (2 * 8
            // + 3) * 4 + 3 = 79.
            for (int y = region->y; y < region->y + region->height && entry.opaque; ++y)
                for (int x = region->x; x < region->x + region->width && entry.opaque; ++x)
                    entry.opaque = pixels[(static_cast<size_t>(y) * width + x) * 4 + 3] == 255;
        } else {
            // Equal sizes overwrite the existing storage; a new texture or a changed size needs
            // storage allocated.
            if (sameSize)
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            else
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            entry.opaque = true;
            for (size_t alpha = 3; alpha < pixels.size() && entry.opaque; alpha += 4)
                entry.opaque = pixels[alpha] == 255;
        }
        entry.width = width;
        entry.height = height;
        entry.revision = texture.Revision();
        ++m_textureUploads;
        ++m_uploads.textures;
        m_uploads.textureBytes += bytes;
    }
    if (sampling) {
        // Both choices avoid mipmaps, since level 0 is the only one uploaded.
        const GLint filter = texture.Filter() == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, WrapOf(texture.WrapMode()));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, WrapOf(texture.WrapMode()));
        entry.wrap = texture.WrapMode();
        entry.filter = texture.Filter();
    }
    return entry.id;
}

// Wrap and filter are left out of the test because a change in them uploads no pixels.
bool GpuCache::Holds(const Texture& texture) const {
    const auto it = m_textures.find(texture.Id());
    return it != m_textures.end() && it->second.id != 0 && it->second.revision == texture.Revision();
}

bool GpuCache::Holds(const Mesh& mesh) const {
    const auto it = m_meshes.find(mesh.Id());
    return it != m_meshes.end() && it->second.vertexArray != 0 && it->second.revision == mesh.Revision();
}

// The revision is not compared, so the answer describes the last upload. Call TextureFor first to
// learn about the current pixels.
bool GpuCache::TextureIsOpaque(const Texture& texture) const {
    const auto it = m_textures.find(texture.Id());
    return it != m_textures.end() && it->second.opaque;
}

// The pointer stays valid while other meshes are added, since unordered_map does not move its
// elements, and ends when this mesh is released or the cache cleared.
const GpuMesh* GpuCache::MeshFor(const Mesh& source) {
    if (source.VertexCount() == 0 || source.indices.size() < 3) return nullptr;
    GpuMesh& gpu = m_meshes[source.Id()];
    if (gpu.vertexArray != 0 && gpu.revision == source.Revision()) return &gpu;

    const MeshContents contents = ReadContents(source);
    const VertexLayout layout = LayoutFor(contents);
    const std::vector<std::uint32_t> indices = CheckedIndices(source, contents.vertexCount);
    const std::vector<float> vertices = Interleave(source, contents, layout);
    Upload(gpu, vertices, indices, layout);
    ++m_uploads.meshes;
    m_uploads.meshBytes +=
        static_cast<std::int64_t>(vertices.size() * sizeof(float) + indices.size() * sizeof(std::uint32_t));

    // Recorded after the upload. The count includes collapsed triangles, and hasColors tells the
    // drawing code whether it must supply a constant colour itself.
    gpu.revision = source.Revision();
    gpu.indexCount = static_cast<int>(indices.size());
    gpu.hasColors = contents.hasColors;
    gpu.skinned = contents.skinned;
    return &gpu;
}

// The handles in `target` are overwritten without being freed, so pass an empty one. A depthBits
// of 0 or less means no depth buffer, 1 to 23 gives 16 bits and anything higher gives 24.
bool GpuCache::CreateTarget(GpuTarget& target, int width, int height, int depthBits, int samples) {
    GLint maxSamples = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    target.width = width;
    target.height = height;
    // Limited to what the GPU offers: with a maximum of 4, a request for 8 becomes 4 and a request
    // for 0 becomes 1.
    target.samples = std::clamp(samples, 1, std::max(1, static_cast<int>(maxSamples)));
    const GLenum depthFormat = depthBits >= 24 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT16;

    glGenTextures(1, &target.colorTexture);
    glBindTexture(GL_TEXTURE_2D, target.colorTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &target.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.colorTexture, 0);
    // Depth belongs to the framebuffer that is drawn into. A multisampled target gets its depth
    // buffer further down, and its resolved side has colour alone.
    if (depthBits > 0 && target.samples == 1) {
        glGenRenderbuffers(1, &target.depthBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, target.depthBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, depthFormat, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, target.depthBuffer);
    }
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;

    if (complete && target.samples > 1) {
        glGenFramebuffers(1, &target.msaaFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, target.msaaFramebuffer);
        glGenRenderbuffers(1, &target.msaaColor);
        glBindRenderbuffer(GL_RENDERBUFFER, target.msaaColor);
        // Same size and colour format as the texture, so Resolve can copy one onto the other
        // without scaling.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, target.samples, GL_RGBA8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, target.msaaColor);
        if (depthBits > 0) {
            glGenRenderbuffers(1, &target.msaaDepth);
            glBindRenderbuffer(GL_RENDERBUFFER, target.msaaDepth);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, target.samples, depthFormat, width, height);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, target.msaaDepth);
        }
        complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    if (complete) {
        // A new target reads as transparent black until something draws into it.
        glDisable(GL_SCISSOR_TEST);
        // glClear obeys both the scissor test and the depth mask, so either could leave part of
        // the target uncleared. These settings and the clear colour are not restored.
        glDepthMask(GL_TRUE);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | (depthBits > 0 ? GL_DEPTH_BUFFER_BIT : 0));
        if (target.msaaFramebuffer != 0) {
            // The texture is a separate store from the multisampled buffer, so it is cleared too
            // and reads as transparent even before the first Resolve.
            glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
            glClear(GL_COLOR_BUFFER_BIT);
        }
    }
    // The default framebuffer is bound on return, not the one the caller had.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    if (!complete) {
        // Logged before the cleanup, which resets target.samples.
        Log::Error("Render target {}x{} ({} samples) cannot be made on this GPU", width, height, target.samples);
        DestroyTarget(target);
        return false;
    }
    return true;
}

// GL ignores the name 0 when deleting, so this also works on a half-built target from a failed
// CreateTarget. Resetting the struct makes a second call harmless.
void GpuCache::DestroyTarget(GpuTarget& target) {
    const GLuint framebuffers[2] = {target.framebuffer, target.msaaFramebuffer};
    const GLuint renderbuffers[3] = {target.depthBuffer, target.msaaColor, target.msaaDepth};
    glDeleteFramebuffers(2, framebuffers);
    glDeleteRenderbuffers(3, renderbuffers);
    if (target.colorTexture != 0) glDeleteTextures(1, &target.colorTexture);
    target = GpuTarget{};
}

// Copies colour only and leaves the default framebuffer bound. It has to run after drawing and
// before the texture is sampled, or the texture shows the earlier contents.
void GpuCache::Resolve(const GpuTarget& target) {
    if (target.msaaFramebuffer == 0) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target.msaaFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target.framebuffer);
    glBlitFramebuffer(0, 0, target.width, target.height, 0, 0, target.width, target.height, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Returns nullptr for an empty size or when the GPU refuses the target. Nothing is stored in
// either case, so the next call tries again.
GpuTarget* GpuCache::TargetFor(RenderTexture& texture) {
    auto it = m_targets.find(texture.Id());
    if (it != m_targets.end() && !texture.IsCreated()) {
        // Released since its last use: made again below.
        DestroyTarget(it->second);
        m_targets.erase(it);
        it = m_targets.end();
    }
    if (it != m_targets.end()) return &it->second;
    if (texture.Width() < 1 || texture.Height() < 1) return nullptr;
    GpuTarget target;
    if (!CreateTarget(target, texture.Width(), texture.Height(), texture.DepthBits(), texture.AntiAliasing()))
        return nullptr;
    // An uncreated texture with an entry is taken as released on the next call, so the texture is
    // marked as created once its target exists.
    texture.Create();
    ++m_uploads.targets;
    return &m_targets.emplace(texture.Id(), target).first->second;
}

// The id does not say what kind of resource it came from, so all three maps are searched. An id
// without a copy does nothing.
void GpuCache::Release(std::uint64_t id) {
    if (auto it = m_textures.find(id); it != m_textures.end()) {
        glDeleteTextures(1, &it->second.id);
        m_textures.erase(it);
    }
    if (auto it = m_meshes.find(id); it != m_meshes.end()) {
        glDeleteVertexArrays(1, &it->second.vertexArray);
        glDeleteBuffers(1, &it->second.vertexBuffer);
        glDeleteBuffers(1, &it->second.indexBuffer);
        m_meshes.erase(it);
    }
    if (auto it = m_targets.find(id); it != m_targets.end()) {
        DestroyTarget(it->second);
        m_targets.erase(it);
    }
}

void GpuCache::CollectReleased() {
    std::vector<std::uint64_t> released;
    // Swapping empties the member list in one step, so the loop walks a list that the release hook
    // does not append to.
    released.swap(m_released);
    for (std::uint64_t id : released) Release(id);
}

void GpuCache::Clear() {
    // Pending ids can be dropped because any copies they refer to are still in the maps and are
    // freed below.
    m_released.clear();
    // Ids are gathered first because Release erases from the maps, which would invalidate the
    // iterator of a loop over them.
    std::vector<std::uint64_t> ids;
    for (const auto& [id, entry] : m_textures) ids.push_back(id);
    for (const auto& [id, entry] : m_meshes) ids.push_back(id);
    for (const auto& [id, entry] : m_targets) ids.push_back(id);
    for (std::uint64_t id : ids) Release(id);
    if (m_white != 0) glDeleteTextures(1, &m_white);
    // Zero makes WhiteTexture build a new one if the cache is used again.
    m_white = 0;
}

}  // namespace engine
