#pragma once
// The GPU copies of textures, meshes and render textures, keyed on the resource's id and refreshed when its
// revision changes. Copies of resources that go away are freed at the next use of the cache (when the GL
// context is current), never from the resource's destructor.
#include "engine/media/Mesh.h"
#include "engine/media/RenderTexture.h"
#include "engine/media/Texture.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace engine {

// Vertex attribute slots shared by every shader.
enum AttributeSlot : unsigned { kAttrPosition = 0, kAttrNormal, kAttrUv, kAttrColor, kAttrJoints, kAttrWeights };
// Bone matrices the skinning shader holds.
inline constexpr unsigned kMaxShaderBones = 64;

struct GpuMesh {
    unsigned vertexArray = 0;
    unsigned vertexBuffer = 0;
    unsigned indexBuffer = 0;
    unsigned revision = 0;
    int indexCount = 0;
    bool hasColors = false;
    bool skinned = false;
};

// A framebuffer with a colour texture (what is read back and sampled) and, when multisampled, the
// multisampled buffers that are drawn into and resolved into the texture.
struct GpuTarget {
    unsigned framebuffer = 0;  // resolved: colour texture + depth
    unsigned colorTexture = 0;
    unsigned depthBuffer = 0;
    unsigned msaaFramebuffer = 0;
    unsigned msaaColor = 0;
    unsigned msaaDepth = 0;
    int width = 0;
    int height = 0;
    int samples = 1;

    // Where drawing goes.
    [[nodiscard]] unsigned DrawFramebuffer() const { return msaaFramebuffer != 0 ? msaaFramebuffer : framebuffer; }
};

class GpuCache {
public:
    GpuCache();
    ~GpuCache();
    GpuCache(const GpuCache&) = delete;
    GpuCache& operator=(const GpuCache&) = delete;

    // The GL texture for `texture`, uploaded when new or when its revision changed. It leaves the texture
    // bound only when it had to upload or change it: the caller binds what it draws with.
    unsigned TextureFor(const Texture& texture);
    // A 1x1 white texture for untextured draws.
    unsigned WhiteTexture();
    // Whether every pixel of `texture` was fully opaque when it was last uploaded (false before its upload).
    [[nodiscard]] bool TextureIsOpaque(const Texture& texture) const;
    // The vertex array of `mesh`, uploaded when new or changed; nullptr for a mesh without triangles.
    const GpuMesh* MeshFor(const Mesh& mesh);
    // The framebuffer of `target`, made on first use (and again after RenderTexture::Release()).
    GpuTarget* TargetFor(RenderTexture& target);

    // Resolves a multisampled target into its colour texture (a no-op for plain ones).
    static void Resolve(const GpuTarget& target);
    // A standalone framebuffer (screenshots); free it with DestroyTarget.
    static bool CreateTarget(GpuTarget& target, int width, int height, int depthBits, int samples);
    static void DestroyTarget(GpuTarget& target);

    // Frees the copies of resources that went away since the last call.
    void CollectReleased();
    // Frees everything (the context is about to go).
    void Clear();

    // Whether the cache holds `texture` (`mesh`) as it is now: its next draw uploads nothing.
    [[nodiscard]] bool Holds(const Texture& texture) const;
    [[nodiscard]] bool Holds(const Mesh& mesh) const;

    [[nodiscard]] size_t TextureCount() const { return m_textures.size(); }
    [[nodiscard]] size_t MeshCount() const { return m_meshes.size(); }
    // Uploads so far (first uploads and re-uploads): tests see that a revision bump uploads again.
    [[nodiscard]] int TextureUploads() const { return m_textureUploads; }
    // What the cache has handed to the driver so far: the renderer reports the frames that uploaded.
    struct Uploads {
        std::int64_t textures = 0;
        std::int64_t textureBytes = 0;
        std::int64_t meshes = 0;
        std::int64_t meshBytes = 0;
        std::int64_t targets = 0;
    };
    [[nodiscard]] const Uploads& UploadsSoFar() const { return m_uploads; }

private:
    struct TextureEntry {
        unsigned id = 0;
        unsigned revision = 0;
        int width = 0;
        int height = 0;
        TextureWrapMode wrap = TextureWrapMode::Clamp;
        FilterMode filter = FilterMode::Bilinear;
        bool opaque = false;
    };
    void Release(std::uint64_t id);

    std::unordered_map<std::uint64_t, TextureEntry> m_textures;
    std::unordered_map<std::uint64_t, GpuMesh> m_meshes;
    std::unordered_map<std::uint64_t, GpuTarget> m_targets;
    std::vector<std::uint64_t> m_released;
    unsigned m_white = 0;
    int m_textureUploads = 0;
    Uploads m_uploads;
};

}  // namespace engine
