#pragma once
// An offscreen target a camera draws into; the renderer backs it with a framebuffer.
#include "engine/media/GpuResource.h"

namespace engine {

enum class RenderTextureFormat { ARGB32, Default = ARGB32 };

class RenderTexture : public GpuResource {
public:
    // depthBits: 0, 16 or 24. antiAliasing: samples per pixel (1, 2, 4 or 8).
    RenderTexture(int width, int height, int depthBits = 24, RenderTextureFormat format = RenderTextureFormat::ARGB32);
    RenderTexture(const RenderTexture&) = delete;
    RenderTexture& operator=(const RenderTexture&) = delete;
    ~RenderTexture();

    [[nodiscard]] int Width() const { return m_width; }
    [[nodiscard]] int Height() const { return m_height; }
    [[nodiscard]] int DepthBits() const { return m_depthBits; }
    [[nodiscard]] RenderTextureFormat Format() const { return m_format; }
    [[nodiscard]] int AntiAliasing() const { return m_antiAliasing; }
    // Before Create(); values other than 1, 2, 4, 8 become 1.
    void SetAntiAliasing(int samples);

    // The GPU side: the renderer creates it on first use; Release() frees it (it is made again when used).
    void Create() { m_created = true; }
    void Release();
    [[nodiscard]] bool IsCreated() const { return m_created; }

    // The render texture that Texture::ReadPixels reads from; nullptr means the screen.
    [[nodiscard]] static RenderTexture* Active();
    static void SetActive(RenderTexture* texture);

private:
    int m_width;
    int m_height;
    int m_depthBits;
    RenderTextureFormat m_format;
    int m_antiAliasing = 1;
    bool m_created = false;
};

}  // namespace engine
