#pragma once
// What the media layer asks of the renderer. The render layer installs one with SetRenderBackend; without
// one, cameras render nothing and read-backs read nothing (one warning per process each).
#include "engine/media/Geometry.h"

#include <memory>

namespace engine {

class Camera;
class Mesh;
class RenderTexture;
class Texture;

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    // Draw the scene through this camera now, into its target texture (or the screen), honouring its viewport,
    // clear flags and culling mask.
    virtual void RenderCamera(Camera& camera) = 0;
    // Copy the pixels of `rect` from `source` (nullptr: the screen) into `into` at (destX, destY), writing
    // Texture::RawData() (RGBA bytes, bottom row first). Pixels outside either side are skipped.
    virtual void ReadPixels(const RenderTexture* source, const Rect& rect, Texture& into, int destX, int destY) = 0;
    // Draw `source` scaled over the whole of `target`.
    virtual void Blit(const Texture& source, RenderTexture& target) = 0;
    // Hand `texture` (or `mesh`) to the GPU ahead of the frame that first draws it: the renderer uploads a
    // bounded piece of what is waiting each frame, and skips what has gone away before its turn.
    virtual void UploadAhead(std::shared_ptr<const Texture> /*texture*/) {}
    virtual void UploadAhead(std::shared_ptr<const Mesh> /*mesh*/) {}
};

void SetRenderBackend(RenderBackend* backend);
[[nodiscard]] RenderBackend* GetRenderBackend();

// Draws a texture scaled over a whole render texture through the backend (one warning per process without one).
void Blit(const Texture& source, RenderTexture& target);
// Asks the backend to upload ahead; nothing without one (there is nothing to draw then).
void UploadAhead(std::shared_ptr<const Texture> texture);
void UploadAhead(std::shared_ptr<const Mesh> mesh);

}  // namespace engine
